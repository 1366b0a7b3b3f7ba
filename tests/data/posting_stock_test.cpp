// Stock adjustments, opening stock and transfers.
#include "data/numbers.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

namespace {

// Posts stock adjustments and transfers and checks the stored row, the journal lines and the
// quantity and value left in each bucket. Tests post through adjust(), which also runs the
// invariants check, or call the factory directly for transfers and refusals, then read back
// through bucket(). The fixture's tests build up one shared stock step by step, so the order of
// posts within a test matters. Outgoing stock leaves at the bucket's average value, rounded to
// whole money.
class StockDocs : public ::testing::Test {
protected:
    // Has to be declared before everything else here, since the members below are initialised from
    // it in order.
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    const QString godam = b.godam();
    const QString shop = b.location(QStringLiteral("Shop"));
    const QString date = QStringLiteral("2025-01-06");
    const QString cloth = b.material(QStringLiteral("Cloth"));
    // The extra true makes this material's stock kept by colour. Cloth is created without it, and
    // the tests use the pair to compare the two kinds.
    const QString lining = b.material(QStringLiteral("Lining"), true);
    const QString red = b.color(QStringLiteral("Red"));
    const QString shirt = b.item(QStringLiteral("Shirt"));
    const QString sm = b.variant(shirt, b.size(QStringLiteral("M")), b.color(QStringLiteral("Blue")));
    const QString sl = b.variant(shirt, b.size(QStringLiteral("L")), red);

    QString adjust(const QString& stock, double qty, qint64 value, const QString& reason,
                   const std::optional<QString>& material = std::nullopt,
                   const std::optional<QString>& variant = std::nullopt,
                   const std::optional<QString>& color = std::nullopt,
                   const std::optional<QString>& location = std::nullopt) {
        // Passes every argument on as given, even ones that do not suit the kind of stock, so
        // tests can check which of them the posting drops.
        const QString id = f.adjustStock({.stock = stock, .location = location.value_or(godam), .material = material,
                                          .color = color, .variant = variant, .qty = qty, .value = value,
                                          .reason = reason, .date = date});
        EXPECT_INVARIANTS(db);
        return id;
    }
    // Gives quantity and value of a single bucket. For a material kept by colour the colour must
    // be named, as it is part of what separates one bucket from another.
    std::pair<double, qint64> bucket(const QString& stock, const std::optional<QString>& material,
                                     const std::optional<QString>& variant,
                                     const std::optional<QString>& color = std::nullopt,
                                     const std::optional<QString>& location = std::nullopt) {
        return f.stockOf({.color = color, .location = location.value_or(godam), .material = material,
                          .stock = stock, .variant = variant});
    }
};

TEST_F(StockDocs, OpeningStockAndAdjustmentsBookTheirAccounts) {
    struct Case {
        QString stock;
        std::optional<QString> material, variant;
        double qty;
        qint64 value;
        QString reason;
        QStringList journal;
        double leftQty;
        qint64 leftValue;
    };
    // Each step runs on the bucket as the steps before it left it.
    const QList<Case> steps{
        {"material", cloth, {}, 10, 1000, "opening", {"1200 D1000", "3900 C1000"}, 10, 1000},
        {"material", cloth, {}, -2.5, 0, "damage", {"1200 C250", "5100 D250"}, 7.5, 750},
        {"material", cloth, {}, 0.0006, 7, "count", {"1200 D7", "5100 C7"}, 7.501, 757},
        {"material", cloth, {}, -7.501, 0, "other", {"1200 C757", "5100 D757"}, 0, 0},
        {"wip", {}, sm, 4, 400, "opening", {"1210 D400", "3900 C400"}, 4, 400},
        {"wip", {}, sm, 10, 0, "count", {}, 14, 400},  // free pieces lower the average
        {"wip", {}, sm, -7, 0, "damage", {"1210 C200", "5100 D200"}, 7, 200},
        {"ready", {}, sl, 3, 1000, "opening", {"1220 D1000", "3900 C1000"}, 3, 1000},
        {"ready", {}, sl, -1, 0, "count", {"1220 C333", "5100 D333"}, 2, 667},
    };
    for (const Case& c : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.stock, c.reason).arg(c.qty).toStdString());
        const QString id = adjust(c.stock, c.qty, c.value, c.reason, c.material, c.variant);
        // Opening stock is booked against 3900 and other reasons against 5100. Pieces counted in
        // at value 0 give no journal lines at all, yet still lower the average: 400 over 14
        // pieces, so 7 leave with 200.
        EXPECT_EQ(journalOf(db, id), c.journal);
        EXPECT_EQ(bucket(c.stock, c.material, c.variant), std::make_pair(c.leftQty, c.leftValue));
        const Row row = db.get("adjustments", id);
        // Rounds the size to three decimals and then puts the sign back, so the expected value
        // treats stock coming in and going out alike.
        EXPECT_DOUBLE_EQ(row.real("qty"), c.qty > 0 ? q3(c.qty) : -q3(-c.qty));
        // The row keeps the signed value booked: what came in, or minus what left.
        const qint64 stockLine = db.intOf("SELECT debit - credit FROM journal_lines WHERE source_id = ? "
                                          "AND account_code LIKE '12%'", {id});
        EXPECT_EQ(row.integer("value"), c.qty > 0 ? c.value : stockLine);
        if (c.qty < 0) {
            EXPECT_LT(stockLine, 0);
        }
    }
    // Nine steps were posted, and each took one number of the same series whatever its kind of
    // stock.
    EXPECT_EQ(db.get("adjustments", db.scalar("SELECT id FROM adjustments ORDER BY rowid DESC LIMIT 1").toString())
                  .text("doc_no"),
              QStringLiteral("ADJ-A-00009"));
}

