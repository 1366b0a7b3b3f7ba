/*
 * Turns amounts, quantities, dates and errors into the text that screens show, and reads typed
 * numbers and dates back. Money is held in whole paisa, 100 to the rupee, and split into rupees
 * and decimals by integer arithmetic. The input filter and its hint share fittingLength(), so both
 * agree on where a text stops being a number, while numOf(), intOf() and percentOf() share
 * splitNumber(), which also takes a sign and outer spaces. Unreadable input gives an empty result,
 * a zero or the text unchanged instead of an exception.
 */
#include "format.h"

#include "data/app_error.h"
#include "data/clock.h"
#include "data/factory.h"
#include "data/numbers.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Only ASCII digits, unlike QChar::isDigit(), because percentOf() subtracts u'0' from the
// character.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Length of the longest beginning of text that fits a number input.
qsizetype fittingLength(const QString& text, int decimals) {
    // Takes up to nine whole digits, a point, and up to decimals further digits; no sign fits.
    // With two decimals "12.345" gives 5, "12x" gives 2, and a tenth whole digit stops the count
    // at 9.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && i < 9 && isDigit(text[i])) ++i;
    if (i >= n || text[i] != u'.') return i;
    const qsizetype point = i;
    qsizetype j = point + 1;
    while (j < n && j - point - 1 < decimals && isDigit(text[j])) ++j;
    return j;
}

