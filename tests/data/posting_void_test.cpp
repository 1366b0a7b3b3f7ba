// Voiding saved documents and editing them under their number.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixture with one unit and a helper per kind of document. The helpers post through the factory,
// check the invariants and return the new id. Those for purchases and sales also accept a document
// number, which lets the edit tests use them to post the replacement.
class Voids : public ::testing::Test {
protected:
    // Has to be declared first: the references and all the ids below are initialised through it,
    // in the order written here.
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    const QString admin = *db.userId();
    const QString date = QStringLiteral("2025-01-06");
    const QString godam = b.godam();
    const QString shop = b.location(QStringLiteral("Shop"));
    const QString cloth = b.material(QStringLiteral("Cloth"));
    const QString mills = b.supplier(QStringLiteral("Mills"));
    const QString bilal = b.customer(QStringLiteral("Bilal"));
    const QString aslam = b.worker(QStringLiteral("Aslam"));
    // The 50 is what a worker earns for each piece cut: ten pieces give Aslam 500 in the wages
    // test.
    const QString shirt = b.item(QStringLiteral("Shirt"), 50);
    const QString sm = b.variant(shirt, b.size(QStringLiteral("M")), b.color(QStringLiteral("Blue")));

    // Without docNo the factory numbers the purchase itself; an edit hands in the number of the
    // document it replaces.
    QString purchase(double qty, qint64 rate, const std::optional<QString>& docNo = std::nullopt) {
        const QString id = f.purchase({.date = date, .docNo = docNo, .kind = "credit",
                                       .lines = {PurchaseLine{cloth, std::nullopt, qty, rate}}, .supplierId = mills});
        EXPECT_INVARIANTS(db);
        return id;
    }
    // The stock kind decides which id is filled: cloth for "material", the shirt variant for
    // anything else, and the other one stays empty. The reason matters too, as it decides which
    // module's right is needed to void the adjustment.
    QString adjust(const QString& stock, double qty, qint64 value, const QString& reason = "count") {
        const QString id = f.adjustStock({.stock = stock, .location = godam,
                                          .material = stock == "material" ? std::optional<QString>(cloth) : std::nullopt,
                                          .variant = stock == "material" ? std::nullopt : std::optional<QString>(sm),
                                          .qty = qty, .value = value, .reason = reason, .date = date});
        EXPECT_INVARIANTS(db);
        return id;
    }
    // Every piece sells at 1000, so the amount on the customer's balance can be read from the
    // pieces: sale(2) adds 2000.
    QString sale(qint64 pieces, const std::optional<QString>& docNo = std::nullopt) {
        const QString id = f.creditSale({.customerId = bilal, .date = date, .docNo = docNo,
                                         .lines = {SaleLine{sm, pieces, 1000, 0}}, .locationId = godam});
        EXPECT_INVARIANTS(db);
        return id;
    }
    // The deducted part is settled on top of the amount. 1200 with 300 deducted clears 1500 of
    // wages.
    QString pay(const QString& kind, qint64 amount, const std::optional<QString>& party, qint64 deducted = 0) {
        const QString id = f.payment({.advanceDeducted = deducted, .amount = amount, .date = date, .kind = kind,
                                      .party = party});
        EXPECT_INVARIANTS(db);
        return id;
    }
    // For voids that must succeed. Refusals are tested on the factory directly, inside
    // expectRefused.
    void voidDoc(const QString& table, const QString& id) {
        f.voidDoc(table, id);
        EXPECT_INVARIANTS(db);
    }
    // Counts what a document still has in force, stock moves and journal lines together. It is
    // above 0 for a posted document and 0 once it is void. The numbered parameter ?1 lets one
    // bound id serve both subqueries.
    qint64 live(const QString& id) {
        return db.intOf("SELECT (SELECT COUNT(*) FROM stock_moves WHERE source_id = ?1 AND is_void = 0) + "
                        "(SELECT COUNT(*) FROM journal_lines WHERE source_id = ?1 AND is_void = 0)",
                        {id});
    }
};

