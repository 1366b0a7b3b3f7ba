// Till shifts of the counter and its held bills.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A unit with 100 ready pieces in the godam.
struct TillUnit {
    // Members initialise in the order they are declared, and the initialisers below already call
    // into the unit to find the godam and create the shirt. So u has to stay first, with the
    // references ahead of the ids.
    PostingUnit u;
    Factory& f = *u.f;
    AppDb& db = *u.db;
    UnitBuilder& b = *u.b;
    // Read before a test signs in as somebody else, so that it can be compared with a shift's user
    // and set again later.
    const QString admin = *db.userId();
    const QString godam = b.godam();
    const QString date = QStringLiteral("2025-01-06");
    const QString shirt = b.item(QStringLiteral("Shirt"));
    const QString sm = b.variant(shirt, b.size(QStringLiteral("M")), b.color(QStringLiteral("Blue")));

    TillUnit() {
        f.adjustStock({.stock = "ready", .location = godam, .variant = sm, .qty = 100, .value = 10000,
                       .reason = "opening", .date = date});
    }
    // A bill of one piece (or one piece back when amount < 0) paid by one method.
    QString bill(qint64 amount, const QString& method = QStringLiteral("cash")) {
        // The sign of amount sets both the pieces and the payment, while the rate stays positive.
        // bill(-1500) sells -1 piece at 1500 and pays -1500, so the line and the payment agree.
        const QString id = f.posSale({.date = date, .lines = {SaleLine{sm, amount < 0 ? -1 : 1, qAbs(amount), 0}},
                                      .locationId = godam, .pays = {Pay{method, amount}}});
        EXPECT_INVARIANTS(db);
        return id;
    }
    // The shift of the edge case: opening 5000, cash 8000 and 4000, a cash
    // refund of 1500, a card bill of 7000 and a voided cash bill of 2000.
    void busyShift() {
        // The till must be open before the first bill, because a bill without an open shift is
        // refused.
        f.openTill(date, 5000);
        bill(8000);
        bill(4000);
        bill(-1500);
        bill(7000, "card");
        // The inner call posts the bill and its id goes straight into the void. This works while
        // the shift is open; after the close the same void would be refused.
        f.voidDoc("sales", bill(2000));
        EXPECT_INVARIANTS(db);
    }
};

// TillUnit is kept apart from the gtest fixture so that a test can also build further units of its
// own, as CloseBooksTheDifference does for each counted amount.
class Till : public ::testing::Test, public TillUnit {};

TEST_F(Till, OpenedShiftBelongsToThisPc) {
    const QString id = f.openTill(date, 5000);
    const Row s = db.get("pos_shifts", id);
    EXPECT_EQ(s.text("doc_no"), "TIL-A-00001");
    EXPECT_EQ(s.text("doc_date"), date);
    EXPECT_EQ(s.text("device_id"), *db.setting("device_id"));
    EXPECT_EQ(s.text("user_id"), admin);
    EXPECT_FALSE(s.isNull("opened_at"));
    EXPECT_TRUE(s.isNull("closed_at"));
    EXPECT_EQ(s.integer("opening_cash"), 5000);
    // Opening the till with 5000 books nothing: the float is kept on the shift row and reaches
    // neither the journal nor the stock.
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM journal_lines"), 2);  // the opening stock only
    EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM stock_moves WHERE source = 'pos_shifts'"), 0);

    // The second open on this PC is refused; another user here finds the same till.
    expectRefused(db, "The till is already open.", [&] { f.openTill(date, 0); });
    b.signInAs("Cashier");
    // Stops the test here if no shift is found, since the next line dereferences the result.
    ASSERT_TRUE(f.currentShift());
    EXPECT_EQ(f.currentShift()->text("id"), id);
    expectRefused(db, "The till is already open.", [&] { f.openTill(date, 0); });

    // Another PC opens its own till at the same time.
    const QString here = *db.setting("device_id");
    // The device_id setting decides which shift is current. Changing it plays a second PC on the
    // same database, which is why the next shift continues the number series with 00002.
    db.setSetting("device_id", "other-pc");
    EXPECT_FALSE(f.currentShift());
    const QString other = f.openTill(date, 0);
    EXPECT_EQ(db.get("pos_shifts", other).text("doc_no"), "TIL-A-00002");
    EXPECT_EQ(f.currentShift()->text("id"), other);
    db.setSetting("device_id", here);
    EXPECT_EQ(f.currentShift()->text("id"), id);
}