// Splits "[+-]digits[.digits]" into its parts; false when the text has
// another form or no digit at all.
bool splitNumber(const QString& raw, bool& negative, QString& whole, QString& frac,
                 bool& hasPoint) {
    // The out parameters are filled as far as the scan gets, so they mean something only when the
    // result is true. ".5" gives an empty whole and "12." an empty frac; "." alone is refused.
    const QString text = raw.trimmed();
    qsizetype i = 0;
    negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    whole = text.mid(wholeStart, i - wholeStart);
    hasPoint = i < text.size() && text[i] == u'.';
    if (hasPoint) ++i;
    const qsizetype fracStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    frac = text.mid(fracStart, i - fracStart);
    return i == text.size() && !(whole.isEmpty() && frac.isEmpty());
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

// --- money ----------------------------------------------------------------

namespace {

// Both money texts are written backwards into a small buffer: lists format
// tens of thousands of them, so no QString is built until the text is done.
// 20 digits, 6 commas, a point, two decimals and a sign fit in 32.
constexpr int kMoneyBuffer = 32;

// Writes the magnitude's whole rupees ending just before end, a comma between
// groups of three when grouped; returns where the text starts.
char16_t* putRupees(char16_t* end, quint64 whole, bool grouped) {
    int digits = 0;
    // A do loop, so that zero still writes one digit: 50 paisa come out as 0.5, not .5.
    do {
        // The comma is placed only when a further digit follows, so 123 stays bare and 1234
        // becomes 1,234.
        if (grouped && digits > 0 && digits % 3 == 0) *--end = u',';
        *--end = char16_t(u'0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole != 0);
    return end;
}

// The magnitude as unsigned, so the smallest qint64 has one too.
quint64 magnitude(qint64 paisa) { return paisa < 0 ? 0 - quint64(paisa) : quint64(paisa); }

}  // namespace

// Ungrouped and without trailing zeros: -123450 gives -1234.5, 105 gives 1.05 and 100 gives 1.
QString rupeesText(qint64 paisa) {
    char16_t buf[kMoneyBuffer];
    char16_t* const end = buf + kMoneyBuffer;
    char16_t* at = end;
    const quint64 m = magnitude(paisa);
    const int p = int(m % 100);
    if (p != 0) {
        // Two decimals, or one when the second is 0.
        if (p % 10 != 0) *--at = char16_t(u'0' + p % 10);
        *--at = char16_t(u'0' + p / 10);
        *--at = u'.';
    }
    at = putRupees(at, m / 100, false);
    if (paisa < 0) *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

// Grouped by thousands; whole rupees drop the decimals, so -123450 gives -1,234.50 and 100000
// gives 1,000.
QString money(qint64 paisa) {
    char16_t buf[kMoneyBuffer];
    char16_t* const end = buf + kMoneyBuffer;
    char16_t* at = end;
    const quint64 m = magnitude(paisa);
    const int p = int(m % 100);
    if (p != 0) {  // always two decimals
        *--at = char16_t(u'0' + p % 10);
        *--at = char16_t(u'0' + p / 10);
        *--at = u'.';
    }
    at = putRupees(at, m / 100, true);
    if (paisa < 0) *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

// --- quantities -------------------------------------------------------------

// The posting engine's quantity text: one routine for messages and screens.
QString qtyText(double qty) { return Factory::_n(qty); }

QString qtyTotal(double qty) { return qtyText(q3(qty)); }

// With rupees set the value is a paisa amount kept in a double, rounded to a whole paisa: 1250
// gives 12.5.
QString blankZero(double value, bool rupees) {
    if (value == 0) return QString();
    if (rupees) return rupeesText(qint64(std::llround(value)));
    return qtyText(value);
}

// --- number inputs ----------------------------------------------------------

bool fitsDecimals(const QString& text, int decimals) {
    return fittingLength(text, decimals) == text.size();
}

QString longestFitting(const QString& text, int decimals) {
    return text.left(fittingLength(text, decimals));
}

QString filterNumberEdit(const QString& before, const QString& after, int decimals) {
    if (fitsDecimals(after, decimals)) return after;
    // Size of the changed stretch: what lies between the common beginning
    // and the common end of the two texts.
    qsizetype head = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (head < shorter && before[head] == after[head]) ++head;
    // Stopping at shorter - head keeps the two ends from overlapping. From "11" to "111" the head
    // is 2, so the tail must be 0; counting it freely would make inserted negative.
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const qsizetype inserted = after.size() - head - tail;
    const qsizetype removed = before.size() - head - tail;
    // One character typed, or a stretch deleted or replaced by one character, is undone: "12" to
    // "12x" gives "12" back. A longer insertion such as a paste keeps its fitting beginning, so
    // "1250 kg" pasted into an empty field leaves "1250".
    const bool singleKey = inserted <= 1 && (inserted == 1 || removed >= 1);
    if (singleKey && fitsDecimals(before, decimals)) return before;
    return longestFitting(after, decimals);
}

QString numberHint(const QString& text, int decimals) {
    const qsizetype at = fittingLength(text, decimals);
    if (at == text.size()) return {};
    const QChar c = text[at];
    if (c == u'-') return QStringLiteral("No minus here");
    if (c == u'.') return QStringLiteral("One point only");
    if (!isDigit(c)) return QStringLiteral("Digits only");
    // What stopped here is a digit too many: without a point before it the nine whole digits are
    // used up, otherwise the decimals are. For "1.234" with two decimals at is 4 and the hint is
    // "Two decimals at most".
    if (!text.left(at).contains(u'.')) return QStringLiteral("Nine digits at most");
    if (decimals == 0) return QStringLiteral("No decimals here");
    static const char* const words[] = {"One decimal", "Two decimals", "Three decimals"};
    const QString count = decimals <= 3 ? QString::fromLatin1(words[decimals - 1])
                                        : QString::number(decimals) + QStringLiteral(" decimals");
    return count + QStringLiteral(" at most");
}

double numOf(const QString& text) {
    bool negative = false, hasPoint = false;
    QString whole, frac;
    if (!splitNumber(text, negative, whole, frac, hasPoint)) return 0;
    bool ok = false;
    // A missing whole part becomes 0 and a bare point is dropped, so "-.5" is read as 0.5 and
    // negated on return.
    const QString plain = (whole.isEmpty() ? QStringLiteral("0") : whole) +
                          (frac.isEmpty() ? QString() : u'.' + frac);
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    return negative ? -v : v;
}

qint64 intOf(const QString& text) {
    bool negative = false, hasPoint = false;
    QString whole, frac;
    if (!splitNumber(text, negative, whole, frac, hasPoint)) return 0;
    if (whole.isEmpty() || !frac.isEmpty()) return 0;
    bool ok = false;
    const qint64 v = (negative ? u'-' + whole : whole).toLongLong(&ok);
    return ok ? v : 0;
}

// Empty text counts as zero pieces, while none means the text is no whole number: "12.00" gives
// 12, "12.5" and ".0" give none.
std::optional<qint64> piecesOf(const QString& text) {
    if (text.isEmpty()) return 0;
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    // Eighteen digits stay below 10^18 and so fit in a qint64, which lets the conversion at the
    // end go unchecked.
    if (whole.isEmpty() || whole.size() > 18) return std::nullopt;
    for (const QChar c : whole)
        if (!isDigit(c)) return std::nullopt;
    if (point >= 0)
        for (const QChar c : text.mid(point + 1))
            if (c != u'0') return std::nullopt;
    return whole.toLongLong();
}

qint64 shownProduct(qint64 a, qint64 b) {
    qint64 p = 0;
    if (!__builtin_mul_overflow(a, b, &p)) return p;
    // Overflow is held at the end of the range on the side of the true product; a zero factor
    // cannot get here.
    return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

qint64 shownSum(qint64 a, qint64 b) {
    qint64 s = 0;
    if (!__builtin_add_overflow(a, b, &s)) return s;
    // A sum overflows only when both parts have the same sign, so the sign of a tells the
    // direction.
    return a < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// Works in integers and rounds a half away from zero. 2.5 percent of 1250 gives scaled 25 and den
// 1000, so 31250 / 1000 is 31 with 250 over, and the result is 31. One percent of 50 leaves 50 of
// 100, a half, and gives 1; of -50 it gives -1.
qint64 percentOf(qint64 amount, const QString& percentText) {
    bool negative = false, hasPoint = false;
    QString whole, frac;
    if (!splitNumber(percentText, negative, whole, frac, hasPoint) || amount == 0) return 0;
    while (whole.startsWith(u'0')) whole.remove(0, 1);
    while (frac.endsWith(u'0')) frac.chop(1);
    if (whole.isEmpty() && frac.isEmpty()) return 0;
    if (amount < 0) negative = !negative;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // Leading zeros are gone by now, so this counts real digits. Ten or more would break the bound
    // on scaled below, so the result goes to the end of the range.
    if (whole.size() > 9) return negative ? -largest : largest;
    // Nine decimals are beyond what any input takes; further digits are
    // dropped. The percent is then `scaled` units of 10^-decimals.
    frac.truncate(9);
    using Wide = __int128;
    Wide scaled = 0;
    for (QChar c : whole + frac) scaled = scaled * 10 + (c.unicode() - u'0');
    Wide den = 100;
    for (qsizetype i = 0; i < frac.size(); ++i) den *= 10;
    // |amount| < 2^63 and scaled < 10^18: the product fits in 127 bits.
    const Wide num = (amount < 0 ? -Wide(amount) : Wide(amount)) * scaled;
    Wide q = num / den;
    if (2 * (num % den) >= den) ++q;  // a half goes away from zero
    if (q > largest) q = largest;
    return negative ? -qint64(q) : qint64(q);
}

std::optional<QString> newPasswordCheck(const std::optional<QString>& text) {
    if (text.value_or(QString()).size() < 6) return QStringLiteral("At least 6 characters");
    return std::nullopt;
}

// --- errors -----------------------------------------------------------------

QString errorText(const std::exception& e) {
    // An AppError's message is shown as it stands; other exceptions get a prefix that marks them
    // as unexpected.
    if (auto app = dynamic_cast<const AppError*>(&e)) return app->message();
    return QStringLiteral("Unexpected error: ") + QString::fromUtf8(e.what());
}

QString errorText(std::exception_ptr e) {
    if (!e) return QStringLiteral("Unexpected error: unknown error");
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return errorText(ex);
    } catch (...) {
        return QStringLiteral("Unexpected error: unknown error");
    }
}

// --- dates and times --------------------------------------------------------

QString today() { return todayIso(); }

QString isoDate(const QDate& d) {
    return QString::number(d.year()) + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.day());
}

QString isoDate(const QDateTime& dt) { return isoDate(dt.date()); }

QString showDate(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    const QString text = value.typeId() == QMetaType::QDate
                             ? isoDate(value.toDate())
                             : value.toString();
    // Only the first ten characters are read, so a time behind the date is dropped:
    // "2024-03-05T10:00" gives 05-Mar-2024. Text that is no real date, such as 2024-02-30, is
    // shown unchanged.
    if (text.size() < 10) return text;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(text[i])) return text;
    if (text[4] != u'-' || text[7] != u'-') return text;
    const int year = text.left(4).toInt();
    const int month = text.mid(5, 2).toInt();
    const int day = text.mid(8, 2).toInt();
    if (!QDate(year, month, day).isValid()) return text;
    return text.mid(8, 2) + u'-' + QLatin1String(kMonths[month - 1]) + u'-' + text.left(4);
}

QString plainTip(const QString& text) {
    if (text.isEmpty()) return QString();
    // <qt> makes it rich text whatever follows, so the entities are read.
    return QStringLiteral("<qt style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

std::optional<QDate> readTypedDate(const QString& typed) {
    static const QRegularExpression eightDigits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    static const QRegularExpression separators(QStringLiteral("[-/.\\s]+"));
    static const char* const fullMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                             "july",    "august",   "september", "october", "november", "december"};
    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QStringList parts;
    // Eight digits in a row have no separator to split at, so they are cut here: "05032024" is 5
    // March 2024.
    if (const QRegularExpressionMatch m = eightDigits.match(text); m.hasMatch())
        parts = QStringList{m.captured(1), m.captured(2), m.captured(3)};
    else
        parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 3) return std::nullopt;
    auto number = [](const QString& p, int maxDigits) -> std::optional<int> {
        if (p.isEmpty() || p.size() > maxDigits) return std::nullopt;
        for (QChar c : p)
            if (!isDigit(c)) return std::nullopt;
        return p.toInt();
    };
    auto month = [&](const QString& p) -> std::optional<int> {
        if (auto n = number(p, 2)) return n;
        const QString lower = p.toLower();
        for (int i = 0; i < 12; ++i)
            if (lower == QString::fromLatin1(kMonths[i]).toLower() || lower == QLatin1String(fullMonths[i]))
                return i + 1;
        return std::nullopt;
    };
    std::optional<int> y, m, d;
    // Four characters in front mean year, month, day, with a numeric month. Otherwise the day
    // comes first, the month may be a name, and a two-digit year falls in 2000 to 2099: "5 mar 24"
    // is 2024-03-05.
    if (parts[0].size() == 4) {  // year first
        y = number(parts[0], 4);
        m = number(parts[1], 2);
        d = number(parts[2], 2);
    } else {
        d = number(parts[0], 2);
        m = month(parts[1]);
        if (parts[2].size() == 2 || parts[2].size() == 4) y = number(parts[2], 4);
        if (y && parts[2].size() == 2) *y += 2000;
    }
    if (!y || !m || !d) return std::nullopt;
    const QDate date(*y, *m, *d);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QDateTime readDateTime(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime) {
        dt = value.toDateTime();
    } else {
        const QString text = value.toString().trimmed();
        // Only texts that begin with an ISO date are date-times here.
        if (text.size() < 10 || !isDigit(text[0]) || text[4] != u'-') return {};
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    if (!dt.isValid()) return {};
    // A text with a zone or offset is moved to local time here; one without is already taken as
    // local.
    return dt.toLocalTime();
}

QString showTime(const QVariant& value) {
    const QDateTime local = readDateTime(value);
    if (!local.isValid()) return QString();
    const int h = local.time().hour();
    // Hours 0 and 12 both show as 12, so midnight is 12:00 AM and 13:05 is 01:05 PM.
    const int shown = h % 12 == 0 ? 12 : h % 12;
    return twoDigits(shown) + u':' + twoDigits(local.time().minute()) +
           (h >= 12 ? QStringLiteral(" PM") : QStringLiteral(" AM"));
}

QString showStamp(const QVariant& value) {
    const QDateTime local = readDateTime(value);
    if (!local.isValid()) return QString();
    // Date and time both come from the local value, so a UTC stamp near midnight shows the local
    // day.
    return showDate(isoDate(local)) + u' ' + showTime(local);
}

QString ago(const std::optional<QString>& stamp) {
    // Only a missing stamp gives "Never"; one that cannot be read gives empty text.
    if (!stamp) return QStringLiteral("Never");
    return showStamp(*stamp);
}
