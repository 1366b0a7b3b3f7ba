// Material purchases on credit and for cash, and purchase returns.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

namespace {

// Posts material purchases for credit, cash and return, and checks the document, its lines, the
// material stock, the journal and the supplier's balance. Most tests go through one helper that
// posts a document and then checks the database's invariants, and read stock back per material and
// colour. Refused postings are instead called directly inside a check for the exact sentence.
// Document numbers are part of what is tested, so the order and number of postings within a test
// matter.
class Purchases : public ::testing::Test {
protected:
    // Declared first because the references and the ids below are initialised from it, in
    // declaration order.
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    const QString godam = b.godam();
    const QString supplier = b.supplier(QStringLiteral("Mills"));
    const QString cloth = b.material(QStringLiteral("Cloth"));
    // Colour-wise, so a purchase of it must name a colour, while for Cloth a colour is ignored.
    const QString lining = b.material(QStringLiteral("Lining"), true);
    const QString red = b.color(QStringLiteral("Red"));

    // Without a docNo the document takes the next free number; with one it is posted under that
    // number. Bill and date are the same for all documents posted here.
    QString post(const QString& kind, const QList<PurchaseLine>& lines,
                 const std::optional<QString>& supplierId, const std::optional<QString>& docNo = std::nullopt) {
        const QString id = f.purchase({.bill = QStringLiteral("B-17"), .date = QStringLiteral("2025-01-06"),
                                       .docNo = docNo, .kind = kind, .lines = lines,
                                       .notes = std::nullopt, .supplierId = supplierId});
        EXPECT_INVARIANTS(db);
        return id;
    }
    // The colour is part of the bucket: for Lining it must be given to find the stock, for Cloth
    // it must be left out.
    std::pair<double, qint64> stock(const QString& material, const std::optional<QString>& color = std::nullopt) {
        return f.stockOf({.color = color, .location = godam, .material = material,
                          .stock = QStringLiteral("material")});
    }
};

TEST_F(Purchases, CreditPurchaseBooksStockAgainstTheSupplier) {
    const QString id = post(QStringLiteral("credit"),
                            {PurchaseLine{cloth, std::nullopt, 12.345, 101}, PurchaseLine{lining, red, 2.0004, 250}},
                            supplier);
    const Row doc = db.get(QStringLiteral("purchases"), id);
    EXPECT_EQ(doc.text("doc_no"), QStringLiteral("PUR-A-00001"));
    EXPECT_EQ(doc.text("kind"), QStringLiteral("credit"));
    EXPECT_EQ(doc.text("bill_no"), QStringLiteral("B-17"));
    EXPECT_EQ(doc.integer("total"), 1247 + 500);

    const Rows lines = db.query(QStringLiteral("SELECT material_id, color_id, qty, rate, amount FROM "
                                               "purchase_lines WHERE doc_id = ? ORDER BY rowid"),
                                {id});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].real("qty"), 12.345);
    EXPECT_EQ(lines[0].integer("amount"), 1247);  // 1246.845 to the nearest paisa
    EXPECT_TRUE(lines[0].isNull("color_id"));
    EXPECT_DOUBLE_EQ(lines[1].real("qty"), 2.0);  // 2.0004 is kept to 3 decimals
    EXPECT_EQ(lines[1].integer("amount"), 500);
    EXPECT_EQ(lines[1].text("color_id"), red);

    // The stock value is the sum of the rounded line amounts, so it agrees with the document total
    // and the journal to the paisa.
    EXPECT_EQ(stock(cloth), std::make_pair(12.345, qint64(1247)));
    EXPECT_EQ(stock(lining, red), std::make_pair(2.0, qint64(500)));
    // Both lines share one debit, 1247 + 500 = 1747, and the supplier is credited with the same
    // sum. A negative balance on 2000 is money owed to the supplier.
    EXPECT_EQ(journalOf(db, id), (QStringList{"1200 D1747", "2000 C1747 " + supplier}));
    EXPECT_EQ(f.partyBalance(QStringLiteral("2000"), supplier), -1747);
}

TEST_F(Purchases, CashPurchasePaysFromCashWithoutAParty) {
    // With and without a supplier named: the supplier is stored but owed nothing.
    for (const std::optional<QString>& who : {std::optional<QString>(supplier), std::optional<QString>()}) {
        const QString id = post(QStringLiteral("cash"), {PurchaseLine{cloth, std::nullopt, 4, 250}}, who);
        EXPECT_EQ(db.get(QStringLiteral("purchases"), id).value("supplier_id"), who ? QVariant(*who) : QVariant());
        // 4 x 250 = 1000 is credited to cash on 1000, and neither journal line carries a party,
        // even when a supplier is named.
        EXPECT_EQ(journalOf(db, id), (QStringList{"1200 D1000", "1000 C1000"}));
    }
    EXPECT_EQ(f.partyBalance(QStringLiteral("2000"), supplier), 0);
    // The second cash purchase has the number after the first. Cash takes its numbers from the PUR
    // series, as credit does.
    EXPECT_EQ(db.get(QStringLiteral("purchases"),
                     db.scalar(QStringLiteral("SELECT id FROM purchases ORDER BY rowid DESC LIMIT 1")).toString())
                  .text("doc_no"),
              QStringLiteral("PUR-A-00002"));
}