TEST_F(Voids, VoidWithdrawsEveryKindOfDocumentOnce) {
    // Holds a function instead of an id, so that a document is not posted until its turn in the
    // loop comes.
    struct Case {
        QString table;
        std::function<QString()> post;
    };
    const QList<Case> cases{
        {"purchases", [&] { return purchase(10, 100); }},
        {"sales", [&] { return sale(2); }},
        {"payments", [&] { return pay("customer_receipt", 500, bilal); }},
        {"salaries", [&] { return f.salary({.amount = 900, .date = date, .month = "2025-01", .staffId = aslam}); }},
        {"opening_balances", [&] { return f.openingBalance({.account = "2000", .amount = 300, .date = date, .party = mills}); }},
        {"adjustments", [&] { return adjust("ready", 1, 400, "opening"); }},
        {"transfers", [&] {
             return f.transfer({.from = godam, .to = shop, .pieces = {{sm, 2}}, .date = date});
         }},
    };
    // Runs before any of the cases, although the list stands above it, because the lambdas are
    // first called inside the loop. The sale and the transfer take their pieces from these 5, and
    // each void puts them back for the next case.
    adjust("ready", 5, 2000, "opening");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        const QString id = c.post();
        const qint64 written = live(id);
        // Without this the later check for 0 would also pass for a document that never wrote
        // anything.
        ASSERT_GT(written, 0);
        const QString before = db.get(c.table, id).text("updated_at");
        voidDoc(c.table, id);
        const Row row = db.get(c.table, id);
        EXPECT_EQ(row.integer("is_void"), 1);
        // Timestamps are compared as text, which here has to sort in order of time. Voiding must
        // move updated_at forward on the row itself and, as checked below, on each of its journal
        // lines.
        EXPECT_GT(row.text("updated_at"), before);
        EXPECT_EQ(live(id), 0);
        EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM journal_lines WHERE source_id = ? AND updated_at <= ?", {id, before}), 0);
        expectRefused(db, "This is already void.", [&] { f.voidDoc(c.table, id); });
    }
    EXPECT_EQ(f.partyBalance("1100", bilal), 0);
    EXPECT_EQ(f.partyBalance("2000", mills), 0);
    // The opening 5 pieces worth 2000 are all that is left once every case has been withdrawn, and
    // the shop has nothing.
    EXPECT_EQ(f.stockOf({.location = godam, .stock = "ready", .variant = sm}), std::make_pair(5.0, qint64(2000)));
    EXPECT_EQ(f.stockOf({.location = shop, .stock = "ready", .variant = sm}), std::make_pair(0.0, qint64(0)));
}

