#include "core/format.h"
#include "data/app_error.h"
#include "data/clock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTextDocumentFragment>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace {

struct MoneyCase {
    qint64 paisa;
    const char* money;
    const char* rupees;
};

TEST(MoneyText, GroupsAndDecimals) {
    const MoneyCase cases[] = {
        {0, "0", "0"},
        {5, "0.05", "0.05"},
        {50, "0.50", "0.5"},
        {99, "0.99", "0.99"},
        {100, "1", "1"},
        {12305, "123.05", "123.05"},
        {12350, "123.50", "123.5"},
        {100000, "1,000", "1000"},
        {123450, "1,234.50", "1234.5"},
        {1234567, "12,345.67", "12345.67"},
        {99999900, "999,999", "999999"},
        {100000000, "1,000,000", "1000000"},
        {123456789, "1,234,567.89", "1234567.89"},
        {99999999999, "999,999,999.99", "999999999.99"},
        {-5, "-0.05", "-0.05"},
        {-100000, "-1,000", "-1000"},
        {-123456, "-1,234.56", "-1234.56"},
        {std::numeric_limits<qint64>::max(), "92,233,720,368,547,758.07", "92233720368547758.07"},
        {std::numeric_limits<qint64>::min(), "-92,233,720,368,547,758.08", "-92233720368547758.08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(money(c.paisa), QString::fromLatin1(c.money)) << c.paisa;
        EXPECT_EQ(rupeesText(c.paisa), QString::fromLatin1(c.rupees)) << c.paisa;
    }
}

TEST(QuantityText, WholeFractionAndTotals) {
    EXPECT_EQ(qtyText(12.0), "12");
    EXPECT_EQ(qtyText(-3), "-3");
    EXPECT_EQ(qtyText(-0.0), "0");
    EXPECT_EQ(qtyText(12.5), "12.5");
    EXPECT_EQ(qtyText(0.125), "0.125");
    EXPECT_EQ(qtyText(-0.75), "-0.75");
    EXPECT_EQ(qtyText(0.0000001), "1e-7");
    EXPECT_EQ(qtyText(0.1 + 0.2), "0.30000000000000004");
    // Totals are rounded to three decimals before they are shown.
    EXPECT_EQ(qtyTotal(12.1 + 0.2), "12.3");
    EXPECT_EQ(qtyTotal(0.1 + 0.2), "0.3");
    EXPECT_EQ(qtyTotal(2.0005), "2.001");
    EXPECT_EQ(qtyTotal(40), "40");
}

TEST(BlankZero, StartTexts) {
    EXPECT_EQ(blankZero(0), "");
    EXPECT_EQ(blankZero(0.0, true), "");
    EXPECT_EQ(blankZero(12350, true), "123.5");
    EXPECT_EQ(blankZero(-5, true), "-0.05");
    EXPECT_EQ(blankZero(2.5), "2.5");
    EXPECT_EQ(blankZero(7), "7");
}

// Every text a user can leave in a number input, against the two readers.
TEST(NumberReaders, ReadOnlyPlainNumbers) {
    struct Case {
        const char* text;
        double num;
        qint64 integer;
    };
    const Case cases[] = {
        {"", 0, 0},        {".", 0, 0},          {"7", 7, 7},
        {"7.5", 7.5, 0},   {".5", 0.5, 0},       {"12.", 12, 12},
        {"0012", 12, 12},  {"-4", -4, -4},       {"-.5", -0.5, 0},
        {"12.0", 12, 0},   {"1,234", 0, 0},      {"nan", 0, 0},
        {"NaN", 0, 0},     {"inf", 0, 0},        {"-infinity", 0, 0},
        {"1e3", 0, 0},     {"1E-2", 0, 0},       {"0x10", 0, 0},
        {"abc", 0, 0},     {"-", 0, 0},          {"1.2.3", 0, 0},
        {"999999999", 999999999, 999999999},
        {"99999999999999999999", 1e20, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(numOf(QString::fromLatin1(c.text)), c.num) << c.text;
        EXPECT_EQ(intOf(QString::fromLatin1(c.text)), c.integer) << c.text;
    }
}

// Percent shares are formed in integers: a product that lies exactly on a
// half goes away from zero even where double precision lands below it.
TEST(PercentOf, IntegerProductHalvesAwayFromZero) {
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const struct {
        qint64 amount;
        const char* percent;
        qint64 share;
    } cases[] = {
        {25000, "0.29", 73},  // 72.5: in double 72.49999...
        {-25000, "0.29", -73},
        {25000, "-0.29", -73},
        {25000, "0.28", 70},
        {101, "0.5", 1},      // 0.505
        {99, "0.5", 0},       // 0.495
        {150000, "10", 15000},
        {99900, "100", 99900},
        {99900, "150", 149850},
        {1000, "12.", 120},
        {1000, ".5", 5},
        {1000, "007.50", 75},
        {1000, "0.0000000015", 0},  // decimals beyond nine are dropped
        {25000, "", 0},
        {25000, "abc", 0},
        {25000, "1e2", 0},
        {0, "50", 0},
        {largest, "100", largest},
        {largest, "200", largest},
        {-largest, "100", -largest},
        {1, "9999999999", largest},  // ten whole digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(percentOf(c.amount, QString::fromLatin1(c.percent)), c.share) << c.amount << " at " << c.percent;
}

// Typed totals never overflow: a nine-digit quantity at a nine-digit rate is
// held at the end of the range, with its sign.
TEST(ShownTotals, ProductsAndSumsHoldAtTheEnds) {
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    struct Case {
        qint64 a, b, product, sum;
    } cases[] = {
        {3, 150000, 450000, 150003},
        {-2, 150000, -300000, 149998},
        {999'999'999, 99'999'999'999, top, 100'999'999'998},
        {-999'999'999, 99'999'999'999, bottom, 99'000'000'000},
        {top, 1, top, top},
        {top, top, top, top},
        {bottom, -1, top, bottom},
        {bottom, bottom, top, bottom},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownProduct(c.a, c.b), c.product) << c.a << " x " << c.b;
        EXPECT_EQ(shownSum(c.a, c.b), c.sum) << c.a << " + " << c.b;
    }
}

TEST(NumberFilter, FittingTexts) {
    struct Case {
        const char* text;
        int decimals;
        bool fits;
        const char* longest;
    };
    const Case cases[] = {
        {"", 2, true, ""},
        {"123456789", 2, true, "123456789"},
        {"1234567890", 2, false, "123456789"},
        {"12.34", 2, true, "12.34"},
        {"12.345", 2, false, "12.34"},
        {".5", 2, true, ".5"},
        {"12.", 0, true, "12."},
        {"12.5", 0, false, "12."},
        {"1,234.50", 2, false, "1"},
        {"-5", 2, false, ""},
        {"1 2", 2, false, "1"},
        {"12a", 3, false, "12"},
        {"1.2.3", 3, false, "1.2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitsDecimals(QString::fromLatin1(c.text), c.decimals), c.fits) << c.text;
        EXPECT_EQ(longestFitting(QString::fromLatin1(c.text), c.decimals),
                  QString::fromLatin1(c.longest))
            << c.text;
    }
}

TEST(NumberFilter, TypedKeysAreRefusedPastesAreCut) {
    struct Case {
        const char* before;
        const char* after;
        int decimals;
        const char* kept;
    };
    const Case cases[] = {
        // typing at the end
        {"12", "123", 2, "123"},
        {"12", "12-", 2, "12"},
        {"12", "12a", 2, "12"},
        {"12", "12,", 2, "12"},
        {"123456789", "1234567890", 2, "123456789"},
        {"12.34", "12.345", 2, "12.34"},
        {"", ".", 2, "."},
        {".", ".5", 2, ".5"},
        {"12", "12.", 0, "12."},
        // typing in the middle must not cut away the rest
        {"12.34", "1x2.34", 2, "12.34"},
        {"12.34", "12..34", 2, "12.34"},
        {"12.34", "125.34", 2, "125.34"},
        {"123456789.5", "1234567890.5", 2, "123456789.5"},
        {"12.34", "1-2.34", 2, "12.34"},
        // a key that replaces a selection
        {"12.34", "1x.34", 2, "12.34"},
        // removing the point would join too many digits
        {"123456.789", "123456789", 3, "123456789"},
        {"12345678.91", "1234567891", 2, "12345678.91"},
        // pastes keep their longest fitting beginning
        {"", "1,234.50", 2, "1"},
        {"", "12.345", 2, "12.34"},
        {"5", "512.345", 2, "512.34"},
        {"", "abc", 2, ""},
        {"12", "12345678901", 2, "123456789"},
        // a text that did not fit before is cut like a paste
        {"12.345", "12.3456", 2, "12.34"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filterNumberEdit(QString::fromLatin1(c.before), QString::fromLatin1(c.after),
                                   c.decimals),
                  QString::fromLatin1(c.kept))
            << c.before << " -> " << c.after;
    }
}

TEST(Passwords, NewPasswordRule) {
    EXPECT_EQ(newPasswordCheck(std::nullopt), "At least 6 characters");
    EXPECT_EQ(newPasswordCheck(QString("abcde")), "At least 6 characters");
    EXPECT_EQ(newPasswordCheck(QString("abcdef")), std::nullopt);
    EXPECT_EQ(newPasswordCheck(QString("      ")), std::nullopt);
}

TEST(ErrorText, SentenceOrUnexpected) {
    EXPECT_EQ(errorText(AppError("Enter the name.")), "Enter the name.");
    EXPECT_EQ(errorText(std::runtime_error("disk I/O error")),
              "Unexpected error: disk I/O error");
    EXPECT_EQ(errorText(std::make_exception_ptr(AppError("Enter the name."))), "Enter the name.");
    EXPECT_EQ(errorText(std::make_exception_ptr(42)), "Unexpected error: unknown error");
}

TEST(Tooltips, DataTextsReadBackAsThemselves) {
    for (const QString text : {QString("Plain"), QString("A & B"), QString("<b>Bold</b> & Sons"),
                               QString("x < y > z"), QString("&amp; stays")}) {
        const QString tip = plainTip(text);
        EXPECT_TRUE(Qt::mightBeRichText(tip)) << text.toStdString();
        EXPECT_EQ(QTextDocumentFragment::fromHtml(tip).toPlainText(), text);
    }
    EXPECT_EQ(plainTip(""), "");
}

TEST(Dates, ShowDateAndIsoDate) {
    EXPECT_EQ(showDate("2024-12-31"), "31-Dec-2024");
    EXPECT_EQ(showDate("2025-03-07"), "07-Mar-2025");
    EXPECT_EQ(showDate("2025-01-01T23:30:00.000000Z"), "01-Jan-2025");
    EXPECT_EQ(showDate(QDate(2025, 3, 7)), "07-Mar-2025");
    // Missing or malformed values are shown as they are, never a failure.
    EXPECT_EQ(showDate(QVariant()), "");
    EXPECT_EQ(showDate(""), "");
    EXPECT_EQ(showDate("2025-3-7"), "2025-3-7");
    EXPECT_EQ(showDate("2025-13-01"), "2025-13-01");
    EXPECT_EQ(showDate("2025-02-30"), "2025-02-30");
    EXPECT_EQ(showDate("yesterday!"), "yesterday!");
    EXPECT_EQ(isoDate(QDate(2025, 3, 7)), "2025-03-07");
    EXPECT_EQ(isoDate(QDateTime(QDate(987, 1, 2), QTime(5, 0))), "987-01-02");
}

TEST(Dates, TypedDatesAreReadDayFirst) {
    struct Case {
        const char* typed;
        const char* iso;  // nullptr: not a date
    };
    const Case cases[] = {
        {"15-12-2024", "2024-12-15"}, {"15/12/24", "2024-12-15"},  {"5.1.2025", "2025-01-05"},
        {" 15 Dec 2024 ", "2024-12-15"}, {"15-dec-2024", "2024-12-15"}, {"15-December-2024", "2024-12-15"},
        {"15122024", "2024-12-15"},   {"2024-12-15", "2024-12-15"}, {"07-Mar-2025", "2025-03-07"},
        {"29-02-2024", "2024-02-29"}, {"12-11-2024", "2024-11-12"},
        {"29-02-2025", nullptr},      {"31-04-2024", nullptr},      {"15-13-2024", nullptr},
        {"15-12", nullptr},           {"15-12-202", nullptr},       {"15-Dez-2024", nullptr},
        {"yesterday", nullptr},       {"", nullptr},                {"1-2-3-4", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QDate> d = readTypedDate(QString::fromUtf8(c.typed));
        if (!c.iso) {
            EXPECT_FALSE(d.has_value()) << c.typed;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << c.typed;
        EXPECT_EQ(isoDate(*d), QString::fromUtf8(c.iso)) << c.typed;
    }
}

TEST(Dates, TodayFollowsTheStoreClock) {
    FixedClock fixed(QDateTime(QDate(2025, 3, 7), QTime(23, 59, 30)));
    setClock(&fixed);
    EXPECT_EQ(today(), "2025-03-07");
    fixed.advanceMs(60 * 1000);
    EXPECT_EQ(today(), "2025-03-08");
    setClock(nullptr);
}

// Local time with TZ set; restores the previous zone afterwards.
class LocalZone : public ::testing::Test {
protected:
    void SetUp() override {
        had_ = qEnvironmentVariableIsSet("TZ");
        old_ = qgetenv("TZ");
    }
    void TearDown() override {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }
    static void zone(const char* tz) {
        qputenv("TZ", tz);
        tzset();
    }
    bool had_ = false;
    QByteArray old_;
};

TEST_F(LocalZone, TimesAndStampsInLocalTime) {
    struct Case {
        const char* tz;
        const char* value;
        const char* time;
        const char* stamp;
    };
    const Case cases[] = {
        // five hours ahead of UTC
        {"XYZ-5", "2025-03-07T07:00:00.000000Z", "12:00 PM", "07-Mar-2025 12:00 PM"},
        {"XYZ-5", "2025-03-06T19:00:00.000000Z", "12:00 AM", "07-Mar-2025 12:00 AM"},
        {"XYZ-5", "2025-03-06T19:05:00.000000Z", "12:05 AM", "07-Mar-2025 12:05 AM"},
        {"XYZ-5", "2025-03-07T18:30:00.000000Z", "11:30 PM", "07-Mar-2025 11:30 PM"},
        {"XYZ-5", "2025-03-07T19:30:00.000000Z", "12:30 AM", "08-Mar-2025 12:30 AM"},
        {"XYZ-5", "2025-03-07T04:30:00.000000Z", "09:30 AM", "07-Mar-2025 09:30 AM"},
        {"XYZ-5", "2025-03-07T08:45:00.000000Z", "01:45 PM", "07-Mar-2025 01:45 PM"},
        // an offset in the text is honoured
        {"XYZ-5", "2025-03-07T13:45:00+05:00", "01:45 PM", "07-Mar-2025 01:45 PM"},
        // a text without zone is local already
        {"XYZ-5", "2025-03-07T00:00:00", "12:00 AM", "07-Mar-2025 12:00 AM"},
        // five hours behind: the local date is the day before
        {"XYZ5", "2025-03-08T02:00:00.000000Z", "09:00 PM", "07-Mar-2025 09:00 PM"},
        {"XYZ5", "2025-03-08T17:00:00.000000Z", "12:00 PM", "08-Mar-2025 12:00 PM"},
        {"UTC0", "2025-03-08T00:00:00.000000Z", "12:00 AM", "08-Mar-2025 12:00 AM"},
    };
    for (const auto& c : cases) {
        zone(c.tz);
        EXPECT_EQ(showTime(c.value), QString::fromLatin1(c.time)) << c.tz << " " << c.value;
        EXPECT_EQ(showStamp(c.value), QString::fromLatin1(c.stamp)) << c.tz << " " << c.value;
    }
}

TEST_F(LocalZone, NotADateTimeGivesEmptyText) {
    zone("XYZ-5");
    for (const QVariant& v : {QVariant(), QVariant(QString()), QVariant("soon"),
                              QVariant("2025-13-40T99:00:00Z"), QVariant(12345),
                              QVariant("12:30")}) {
        EXPECT_EQ(showTime(v), "") << v.toString().toStdString();
        EXPECT_EQ(showStamp(v), "") << v.toString().toStdString();
    }
}

}  // namespace
