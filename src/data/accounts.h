#pragma once
#include <QLatin1String>

// The codes of the chart of accounts, named once. Statements bind them as
// values; the chart a new unit gets (permissions.cpp) lists them with
// their names and types.
namespace account {
inline constexpr QLatin1String kCash{"1000"};
inline constexpr QLatin1String kBank{"1010"};
inline constexpr QLatin1String kReceivable{"1100"};       // customers owe the unit
inline constexpr QLatin1String kMaterialStock{"1200"};
inline constexpr QLatin1String kCuttingStock{"1210"};     // work in progress
inline constexpr QLatin1String kReadyStock{"1220"};
inline constexpr QLatin1String kAdvances{"1300"};         // staff advances
inline constexpr QLatin1String kPayable{"2000"};          // the unit owes suppliers
inline constexpr QLatin1String kWagesDue{"2100"};
inline constexpr QLatin1String kCapital{"3000"};
inline constexpr QLatin1String kDrawings{"3100"};
inline constexpr QLatin1String kOpening{"3900"};          // opening balances
inline constexpr QLatin1String kCreditSales{"4000"};
inline constexpr QLatin1String kCashSales{"4010"};        // the counter's sales
inline constexpr QLatin1String kSalesReturns{"4100"};
inline constexpr QLatin1String kCostOfSales{"5000"};
inline constexpr QLatin1String kStockLoss{"5100"};
inline constexpr QLatin1String kReturnDifference{"5200"};  // purchase returns
inline constexpr QLatin1String kSalaries{"5300"};
inline constexpr QLatin1String kTillShort{"5400"};
inline constexpr QLatin1String kExpenses{"6000"};
}  // namespace account