TEST_F(Till, ExpectedCashCountsOnlyLiveCashParts) {
    busyShift();
    // 5000 + 8000 + 4000 - 1500 = 15500. The 7000 by card and the voided 2000 stay out.
    EXPECT_EQ(f.expectedCash(*f.currentShift()), 15500);
    // A shift without bills expects its float.
    db.setSetting("device_id", "other-pc");
    // The bills of the first shift are in the same database, so 700 also shows that a shift does
    // not count the bills of another.
    EXPECT_EQ(f.expectedCash(db.get("pos_shifts", f.openTill(date, 700))), 700);
}

TEST_F(Till, CloseBooksTheDifference) {
    // The difference is counted less expected cash, so a shortage is negative. Each journal entry
    // reads as account, D or C for the side, and amount.
    struct Case {
        qint64 counted;
        qint64 difference;
        QStringList journal;
    };
    const QList<Case> cases{
        {15000, -500, {"1000 C500", "5400 D500"}},  // short
        {15500, 0, {}},                             // even: no journal
        {15600, 100, {"1000 D100", "5400 C100"}},   // over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted);
        // Closing ends the shift, so every counted amount needs a unit of its own with the same
        // bills behind it.
        TillUnit t;
        t.busyShift();
        // Must be read before the close, because afterwards there is no current shift to take the
        // id from.
        const QString id = t.f.currentShift()->text("id");
        // A note goes in just where there is a difference. The even count passes none, and the
        // notes column is then expected to stay null.
        EXPECT_EQ(t.f.closeTill("2025-01-07", c.counted, c.difference ? std::optional<QString>("note") : std::nullopt),
                  c.difference);
        EXPECT_INVARIANTS(t.db);
        const Row s = t.db.get("pos_shifts", id);
        EXPECT_FALSE(s.isNull("closed_at"));
        EXPECT_EQ(s.integer("expected_cash"), 15500);
        EXPECT_EQ(s.integer("closing_cash"), c.counted);
        EXPECT_EQ(s.value("notes"), c.difference ? QVariant("note") : QVariant());
        EXPECT_EQ(journalOf(t.db, id), c.journal);
        // An even close writes no journal lines, so there would be no row to dereference.
        if (!c.journal.isEmpty()) {
            const Row j = *t.db.first("SELECT doc_date, doc_no, source FROM journal_lines WHERE source_id = ?", {id});
            // The difference belongs to the day of closing, not to 2025-01-06 when the shift was
            // opened, but it carries the number of the shift.
            EXPECT_EQ(j.text("doc_date"), "2025-01-07");
            EXPECT_EQ(j.text("doc_no"), s.text("doc_no"));
            EXPECT_EQ(j.text("source"), "pos_shifts");
        }
        EXPECT_FALSE(t.f.currentShift());
    }
}

TEST_F(Till, AClosedTillTakesNoBillsAndKeepsItsBills) {
    f.openTill(date, 0);
    const QString sale = bill(500);
    // Float 0 plus the bill of 500 makes the expected cash 500, so this close is even and needs no
    // note.
    EXPECT_EQ(f.closeTill(date, 500), 0);
    expectRefused(db, "The till is not open.", [&] { f.closeTill(date, 500); });
    expectRefused(db, "Please open the till first.", [&] { bill(500); });
    expectRefused(db, "The till of this sale is closed. Make a return on POS instead.",
                  [&] { f.voidDoc("sales", sale); });
    // One shift exists at this point, so the query needs no condition to find it.
    expectRefused(db, "This document cannot be voided.", [&] {
        f.voidDoc("pos_shifts", db.scalar("SELECT id FROM pos_shifts").toString());
    });
    // A closed till is never reopened: the next one is a new shift.
    EXPECT_EQ(db.get("pos_shifts", f.openTill(date, 0)).text("doc_no"), "TIL-A-00002");
}

