// The counter bill without its screen: totals, adding and stepping lines,
// scanning, snapshots and the counter location; and the payment figures.
#include "features/pos/pay_dialog.h"
#include "features/pos/pos_bill.h"
#include "features/pos/pos_dialogs.h"

#include "core/app.h"
#include "data/factory.h"
#include "data/reports.h"
#include "support/unit_builder.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the bill against a real database in a temporary folder, under a clock the test sets. Each
// test starts with one item in two sizes: size M has two pieces in the godam and XL has none, so
// both enough and too little stock can be shown. Tests of scanning and stock take their rows from
// the reports through goods(), while tests that only need figures make rows by hand with
// fakeRow().
class PosBillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // The clock is set before the App exists, so whatever is stamped while the unit is set up
        // already takes its time from it.
        setClock(&clock);
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        b = std::make_unique<UnitBuilder>(app->db());
        b->setUpUnit();
        godam = b->godam();
        red = b->color("Red");
        m = b->size("M", 1);
        xl = b->size("XL", 2);
        shirt = app->factory().saveMaster("items", Row{{"name", "Shirt"}, {"category_id", b->category("Tops")},
                                                       {"segment", "gents"}, {"retail_price", qint64(100000)}});
        // The barcodes differ, so a scan can name exactly one of the two sizes.
        shirtM = variant(shirt, m, "111");
        shirtXL = variant(shirt, xl, "222");
        // Only M is stocked. XL stays at 0, which the low stock test counts on.
        adjust(shirtM, godam, 2);
    }
    void TearDown() override {
        // The builder works on the App's database and so goes before it. The clock is taken away
        // last, when nothing of the App is left to ask it for the time.
        b.reset();
        app.reset();
        setClock(nullptr);
    }
    QString variant(const QString& item, const QString& size, const QString& barcode) {
        return app->factory().variant(item, size, red, barcode);
    }
    // The value is in paisa at Rs 500 a piece: 2 pieces are booked at 100000.
    void adjust(const QString& v, const QString& loc, double qty) {
        app->factory().adjustStock({.stock = "ready", .location = loc, .variant = v, .qty = qty,
                                    .value = qint64(qty * 50000), .reason = "opening", .date = "2025-01-02"});
    }
    Row goods(const QString& id) {
        for (const Row& r : app->reports().goods(godam))
            if (r.text("id") == id) return r;
        // An unknown id gives an empty row, so a wrong id shows up as a failed expectation and not
        // as a crash.
        return {};
    }
    // A goods row made by hand: only what the totals read.
    static Row fakeRow(const QString& id, qint64 retail, double stock = 100) {
        return Row{{"id", id}, {"item", "Item " + id}, {"size", "M"}, {"color", "Red"},
                   {"retail_price", retail}, {"is_active", qint64(1)}, {"qty", stock}};
    }

    QTemporaryDir tmp;
    // Declared before app and so destroyed after it, which keeps the pointer given to setClock()
    // good for as long as the App lives.
    TickingClock clock{QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<App> app;
    std::unique_ptr<UnitBuilder> b;
    QString godam, red, m, xl, shirt, shirtM, shirtXL;
};

