// Stock buckets, moving average cost, stock and balance reads, labels, the
// quantity text, the journal writer and the posting right.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

// Member order matters here: u is built first, the references then bind to what it owns, and godam
// is read through b, so moving a reference above u would bind it to an object that does not exist
// yet. GoogleTest builds a new fixture for each test, so stock seeded in one test is not seen by
// the next.
class Blocks : public ::testing::Test {
protected:
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    const QString godam = b.godam();
    const QString date = QStringLiteral("2025-01-06");

    // Leaving color out gives a key without a colour, which is a bucket of its own and not a sum
    // over the colours.
    StockKey materialKey(const QString& material, const std::optional<QString>& color = std::nullopt) {
        return StockKey{.color = color, .location = godam, .material = material,
                        .stock = QStringLiteral("material")};
    }
    // location is optional because a default argument cannot name a non-static member such as
    // godam; value_or fills it in when the caller passes nothing.
    StockKey goodsKey(const QString& variant, const QString& stock = QStringLiteral("ready"),
                      const std::optional<QString>& location = std::nullopt) {
        return StockKey{.location = location.value_or(godam), .stock = stock, .variant = variant};
    }
    // Raw moves for block tests; postings are tested with their journals elsewhere.
    void seed(const StockKey& key, double qty, qint64 value, const QString& source = QStringLiteral("doc-1")) {
        // The move goes in inside a transaction of its own. Tests that must tell documents apart
        // pass their own source, since the default puts each seed under doc-1.
        db.tx([&] { f._in(key, qty, value, date, QStringLiteral("adjustments"), source); });
    }
    // Each call asks the builder for the item again, so a test that needs a second variant of the
    // same shirt reads item_id back from variants instead of calling this twice.
    QString shirt(const QString& size = QStringLiteral("M"), const QString& color = QStringLiteral("Blue")) {
        const QString item = b.item(QStringLiteral("Shirt"));
        return b.variant(item, b.size(size), b.color(color));
    }
};

// takes and taken run in parallel: taken[i] is the value expected for withdrawing takes[i]. In
// each case the taken values plus leftValue add up to value, so rounding neither creates nor loses
// money.
struct OutCase {
    const char* name;
    double qty;
    qint64 value;
    QList<double> takes;
    QList<qint64> taken;
    double leftQty;
    qint64 leftValue;
};

class OutAtAverage : public Blocks, public ::testing::WithParamInterface<OutCase> {};

