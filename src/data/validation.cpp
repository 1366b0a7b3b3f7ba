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

void checkCeiling(qint64 v) {
    if (v > kMaxAmount || v < -kMaxAmount) throw AppError(amountTooLarge());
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

void checkDate(const QString& date) {
    const bool shaped = date.size() == 10 && date.at(4) == u'-' && date.at(7) == u'-';
    const int y = shaped ? digitsAt(date, 0, 4) : -1, m = shaped ? digitsAt(date, 5, 2) : -1,
              d = shaped ? digitsAt(date, 8, 2) : -1;
    if (y < 1 || m < 1 || d < 1 || !QDate(y, m, d).isValid())
        throw AppError(QStringLiteral("Enter a valid date."));
}

void checkMonth(const QString& month) {
    const bool shaped = month.size() == 7 && month.at(4) == u'-';
    const int y = shaped ? digitsAt(month, 0, 4) : -1, m = shaped ? digitsAt(month, 5, 2) : -1;
    if (y < 1 || m < 1 || m > 12) throw AppError(QStringLiteral("Enter a valid salary month."));
}

}  // namespace limits