TEST_F(PosBillTest, TotalsFollowLinesReturnsAndBillDiscount) {
    struct L {
        qint64 qty, retail, discount;
    };
    struct Case {
        const char* name;
        QList<L> lines;
        QString extra;
        bool percent;
        // All in paisa. The first case works out as gross 2 x 100000 - 50000 = 150000, line
        // discounts 2 x 10000 = 20000, then 10 % of the remaining 130000 = 13000, leaving 117000.
        // So the percentage is taken after the line discounts, and returned pieces count as
        // negative throughout.
        qint64 gross, lineDisc, extraValue, net, qty;
    };
    // Two cases sit on an edge: 10 % of 123455 is 12345.5 and becomes 12346, and 10 % of -20000 is
    // -2000, so a bill discount makes a refund smaller, from 20000 to 18000. The rupee text "50.5"
    // is 5050 paisa.
    const QList<Case> cases{
        {"two sold with line discount, one back, 10 %", {{2, 100000, 10000}, {-1, 50000, 0}}, "10", true,
         150000, 20000, 13000, 117000, 1},
        {"a returned piece's discount lowers the refund", {{-1, 100000, 10000}}, "", false,
         -100000, -10000, 0, -90000, -1},
        {"percent rounds halves away from zero", {{1, 123455, 0}}, "10", true, 123455, 0, 12346, 111109, 1},
        {"rupees bill discount", {{3, 20000, 0}}, "50.5", false, 60000, 0, 5050, 54950, 3},
        {"percent of a bill worth less than nothing", {{-2, 10000, 0}}, "10", true, -20000, 0, -2000, -18000, -2},
        {"unreadable discount counts nothing", {{1, 10000, 0}}, "abc", false, 10000, 0, 0, 10000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosBill bill(*app);
        int n = 0;
        // Lines are put in directly and not through add(), which would merge, check rights and
        // change one piece at a time. The counter n gives each line its own id.
        for (const L& l : c.lines) bill.lines.append(CartLine{fakeRow(QString::number(++n), l.retail), l.qty, l.discount});
        bill.extra = c.extra;
        bill.percent = c.percent;
        EXPECT_EQ(bill.gross(), c.gross);
        EXPECT_EQ(bill.lineDisc(), c.lineDisc);
        EXPECT_EQ(bill.extraValue(), c.extraValue);
        EXPECT_EQ(bill.net(), c.net);
        EXPECT_EQ(bill.qty(), c.qty);
    }
}

TEST_F(PosBillTest, AddingMergesPerDirectionAndWarnsOfLowStock) {
    PosBill bill(*app);
    const Row row = goods(shirtM);
    // Three pieces go in although only two are in stock: low stock warns but does not refuse.
    for (int i = 0; i < 3; ++i) bill.add(row);
    ASSERT_EQ(bill.lines.size(), 1);
    EXPECT_EQ(bill.lines[0].qty, 3);

    bill.add(goods(shirtXL));  // stock 0: added with the warning
    ASSERT_EQ(bill.lines.size(), 2);
    EXPECT_EQ(bill.lines[0].variantId(), shirtXL);
    EXPECT_TRUE(bill.isShort(0));

    // Adding again moves the line to the top.
    const AddOutcome again = bill.add(row);
    // An ASSERT, because the next line reads the notice and would have nothing to read.
    ASSERT_TRUE(again.notice);
    EXPECT_EQ(again.notice->text, "Low stock: only 2 in stock.");
    EXPECT_EQ(bill.lines[0].variantId(), shirtM);
    EXPECT_EQ(bill.lines[0].qty, 4);
    EXPECT_EQ(*bill.lastAdded, "Shirt  Red  M   Rs 1,000");

    // A return of the same variant is its own line and lowers the need.
    bill.returnMode = true;
    bill.step(0, -2);  // 2 sold
    const AddOutcome back = bill.add(row);
    EXPECT_TRUE(back.added);
    EXPECT_FALSE(back.notice);
    ASSERT_EQ(bill.lines.size(), 3);
    // The return goes on top as -1 and the sale moves down to index 1, unchanged at 2. XL is the
    // third line.
    EXPECT_EQ(bill.lines[0].qty, -1);
    EXPECT_EQ(bill.lines[1].qty, 2);
    EXPECT_EQ(*bill.lastAdded, "RETURN Shirt  Red  M   Rs 1,000");
    bill.lines[1].qty = 3;  // 3 sold, 1 back, 2 in stock
    EXPECT_FALSE(bill.isShort(1));
}

TEST_F(PosBillTest, RefusalsAddNothing) {
    struct Case {
        const char* name;
        Row row;
        bool returnMode;
        QString message;
    };
    // A good row with only the active flag changed, so nothing else can be the cause of the
    // refusal.
    Row inactive = fakeRow("x", 1000);
    inactive.set("is_active", qint64(0));
    const QList<Case> cases{
        {"inactive", inactive, false, "This item is inactive and cannot be sold."},
        {"no price", fakeRow("y", 0), false, "Item y has no retail price yet."},
        {"return without right", fakeRow("z", 1000), true, "You do not have permission for returns."},
    };
    // The third case needs a user without the right to returns. The first two are sales and do not
    // meet that check.
    b->signInAs("Cashier");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosBill bill(*app);
        bill.returnMode = c.returnMode;
        const AddOutcome out = bill.add(c.row);
        EXPECT_FALSE(out.added);
        ASSERT_TRUE(out.notice);
        // A refusal is marked as an error and leaves the bill empty, unlike the low stock notice,
        // which comes with a line that was added.
        EXPECT_TRUE(out.notice->error);
        EXPECT_EQ(out.notice->text, c.message);
        EXPECT_TRUE(bill.isEmpty());
    }
}

TEST_F(PosBillTest, SteppingToZeroRemovesTheLine) {
    PosBill bill(*app);
    bill.lines = {CartLine{fakeRow("a", 1000), 1, 0}, CartLine{fakeRow("b", 1000), -1, 0}};
    // The step is added to the signed quantity, so +1 takes a return of one piece from -1 to 0 and
    // the line goes.
    bill.step(1, +1);  // "More" on a return of one piece
    ASSERT_EQ(bill.lines.size(), 1);
    bill.step(0, -1);  // "Less" on a sale of one piece
    EXPECT_TRUE(bill.isEmpty());
}

