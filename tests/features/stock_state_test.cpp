// The screen-free computations of the stock and balances screens.
#include "features/stock/balances_state.h"
#include "features/stock/doc_types.h"
#include "features/stock/stock_state.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(StockState, CostRateRoundsToWholePaisa) {
    struct Case {
        qint64 value;
        // Quantities can be fractional, so the rate divides whole paisa by a double: 405000 over
        // 20.25 gives 20000, and 1 over 0.001 gives 1000.
        double qty;
        qint64 rate;
    };
    const Case cases[] = {
        {0, 0, 0},          {500, 0, 0},        // no quantity, no rate
        {1000, 3, 333},     {2000, 3, 667},     // rounded, not cut
        {250, 2, 125},      {5, 2, 3},          // half away from zero
        {405000, 20.25, 20000}, {1, 0.001, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(costRate(c.value, c.qty), c.rate) << c.value << " / " << c.qty;
}

TEST(StockState, ItemTotalsSumPiecesAndValueInFirstSeenOrder) {
    // Rows are grouped by item and location, while size and color are left out of the key. The
    // first and last lines are both Shirt at g, so they merge into 1 + 3 = 4 pieces and 100 + 200
    // = 300 paisa although other rows lie between them. Shirt at s stays a row of its own.
    const Rows lines{
        {{"item", "Shirt"}, {"location_id", "g"}, {"size", "M"}, {"color", "Red"}, {"qty", 1.0}, {"value", qint64(100)}},
        {{"item", "Pant"}, {"location_id", "g"}, {"size", "M"}, {"color", "Red"}, {"qty", 2.0}, {"value", qint64(50)}},
        {{"item", "Shirt"}, {"location_id", "s"}, {"size", "L"}, {"color", "Red"}, {"qty", 4.0}, {"value", qint64(7)}},
        {{"item", "Shirt"}, {"location_id", "g"}, {"size", "L"}, {"color", "Blue"}, {"qty", 3.0}, {"value", qint64(200)}},
    };
    const Rows out = itemTotals(lines);
    ASSERT_EQ(out.size(), 3);
    QStringList got;
    // Size and color are read as well, to show that a total row leaves them blank: that is the
    // empty space between the slashes in "Shirt/g///4/300".
    for (const Row& r : out)
        got << QStringList{r.text("item"), r.text("location_id"), r.text("size"), r.text("color"),
                           QString::number(r.real("qty")), QString::number(r.integer("value"))}
                   .join("/");
    EXPECT_EQ(got, QStringList({"Shirt/g///4/300", "Pant/g///2/50", "Shirt/s///4/7"}));
}

TEST(StockState, SearchLooksOnlyAtShownTextColumns) {
    const QList<DocCol> cols{{"item", "Item", C::text}, {"qty", "Qty", C::qty}};
    const Rows lines{{{"item", "Red Shirt"}, {"color", "Blue"}, {"qty", 12.0}},
                     {{"item", "Blue Pant"}, {"color", "Red"}, {"qty", 3.0}}};
    auto names = [&](const QString& key) {
        QStringList out;
        for (const Row& r : searchLines(lines, cols, key)) out << r.text("item");
        return out;
    };
    // An empty key filters nothing and keeps the row order.
    EXPECT_EQ(names(""), QStringList({"Red Shirt", "Blue Pant"}));
    EXPECT_EQ(names(stockSearchKey("  RED ")), QStringList({"Red Shirt"}));  // colour is not shown
    // The first row does hold a qty of 12, but that column is of kind C::qty, not C::text.
    EXPECT_EQ(names("12"), QStringList());                                   // numbers are not searched
}

TEST(StockState, DetailsAndTitles) {
    EXPECT_EQ(docDetail("ADJ-A-00001"), "Adjustment / Opening  ADJ-A-00001");
    EXPECT_EQ(docDetail("STR-B2-00010"), "Stock Transfer  STR-B2-00010");
    // The name part is empty here, yet the two separating spaces remain.
    EXPECT_EQ(docDetail("XYZ-A-00001"), "  XYZ-A-00001");  // unknown prefix
    EXPECT_EQ(docDetail("POS"), "POS Sale  POS");            // a number without "-"
    // A null color adds no trailing spaces, and material stands in where the row has no item.
    EXPECT_EQ(historyTitle(Row{{"material", "Cloth"}, {"color", QVariant()}}), "Stock History: Cloth");
    // Color comes before size in the title, whatever the order in the row.
    EXPECT_EQ(historyTitle(Row{{"item", "Shirt"}, {"size", "M"}, {"color", "Red"}}), "Stock History: Shirt  Red  M");
}

TEST(BalancesState, BalanceTextAndMonthStart) {
    // Zero carries no side, and the decimals appear only when there are odd paisa. The smallest
    // qint64 has no positive counterpart, so its expected text is that of the largest value with
    // the side swapped, one paisa short of the true amount.
    const std::pair<qint64, QString> balances[] = {
        {0, "0"},          {150000, "1,500 Dr"}, {-150050, "1,500.50 Cr"}, {5, "0.05 Dr"},
        {std::numeric_limits<qint64>::min(), balanceText(std::numeric_limits<qint64>::max()).replace(" Dr", " Cr")},
    };
    for (const auto& [paisa, text] : balances) EXPECT_EQ(balanceText(paisa), text) << paisa;
    EXPECT_EQ(firstOfMonth("2025-03-17"), "2025-03-01");
    EXPECT_EQ(firstOfMonth("2024-12-01"), "2024-12-01");
}

TEST(BalancesState, TotalsAddEveryMoneyColumnOfTheRows) {
    const BalancesSetup& w = balancesSetup(true, false);
    const Rows rows{{{"name", "A"}, {"wages_due", qint64(100)}, {"advance", qint64(250)}, {"net_due", qint64(-150)}},
                    {{"name", "B"}, {"wages_due", qint64(5)}, {"advance", qint64(0)}, {"net_due", qint64(5)}}};
    // Net due adds up as -150 + 5 = -145 and shows a minus sign, not Dr or Cr. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(balanceTotals(w.columns, rows),
              (TotalItems{{"Wages Due", "1.05"}, {"Advance", "2.50"}, {"Net Due", "-1.45"}}));
    // Pay Wages needs at least one paisa of wages due.
    for (const auto& [due, enabled] : {std::pair{qint64(1), true}, {qint64(0), false}, {qint64(-1), false}}) {
        const QList<RowButton> b = rowButtons(w, Row{{"wages_due", due}}, true);
        // ASSERT leaves the test here, so the indexing below can't run past a shorter list.
        ASSERT_EQ(b.size(), 3);
        EXPECT_EQ(b[1].label, "Pay Wages");
        EXPECT_EQ(b[1].enabled, enabled) << due;
        EXPECT_TRUE(b[0].enabled);
    }
}

}  // namespace