TEST_F(Till, TillNeedsThePosRight) {
    f.openTill(date, 0);
    const QString sale = bill(500);
    b.signInAs("Cashier");  // sells, but never voids a bill
    expectRefused(db, "You do not have permission: POS Cash Sale (delete).", [&] { f.voidDoc("sales", sale); });
    b.signInAs("Store Keeper");
    expectRefused(db, "You do not have permission: POS Cash Sale (add).", [&] { f.closeTill(date, 0); });
    // The admin closes the shift so that the next open is refused for the missing right, with no
    // open till left as another reason.
    db.setUserId(admin);
    f.closeTill(date, 500);
    b.signInAs("Store Keeper");
    expectRefused(db, "You do not have permission: POS Cash Sale (add).", [&] { f.openTill(date, 0); });
    db.setUserId(std::nullopt);
    expectRefused(db, "Please log in first.", [&] { f.openTill(date, 0); });
}

TEST_F(Till, HeldBillsStayOnThisPcUntilTakenUp) {
    // Row count and highest rev together show whether anything was queued; an empty outbox gives
    // 0/0. It is compared again at the end of the test.
    const QString outbox = db.scalar("SELECT COUNT(*) || '/' || COALESCE(MAX(rev), 0) FROM sync_outbox").toString();
    db.setUserId(std::nullopt);  // no right is asked
    // Mixes text with a trailing space, a number kept as text, a bool, a nested list and a
    // negative quantity, since all of them have to come back unchanged from the stored JSON.
    const QVariantMap first{{"phone", "0300 "},
                            {"name", "Sana"},
                            {"extra", "10"},
                            {"percent", true},
                            {"lines", QVariantList{QVariantMap{{"id", sm}, {"qty", -2}, {"discount", 50}}}}};
    f.holdBill("Sana  (-2 pcs, Rs -9)", first);
    f.holdBill("10:15 AM  (1 pcs, Rs 5)", QVariantMap{{"phone", ""}, {"lines", QVariantList{}}});

    Rows held = f.heldBills();
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0].keys(), (QStringList{"id", "title", "data", "created_at"}));
    EXPECT_EQ(held[0].text("title"), "10:15 AM  (1 pcs, Rs 5)");  // newest first
    EXPECT_EQ(held[1].text("title"), "Sana  (-2 pcs, Rs -9)");
    EXPECT_EQ(held[0].text("id").size(), 36);
    const QJsonObject data = QJsonDocument::fromJson(held[1].text("data").toUtf8()).object();
    EXPECT_EQ(data.toVariantMap(), first);

    f.removeHeldBill(held[1].text("id"));
    held = f.heldBills();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].text("title"), "10:15 AM  (1 pcs, Rs 5)");
    // Removing an unknown id is no error and leaves the other bill in place.
    f.removeHeldBill("no-such-bill");
    EXPECT_EQ(f.heldBills().size(), 1);
    // Two bills held within one tick of the clock still list the later first.
    FixedClock still(QDateTime(QDate(2025, 1, 6), QTime(12, 0), Qt::UTC));
    setClock(&still);
    // Both bills get the same time from the stopped clock, so created_at alone cannot put B before
    // A.
    f.holdBill("A", {});
    f.holdBill("B", {});
    // The stopped clock is a local of this test, so the unit's own clock is set again before it
    // goes out of scope.
    setClock(&u.clock);
    EXPECT_EQ(f.heldBills()[0].text("title"), "B");
    EXPECT_EQ(f.heldBills()[1].text("title"), "A");
    // Nothing of it is queued for other PCs.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) || '/' || COALESCE(MAX(rev), 0) FROM sync_outbox").toString(), outbox);
}

}  // namespace
