/*
 * Refuses amounts, quantities, dates and time stamps that lie outside fixed bounds. The `is`
 * functions only answer yes or no; the `check` functions and the arithmetic turn a refusal into a
 * thrown AppError, so a caller that gets a value back may use it. Amounts all end in checkCeiling,
 * while dates, months and stamps are cut into digit groups by digitsAt after their length and
 * separators have been tested.
 */
#include "validation.h"

#include "app_error.h"
#include "numbers.h"

#include <QDate>
#include <cmath>

namespace limits {

namespace {

// Digits at the given places of the text, read as a number; -1 when any of
// them is not an ASCII digit.
int digitsAt(const QString& s, qsizetype from, qsizetype n) {
    // The caller must have checked the length first, because at() needs a valid index. "07" gives
    // 0 * 10 + 0, then 0 * 10 + 7 = 7.
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + int(c - u'0');
    }
    return v;
}

}  // namespace

const QString& amountTooLarge() {
    static const QString s = QStringLiteral("Amounts above Rs 1,000,000,000 are not accepted.");
    return s;
}

// Both sides are compared instead of taking an absolute value, which would overflow for the
// smallest qint64.
bool isAmount(qint64 v) { return v <= kMaxAmount && v >= -kMaxAmount; }
bool isWorkedOut(qint64 v) { return v <= kMaxWorkedOut && v >= -kMaxWorkedOut; }

void checkCeiling(qint64 v) {
    if (!isAmount(v)) throw AppError(amountTooLarge());
}

void checkAmount(qint64 v, const QString& sentence) {
    if (v < 0) throw AppError(sentence);
    checkCeiling(v);
}

bool isQty(double q) { return std::isfinite(q) && std::fabs(q) <= double(kMaxQty); }

bool isPieces(qint64 n) { return n >= -kMaxQty && n <= kMaxQty; }

qint64 amountOf(qint64 rate, double qty) {
    const qint64 p = lineAmount(rate, qty);
    checkCeiling(p);
    return p;
}

qint64 amountOf(qint64 rate, qint64 pieces) {
    qint64 p = 0;
    // A rate of 100,000,000,000 times 1,000,000,000 pieces is 10^20, beyond 64 bits, so the
    // overflow has to be caught before the ceiling can be tested.
    if (__builtin_mul_overflow(rate, pieces, &p)) throw AppError(amountTooLarge());
    checkCeiling(p);
    return p;
}

qint64 addAmount(qint64 a, qint64 b) {
    qint64 s = 0;
    if (__builtin_add_overflow(a, b, &s)) throw AppError(amountTooLarge());
    checkCeiling(s);
    return s;
}

bool isDate(const QString& date) {
    const bool shaped = date.size() == 10 && date.at(4) == u'-' && date.at(7) == u'-';
    const int y = shaped ? digitsAt(date, 0, 4) : -1, m = shaped ? digitsAt(date, 5, 2) : -1,
              d = shaped ? digitsAt(date, 8, 2) : -1;
    // A failed digit group is -1 and falls out here; QDate then settles month lengths and leap
    // years.
    return y >= 1 && m >= 1 && d >= 1 && QDate(y, m, d).isValid();
}

void checkDate(const QString& date) {
    if (!isDate(date)) throw AppError(QStringLiteral("Enter a valid date."));
}

bool isMonth(const QString& month) {
    const bool shaped = month.size() == 7 && month.at(4) == u'-';
    const int y = shaped ? digitsAt(month, 0, 4) : -1, m = shaped ? digitsAt(month, 5, 2) : -1;
    return y >= 1 && m >= 1 && m <= 12;
}

void checkMonth(const QString& month) {
    if (!isMonth(month)) throw AppError(QStringLiteral("Enter a valid salary month."));
}

bool isStamp(const QString& stamp) {
    // The size test comes first so that the fixed positions after it exist.
    if (stamp.size() != 27 || stamp.at(10) != u'T' || stamp.at(13) != u':' || stamp.at(16) != u':' ||
        stamp.at(19) != u'.' || stamp.at(26) != u'Z' || !isDate(stamp.left(10)))
        return false;
    const int h = digitsAt(stamp, 11, 2), m = digitsAt(stamp, 14, 2), s = digitsAt(stamp, 17, 2);
    return h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60 && digitsAt(stamp, 20, 6) >= 0;
}

}  // namespace limits