TEST_F(StockDocs, MaterialColourIsKeptOnlyWhereStockIsByColour) {
    // Passes a variant and a colour that do not apply: cloth is not kept by colour, and a material
    // has no variant. Both must be stored as null, or the stock would land in a bucket that no
    // lookup for plain cloth finds.
    const QString id = adjust("material", 2, 20, "count", cloth, sm, red);
    const Row row = db.get("adjustments", id);
    EXPECT_TRUE(row.isNull("color_id"));
    EXPECT_TRUE(row.isNull("variant_id"));
    EXPECT_EQ(bucket("material", cloth, {}), std::make_pair(2.0, qint64(20)));

    adjust("material", 3, 30, "count", lining, {}, red);
    EXPECT_EQ(bucket("material", lining, {}, red), std::make_pair(3.0, qint64(30)));
    // The reverse case: for ready pieces the variant already says everything, so material and
    // colour are dropped.
    const QString goods = adjust("ready", 1, 5, "count", cloth, sm, red);
    EXPECT_TRUE(db.get("adjustments", goods).isNull("material_id"));
    EXPECT_TRUE(db.get("adjustments", goods).isNull("color_id"));
}

TEST_F(StockDocs, AdjustmentRefusals) {
    adjust("ready", 2, 200, "opening", {}, sm);
    struct Case {
        QString stock;
        std::optional<QString> material, variant, color;
        double qty;
        qint64 value;
        QString reason;
        QString sentence;
    };
    // A quantity of 0.0004 rounds to 0 at three decimals and is refused like a plain zero, while
    // the 0.0006 accepted in the test above rounds up to 0.001. Removing 5 of cloth as opening
    // stock is refused for its reason, although there is no cloth to remove either.
    const QList<Case> cases{
        {"material", cloth, {}, {}, 0, 10, "count", "Enter the quantity."},
        {"material", cloth, {}, {}, 0.0004, 10, "count", "Enter the quantity."},
        {"material", cloth, {}, {}, 1, -1, "count", "Enter the quantity."},
        {"material", cloth, {}, {}, -5, 0, "opening", "Opening stock cannot be negative."},
        {"ready", {}, sm, {}, -2.5, 0, "damage", "Pieces must be whole numbers."},
        {"wip", {}, sm, {}, 0.5, 10, "opening", "Pieces must be whole numbers."},
        {"material", lining, {}, {}, 1, 10, "count", "Select a color."},
        {"material", "no-such-material", {}, {}, 1, 10, "count", "Record not found (materials)."},
        {"ready", {}, sm, {}, -3, 0, "damage", "Shirt M Blue: not enough ready stock. Available 2, needed 3."},
        {"material", cloth, {}, {}, -0.25, 0, "count", "Cloth: not enough material. Available 0, needed 0.25."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        expectRefused(db, c.sentence, [&] {
            f.adjustStock({.stock = c.stock, .location = godam, .material = c.material, .color = c.color,
                           .variant = c.variant, .qty = c.qty, .value = c.value, .reason = c.reason, .date = date});
        });
    }
    // Opening stock needs the opening right, other reasons the stock right.
    b.signInAs("Store Keeper");
    expectRefused(db, "You do not have permission: Opening Balances (add).", [&] {
        f.adjustStock({.stock = "ready", .location = godam, .variant = sm, .qty = 1, .value = 1,
                       .reason = "opening", .date = date});
    });
    // Same user, variant and amounts as the refusal above. Only the reason differs, so the reason
    // alone decides which right is needed.
    EXPECT_NO_THROW(adjust("ready", 1, 1, "count", {}, sm));
}

TEST_F(StockDocs, TransferMovesValueWithoutJournalLines) {
    adjust("ready", 3, 1000, "opening", {}, sm);
    adjust("ready", 4, 400, "opening", {}, sl);
    // Counted after the openings, which do write journal lines, so that any difference later can
    // come only from the transfer.
    const qint64 journalRows = db.intOf("SELECT COUNT(*) FROM journal_lines");
    const QString id = f.transfer({.from = godam, .to = shop, .pieces = {{sm, 1}, {sl, 4}}, .date = date,
                                   .notes = "to the shop"});
    EXPECT_INVARIANTS(db);
    const Row doc = db.get("transfers", id);
    EXPECT_EQ(doc.text("doc_no"), QStringLiteral("STR-A-00001"));
    EXPECT_EQ(doc.text("from_location_id"), godam);
    EXPECT_EQ(doc.text("to_location_id"), shop);
    const Rows lines = db.query("SELECT variant_id, qty, value FROM transfer_lines WHERE doc_id = ? ORDER BY rowid", {id});
    ASSERT_EQ(lines.size(), 2);
    // One of 3 pieces worth 1000 moves with 333 and leaves 667, while all 4 of the other variant
    // take their full 400. Both sides use the same rounded value, so the total over the locations
    // stays the same.
    EXPECT_EQ(lines[0].integer("value"), 333);
    EXPECT_EQ(lines[1].integer("value"), 400);
    EXPECT_EQ(bucket("ready", {}, sm), std::make_pair(2.0, qint64(667)));
    EXPECT_EQ(bucket("ready", {}, sm, {}, shop), std::make_pair(1.0, qint64(333)));
    EXPECT_EQ(bucket("ready", {}, sl), std::make_pair(0.0, qint64(0)));
    EXPECT_EQ(bucket("ready", {}, sl, {}, shop), std::make_pair(4.0, qint64(400)));
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM journal_lines"), journalRows);

    // And back again, at the shop's average.
    f.transfer({.from = shop, .to = godam, .pieces = {{sm, 1}}, .date = date});
    EXPECT_INVARIANTS(db);
    EXPECT_EQ(bucket("ready", {}, sm), std::make_pair(3.0, qint64(1000)));
}

TEST_F(StockDocs, TransferRefusals) {
    adjust("ready", 2, 200, "opening", {}, sm);
    struct Case {
        QString from, to;
        QList<QPair<QString, qint64>> pieces;
        QString sentence;
    };
    // The second case is wrong in two ways and shows that the locations are tested before the
    // pieces. In the case with sm and sl the first line could be met, but the whole transfer is
    // refused. The last case depends on that: had the 2 pieces moved, the shop would no longer
    // report 0 available.
    const QList<Case> cases{
        {godam, godam, {{sm, 1}}, "Both locations are the same."},
        {godam, godam, {}, "Both locations are the same."},
        {godam, shop, {}, "Enter the number of pieces."},
        {godam, shop, {{sm, 1}, {sl, 0}}, "Enter the number of pieces."},
        {godam, shop, {{sm, -1}}, "Enter the number of pieces."},
        {godam, shop, {{sm, 2}, {sl, 1}}, "Shirt L Red: not enough ready stock. Available 0, needed 1."},
        {shop, godam, {{sm, 1}}, "Shirt M Blue: not enough ready stock. Available 0, needed 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        expectRefused(db, c.sentence, [&] { f.transfer({.from = c.from, .to = c.to, .pieces = c.pieces, .date = date}); });
    }
    // Done last, as the cashier stays signed in. Transfers have no right of their own here: the
    // sentence names the one shared with stock adjustments.
    b.signInAs("Cashier");
    expectRefused(db, "You do not have permission: Stock Adjustment & STR (add).",
                  [&] { f.transfer({.from = godam, .to = shop, .pieces = {{sm, 1}}, .date = date}); });
}

}  // namespace