// If the colour were kept, the cloth would lie in a bucket that reads without a colour do not
// find. The read with red must give zero, which shows that nothing was booked there.
TEST_F(Purchases, ColourIsDroppedForAPlainMaterial) {
    const QString id = post(QStringLiteral("credit"), {PurchaseLine{cloth, red, 1, 100}}, supplier);
    EXPECT_TRUE(db.first(QStringLiteral("SELECT color_id FROM purchase_lines WHERE doc_id = ?"), {id})->isNull("color_id"));
    EXPECT_EQ(stock(cloth), std::make_pair(1.0, qint64(100)));
    EXPECT_EQ(stock(cloth, red), std::make_pair(0.0, qint64(0)));
}

// A rate of 0 is accepted; only a negative one is refused. With nothing to debit or credit, the
// document has no journal lines at all.
TEST_F(Purchases, ZeroRateBringsMaterialWithoutValue) {
    const QString id = post(QStringLiteral("credit"), {PurchaseLine{cloth, std::nullopt, 3, 0}}, supplier);
    EXPECT_EQ(stock(cloth), std::make_pair(3.0, qint64(0)));
    EXPECT_TRUE(journalOf(db, id).isEmpty());
}

// The supplier is charged the return rate, 10 x 100 = 1000, but the stock leaves at its own
// average. At an average of 105 it loses 1050 and the missing 50 is a debit on 5200; at 95 it
// loses 950 and the extra 50 is a credit. When both agree, no 5200 line is written.
TEST_F(Purchases, ReturnLeavesAtAverageWithTheDifferenceOn5200) {
    struct Case {
        qint64 bucketValue, rate;
        qint64 stockOut;
        QString difference;
    };
    // 20 units in hand; 10 go back to the supplier.
    for (const Case& c : {Case{2100, 100, 1050, "5200 D50"}, Case{1900, 100, 950, "5200 C50"},
                          Case{2000, 100, 1000, ""}}) {
        // A new unit for each case gives an empty bucket, so the average comes from one purchase
        // alone, and makes each return the first of its series.
        PostingUnit w;
        const QString s = w.b->supplier(QStringLiteral("Mills"));
        const QString m = w.b->material(QStringLiteral("Cloth"));
        // The rate is found by whole-number division, so bucketValue must be a multiple of 20:
        // 2100 gives 105.
        w.f->purchase({.date = "2025-01-05", .kind = "credit",
                       .lines = {PurchaseLine{m, std::nullopt, 20, c.bucketValue / 20}}, .supplierId = s});
        const QString id = w.f->purchase({.date = "2025-01-06", .kind = "return",
                                          .lines = {PurchaseLine{m, std::nullopt, 10, c.rate}}, .supplierId = s});
        SCOPED_TRACE(c.bucketValue);
        // Returns count in a series of their own: the purchase just before has not moved it.
        EXPECT_EQ(w.db->get("purchases", id).text("doc_no"), QStringLiteral("PRT-A-00001"));
        EXPECT_EQ(w.db->get("purchases", id).integer("total"), 1000);
        QStringList want{QStringLiteral("1200 C%1").arg(c.stockOut), "2000 D1000 " + s};
        if (!c.difference.isEmpty()) want << c.difference;
        EXPECT_EQ(journalOf(*w.db, id), want);
        // The 10 units left keep the old average: 2100 - 1050 leaves 1050, still 105 a unit.
        EXPECT_EQ(w.f->stockOf({.location = w.b->godam(), .material = m, .stock = "material"}),
                  std::make_pair(10.0, c.bucketValue - c.stockOut));
        EXPECT_INVARIANTS(*w.db);
    }
}

