// Credit sales, sale returns and counter bills.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

namespace {

// Posts credit sales, sale returns and counter bills against a fresh database and checks the
// stored document, its lines and payments, the journal and the stock left. The usual path is to
// bring in ready stock, open a till if the bill goes over the counter, post through sell() or
// bill(), then read back through lines(), payments(), journalOf() and ready(). Both posting
// helpers also run the invariants check after a successful post. Tests whose cases would disturb
// each other's balance, stock or signed-in user build their own PostingUnit per case, while the
// others share the fixture's one. Money is in whole numbers, so costs taken from an average are
// rounded.
class Sales : public ::testing::Test {
protected:
    // Must stay the first member. Members are initialised in the order they are declared, and the
    // references and ids below are read out of this object.
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    // Taken while the starting user is still signed in. Once a test has called signInAs, this
    // saved id is its way back to the administrator.
    const QString admin = *db.userId();
    const QString godam = b.godam();
    const QString shop = b.location(QStringLiteral("Shop"));
    const QString date = QStringLiteral("2025-01-06");
    const QString shirt = b.item(QStringLiteral("Shirt"));
    const QString blue = b.color(QStringLiteral("Blue"));
    // Needs shirt and blue above it to be initialised already, so these declarations cannot be
    // reordered freely.
    const QString sm = b.variant(shirt, b.size(QStringLiteral("M")), blue);
    const QString sl = b.variant(shirt, b.size(QStringLiteral("L")), blue);
    const QString bilal = b.customer(QStringLiteral("Bilal"));

    // Ready pieces brought in as opening stock.
    void stock(const QString& variant, double qty, qint64 value, const std::optional<QString>& at = std::nullopt) {
        // The value is for the whole lot, not per piece: stock(sm, 3, 1000) makes a piece worth
        // 333.33. Without a location the pieces go to godam, where sell() and bill() take them
        // from.
        f.adjustStock({.stock = "ready", .location = at.value_or(godam), .variant = variant, .qty = qty,
                       .value = value, .reason = "opening", .date = date});
    }
    // Returns quantity and value together so that one comparison covers both. Expected pairs are
    // written as (1.0, qint64(333)) to have the same types as this one.
    std::pair<double, qint64> ready(const QString& variant, const std::optional<QString>& at = std::nullopt) {
        return f.stockOf({.location = at.value_or(godam), .stock = "ready", .variant = variant});
    }
    // Serves for returns as well: quantities stay positive and isReturn turns the direction. The
    // customer is bilal unless another is given.
    QString sell(const QList<SaleLine>& lines, qint64 discount = 0, bool isReturn = false,
                 const std::optional<QString>& customer = std::nullopt) {
        const QString id = f.creditSale({.customerId = customer.value_or(bilal), .date = date, .discount = discount,
                                         .isReturn = isReturn, .lines = lines, .locationId = godam});
        EXPECT_INVARIANTS(db);
        return id;
    }
    void setLimit(const QString& customer, qint64 limit) {
        db.tx([&] { db.update("customers", customer, Row{{"credit_limit", limit}}); });
    }
    // The id returned is the one a later counter bill stores as its shift_id. A counter bill is
    // refused while no till is open, so this comes before bill().
    QString openTill() {
        const QString id = f.openTill(date, 0);
        EXPECT_INVARIANTS(db);
        return id;
    }
    // Here a returned piece is a line with a negative quantity, not a flag as in sell(). The pays
    // must add up to the bill total after discounts, and a tendered amount of 0 means that no cash
    // was counted.
    QString bill(const QList<SaleLine>& lines, const QList<Pay>& pays, qint64 discount = 0, qint64 tendered = 0) {
        const QString id = f.posSale({.customerName = "Sana", .customerPhone = "0300", .date = date,
                                      .discount = discount, .lines = lines, .locationId = godam, .pays = pays,
                                      .tendered = tendered});
        EXPECT_INVARIANTS(db);
        return id;
    }
    Rows lines(const QString& id) {
        // SQLite promises no row order without ORDER BY. Sorting by rowid gives the lines as they
        // were inserted, so l[0] is the first line handed to the sale.
        return db.query("SELECT variant_id, qty, rate, discount, amount, cost FROM sale_lines WHERE doc_id = ? "
                        "ORDER BY rowid",
                        {id});
    }
    // Flattens each payment to "method amount reference". A payment without a reference still ends
    // in the space before it, hence expected values such as "cash 100 ".
    QStringList payments(const QString& id) {
        QStringList out;
        for (const Row& r : db.query("SELECT method, amount, reference FROM sale_payments WHERE doc_id = ? ORDER BY rowid",
                                     {id}))
            out << r.text("method") + " " + r.text("amount") + " " + r.text("reference");
        return out;
    }
};

TEST_F(Sales, CreditSaleBooksTheCustomerAndTheCostOfThePieces) {
    stock(sm, 3, 1000);
    const QString id = sell({SaleLine{sm, 2, 600, 0}}, 100);
    const Row s = db.get("sales", id);
    EXPECT_EQ(s.text("doc_no"), "SAL-A-00001");
    EXPECT_EQ(s.text("kind"), "credit");
    EXPECT_EQ(s.text("customer_id"), bilal);
    EXPECT_EQ(s.integer("subtotal"), 1200);
    EXPECT_EQ(s.integer("discount"), 100);
    EXPECT_EQ(s.integer("total"), 1100);
    EXPECT_EQ(s.integer("cost"), 667);  // 2 of 3 pieces worth 1000
    const Rows l = lines(id);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].integer("amount"), 1200);
    EXPECT_EQ(l[0].integer("cost"), 667);
    // Each entry reads account, D or C with the amount, then the party if there is one. The bill
    // discount gets no line of its own: 1200 less 100 is booked as 1100 on both sides.
    EXPECT_EQ(journalOf(db, id), (QStringList{"1100 D1100 " + bilal, "4000 C1100", "5000 D667", "1220 C667"}));
    EXPECT_EQ(f.partyBalance("1100", bilal), 1100);
    // What stays is 1000 - 667 = 333, the exact remainder, so rounding the cost neither creates
    // nor loses value.
    EXPECT_EQ(ready(sm), std::make_pair(1.0, qint64(333)));
}