TEST_F(PosBillTest, ScanFindsTrimmedBarcodesOnly) {
    PosBill bill(*app);
    // A blank scan is ignored without a word: no line and no notice either.
    EXPECT_FALSE(bill.scan("   ").notice);
    EXPECT_TRUE(bill.isEmpty());
    const AddOutcome miss = bill.scan(" 999 ");
    ASSERT_TRUE(miss.notice);
    // The notice quotes the code as it was looked up, without the spaces around it.
    EXPECT_EQ(miss.notice->text, "No item found for \"999\".");
    EXPECT_TRUE(bill.isEmpty());
    EXPECT_TRUE(bill.scan("  111 ").added);
    ASSERT_EQ(bill.lines.size(), 1);
    EXPECT_EQ(bill.lines[0].variantId(), shirtM);
}

TEST_F(PosBillTest, SnapshotComesBackWithFreshPricesAndTexts) {
    PosBill bill(*app);
    bill.add(goods(shirtM));
    // Rs 300 off a price of Rs 1,000 is fine now. It becomes too much only when the price falls to
    // Rs 250 below.
    bill.lines[0].discount = 30000;
    bill.phone = " 0300 ";
    bill.name = "Sana";
    bill.extra = "5";
    bill.percent = true;
    bill.returnMode = true;
    // Taken before the price changes, so whatever shows the new price later was read again from
    // the database.
    const QJsonObject snap = bill.data();

    // The price drops below the kept discount.
    app->factory().saveMaster("items", Row{{"retail_price", qint64(25000)}}, shirt);
    PosBill again(*app);
    again.load(snap);
    ASSERT_EQ(again.lines.size(), 1);
    EXPECT_EQ(again.lines[0].qty, 1);
    // The kept 30000 is cut to the new price of 25000, so the piece costs nothing but never less
    // than nothing.
    EXPECT_EQ(again.lines[0].discount, 25000);
    EXPECT_EQ(again.phone, " 0300 ");
    EXPECT_EQ(again.name, "Sana");
    EXPECT_EQ(again.extra, "5");
    EXPECT_TRUE(again.percent);
    // Return mode is not brought back: a reopened bill starts by selling, whatever mode it was
    // left in.
    EXPECT_FALSE(again.returnMode);

    // The bill that stayed open follows the same rule: refreshing rereads the price and cuts the
    // discount to fit.
    bill.refreshStock();
    EXPECT_EQ(bill.lines[0].discount, 25000);
    EXPECT_EQ(bill.lines[0].retail(), 25000);
}

TEST_F(PosBillTest, CounterLocationFallsBackToTheGodam) {
    PosBill bill(*app);
    // With no counter location set, the godam is used. The same bill object is asked after every
    // change below, so the location has to be looked up anew and not fixed when the bill is made.
    EXPECT_EQ(bill.location(), godam);
    const QString shop = b->location("Shop");
    app->db().setSetting("pos_location", shop);
    EXPECT_EQ(bill.location(), shop);
    // The setting still names the shop, but a location that is no longer active does not count.
    app->db().tx([&] { app->db().update("locations", shop, Row{{"is_active", qint64(0)}}); });
    EXPECT_EQ(bill.location(), godam);
    app->db().setSetting("pos_location", "no-such-id");
    EXPECT_EQ(bill.location(), godam);
}

TEST_F(PosBillTest, HoldTitleNamesTheCustomerOrTheTime) {
    PosBill bill(*app);
    bill.lines = {CartLine{fakeRow("a", 100000), 3, 0}};
    // Rupees off the bill: 3 x 100000 - 55000 = 245000 paisa, shown as Rs 2,450. The title gives
    // the net amount, not the gross.
    bill.extra = "550";
    bill.name = " Sana ";
    EXPECT_EQ(bill.holdTitle(), "Sana  (3 pcs, Rs 2,450)");
    bill.phone = "0300";
    EXPECT_EQ(bill.holdTitle(), "Sana 0300  (3 pcs, Rs 2,450)");
    bill.name.clear();
    bill.phone.clear();
    // Without a name or phone the title has a time in it. Only its AM or PM ending is compared, so
    // the test does not hang on the hour shown.
    EXPECT_TRUE(bill.holdTitle().endsWith(" AM  (3 pcs, Rs 2,450)") ||
                bill.holdTitle().endsWith(" PM  (3 pcs, Rs 2,450)"))
        << bill.holdTitle().toStdString();
}

