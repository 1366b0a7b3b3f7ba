#pragma once
#include <QString>
#include <QtGlobal>

#include <limits>

// The bounds of every value the posting engine takes, and the checks that
// refuse a value outside them with a sentence before anything is written.
//
// One ceiling holds for any single amount, rate or discount, and for every
// amount the engine works out from them (a line amount, a document total):
// Rs 1,000,000,000 (100 crore). Ninety million documents at the ceiling still
// fit in a 64-bit sum, so no report, balance or trial balance can overflow.
// One ceiling holds for any quantity, pieces or material: 1,000,000,000, the
// largest a nine-digit input gives. A quantity times a rate is formed only
// after both are known to be within their ceilings, in double precision or
// with an overflow check, never as a signed product that may overflow.
namespace limits {

inline constexpr qint64 kMaxAmount = 100'000'000'000;  // paisa
inline constexpr qint64 kMaxQty = 1'000'000'000;
static_assert(kMaxAmount <= std::numeric_limits<qint64>::max() / 90'000'000,
              "ninety million amounts at the ceiling must fit in one sum");
// The bound of a cost the engine works out over many documents (a stock
// move's value, the journal line that books it): typed amounts stop at the
// ceiling, but goods that took in many purchases and wages may pass it;
// none comes near a thousand times it, and 92,000 rows at this bound still
// fit in one sum.
inline constexpr qint64 kMaxWorkedOut = 1000 * kMaxAmount;

// "Amounts above Rs 1,000,000,000 are not accepted."
const QString& amountTooLarge();

// True for an amount of at most the ceiling in size.
bool isAmount(qint64 v);
// True for a worked-out cost of at most kMaxWorkedOut in size.
bool isWorkedOut(qint64 v);
// Throws the ceiling sentence when |v| is above the ceiling.
void checkCeiling(qint64 v);
// Throws `sentence` when v is below 0, the ceiling sentence when above it.
void checkAmount(qint64 v, const QString& sentence);

// True for a finite quantity of at most the ceiling in size.
bool isQty(double q);
// True for whole pieces of at most the ceiling in size.
bool isPieces(qint64 n);

// rate x quantity to three decimals as lineAmount forms it; the ceiling
// sentence when it is above the ceiling in size.
qint64 amountOf(qint64 rate, double qty);
// pieces x rate, exact; the ceiling sentence when above the ceiling in size.
qint64 amountOf(qint64 rate, qint64 pieces);
// a + b, the ceiling sentence when the sum is above the ceiling in size.
qint64 addAmount(qint64 a, qint64 b);

// True for a calendar date written yyyy-MM-dd ("2025-02-30" and
// "0000-00-00" are not).
bool isDate(const QString& date);
// Throws "Enter a valid date." unless isDate.
void checkDate(const QString& date);
// True for a month written yyyy-MM with a month from 01 to 12.
bool isMonth(const QString& month);
// Throws "Enter a valid salary month." unless isMonth.
void checkMonth(const QString& month);
// True for a time stamp as the store writes it (nowTs): a real UTC date
// and time written yyyy-MM-ddTHH:mm:ss.ffffffZ.
bool isStamp(const QString& stamp);

}  // namespace limits