TEST_F(Sales, CreditLimitIsTestedOnSalesOnly) {
    struct Case {
        qint64 limit;
        qint64 rate;  // one piece; the customer already owes 1000
        bool isReturn;
        bool accepted;
    };
    const QList<Case> cases{
        {0, 100000, false, true},   // 0 means no limit
        {1500, 500, false, true},   // reaches the limit exactly
        {1500, 501, false, false},  // one paisa over
        {500, 300, true, true},     // a return is never tested, even over the limit
    };
    for (const Case& c : cases) {
        // Limit and rate are folded into one number that differs for each case, for example 1500 *
        // 10 + 501 = 15501.
        SCOPED_TRACE(c.limit * 10 + c.rate);
        // A new unit per case, because accepted cases change the balance on which the next limit
        // check would depend.
        PostingUnit w;
        const QString v = w.b->variant(w.b->item("Shirt"), w.b->size("M"), w.b->color("Blue"));
        const QString cust = w.b->customer("Bilal");
        w.f->adjustStock({.stock = "ready", .location = w.b->godam(), .variant = v, .qty = 5, .value = 500,
                          .reason = "opening", .date = date});
        // Two pieces at 500 make the customer owe 1000. This is posted before the limit is set,
        // otherwise the case with a limit of 500 would already be refused here.
        w.f->creditSale({.customerId = cust, .date = date, .lines = {SaleLine{v, 2, 500, 0}},
                         .locationId = w.b->godam()});
        w.db->tx([&] { w.db->update("customers", cust, Row{{"credit_limit", c.limit}}); });
        auto post = [&] {
            return w.f->creditSale({.customerId = cust, .date = date, .isReturn = c.isReturn,
                                    .lines = {SaleLine{v, 1, c.rate, 0}}, .locationId = w.b->godam()});
        };
        if (c.accepted) {
            post();
            // A sale adds its rate to the 1000 owed and a return takes it off. The return case
            // ends at 700, still above its limit of 500, and is accepted all the same.
            EXPECT_EQ(w.f->partyBalance("1100", cust), 1000 + (c.isReturn ? -c.rate : c.rate));
            EXPECT_INVARIANTS(*w.db);
        } else {
            expectRefused(*w.db, "This goes over the customer's credit limit.", post);
        }
    }
}