TEST_F(Purchases, Refusals) {
    // Puts 5 units of red lining in hand for the return case and uses up the first number for the
    // duplicate case. Cloth stays at zero, so a return of it has to fail.
    post(QStringLiteral("credit"), {PurchaseLine{lining, red, 5, 100}}, supplier);
    const QString taken = db.get("purchases", db.scalar("SELECT id FROM purchases").toString()).text("doc_no");
    // A line with nothing wrong in it. Placed before a bad line, it shows that one bad line
    // refuses the whole document.
    const PurchaseLine ok{cloth, std::nullopt, 1, 100};
    struct Case {
        QString kind;
        QList<PurchaseLine> lines;
        std::optional<QString> supplierId;
        QString sentence;
        std::optional<QString> docNo = std::nullopt;
    };
    // A quantity of 0.0004 is zero once kept to 3 decimals, so it is refused like a missing one.
    // In the lining return the first line takes all 5 units and the second finds none: lines of
    // one document count against each other. Cloth in the unknown material and missing colour
    // cases is valid, so the sentence must come from the second line.
    const QList<Case> cases{
        {"credit", {}, supplier, "Enter quantity and rate."},
        {"credit", {ok, PurchaseLine{cloth, std::nullopt, 0.0004, 100}}, supplier, "Enter quantity and rate."},
        {"credit", {PurchaseLine{cloth, std::nullopt, -1, 100}}, supplier, "Enter quantity and rate."},
        {"credit", {PurchaseLine{cloth, std::nullopt, 1, -1}}, supplier, "Enter quantity and rate."},
        {"credit", {ok}, std::nullopt, "Select a supplier."},
        {"return", {ok}, std::nullopt, "Select a supplier."},
        {"credit", {ok, PurchaseLine{"no-such-material", std::nullopt, 1, 1}}, supplier,
         "Record not found (materials)."},
        {"credit", {ok, PurchaseLine{lining, std::nullopt, 1, 1}}, supplier, "Select a color for \"Lining\"."},
        {"return", {PurchaseLine{lining, red, 5, 100}, PurchaseLine{lining, red, 0.5, 100}}, supplier,
         "Lining Red: not enough material. Available 0, needed 0.5."},
        {"return", {ok}, supplier, "Cloth: not enough material. Available 0, needed 1."},
        {"credit", {ok}, supplier, "This already exists in purchases.", taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        expectRefused(db, c.sentence, [&] {
            f.purchase({.date = "2025-01-06", .docNo = c.docNo, .kind = c.kind, .lines = c.lines,
                        .supplierId = c.supplierId});
        });
    }
    // A refused document used no number.
    EXPECT_EQ(db.get("purchases", post("credit", {ok}, supplier)).text("doc_no"), QStringLiteral("PUR-A-00002"));
}

TEST_F(Purchases, PermissionsComeFirst) {
    b.signInAs(QStringLiteral("Cashier"));
    // There are no lines and no supplier either, yet the permission sentence is the one given, so
    // the right is checked before the contents.
    expectRefused(db, "You do not have permission: Material Purchase (add).", [&] {
        f.purchase({.date = "2025-01-06", .kind = "credit", .lines = {}, .supplierId = std::nullopt});
    });
    // Giving a document number asks for the edit right instead of the add right, even though no
    // document has that number here.
    b.signInAs(QStringLiteral("Store Keeper"));
    expectRefused(db, "You do not have permission: Material Purchase (edit).", [&] {
        f.purchase({.date = "2025-01-06", .docNo = "PUR-A-00009", .kind = "credit",
                    .lines = {PurchaseLine{cloth, std::nullopt, 1, 1}}, .supplierId = supplier});
    });
    // With no user set, an otherwise valid purchase is refused with the login sentence, not with a
    // missing permission.
    db.setUserId(std::nullopt);
    expectRefused(db, "Please log in first.", [&] {
        f.purchase({.date = "2025-01-06", .kind = "credit", .lines = {PurchaseLine{cloth, std::nullopt, 1, 1}},
                    .supplierId = supplier});
    });
}

TEST_F(Purchases, RepostUnderASavedNumberKeepsIt) {
    const QString id = post(QStringLiteral("credit"), {PurchaseLine{cloth, std::nullopt, 1, 100}}, supplier);
    // Voids the document, its stock moves and its journal lines together. While the document is
    // not void its number counts as taken, and the posting below would be refused.
    db.tx([&] {
        db.exec(QStringLiteral("UPDATE purchases SET is_void = 1 WHERE id = ?"), {id});
        db.exec(QStringLiteral("UPDATE stock_moves SET is_void = 1 WHERE source_id = ?"), {id});
        db.exec(QStringLiteral("UPDATE journal_lines SET is_void = 1 WHERE source_id = ?"), {id});
    });
    const QString again = post(QStringLiteral("credit"), {PurchaseLine{cloth, std::nullopt, 2, 100}}, supplier,
                               QStringLiteral("PUR-A-00001"));
    EXPECT_EQ(db.get("purchases", again).text("doc_no"), QStringLiteral("PUR-A-00001"));
    // The counter stays at 1, because a number that is handed in is not drawn from the series.
    EXPECT_EQ(db.setting(QStringLiteral("seq_PUR")), QStringLiteral("1"));
    // Only the new 2 units count; the voided unit would have made it 3 worth 300.
    EXPECT_EQ(stock(cloth), std::make_pair(2.0, qint64(200)));
}

}  // namespace