TEST_F(Voids, TheRightIsTheDeleteRightOfTheDocumentsModule) {
    adjust("ready", 5, 2000, "opening");
    purchase(30, 100);
    // At 1.5 of cloth per shirt, cutting 2 pieces below uses 3 of the 30 bought.
    b.recipe(shirt, cloth, 1.5);
    struct Case {
        QString table, id, label;
    };
    // Building this list posts the documents at once, while the admin is still signed in. The
    // table alone does not settle the module: payments go by their kind and adjustments by their
    // reason, so "opening" and "damage" ask for different rights.
    const QList<Case> cases{
        {"purchases", purchase(1, 100), "Material Purchase"},
        {"sales", sale(1), "Credit Sale"},
        {"payments", pay("expense", 10, db.tx([&] { return db.insert("expense_heads", Row{{"name", "Power"}}); })),
         "Supplier Payment, Expense, Owner"},
        {"payments", pay("staff_advance", 10, aslam), "Wages, Advance & Salary"},
        {"payments", pay("customer_receipt", 10, bilal), "Customer Recovery"},
        {"adjustments", adjust("ready", 1, 100, "opening"), "Opening Balances"},
        {"adjustments", adjust("ready", 1, 100, "damage"), "Stock Adjustment & STR"},
        {"production_docs", f.cutting({.date = date, .staffId = aslam, .lines = {WorkLine{.variantId = sm, .qty = 2}}}),
         "Cutting"},
        {"opening_balances", f.openingBalance({.account = "1000", .amount = 5, .date = date}), "Opening Balances"},
    };
    b.signInAs("Store Keeper");  // adds stock documents; never edits or voids
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        expectRefused(db, "You do not have permission: " + c.label + " (delete).", [&] { f.voidDoc(c.table, c.id); });
    }
    // The first two ids belong to real rows, so it is the table that is refused: neither customers
    // nor users hold documents.
    for (const auto& [table, id] : {std::pair<QString, QString>{"customers", bilal}, {"users", admin},
                                    {"sales; DROP TABLE sales", cases[1].id}})
        expectRefused(db, "This document cannot be voided.", [&] { f.voidDoc(table, id); });
    expectRefused(db, "Record not found (purchases).", [&] { f.voidDoc("purchases", "no-such-id"); });

    // Edit without delete: a role that may add and edit credit sales.
    const QString role = db.tx([&] { return db.insert("roles", Row{{"name", "Sales Clerk"}, {"is_admin", 0}}); });
    // The role is inserted first because this row needs its id. Edit is granted and delete
    // withheld, to tell the two rights apart.
    db.tx([&] {
        db.insert("role_permissions", Row{{"role_id", role}, {"module", "SALE"}, {"can_view", 1}, {"can_add", 1},
                                          {"can_edit", 1}, {"can_delete", 0}, {"can_print", 0}});
    });
    b.signInAs("Sales Clerk");
    // An edit withdraws the old sale and posts a new one, yet it asks for the edit right alone.
    // Voiding the result directly is still refused to the same user.
    const QString edited = f.edit("sales", cases[1].id, [&](const std::optional<QString>& docNo) { return sale(1, docNo); });
    EXPECT_INVARIANTS(db);
    expectRefused(db, "You do not have permission: Credit Sale (delete).", [&] { f.voidDoc("sales", edited); });
    b.signInAs("Cashier");
    expectRefused(db, "You do not have permission: Credit Sale (edit).", [&] {
        f.edit("sales", edited, [&](const std::optional<QString>& docNo) { return sale(1, docNo); });
    });
}

TEST_F(Voids, EitherOfTwoPurchasesWaitsForItsConsumer) {
    // 10 at 100 and 10 at 120; voiding one alone always works until 10 of
    // the 20 are used (value 1100 taken out): then both are refused.
    for (int which : {0, 1}) {
        SCOPED_TRACE(which);
        // Each round voids both purchases, so the other order needs a fresh unit. Of the fixture
        // just the date is used.
        PostingUnit w;
        const QString m = w.b->material("Cloth");
        const QString s = w.b->supplier("Mills");
        auto buy = [&](qint64 rate) {
            return w.f->purchase({.date = date, .kind = "credit", .lines = {PurchaseLine{m, std::nullopt, 10, rate}},
                                  .supplierId = s});
        };
        // A braced list is evaluated from left to right, so bought[0] is the purchase at 100 and
        // bought[1] the one at 120.
        const QList<QString> bought{buy(100), buy(120)};
        // The 20 are worth 1000 + 1200 = 2200, an average of 110, so taking out 10 leaves 10 worth
        // 1100.
        const QString used = w.f->adjustStock({.stock = "material", .location = w.b->godam(), .material = m,
                                                .qty = -10, .reason = "count", .date = date});
        EXPECT_EQ(w.f->stockOf({.location = w.b->godam(), .material = m, .stock = "material"}),
                  std::make_pair(10.0, qint64(1100)));
        // Without either purchase the quantity would come to exactly 0, not below it. The value
        // would not: 1100 - 1000 leaves 100, and 1100 - 1200 leaves -100. A check for negative
        // pieces alone would let both voids pass.
        for (const QString& id : bought)
            expectRefused(*w.db, "This stock is already used: Cloth. Void the later entry first.",
                          [&] { w.f->voidDoc("purchases", id); });
        w.f->voidDoc("adjustments", used);
        EXPECT_INVARIANTS(*w.db);
        w.f->voidDoc("purchases", bought[which]);  // nothing used: either goes
        EXPECT_INVARIANTS(*w.db);
        // 1 - which picks the other purchase, so the two rounds cover both orders.
        w.f->voidDoc("purchases", bought[1 - which]);
        EXPECT_INVARIANTS(*w.db);
        EXPECT_EQ(w.f->stockOf({.location = w.b->godam(), .material = m, .stock = "material"}),
                  std::make_pair(0.0, qint64(0)));
    }
}