// A return carries no cost of its own, so the value has to come from the variant's stock. The
// cases cover the average over all locations, the newest inward move when nothing is in hand, and
// zero when there is no history.
TEST_F(Sales, ReturnedPiecesComeBackAtTheVariantsUnitCost) {
    struct Step {
        bool atShop;
        double qty;
        qint64 value;
    };
    struct Case {
        QString what;
        QList<Step> history;  // ready-stock adjustments before the return
        qint64 value;         // of the 2 pieces taken back into the shop
    };
    const QList<Case> cases{
        // 3 pieces worth 1000 over two locations: 333.33 a piece.
        {"in hand anywhere", {{false, 2, 700}, {true, 1, 300}}, 667},
        // None in hand: the value per piece of the newest inward move.
        {"none in hand", {{false, 4, 1000}, {false, 3, 1350}, {false, -7, 0}}, 900},
        {"never stocked", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        PostingUnit w;
        const QString shopAt = w.b->location("Shop");
        const QString v = w.b->variant(w.b->item("Shirt"), w.b->size("M"), w.b->color("Blue"));
        const QString cust = w.b->customer("Bilal");
        // The order of the steps matters. In the second case 4 pieces come in at 250 and then 3 at
        // 450 before all 7 leave, so the 2 returned are worth 2 * 450 = 900 and not a share of the
        // average.
        for (const Step& h : c.history)
            w.f->adjustStock({.stock = "ready", .location = h.atShop ? shopAt : w.b->godam(), .variant = v,
                              .qty = h.qty, .value = h.value, .reason = h.qty > 0 ? "opening" : "damage",
                              .date = date});
        // Read before the return because the shop starts differently: the first case already has a
        // piece worth 300 there, the others have none.
        const auto before = w.f->stockOf({.location = shopAt, .stock = "ready", .variant = v});
        // The line discount is per piece and the bill discount is taken once: 2 * (800 - 50) =
        // 1500, then 1500 - 100 = 1400.
        const QString id = w.f->creditSale({.customerId = cust, .date = date, .discount = 100, .isReturn = true,
                                            .lines = {SaleLine{v, 2, 800, 50}}, .locationId = shopAt});
        EXPECT_INVARIANTS(*w.db);
        const Row s = w.db->get("sales", id);
        EXPECT_EQ(s.text("doc_no"), "SRT-A-00001");
        EXPECT_EQ(s.text("kind"), "return");
        EXPECT_EQ(s.integer("subtotal"), 1500);
        EXPECT_EQ(s.integer("total"), 1400);
        EXPECT_EQ(s.integer("cost"), -c.value);
        // A credit return stores the quantity as positive and only the cost as negative. On a
        // counter bill the returned line has a negative quantity too.
        const Row line = *w.db->first("SELECT qty, amount, cost FROM sale_lines WHERE doc_id = ?", {id});
        EXPECT_EQ(line.integer("qty"), 2);
        EXPECT_EQ(line.integer("amount"), 1500);
        EXPECT_EQ(line.integer("cost"), -c.value);
        QStringList want{"1100 C1400 " + cust, "4100 D1400"};
        // With a cost of 0 the two cost lines are absent from the journal, they are not written
        // with zero amounts.
        if (c.value) want << QStringLiteral("5000 C%1").arg(c.value) << QStringLiteral("1220 D%1").arg(c.value);
        EXPECT_EQ(journalOf(*w.db, id), want);
        EXPECT_EQ(w.f->stockOf({.location = shopAt, .stock = "ready", .variant = v}),
                  std::make_pair(before.first + 2, before.second + c.value));
        // The customer owed nothing before, so the return leaves a balance in the customer's
        // favour.
        EXPECT_EQ(w.f->partyBalance("1100", cust), -1400);
    }
}

TEST_F(Sales, CreditSaleRefusals) {
    stock(sm, 3, 1000);
    // This first sale does two jobs: it leaves 2 of the 3 pieces, which the "Available 2" case
    // relies on, and it supplies a document number already in use.
    const QString taken = db.get("sales", sell({SaleLine{sm, 1, 600, 0}})).text("doc_no");
    const SaleLine ok{sm, 1, 600, 0};
    struct Case {
        QList<SaleLine> lines;
        qint64 discount;
        bool isReturn;
        QString sentence;
        // Left empty, the case is posted for bilal. Only the case about an unknown customer fills
        // it.
        QString customer = {};
        std::optional<QString> docNo = std::nullopt;
    };
    // The discount limits are tested one step past the edge: 601 on a piece at 600, and 501 on a
    // bill whose line comes to 600 - 100 = 500. A return has the same upper limit as a sale.
    const QList<Case> cases{
        {{}, 0, false, "Enter the number of pieces."},
        {{ok, SaleLine{sm, 0, 600, 0}}, 0, false, "Enter the number of pieces."},
        {{SaleLine{sm, -1, 600, 0}}, 0, true, "Enter the number of pieces."},
        {{SaleLine{sm, 1, 600, 601}}, 0, false, "Discount is not valid."},
        {{SaleLine{sm, 1, 600, -1}}, 0, false, "Discount is not valid."},
        {{SaleLine{sm, 3, 600, 0}}, 0, false, "Shirt M Blue: not enough ready stock. Available 2, needed 3."},
        {{SaleLine{sl, 1, 600, 0}}, 0, false, "Shirt L Blue: not enough ready stock. Available 0, needed 1."},
        {{SaleLine{sm, 1, 600, 100}}, 501, false, "Bill discount is not valid."},
        {{ok}, -1, false, "Bill discount is not valid."},
        {{SaleLine{sm, 1, 600, 0}}, 601, true, "Bill discount is not valid."},
        {{ok}, 0, false, "Record not found (customers).", "no-such-customer"},
        {{ok}, 0, false, "This already exists in sales.", {}, taken},
    };
    // The cases share one database, so the stock figures in the sentences hold only as long as a
    // refused sale leaves the stock as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        expectRefused(db, c.sentence, [&] {
            f.creditSale({.customerId = c.customer.isEmpty() ? bilal : c.customer, .date = date,
                          .discount = c.discount, .docNo = c.docNo, .isReturn = c.isReturn, .lines = c.lines,
                          .locationId = godam});
        });
    }
    // Comes last because the new user stays signed in, and the cases above would then stop at the
    // permission instead of their own sentence.
    b.signInAs("Cashier");
    expectRefused(db, "You do not have permission: Credit Sale (add).", [&] { sell({ok}); });
}