TEST(PayStateTest, PaymentPartsAndBlockingErrors) {
    struct Case {
        const char* name;
        qint64 amount;
        PayMode mode;
        QString card, received, reference;
        std::optional<QString> error;
        QList<Pay> pays;
        // The amount and the expected figures are in paisa, while the typed texts are in rupees:
        // "2000" against 125000 is 200000 tendered. The payment itself stays at 125000, as change
        // is no part of it. A reference is kept, trimmed, for the card and dropped for cash.
        qint64 tendered;
    };
    const QList<Case> cases{
        {"cash with change", 125000, PayMode::cash, "", "2000", "x", std::nullopt, {{"cash", 125000, {}}}, 200000},
        {"cash short", 125000, PayMode::cash, "", "1000", "", "Short: Rs 250", {}, 0},
        {"card takes all, reference kept", 125000, PayMode::card, "", "", " slip 7 ", std::nullopt,
         {{"card", 125000, QString("slip 7")}}, 0},
        {"split", 125000, PayMode::split, "500", "750", "", std::nullopt,
         {{"cash", 75000, {}}, {"card", 50000, {}}}, 75000},
        {"split without card amount", 125000, PayMode::split, "", "1250", "", "Enter the card amount", {}, 0},
        {"split card covers the bill", 125000, PayMode::split, "1250", "0", "",
         "Card amount must be less than the bill (use Card)", {}, 0},
        {"refund in cash", -30000, PayMode::cash, "", "0", "", std::nullopt, {{"cash", -30000, {}}}, 0},
        {"bill of nothing", 0, PayMode::cash, "", "0", "", std::nullopt, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PayState s(c.amount, true);
        // The fields are set directly, since setMode() may rewrite the received amount that the
        // case wants to try.
        s.mode = c.mode;
        s.card = c.card;
        s.received = c.received;
        s.reference = c.reference;
        EXPECT_EQ(s.error(), c.error);
        const auto r = s.result();
        // There is a result exactly when there is no error. A bill of nothing passes too, with an
        // empty list of payments.
        ASSERT_EQ(bool(r), !c.error);
        if (!r) continue;
        // The order matters in the comparison below: a split bill gives cash first, then card.
        ASSERT_EQ(r->pays.size(), c.pays.size());
        for (int i = 0; i < c.pays.size(); ++i) {
            EXPECT_EQ(r->pays[i].method, c.pays[i].method);
            EXPECT_EQ(r->pays[i].amount, c.pays[i].amount);
            EXPECT_EQ(r->pays[i].reference, c.pays[i].reference);
        }
        EXPECT_EQ(r->tendered, c.tendered);
    }
}

TEST(PayStateTest, CashReceivedFollowsModeAndCardAmount) {
    PayState s(125000, false);
    EXPECT_EQ(s.received, "1250");
    s.setMode(PayMode::split);
    s.card = "500";
    // Setting the card text alone does not touch the cash, so this call works out the rest: 1250 -
    // 500 = 750.
    s.syncCash();
    EXPECT_EQ(s.received, "750");
    s.setMode(PayMode::cash);
    EXPECT_EQ(s.received, "1250");
    // A refund has no cash to receive, so the field starts at 0 and not at a negative amount.
    EXPECT_EQ(PayState(-30000, true).received, "0");
}

TEST(PosDiscountTest, PerPieceDiscountAndSearchWords) {
    EXPECT_EQ(discountPerPiece(99900, "10", true), 9990);
    // Rs 1,500 is 150000 paisa, more than the price of 120000, so the discount stops at the price.
    // The 150 % below is held to the same limit.
    EXPECT_EQ(discountPerPiece(120000, "1500", false), 120000);
    EXPECT_EQ(discountPerPiece(120000, "", false), 0);
    EXPECT_EQ(discountPerPiece(120000, "150", true), 120000);

    auto row = [](const char* item, const char* color, const char* size, qint64 active) {
        return Row{{"item", item}, {"color", color}, {"size", size}, {"barcode", "100"}, {"is_active", active}};
    };
    const Rows rows{row("Shirt", "Red", "XL", 1), row("Kurta", "Dark Red", "XL", 1), row("Shirt", "Blue", "XL", 1),
                    row("Coat", "Red", "XL", 0)};
    // Each word may match in another column and in any case, and "red" also finds "Dark Red". The
    // blue shirt fails on one word, and the coat fits both but is inactive.
    const Rows found = searchGoods(rows, "  RED xl ");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].text("item"), "Shirt");
    EXPECT_EQ(found[1].text("item"), "Kurta");
    // No words means no filter, but the inactive coat still stays out: three of the four rows.
    EXPECT_EQ(searchGoods(rows, "").size(), 3);
}

}  // namespace
