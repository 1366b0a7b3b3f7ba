#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <exception>
#include <optional>

// Texts that every screen, print and report shows the same way: money,
// quantities, dates, times and errors, and the rules of number inputs.
// Nothing here touches the database or a widget.

// --- money (paisa) -------------------------------------------------------

// Display text: thousands grouped with commas, two decimals only when there
// are paisa (123450 -> "1,234.50", 100 -> "1", -5 -> "-0.05"). No currency
// sign; callers put "Rs " in front.
QString money(qint64 paisa);
// Plain text for an input: no grouping, shortest decimals
// (12350 -> "123.5", 12305 -> "123.05", 12300 -> "123").
QString rupeesText(qint64 paisa);

// --- quantities ----------------------------------------------------------

// A whole value without decimals (12), any other value as its shortest
// round-trip text (12.5, 0.125), exponent form below 0.000001 (1e-7).
QString qtyText(double qty);
// A quantity sum as shown in totals: rounded to three decimals first, so
// 12.300000000000001 shows as 12.3.
QString qtyTotal(double qty);
// Starting text of a number input: empty for 0; with rupees the
// rupeesText of the value as whole paisa; else qtyText.
QString blankZero(double value, bool rupees = false);

// --- number inputs -------------------------------------------------------

// True when the whole text fits a number input with that many decimals:
// at most nine digits, then optionally one point and at most n digits.
bool fitsDecimals(const QString& text, int decimals);
// The longest beginning of the text that fits (a paste of "1,234.50"
// keeps "1").
QString longestFitting(const QString& text, int decimals);
// The text a number input keeps after an edit from `before` to `after`.
// A fitting text is kept as it is. A single key (one character typed or
// removed) that would make the text unfit is refused: `before` stays, and
// nothing after the cursor is lost. A larger edit (a paste) keeps its
// longest fitting beginning.
QString filterNumberEdit(const QString& before, const QString& after, int decimals);

// Why a number input with that many decimals does not take the text, as the
// short hint it shows: "No minus here", "One point only",
// "Nine digits at most", "No decimals here" or "Two decimals at most" (the
// count in words), "Digits only" for anything else. Empty for a text that
// fits.
QString numberHint(const QString& text, int decimals);

// The typed text as a real number (optional sign, digits, optional point
// and digits; ".5" and "12." read); 0 when empty or not such a number
// ("nan", "inf" and exponents are not numbers here).
double numOf(const QString& text);
// The typed text as a whole number (optional sign and digits; a trailing
// point as a whole-number input keeps it, "12.", reads 12); 0 for anything
// else, so "12.5" gives 0.
qint64 intOf(const QString& text);
// A typed count of pieces: digits, optionally followed by a point and only
// zeros ("5", "05", "5.", "5.0" are 5); the empty text is 0. None for any
// other text ("5.5", "-5", "5x", "."), which the forms refuse rather than
// skip.
std::optional<qint64> piecesOf(const QString& text);

// "At least 6 characters" below six characters (nothing trimmed), else none.
std::optional<QString> newPasswordCheck(const std::optional<QString>& text);

// The share of an amount that a typed percent gives: amount x percent / 100
// in paisa, halves away from zero. The percent is taken from its digits
// and the product formed in integers, so Rs 250 at 0.29 % is 73 paisa
// (in double precision 0.29 lies just below itself and gave 72). 0 for a
// text that is not a number (as numOf reads it); a percent of more than
// nine whole digits gives the largest amount of its sign.
qint64 percentOf(qint64 amount, const QString& percentText);
// a x b and a + b for totals a screen shows while the user types, held at
// the ends of qint64 instead of overflowing; the engine refuses such
// amounts with its own sentence when they are saved.
qint64 shownProduct(qint64 a, qint64 b);
qint64 shownSum(qint64 a, qint64 b);

// --- errors --------------------------------------------------------------

// An AppError's sentence unchanged; anything else as
// "Unexpected error: " followed by its own text.
QString errorText(const std::exception& e);
QString errorText(std::exception_ptr e);

// --- tooltips ------------------------------------------------------------

// A text from data as a tooltip: Qt shows a tooltip that looks like markup
// as rich text, so the text is escaped and marked as rich text, and reads
// back exactly as it is ("A & B <x>" stays that). Empty for empty text.
QString plainTip(const QString& text);

// --- dates and times -----------------------------------------------------

// Today's local date (of the store's clock) as yyyy-MM-dd.
QString today();
// The calendar date of a date-time as ISO text (the year not padded).
QString isoDate(const QDateTime& dt);
QString isoDate(const QDate& d);
// "07-Mar-2025" for a text that begins with the ISO date 2025-03-07 (a
// timestamp gives its UTC date). A missing value gives the empty text; a
// text that does not begin with a valid ISO date is returned unchanged.
QString showDate(const QVariant& value);
// A date as a user types it, day first: 15-12-2024, 15/12/24, 15.12.2024,
// 15 Dec 2024, 15-December-2024 (any of - / . and blanks between the parts;
// a two-digit year is in 2000 to 2099) or the eight digits 15122024; or year
// first as 2024-12-15. None when it is not a real calendar date.
std::optional<QDate> readTypedDate(const QString& typed);
// The local time as "hh:mm AM" in 12-hour form (12 for noon and midnight).
// A text with Z or an offset is UTC; one without is local time. Empty for
// a value that is not a date-time.
QString showTime(const QVariant& value);
// The local date and time: showDate of the local date, a blank, showTime.
// Empty for a value that is not a date-time.
QString showStamp(const QVariant& value);
// "Never" for no stamp, else showStamp of it.
QString ago(const std::optional<QString>& stamp);
// The value read as a date-time in local time; invalid when it is none.
QDateTime readDateTime(const QVariant& value);