TEST_F(Sales, CounterBillWithDiscountsAReturnedPieceAndASplitPayment) {
    stock(sm, 4, 1600);
    stock(sl, 2, 700);
    const QString till = openTill();
    // 2 pieces at 500 less 50 each, 1 piece back at 500, 100 off the bill:
    // sold 900, returned 500, total 300.
    const QString id = bill({SaleLine{sm, 2, 500, 50}, SaleLine{sl, -1, 500, 0}},
                            {Pay{"cash", 100, std::nullopt}, Pay{"card", 200, QString("V-77")}}, 100, 500);
    const Row s = db.get("sales", id);
    EXPECT_EQ(s.text("doc_no"), "POS-A-00001");
    EXPECT_EQ(s.text("kind"), "pos");
    EXPECT_EQ(s.text("shift_id"), till);
    EXPECT_TRUE(s.isNull("customer_id"));
    EXPECT_EQ(s.text("walkin_name"), "Sana");
    EXPECT_EQ(s.text("walkin_phone"), "0300");
    EXPECT_EQ(s.integer("subtotal"), 400);
    EXPECT_EQ(s.integer("discount"), 100);
    EXPECT_EQ(s.integer("total"), 300);
    EXPECT_EQ(s.integer("tendered"), 500);
    // Change is counted against the cash part, not the bill total: 500 handed over less 100 due in
    // cash gives 400, as the other 200 went on the card.
    EXPECT_EQ(s.integer("change_given"), 400);
    // The 2 pieces sold cost 400 each and the one taken back is worth 700 / 2 = 350, so the bill's
    // cost is the net 450.
    EXPECT_EQ(s.integer("cost"), 800 - 350);
    const Rows l = lines(id);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].integer("qty"), 2);
    EXPECT_EQ(l[0].integer("amount"), 900);
    EXPECT_EQ(l[0].integer("cost"), 800);
    EXPECT_EQ(l[1].integer("qty"), -1);
    EXPECT_EQ(l[1].integer("amount"), -500);
    EXPECT_EQ(l[1].integer("cost"), -350);
    EXPECT_EQ(payments(id), (QStringList{"cash 100 ", "card 200 V-77"}));
    // The bill discount lowers the sold side only: 900 - 100 = 800 is credited, while the return
    // stays at its full 500. Cost and stock are booked as one net amount for the whole bill.
    EXPECT_EQ(journalOf(db, id),
              (QStringList{"1000 D100", "1010 D200", "4010 C800", "4100 D500", "5000 D450", "1220 C450"}));
    // The returned piece joins the 2 in stock at their own average: 700 + 350 = 1050.
    EXPECT_EQ(ready(sl), std::make_pair(3.0, qint64(1050)));
}

