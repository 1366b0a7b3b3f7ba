/*
 * Checks the helpers that turn rupees, quantities, clock readings and stored counters into the
 * values the program writes. The rounding and id tests run free functions over tables of input and
 * expected output. The Clocked tests swap the clock through setClock, so that exact text can be
 * expected. The Numbers tests drive an AppDb on a temporary database, where the counters and the
 * device code are plain settings that a test can change before it asks for the next number.
 */
#include "data/app_db.h"
#include "data/clock.h"
#include "data/numbers.h"

#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

// A call that ends normally gives a marker text that equals no expected sentence, so a missing
// error fails the comparison. Other exception types pass through to the test.
template <class F>
QString appErrorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("<no AppError>");
}

// True when fn fails with an internal error: neither a sentence for users
// nor a database error.
template <class F>
bool failsInternally(F&& fn) {
    // AppError and DbError are caught first, since a handler for std::exception above them would
    // also take them if they derive from it. A call that throws nothing gives false.
    try {
        fn();
    } catch (const AppError&) {
        return false;
    } catch (const DbError&) {
        return false;
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// --- rounding

TEST(Rounding, Q3RoundsHalvesAwayFromZero) {
    // 0.0625 is a power of two and so lies exactly on the half: rounding to even would give 0.062,
    // not 0.063.
    const struct {
        double in, out;
    } cases[] = {
        {0.0625, 0.063}, {-0.0625, -0.063}, {1.0005, 1.001}, {2.0004, 2.0}, {7.0, 7.0}, {-0.0004, 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(q3(c.in), c.out) << c.in;
}

TEST(Rounding, PaisaFromTheDoubleProduct) {
    // The double product is rounded, not the decimal as typed. 12.345 * 100 comes to 1234.5 and
    // gives 1235, but 1.005 * 100 comes to just under 100.5 and gives 100.
    const struct {
        double rupees;
        qint64 paisa;
    } cases[] = {
        {0.125, 13}, {-0.125, -13}, {12.345, 1235}, {1.005, 100}, {0.0, 0}, {-0.004, 0}, {99999999.99, 9999999999},
    };
    for (const auto& c : cases) EXPECT_EQ(paisa(c.rupees), c.paisa) << c.rupees;
    // NaN and amounts past qint64 throw here, while lineAmount turns them into 0 and the limits of
    // the type.
    EXPECT_THROW(paisa(std::nan("")), std::invalid_argument);
    EXPECT_THROW(paisa(1e300), std::invalid_argument);
}

TEST(Rounding, LineAmountsInWholeThousandths) {
    constexpr qint64 top = std::numeric_limits<qint64>::max(), bottom = std::numeric_limits<qint64>::min();
    // The quantity is rounded to thousandths first, then the product is divided by 1000 and
    // rounded again. 1005 x 0.1 is 1005 * 100 / 1000 = 100.5, so 101. A quantity of 0.0005 becomes
    // 1 thousandth: rate 1000 gives 1, rate 100 gives 0.1 and so 0.
    const struct {
        qint64 rate;
        double qty;
        qint64 amount;
    } cases[] = {
        {1005, 0.1, 101},     {-1005, 0.1, -101},   {1005, -0.1, -101}, {1, 0.499, 0},  
        {1, 0.5, 1},          {12050, 2.5, 30125},  {3, 0.0004, 0},     {100, 0.0005, 0},
        {1000, 0.0005, 1},    {0, 1e9, 0},          {100'000'000'000, 1e9, top},
        {-100'000'000'000, 1e9, bottom},            {7, std::nan(""), 0}, {100'000, 1e300, top},
    };
    for (const auto& c : cases) EXPECT_EQ(lineAmount(c.rate, c.qty), c.amount) << c.rate << " x " << c.qty;
    EXPECT_EQ(thousandths(0.1), 100);
    EXPECT_EQ(thousandths(-2.0005), -2001);
}

// --- identifiers and time

TEST(Ids, VersionFourUuidsThatDoNotRepeat) {
    static const QRegularExpression shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString id = newId();
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000);
}

// Tests hand setClock the address of a clock on their own stack. TearDown takes it back once the
// body has ended, before a later test reads the time.
class Clocked : public ::testing::Test {
protected:
    void TearDown() override { setClock(nullptr); }
};

TEST_F(Clocked, TimestampsAreUtcWithMicroseconds) {
    const struct {
        QDateTime at;
        // Added below the millisecond, the finest step QDateTime holds: 7 ms and 999 give .007999.
        int micros;
        const char* want;
    } cases[] = {
        {QDateTime(QDate(2025, 1, 7), QTime(9, 5, 3), Qt::UTC), 42, "2025-01-07T09:05:03.000042Z"},
        {QDateTime(QDate(2025, 1, 7), QTime(9, 5, 3, 7), Qt::UTC), 999, "2025-01-07T09:05:03.007999Z"},
        // Given in another zone, written in UTC, across a date line.
        {QDateTime(QDate(2025, 1, 1), QTime(2, 0), QTimeZone(5 * 3600)), 0, "2024-12-31T21:00:00.000000Z"},
        {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC), 500, "1969-12-31T23:59:59.999500Z"},
    };
    for (const auto& c : cases) {
        FixedClock fixed(c.at, c.micros);
        setClock(&fixed);
        EXPECT_EQ(nowTs(), c.want);
    }
    // A clock that knows only milliseconds gives zeros below them.
    FixedClock ms(QDateTime(QDate(2025, 6, 1), QTime(12, 0, 0, 250), Qt::UTC));
    setClock(&ms);
    EXPECT_EQ(nowTs(), "2025-06-01T12:00:00.250000Z");

    setClock(nullptr);
    // The real time is unknown, so shape and order are checked. Fixed-width UTC text sorts as time
    // does.
    const QString a = nowTs(), b = nowTs();
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z$)").match(a).hasMatch()) << a.toStdString();
    EXPECT_LE(a, b);
}

TEST_F(Clocked, TodayIsTheLocalDate) {
    FixedClock local(QDateTime(QDate(2025, 3, 9), QTime(23, 30), Qt::LocalTime));
    setClock(&local);
    EXPECT_EQ(todayIso(), "2025-03-09");
    // The local date of this instant depends on the machine's zone, so the expected value is
    // computed.
    const QDateTime utc(QDate(2025, 3, 9), QTime(23, 30), Qt::UTC);
    FixedClock fromUtc(utc);
    setClock(&fromUtc);
    EXPECT_EQ(todayIso(), utc.toLocalTime().date().toString(Qt::ISODate));
}

// --- settings and numbers of this PC

class Numbers : public ::testing::Test {
protected:
    AppDb& db() { return *temp.db; }
    TempDb temp;
};

TEST_F(Numbers, SettingsStoreReplaceAndRemove) {
    EXPECT_FALSE(db().setting("k"));
    db().setSetting("k", "1");
    db().setSetting("k", "2");
    EXPECT_EQ(db().setting("k"), QString("2"));
    db().removeSetting("k");
    db().removeSetting("k");
    EXPECT_FALSE(db().setting("k"));
    // Empty text is a stored value, distinct from an absent setting.
    db().setSetting("empty", "");
    EXPECT_EQ(db().setting("empty"), QString(""));
}

TEST_F(Numbers, WithoutAUnit) {
    EXPECT_FALSE(db().isReady());
    EXPECT_EQ(appErrorOf([&] { db().unitId(); }), "Please set up the unit first.");
    EXPECT_EQ(appErrorOf([&] { db().godamId(); }), "Please set up the unit first.");
    const QString unit = giveUnit(db(), "C");
    EXPECT_TRUE(db().isReady());
    EXPECT_EQ(db().unitId(), unit);
}

TEST_F(Numbers, DocumentNumbers) {
    const struct {
        const char* device;
        const char* prefix;
        const char* stored;  // nullptr: no counter yet
        const char* want;
        const char* after;
    } cases[] = {
        {"A", "PUR", nullptr, "PUR-A-00001", "1"},          {"A", "PUR", "41", "PUR-A-00042", "42"},
        {"A", "PUR", "99998", "PUR-A-99999", "99999"},      {"A", "PUR", "99999", "PUR-A-100000", "100000"},
        {"B7", "SAL", nullptr, "SAL-B7-00001", "1"},        {"ZZ", "POS", "123456", "POS-ZZ-123457", "123457"},
    };
    giveUnit(db());
    for (const auto& c : cases) {
        db().setSetting("device_code", c.device);
        // The counter holds the last number given out: stored 41 gives 00042 and leaves 42. Five
        // digits are a minimum width, so 99999 is followed by 100000.
        const QString key = QString("seq_") + c.prefix;
        if (c.stored) db().setSetting(key, c.stored); else db().removeSetting(key);
        EXPECT_EQ(db().nextDocNo(c.prefix), c.want);
        EXPECT_EQ(db().setting(key), QString(c.after));
    }
    // Each prefix counts on its own.
    db().removeSetting("seq_PUR");
    db().removeSetting("seq_SAL");
    // The device code is still ZZ from the last case.
    EXPECT_EQ(db().nextDocNo("PUR"), "PUR-ZZ-00001");
    EXPECT_EQ(db().nextDocNo("PUR"), "PUR-ZZ-00002");
    EXPECT_EQ(db().nextDocNo("SAL"), "SAL-ZZ-00001");
}

TEST_F(Numbers, BrokenCountersAndMissingDeviceCodeFail) {
    giveUnit(db());
    // Some of these, such as " 5" or "1e3", would pass a lenient number parser. The call must fail
    // and leave the stored text as it is.
    for (const char* bad : {"12x", "", " 5", "-3", "1e3"}) {
        db().setSetting("seq_PUR", bad);
        EXPECT_TRUE(failsInternally([&] { db().nextDocNo("PUR"); })) << bad;
        EXPECT_EQ(db().setting("seq_PUR"), QString(bad));
    }
    db().removeSetting("device_code");
    db().removeSetting("seq_PUR");
    EXPECT_TRUE(failsInternally([&] { db().nextDocNo("PUR"); }));
    EXPECT_TRUE(failsInternally([&] { db().nextBarcode(); }));
    // The failed calls used up no number: neither counter came into being.
    EXPECT_FALSE(db().setting("seq_PUR"));
    EXPECT_FALSE(db().setting("seq_barcode"));
}

TEST_F(Numbers, BarcodePrefixes) {
    // Each first letter owns 37 prefixes: alone, with 0 to 9, with A to Z. So A is 1, A0 is 2, AA
    // is 12 and B is 38; ZZ is 25 * 37 + 37 = 962, still three digits.
    const struct {
        const char* code;
        const char* prefix;
    } cases[] = {
        {"A", "001"}, {"A0", "002"}, {"A9", "011"}, {"AA", "012"}, {"AZ", "037"}, {"B", "038"}, {"ZZ", "962"},
    };
    for (const auto& c : cases) {
        db().setSetting("device_code", c.code);
        EXPECT_EQ(db().barcodePrefix(), c.prefix) << c.code;
    }
    for (const char* bad : {"a", "1A", "ABC", "", "A-"}) {
        db().setSetting("device_code", bad);
        EXPECT_TRUE(failsInternally([&] { db().barcodePrefix(); })) << bad;
    }
    db().removeSetting("device_code");
    EXPECT_TRUE(failsInternally([&] { db().barcodePrefix(); }));
}

TEST_F(Numbers, BarcodesStepOverNumbersAlreadyTaken) {
    giveUnit(db(), "B");
    EXPECT_EQ(db().nextBarcode(), "038000001");
    db().setSetting("device_code", "A0");
    // One counter serves every device code: the prefix changes, but the number goes on from 1 to
    // 2.
    EXPECT_EQ(db().nextBarcode(), "002000002");

    // Hand-typed barcodes equal to the next two numbers.
    const QString cat = db().insert("categories", Row{{"name", "Shirts"}});
    const QString item = db().insert("items", Row{{"name", "Kurta"}, {"category_id", cat}, {"segment", "gents"}});
    const QString red = db().insert("colors", Row{{"name", "Red"}});
    for (const char* s : {"S", "M"}) {
        const QString size = db().insert("sizes", Row{{"name", s}});
        db().insert("variants", Row{{"item_id", item}, {"size_id", size}, {"color_id", red},
                                    {"barcode", s == QString("S") ? "002000003" : "002000004"}});
    }
    EXPECT_EQ(db().nextBarcode(), "002000005");
    // The skipped numbers 3 and 4 count as used.
    EXPECT_EQ(db().setting("seq_barcode"), QString("5"));
    EXPECT_EQ(db().nextBarcode(), "002000006");
}

TEST_F(Numbers, MainGodamIsTheFirstByCreationThenId) {
    const QString unit = giveUnit(db());
    EXPECT_TRUE(failsInternally([&] { db().godamId(); }));

    FixedClock t(QDateTime(QDate(2025, 1, 7), QTime(9, 0), Qt::UTC));
    setClock(&t);
    db().insert("locations", Row{{"name", "Shop"}, {"kind", "outlet"}});
    // Written before a-godam at the same frozen time, so picking by insertion order would give the
    // wrong row.
    db().insert("locations", Row{{"id", "b-godam"}, {"name", "Second"}, {"kind", "godam"}});
    db().insert("locations", Row{{"id", "a-godam"}, {"name", "First"}, {"kind", "godam"}, {"is_active", 0}});
    // One second back makes z-godam the oldest, so it would win if the unit were ignored.
    t.advanceMs(-1000);
    db().insert("locations", Row{{"id", "z-godam"}, {"name", "Other unit"}, {"kind", "godam"},
                                 {"unit_id", db().insert("units", Row{{"name", "Other"}})}});
    setClock(nullptr);
    // Same creation time: the lower id wins; inactive counts; other units do not.
    EXPECT_EQ(db().godamId(), "a-godam");
    EXPECT_EQ(db().unitId(), unit);
}

}  // namespace