// Withdraws step by step from one bucket. For 3 pieces worth 1000, taking 1 gives 1000 / 3,
// rounded to 333, and leaves 2 worth 667; taking those 2 empties the bucket and must carry off the
// whole 667.
TEST_P(OutAtAverage, TakesTheAverageAndEmptiesCleanly) {
    const OutCase& c = GetParam();
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const StockKey key = materialKey(cloth);
    seed(key, c.qty, c.value);
    QList<qint64> taken;
    // Each withdrawal has its own transaction and starts from what the one before left, so the
    // order of takes decides how the rounding falls.
    for (double q : c.takes)
        taken << db.tx([&] { return f._out(key, q, date, QStringLiteral("adjustments"), QStringLiteral("doc-2")); });
    EXPECT_EQ(taken, c.taken);
    const auto [qty, value] = f.stockOf(key);
    EXPECT_DOUBLE_EQ(qty, c.leftQty);
    EXPECT_EQ(value, c.leftValue);
    // Each withdrawal is one move with the negated quantity and value.
    EXPECT_EQ(db.intOf(QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE source_id = 'doc-2'")),
              c.takes.size());
}

// Half a paisa rounds away from zero: 5 * 1 / 2 is 2.5 and gives 3, and 1001 * 6.25 / 12.5 is
// 500.5 and gives 501. In the last case 0.3 - 0.1 - 0.1 is slightly less than 0.1 in a double, so
// the third take passes as the full rest only if quantities are compared in thousandths.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutAtAverage,
    ::testing::Values(
        OutCase{"third_then_rest", 3, 1000, {1, 2}, {333, 667}, 0, 0},
        OutCase{"half_paisa_away_from_zero", 2, 5, {1}, {3}, 1, 2},
        OutCase{"whole_bucket_in_one", 3, 1000, {3}, {1000}, 0, 0},
        OutCase{"fractional_material", 12.5, 1001, {6.25, 6.25}, {501, 500}, 0, 0},
        OutCase{"thousandths_add_up_to_empty", 0.3, 99, {0.1, 0.1, 0.1}, {33, 33, 33}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Blocks, ShortageSentenceNamesTheBucketAndQuantities) {
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const QString lining = b.material(QStringLiteral("Lining"), true);
    const QString red = b.color(QStringLiteral("Red"));
    const QString variant = shirt();
    seed(materialKey(cloth), 12.5, 100);
    seed(materialKey(lining, red), 1, 10);
    seed(goodsKey(variant, QStringLiteral("wip")), 8, 80);

    struct Case {
        StockKey key;
        double need;
        QString sentence;
    };
    // The wording follows the kind of stock: material, wip as cut goods, ready as ready stock. The
    // last case reads Available 0 although 8 pieces of the same variant lie in wip, because kinds
    // of stock do not cover for each other.
    const QList<Case> cases{
        {materialKey(cloth), 14, QStringLiteral("Cloth: not enough material. Available 12.5, needed 14.")},
        {materialKey(lining, red), 2.5,
         QStringLiteral("Lining Red: not enough material. Available 1, needed 2.5.")},
        {goodsKey(variant, QStringLiteral("wip")), 10,
         QStringLiteral("Shirt M Blue: not enough cut goods. Available 8, needed 10.")},
        {goodsKey(variant), 3, QStringLiteral("Shirt M Blue: not enough ready stock. Available 0, needed 3.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        // Taken anew for each case, so a refusal that leaves anything behind is reported under its
        // own sentence.
        const DbSnapshot before = snapshot(db);
        try {
            db.tx([&] { f._out(c.key, c.need, date, QStringLiteral("adjustments"), QStringLiteral("doc-9")); });
            ADD_FAILURE() << "not refused";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.sentence);
        }
        EXPECT_TRUE(before == snapshot(db));
    }
}

// Leaving a document out shows what the bucket would hold without it. The sums here are 5 + 3 = 8
// for 800, and 5 for 500 once doc-b is left out.
TEST_F(Blocks, StockOfLeavesOutOneDocument) {
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const StockKey key = materialKey(cloth);
    seed(key, 5, 500, QStringLiteral("doc-a"));
    seed(key, 3, 300, QStringLiteral("doc-b"));
    seed(materialKey(b.material(QStringLiteral("Other"))), 7, 70, QStringLiteral("doc-c"));

    EXPECT_EQ(f.stockOf(key), std::make_pair(8.0, qint64(800)));
    EXPECT_EQ(f.stockOf(key, QStringLiteral("doc-b")), std::make_pair(5.0, qint64(500)));
    // doc-c moved a different material, so leaving it out changes nothing in this bucket.
    EXPECT_EQ(f.stockOf(key, QStringLiteral("doc-c")), std::make_pair(8.0, qint64(800)));
    // A bucket without moves reads as zero quantity and zero value, not as an error.
    EXPECT_EQ(f.stockOf(materialKey(b.material(QStringLiteral("Unused")))), std::make_pair(0.0, qint64(0)));
    // A colour-wise bucket is not the colourless one of the same material.
    EXPECT_EQ(f.stockOf(materialKey(cloth, b.color(QStringLiteral("Red")))), std::make_pair(0.0, qint64(0)));
    // Void moves do not count.
    db.tx([&] { db.exec(QStringLiteral("UPDATE stock_moves SET is_void = 1 WHERE source_id = 'doc-a'")); });
    // With doc-a void only doc-b counts; leaving that out as well brings the bucket to zero.
    EXPECT_EQ(f.stockOf(key), std::make_pair(3.0, qint64(300)));
    EXPECT_EQ(f.stockOf(key, QStringLiteral("doc-b")), std::make_pair(0.0, qint64(0)));
}

TEST_F(Blocks, StockOfRoundsSumsToThousandths) {
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const StockKey key = materialKey(cloth);
    seed(key, 0.1, 10, QStringLiteral("doc-a"));
    seed(key, 0.2, 20, QStringLiteral("doc-b"));
    // The comparison is exact on purpose. 0.1 + 0.2 in doubles is 0.30000000000000004, which
    // EXPECT_DOUBLE_EQ would accept as 0.3, so only EXPECT_EQ shows that the sum was rounded.
    EXPECT_EQ(f.stockOf(key).first, 0.3);
    EXPECT_EQ(f.stockOf(key, QStringLiteral("doc-a")).first, 0.2);
}

// The label is the name used at the start of the shortage sentences: material and then colour, or
// item, size and colour. Kind of stock and location do not appear in it.
TEST_F(Blocks, LabelsOfBuckets) {
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const QString lining = b.material(QStringLiteral("Lining"), true);
    const QString variant = shirt(QStringLiteral("XL"), QStringLiteral("Sky Blue"));
    EXPECT_EQ(f._label(materialKey(cloth)), QStringLiteral("Cloth"));
    EXPECT_EQ(f._label(materialKey(lining, b.color(QStringLiteral("Red")))), QStringLiteral("Lining Red"));
    EXPECT_EQ(f._label(goodsKey(variant)), QStringLiteral("Shirt XL Sky Blue"));
}

// The key built from a stored move must equal the key it was written with, including the fields
// that were left empty.
TEST_F(Blocks, KeyOfMoveRow) {
    const QString variant = shirt();
    seed(goodsKey(variant, QStringLiteral("wip")), 2, 20);
    const Row move = *db.first(QStringLiteral("SELECT * FROM stock_moves"));
    EXPECT_TRUE(f._keyOf(move) == goodsKey(variant, QStringLiteral("wip")));
}

// The text is the shortest one that reads back as the same double, so 0.1 + 0.2 keeps all its
// digits and is not rounded here. Negative zero loses its sign, 0.000001 is still written out,
// smaller values take an exponent, and 1e21 is written in full digits.
TEST(QuantityText, Forms) {
    const QList<QPair<double, QString>> cases{
        {12.0, "12"},         {-3, "-3"},       {-0.0, "0"},         {0, "0"},
        {12.5, "12.5"},       {0.125, "0.125"}, {-0.75, "-0.75"},    {0.0000001, "1e-7"},
        {-0.00000025, "-2.5e-7"}, {0.000001, "0.000001"}, {0.1 + 0.2, "0.30000000000000004"},
        {1234567, "1234567"}, {1e21, "1000000000000000000000"}, {2.001, "2.001"},
    };
    for (const auto& [x, text] : cases) EXPECT_EQ(Factory::_n(x), text) << x;
}

// Amounts are signed: a positive one is a debit, shown as D, and a negative one a credit, shown as
// C. The set balances as 500 - 500 + 0.
TEST_F(Blocks, JournalWritesBalancedLinesAndSkipsZeros) {
    const QString supplier = b.supplier(QStringLiteral("Mills"));
    db.tx([&] {
        f._journal(date, QStringLiteral("purchases"), QStringLiteral("doc-1"), QStringLiteral("PUR-A-00001"),
                   {PostingLine{"1200", 500, std::nullopt}, PostingLine{"2000", -500, supplier},
                    PostingLine{"5200", 0, std::nullopt}});
    });
    // Comparing the whole list also proves that the zero line on 5200 was not stored.
    EXPECT_EQ(journalOf(db, QStringLiteral("doc-1")),
              (QStringList{QStringLiteral("1200 D500"), QStringLiteral("2000 C500 ") + supplier}));
    const Row line = *db.first(QStringLiteral("SELECT * FROM journal_lines WHERE account_code = '2000'"));
    EXPECT_EQ(line.text("doc_no"), QStringLiteral("PUR-A-00001"));
    EXPECT_EQ(line.text("source"), QStringLiteral("purchases"));
    EXPECT_EQ(line.text("doc_date"), date);
    EXPECT_TRUE(line.isNull("memo"));
}

// The set is 100 out of balance. That can only come from the posting code, so it must surface as a
// plain exception and not as the AppError that carries sentences for the user.
TEST_F(Blocks, JournalRefusesAnUnbalancedSetAsAnInternalError) {
    const DbSnapshot before = snapshot(db);
    try {
        db.tx([&] {
            f._journal(date, QStringLiteral("purchases"), QStringLiteral("doc-1"), QStringLiteral("PUR-A-00001"),
                       {PostingLine{"1200", 500, std::nullopt}, PostingLine{"2000", -400, std::nullopt}});
        });
        ADD_FAILURE() << "not refused";
    } catch (const AppError&) {
        // This handler stands before the general one, so an AppError is reported as the wrong kind
        // of error and cannot be taken for the expected exception.
        ADD_FAILURE() << "an unbalanced journal is not a user's mistake";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Journal not balanced: purchases ")))
            << e.what();
    }
    EXPECT_TRUE(before == snapshot(db));
}

// Adds up 700 from s1 and -200 from p1 to 500. The 50 from s2 is void and stays out.
TEST_F(Blocks, PartyBalanceSumsLiveLinesOfOneAccount) {
    const QString customer = b.customer(QStringLiteral("Ali"));
    EXPECT_EQ(f.partyBalance(QStringLiteral("1100"), customer), 0);
    db.tx([&] {
        f._journal(date, QStringLiteral("sales"), QStringLiteral("s1"), QStringLiteral("SAL-A-00001"),
                   {PostingLine{"1100", 700, customer}, PostingLine{"4000", -700, std::nullopt}});
        f._journal(date, QStringLiteral("payments"), QStringLiteral("p1"), QStringLiteral("REC-A-00001"),
                   {PostingLine{"1000", 200, std::nullopt}, PostingLine{"1100", -200, customer}});
        f._journal(date, QStringLiteral("sales"), QStringLiteral("s2"), QStringLiteral("SAL-A-00002"),
                   {PostingLine{"1100", 50, customer}, PostingLine{"4000", -50, std::nullopt}});
        // Voids both lines of s2 together, so the live lines still balance.
        db.exec(QStringLiteral("UPDATE journal_lines SET is_void = 1 WHERE source_id = 's2'"));
    });
    EXPECT_EQ(f.partyBalance(QStringLiteral("1100"), customer), 500);
    EXPECT_EQ(f.partyBalance(QStringLiteral("2000"), customer), 0);
}

// While pieces are in hand the cost is their average over all locations, here (300 + 100) / (2 +
// 1), left unrounded.
TEST_F(Blocks, UnitCostOfAFinishedPiece) {
    const QString outlet = b.location(QStringLiteral("Shop"));
    const QString inHand = shirt(QStringLiteral("M"), QStringLiteral("Blue"));
    // Any variants row will do for finding the item, since each variant in this test belongs to
    // the same shirt.
    const QString soldOut = b.variant(db.scalar("SELECT item_id FROM variants").toString(), b.size("L"),
                                      b.color("Red"));
    const QString never = b.variant(db.scalar("SELECT item_id FROM variants").toString(), b.size("S"),
                                    b.color("Green"));
    seed(goodsKey(inHand), 2, 300);
    seed(goodsKey(inHand, QStringLiteral("ready"), outlet), 1, 100);
    seed(goodsKey(soldOut), 4, 1000, QStringLiteral("old"));
    seed(goodsKey(soldOut), 2, 300, QStringLiteral("newer"));
    // Takes all 6 pieces, so no average is left and the cost must come from the receipts.
    db.tx([&] { f._out(goodsKey(soldOut), 6, date, QStringLiteral("sales"), QStringLiteral("sale")); });

    EXPECT_DOUBLE_EQ(f._unitCost(inHand), 400.0 / 3.0);
    // The later receipt decides: 300 / 2 is 150. The average over both receipts would be 1300 / 6,
    // about 216.67.
    EXPECT_DOUBLE_EQ(f._unitCost(soldOut), 150.0);
    EXPECT_DOUBLE_EQ(f._unitCost(never), 0.0);
}

TEST_F(Blocks, ReadsNeedAUnit) {
    // Declared before the database so that it is destroyed after it, when the file is no longer
    // open.
    QTemporaryDir dir;
    auto bare = AppDb::open(dir.filePath(QStringLiteral("bare.db")));
    Factory g(*bare);
    // The ids are made up, because the missing unit has to be noticed before they are looked at.
    // The list type is spelled out since two lambdas have different types and need std::function
    // in common.
    for (auto read : std::initializer_list<std::function<void()>>{
             [&] { g.stockOf(materialKey(QStringLiteral("m"))); },
             [&] { g.partyBalance(QStringLiteral("1100"), QStringLiteral("c")); }}) {
        try {
            read();
            ADD_FAILURE() << "not refused";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Please set up the unit first."));
        }
    }
}

TEST_F(Blocks, PostingRightIsAddForNewAndEditForSavedNumbers) {
    b.signInAs(QStringLiteral("Store Keeper"));  // may add stock documents, never edit
    EXPECT_NO_THROW(f._allow(QStringLiteral("STOCK"), std::nullopt));
    try {
        // A document number means that a saved document is being changed, which asks for the edit
        // right; nullopt means a new one and asks for add.
        f._allow(QStringLiteral("STOCK"), QStringLiteral("ADJ-A-00001"));
        ADD_FAILURE() << "not refused";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("You do not have permission: Stock Adjustment & STR (edit)."));
    }
    // With no user set, the same call that passed above is refused, and with the login sentence
    // instead of the permission one.
    db.setUserId(std::nullopt);
    try {
        f._allow(QStringLiteral("STOCK"), std::nullopt);
        ADD_FAILURE() << "not refused";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Please log in first."));
    }
}

}  // namespace