TEST_F(Sales, CounterPaymentsAndChange) {
    struct Case {
        QList<Pay> pays;
        qint64 tendered;
        QString refusal;  // empty: accepted
        qint64 change;
    };
    // A bill of 1000.
    const QList<Case> cases{
        {{Pay{"cash", 300}, Pay{"card", 700}}, 500, "", 200},
        {{Pay{"cash", 1000}}, 1000, "", 0},
        {{Pay{"cash", 1000}}, 0, "", 0},  // nothing counted: no check, no change
        {{Pay{"card", 1000}}, 0, "", 0},
        {{Pay{"cash", 0}, Pay{"card", 1000}}, 0, "", 0},  // the zero part is not stored
        {{Pay{"cash", 1000}}, 999, "Cash received is less than the amount due.", 0},
        {{Pay{"cash", 300}, Pay{"card", 600}}, 0, "Payment does not equal the bill total.", 0},
        {{}, 0, "Payment does not equal the bill total.", 0},
    };
    // Enough for the whole table: the five accepted cases take 2 pieces each from this one stock.
    stock(sm, 20, 8000);
    openTill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString() + " " + std::to_string(c.tendered));
        auto post = [&] { return bill({SaleLine{sm, 2, 500, 0}}, c.pays, 0, c.tendered); };
        // An empty refusal marks an accepted case. Refused ones skip the checks below, as there is
        // no document to read.
        if (!c.refusal.isEmpty()) {
            expectRefused(db, c.refusal, post);
            continue;
        }
        const QString id = post();
        EXPECT_EQ(db.get("sales", id).integer("change_given"), c.change);
        QStringList stored, books;
        for (const Pay& p : c.pays) {
            // Mirrors the rule that a zero payment leaves neither a payment row nor a journal
            // line. Without this the case with cash 0 and card 1000 would expect one entry too
            // many.
            if (p.amount == 0) continue;
            stored << p.method + " " + QString::number(p.amount) + " ";
            books << (p.method == "cash" ? "1000 D" : "1010 D") + QString::number(p.amount);
        }
        EXPECT_EQ(payments(id), stored);
        // Payment lines come first in the journal, in the order of the pays, so comparing the
        // front part is enough here and the sales and cost lines are left out.
        EXPECT_EQ(journalOf(db, id).mid(0, books.size()), books);
    }
}