TEST_F(Voids, SettledWagesAndAdvancesWaitForThePayment) {
    const QString settled = "These wages or this advance are already settled. Void that payment first.";
    // Ten shirts at 1.5 need 15 of cloth, which these 30 cover.
    purchase(30, 100);
    b.recipe(shirt, cloth, 1.5);
    // Cutting earns Aslam 10 x 50; his salary adds 1000; he took 300 in advance.
    const QString cutting = f.cutting({.date = date, .staffId = aslam, .lines = {WorkLine{.variantId = sm, .qty = 10}}});
    const QString salary = f.salary({.amount = 1000, .date = date, .month = "2025-01", .staffId = aslam});
    const QString advance = pay("staff_advance", 300, aslam);
    // Cutting 500 and salary 1000 make 1500 due, settled by 1200 in cash and the 300 of the
    // advance. This ties all three earlier documents to one payment.
    const QString wages = pay("wages_payment", 1200, aslam, 300);  // all 1500 due, the advance deducted
    for (const auto& [table, id] : {std::pair<QString, QString>{"production_docs", cutting}, {"salaries", salary},
                                    {"payments", advance}}) {
        SCOPED_TRACE(table.toStdString());
        expectRefused(db, settled, [&] { f.voidDoc(table, id); });
    }
    // The payment has to go first; it is what holds the other three. Once it is void, they can be
    // withdrawn too.
    voidDoc("payments", wages);
    voidDoc("payments", advance);
    voidDoc("salaries", salary);
    voidDoc("production_docs", cutting);
    // Both accounts end at 0, the wages in 2100 and the advances in 1300, so no part of the
    // settlement stays behind.
    EXPECT_EQ(f.partyBalance("2100", aslam), 0);
    EXPECT_EQ(f.partyBalance("1300", aslam), 0);
}