TEST_F(Sales, OnlyCashToBePaidKeepsTenderedCashAndGivesChange) {
    struct Case {
        QList<SaleLine> lines;
        QList<Pay> pays;
        // tendered is what the caller passes in, the other two are what the sale stores. Cash of
        // 300 with 500 tendered keeps 500 and gives 200 back, but with no cash due, or with cash
        // paid out, both are stored as 0.
        qint64 tendered, keptTendered, change;
    };
    const QList<Case> cases{
        {{SaleLine{sm, 1, 1000, 0}}, {Pay{"card", 1000}}, 1500, 0, 0},
        {{SaleLine{sm, 1, 1000, 0}}, {Pay{"cash", 0}, Pay{"card", 1000}}, 2000, 0, 0},
        {{SaleLine{sm, 1, 1000, 0}}, {Pay{"cash", 300}, Pay{"card", 700}}, 500, 500, 200},
        {{SaleLine{sm, -1, 500, 0}}, {Pay{"cash", -500}}, 500, 0, 0},  // money paid back
    };
    stock(sm, 20, 8000);
    openTill();
    for (const Case& c : cases) {
        const Row s = db.get("sales", bill(c.lines, c.pays, 0, c.tendered));
        EXPECT_EQ(s.integer("tendered"), c.keptTendered);
        EXPECT_EQ(s.integer("change_given"), c.change);
    }
}

TEST_F(Sales, NewestInwardMoveIsTheLaterRowWhateverThePlan) {
    // Two lines of one variant at different piece rates; the edit gives both
    // ready moves the document's first creation time.
    const QString worker = b.worker("Aslam");
    // The pieces enter work in progress at value 0, so their cost as ready pieces comes from the
    // stitching rates alone: 100 for the first two and 400 for the last two.
    f.adjustStock({.stock = "wip", .location = godam, .variant = sm, .qty = 4, .value = 0, .reason = "opening",
                   .date = date});
    auto stitch = [&](const std::optional<QString>& docNo) {
        return f.stitching({.date = date,
                            .staffId = worker,
                            .lines = {WorkLine{.variantId = sm, .qty = 2, .rate = 100},
                                      WorkLine{.variantId = sm, .qty = 2, .rate = 400}},
                            .docNo = docNo});
    };
    // The edit runs the same lambda again, this time with a document number passed in, and returns
    // the id under which the moves are then looked up.
    const QString edited = f.edit("production_docs", stitch(std::nullopt), stitch);
    // Guards the setup: the ready moves must share one creation time. If they differed, time alone
    // would settle which is newest and the checks below would prove nothing about the row order.
    EXPECT_EQ(db.intOf("SELECT COUNT(DISTINCT created_at) FROM stock_moves WHERE source_id = ? AND stock = 'ready'",
                       {edited}),
              1);
    // Selling all 4 pieces rules out the average of pieces in hand, so the unit cost has to come
    // from the newest inward move.
    sell({SaleLine{sm, 4, 1000, 0}});  // none left in hand
    for (const char* order : {"OFF", "ON"}) {
        // This SQLite setting reverses the row order of queries that leave it open. A lookup that
        // does not settle the tie itself would give 400 under one value and could give 100 under
        // the other.
        db.execScript(QStringLiteral("PRAGMA reverse_unordered_selects = ") + order);
        EXPECT_DOUBLE_EQ(f._unitCost(sm), 400.0) << "reverse_unordered_selects " << order;
    }
    // Without this index SQLite has to reach the rows another way, which could change the order of
    // tied rows. The result must still be 400.
    db.execScript("DROP INDEX ix_stock_moves_2");
    for (const char* order : {"OFF", "ON"}) {
        db.execScript(QStringLiteral("PRAGMA reverse_unordered_selects = ") + order);
        EXPECT_DOUBLE_EQ(f._unitCost(sm), 400.0) << "no index, reverse_unordered_selects " << order;
    }
    const QString back = sell({SaleLine{sm, 1, 1000, 0}}, 0, true);
    EXPECT_EQ(lines(back).first().integer("cost"), -400);
}

TEST_F(Sales, ReturnsOnlyBillPaysMoneyBack) {
    stock(sm, 2, 800);
    openTill();
    const QString id = bill({SaleLine{sm, -1, 500, 0}}, {Pay{"cash", -500}});
    const Row s = db.get("sales", id);
    EXPECT_EQ(s.integer("subtotal"), -500);
    EXPECT_EQ(s.integer("total"), -500);
    EXPECT_EQ(s.integer("tendered"), 0);
    EXPECT_EQ(s.integer("change_given"), 0);
    EXPECT_EQ(s.integer("cost"), -400);
    EXPECT_EQ(payments(id), QStringList{"cash -500 "});
    // A plain sale turned round: cash is credited and the piece goes back into stock at its
    // average cost of 800 / 2 = 400.
    EXPECT_EQ(journalOf(db, id), (QStringList{"1000 C500", "4100 D500", "5000 C400", "1220 D400"}));
    // Money back on a bill is no reason for a bill discount.
    expectRefused(db, "Bill discount is not valid.", [&] {
        // The payment of -501 agrees with -500 less a discount of 1, so a mismatch in the payment
        // cannot be what refuses this bill.
        bill({SaleLine{sm, -1, 500, 0}}, {Pay{"cash", -501}}, 1);
    });
}

TEST_F(Sales, ExchangeSellsThePieceItTakesBack) {
    // Nothing of the variant is in hand at the counter; the customer brings
    // one piece back and takes another of the same variant, in either order
    // of the lines.
    for (bool returnFirst : {false, true}) {
        SCOPED_TRACE(returnFirst);
        PostingUnit w;
        const QString v = w.b->variant(w.b->item("Shirt"), w.b->size("M"), w.b->color("Blue"));
        const QString g = w.b->godam();
        // One piece comes in at 450 and is sold again at once. The stock is then empty, but the
        // variant has an inward move from which the returned piece gets its value.
        w.f->adjustStock({.stock = "ready", .location = g, .variant = v, .qty = 1, .value = 450,
                          .reason = "opening", .date = date});
        w.f->creditSale({.customerId = w.b->customer("Bilal"), .date = date, .lines = {SaleLine{v, 1, 900, 0}},
                         .locationId = g});
        w.f->openTill(date, 0);
        QList<SaleLine> l{SaleLine{v, 1, 900, 0}, SaleLine{v, -1, 900, 0}};
        if (returnFirst) std::swap(l[0], l[1]);
        // No pays are given: 900 sold less 900 returned leaves nothing to settle. In the order
        // with the sale first, checking line by line against stock would refuse the bill.
        const QString id = w.f->posSale({.date = date, .lines = l, .locationId = g});
        EXPECT_INVARIANTS(*w.db);
        const Rows stored = w.db->query("SELECT qty, cost FROM sale_lines WHERE doc_id = ? ORDER BY rowid", {id});
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(stored[0].integer("qty"), l[0].qty);  // kept in the order given
        EXPECT_EQ(stored[1].integer("qty"), l[1].qty);
        EXPECT_EQ(stored[0].integer("cost") + stored[1].integer("cost"), 0);
        EXPECT_EQ(w.db->get("sales", id).integer("total"), 0);
        EXPECT_EQ(w.f->stockOf({.location = g, .stock = "ready", .variant = v}), std::make_pair(0.0, qint64(0)));
        // The costs cancel out, so only the sale and the return are booked, with no cost, stock or
        // payment lines.
        EXPECT_EQ(journalOf(*w.db, id), (QStringList{"4010 C900", "4100 D900"}));
    }
}