TEST_F(Voids, EditKeepsNumberFirstCreationTimeAndCounter) {
    adjust("ready", 5, 2000, "opening");
    // Takes the first number, so that the edited sale is the second and a number kept by mistake
    // from the start of the series would show.
    sale(1);  // SAL-A-00001
    const QString old = sale(2);
    const Row before = db.get("sales", old);
    const QString counter = *db.setting("seq_SAL");
    // Sales of 1 and 2 leave 2 pieces in hand, too few for 3. The edit succeeds because the 2
    // pieces of the old sale are back before the new one is posted.
    const QString id = f.edit("sales", old, [&](const std::optional<QString>& docNo) { return sale(3, docNo); });
    EXPECT_INVARIANTS(db);
    // An edit does not change the row in place. It leaves the old one void and adds a new one
    // under a new id.
    EXPECT_NE(id, old);
    const Row now = db.get("sales", id);
    EXPECT_EQ(now.text("doc_no"), "SAL-A-00002");
    // The creation time is carried over from the old sale, while updated_at is new.
    EXPECT_EQ(now.text("created_at"), before.text("created_at"));
    EXPECT_GT(now.text("updated_at"), before.text("created_at"));
    EXPECT_EQ(now.integer("total"), 3000);
    // The kept number must not use up a new one, so the counter stays where the second sale left
    // it.
    EXPECT_EQ(*db.setting("seq_SAL"), counter);
    EXPECT_EQ(db.get("sales", old).integer("is_void"), 1);
    for (const QString table : {"stock_moves", "journal_lines"}) {
        SCOPED_TRACE(table.toStdString());
        const Rows rows = db.query("SELECT created_at, updated_at FROM " + table + " WHERE source_id = ?", {id});
        ASSERT_FALSE(rows.isEmpty());
        for (const Row& r : rows) {
            EXPECT_EQ(r.text("created_at"), before.text("created_at"));
            EXPECT_GT(r.text("updated_at"), before.text("created_at"));
        }
    }
    // Unlike the stock moves and journal lines, the sale's own lines are not given the old
    // creation time.
    EXPECT_GT(db.scalar("SELECT created_at FROM sale_lines WHERE doc_id = ?", {id}).toString(), before.text("created_at"));
    // The untouched sale of 1000 and the edited one of 3000; the void 2000 no longer counts.
    EXPECT_EQ(f.partyBalance("1100", bilal), 4000);
    // The edited document can be edited again.
    const QString again = f.edit("sales", id, [&](const std::optional<QString>& docNo) { return sale(1, docNo); });
    // Compared with the very first sale, to show that the time survives a second edit and not just
    // one.
    EXPECT_EQ(db.get("sales", again).text("created_at"), before.text("created_at"));
    EXPECT_EQ(db.get("sales", again).text("doc_no"), "SAL-A-00002");
}

TEST_F(Voids, RefusedEditLeavesTheOldDocumentLiveAndWhole) {
    adjust("ready", 3, 1200, "opening");
    const QString bought = purchase(10, 100);
    // Leaves 6 of the 10. Reposting the purchase with 3 would mean 3 - 4 = -1, which is why that
    // edit is refused below.
    adjust("material", -4, 0);  // uses some of the purchase
    const QString sold = sale(2);
    // Set after the sale of 2000, which stays within the limit. The edit to 3 pieces at 1001 comes
    // to 3003 and goes over it, with enough stock in hand so that the limit is the reason.
    db.tx([&] { db.update("customers", bilal, Row{{"credit_limit", 3000}}); });
    struct Case {
        QString table, id;
        Factory::Repost post;
        QString sentence;
    };
    // Each repost fails for a different reason, and every one gets the old number as an edit would
    // pass it.
    const QList<Case> cases{
        // Without the old sale 3 pieces are in hand.
        {"sales", sold, [&](const std::optional<QString>& n) { return sale(4, n); },
         "Shirt M Blue: not enough ready stock. Available 3, needed 4."},
        {"sales", sold, [&](const std::optional<QString>& n) {
             return f.creditSale({.customerId = bilal, .date = date, .docNo = n,
                                  .lines = {SaleLine{sm, 3, 1001, 0}}, .locationId = godam});
         },
         "This goes over the customer's credit limit."},
        {"purchases", bought, [&](const std::optional<QString>& n) { return purchase(3, 100, n); },
         "This stock is already used: Cloth. Void the later entry first."},
        {"sales", sold, [&](const std::optional<QString>& n) { return sale(0, n); }, "Enter the number of pieces."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        // Taken before the attempt. The same count afterwards shows that a withdrawal begun by the
        // edit was undone along with it, for the lines as well as for the document row.
        const qint64 written = live(c.id);
        expectRefused(db, c.sentence, [&] { f.edit(c.table, c.id, c.post); });
        EXPECT_EQ(db.get(c.table, c.id).integer("is_void"), 0);
        EXPECT_EQ(live(c.id), written);
    }
    EXPECT_EQ(f.partyBalance("1100", bilal), 2000);
    // 3 pieces worth 1200 less the 2 still sold leave 1 at 400, as before the four attempts.
    EXPECT_EQ(f.stockOf({.location = godam, .stock = "ready", .variant = sm}), std::make_pair(1.0, qint64(400)));
}

}  // namespace