TEST_F(Sales, CounterRefusalsInTheirOrder) {
    // Not used by the cases in the loop, which stock their own units. It serves the two bills at
    // the end of the test.
    stock(sm, 3, 900);
    const SaleLine plain{sm, 1, 500, 0};
    struct Case {
        QString role;  // empty: the administrator
        bool till;
        QList<SaleLine> lines;
        qint64 discount;
        QList<Pay> pays;
        QString sentence;
    };
    // Several cases break more than one rule, and the sentence shows which is tested first. In the
    // first, both the right and the till are missing, and the right is reported. Other cases pass
    // a payment that matches the wrong total, such as -1 for 500 less 501, so that only the
    // discount can be at fault.
    const QList<Case> cases{
        {"Store Keeper", false, {plain}, 0, {Pay{"cash", 500}}, "You do not have permission: POS Cash Sale (add)."},
        {"Cashier", false, {SaleLine{sm, 1, 500, 10}}, 0, {Pay{"cash", 490}}, "Please open the till first."},
        {"Cashier", true, {SaleLine{sm, 1, 500, 10}}, 0, {Pay{"cash", 490}}, "You do not have permission: POS Discount (add)."},
        {"Cashier", true, {plain}, 10, {Pay{"cash", 490}}, "You do not have permission: POS Discount (add)."},
        {"Cashier", true, {plain, SaleLine{sm, -1, 500, 0}}, 0, {}, "You do not have permission: POS Return / Refund (add)."},
        {"", true, {}, 0, {}, "Enter the number of pieces."},
        {"", true, {plain, SaleLine{sm, 0, 500, 0}}, 0, {Pay{"cash", 500}}, "Enter the number of pieces."},
        {"", true, {SaleLine{sm, 1, 500, 501}}, 0, {Pay{"cash", -1}}, "Discount is not valid."},
        {"", true, {SaleLine{sm, 4, 500, 0}}, 0, {Pay{"cash", 2000}}, "Shirt M Blue: not enough ready stock. Available 3, needed 4."},
        {"", true, {plain}, 501, {Pay{"cash", -1}}, "Bill discount is not valid."},
        {"", true, {plain}, -1, {Pay{"cash", 501}}, "Bill discount is not valid."},
        // 500 sold and 400 taken back: at most 100 off, or the discount is paid out.
        {"", true, {plain, SaleLine{sm, -1, 400, 0}}, 101, {Pay{"cash", -1}}, "Bill discount is not valid."},
        {"", true, {plain}, 0, {Pay{"cash", 499}}, "Payment does not equal the bill total."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence.toStdString());
        PostingUnit w;  // each case with its own till and users
        const QString v = w.b->variant(w.b->item("Shirt"), w.b->size("M"), w.b->color("Blue"));
        w.f->adjustStock({.stock = "ready", .location = w.b->godam(), .variant = v, .qty = 3, .value = 900,
                          .reason = "opening", .date = date});
        if (c.till) w.f->openTill(date, 0);
        // Stock and till are set up before the role signs in, so the role's rights are tested on
        // the bill alone.
        if (!c.role.isEmpty()) w.b->signInAs(c.role);
        QList<SaleLine> l = c.lines;
        // The table's lines hold the fixture's variant id, which belongs to another database. A
        // copy of the lines is pointed at this unit's own variant.
        for (SaleLine& x : l) x.variantId = v;
        expectRefused(*w.db, c.sentence, [&] {
            w.f->posSale({.date = date, .discount = c.discount, .lines = l, .locationId = w.b->godam(), .pays = c.pays});
        });
    }
    // A cashier sells without discounts or returns.
    openTill();
    b.signInAs("Cashier");
    const QString id = bill({plain}, {Pay{"cash", 500}});
    EXPECT_EQ(db.get("sales", id).text("doc_no"), "POS-A-00001");
    // The bill discount may take the whole amount due, never more.
    db.setUserId(admin);
    // 500 sold less 400 returned leaves 100, and the discount of 100 takes it to exactly 0. That
    // is one less than the 101 refused above, and no payment is needed or stored.
    const QString even = bill({plain, SaleLine{sm, -1, 400, 0}}, {}, 100);
    EXPECT_EQ(db.get("sales", even).integer("total"), 0);
    EXPECT_TRUE(payments(even).isEmpty());
}

}  // namespace
