// The counter screen over a real unit: opening the till, scanning, paying
// cash, split and refunds, receipts, holding and reopening, rights, and the
// bill kept while the counter is closed.
#include "core/registry.h"
#include "features/pos/pos_page.h"
#include "features/pos/till_page.h"

#include "core/app.h"
#include "core/change_follower.h"
#include "core/messages.h"
#include "data/factory.h"
#include "data/reports.h"
#include "features/entries/doc_details.h"
#include "features/pos/counter_goods.h"
#include "features/pos/pos_dialogs.h"
#include "support/shown_dialog.h"
#include "support/fake_print_service.h"
#include "support/statement_log.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QAbstractButton>
#include <QDialog>
#include <gtest/gtest.h>
#include <memory>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Drives the counter screen with key presses and mouse clicks over a real database, then looks at
// the screen, the bill and the saved rows. SetUp stocks three variants with ten pieces each and
// shows an empty window; open() puts the counter into it, with a till unless told otherwise. The
// printer is a fake that keeps its jobs, so a test can read what would have been printed. A test
// that closes the counter itself must also set page to null.
class CounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        setClock(&clock);
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        // Put in place before any counter is made, so no test can reach a real printer.
        app->registry().setPrintService(&printer);
        b = std::make_unique<UnitBuilder>(app->db());
        b->setUpUnit();
        const QString red = b->color("Red"), m = b->size("M", 1), l = b->size("L", 2);
        const QString cat = b->category("Tops");
        auto item = [&](const char* name, qint64 retail) {
            return app->factory().saveMaster(
                "items", Row{{"name", name}, {"category_id", cat}, {"segment", "gents"}, {"retail_price", retail}});
        };
        const QString shirt = item("Shirt", 100000), kurta = item("Kurta", 250000);
        shirtM = app->factory().variant(shirt, m, red, QString("111"));
        shirtL = app->factory().variant(shirt, l, red, QString("222"));
        kurtaM = app->factory().variant(kurta, m, red, QString("333"));
        // Ten of each: enough for ordinary sales, and few enough that an eleventh scan runs into
        // low stock.
        for (const QString& v : {shirtM, shirtL, kurtaM})
            app->factory().adjustStock({.stock = "ready", .location = b->godam(), .variant = v, .qty = 10,
                                        .value = 400000, .reason = "opening", .date = "2025-01-02"});
        root = std::make_unique<QWidget>();
        root->resize(1280, 720);
        app->attachTo(root.get());
        root->show();
        // The tests check the focus and send key presses, so the window has to be the active one.
        QApplication::setActiveWindow(root.get());
    }
    void TearDown() override {
        // The counter goes while the App still lives, because closing it hands its bill over to
        // the App. It is a child of root, and deleting it here takes it out of root, so it is not
        // deleted a second time. A null page does no harm.
        delete page;
        // Closed dialogs wait for the event loop to delete them. No loop runs here, so their
        // deletion is forced before the App they may use is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        root.reset();
        b.reset();
        app.reset();
        setClock(nullptr);
    }
    PosPage* open(bool withTill = true) {
        // A till that is already open is kept, so a test can open the counter again, or start with
        // an older till, without a second one being opened. The opening cash is 500000 paisa, Rs
        // 5,000.
        if (withTill && !app->factory().currentShift()) app->factory().openTill("2025-01-06", 500000);
        // The old pointer is overwritten, so a test that opens the counter twice deletes the first
        // one beforehand.
        page = new PosPage(*app, root.get());
        page->resize(root->size());
        page->show();
        return page;
    }
    // Works as a barcode reader does: the characters, then Return.
    void scan(const QString& code) {
        QTest::keyClicks(page->scanInput(), code);
        QTest::keyClick(page->scanInput(), Qt::Key_Return);
    }
    QString message() { return MessageBar::of(messageWindow(page))->text(); }
    qint64 count(const QString& sql) { return app->db().intOf(sql); }
    // Opens the payment dialog with F9 and returns it.
    PayDialog* payWithF9() {
        QTest::keyClick(page->scanInput(), Qt::Key_F9);
        // Null when F9 was refused, so callers check it before use. The dialog does not block,
        // which lets the test go on working in it.
        return page->payDialog();
    }
    static void retype(QLineEdit* edit, const QString& text) {
        // Typing replaces the selected text. Without this the digits would be added to the amount
        // already filled in.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir tmp;
    TickingClock clock{QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC)};
    FakePrintService printer;
    std::unique_ptr<App> app;
    std::unique_ptr<UnitBuilder> b;
    std::unique_ptr<QWidget> root;
    // Owned by root as its parent window. After deleting it a test sets this to null, or TearDown
    // would delete it again.
    PosPage* page = nullptr;
    QString shirtM, shirtL, kurtaM;
};

TEST_F(CounterTest, OpensTheTillThenSellsForCashWithChange) {
    // No till is opened, so the counter has to ask for the opening cash before it can sell.
    open(false);
    ASSERT_FALSE(page->hasTill());
    QTest::keyClicks(page->openTillCard()->input(), "5000");
    QTest::keyClick(page->openTillCard()->input(), Qt::Key_Return);
    ASSERT_TRUE(page->hasTill());
    // Typed as 5000 rupees, stored as 500000 paisa.
    EXPECT_EQ(app->factory().currentShift()->integer("opening_cash"), 500000);
    EXPECT_EQ(page->titleLabel()->text(), QString::fromUtf8("POS  \u2022  Godam"));

    scan("111");
    scan(" 111 ");
    scan("999");
    EXPECT_EQ(message(), "No item found for \"999\".");
    EXPECT_TRUE(MessageBar::of(messageWindow(page))->isError());
    // The second scan, with spaces around the code, went to the same line, and the unknown 999
    // added nothing.
    ASSERT_EQ(page->bill().lines.size(), 1);
    EXPECT_EQ(page->bill().lines[0].qty, 2);
    // The field is emptied after a miss too, or the next scan would be added to the wrong code.
    EXPECT_TRUE(page->scanInput()->text().isEmpty());
    EXPECT_EQ(page->netLabel()->text(), "Rs 2,000");

    PayDialog* dlg = payWithF9();
    ASSERT_TRUE(dlg);
    // The dialog starts with the exact amount, so a customer who pays exactly needs no typing.
    EXPECT_EQ(dlg->receivedInput()->text(), "2000");
    retype(dlg->receivedInput(), "1500");
    EXPECT_EQ(dlg->statusLabel()->text(), "Short: Rs 500");
    EXPECT_FALSE(dlg->completeButton()->isEnabled());
    QTest::keyClick(dlg->receivedInput(), Qt::Key_Return);  // blocked: stays open
    EXPECT_TRUE(page->payDialog());
    retype(dlg->receivedInput(), "2500");
    EXPECT_EQ(dlg->statusLabel()->text(), "Change: Rs 500");
    QTest::mouseClick(dlg->completeButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // value() throws if no sale was written, which ends the test here with a clear failure.
    const Row sale = app->db().first("SELECT * FROM sales WHERE kind = 'pos'", {}).value();
    EXPECT_EQ(sale.integer("total"), 200000);
    // The customer gave 250000 for a bill of 200000, so both the money given and the change of
    // 50000 are saved with the sale.
    EXPECT_EQ(sale.integer("tendered"), 250000);
    EXPECT_EQ(sale.integer("change_given"), 50000);
    EXPECT_EQ(sale.text("location_id"), b->godam());
    EXPECT_EQ(message(), "Bill " + sale.text("doc_no") + " saved.");
    EXPECT_TRUE(page->bill().isEmpty());
    ASSERT_EQ(printer.jobs.size(), 1);
    EXPECT_EQ(printer.jobs[0].name, "Receipt " + sale.text("doc_no"));
    // Completing the payment also stores the print choice. It was left ticked here, hence "1".
    EXPECT_EQ(app->db().setting("receipt_auto_print").value_or(""), "1");
}

TEST_F(CounterTest, SplitsCashAndCardAndRemembersThePrintChoice) {
    open();
    scan("111");
    PayDialog* dlg = payWithF9();
    ASSERT_TRUE(dlg);
    QTest::mouseClick(dlg->modeButton(PayMode::split), Qt::LeftButton);
    EXPECT_EQ(dlg->statusLabel()->text(), "Enter the card amount");
    // Typing goes key by key, and the cash field follows the card amount: 1000 - 400 = 600.
    QTest::keyClicks(dlg->cardInput(), "400");
    EXPECT_EQ(dlg->receivedInput()->text(), "600");
    EXPECT_EQ(dlg->cashToCollectLabel()->text(), "Cash to collect: Rs 600");
    QTest::keyClicks(dlg->referenceInput(), "slip 9");
    // Unticked before completing, so there must be no print job, and the choice is stored for the
    // next bill.
    dlg->printBox()->setChecked(false);
    QTest::mouseClick(dlg->completeButton(), Qt::LeftButton);

    // Sorted by method, so "card" comes before "cash" whatever the order of writing.
    const Rows pays = app->db().query("SELECT method, amount, reference FROM sale_payments ORDER BY method", {});
    ASSERT_EQ(pays.size(), 2);
    EXPECT_EQ(pays[0].text("method"), "card");
    EXPECT_EQ(pays[0].integer("amount"), 40000);
    EXPECT_EQ(pays[0].text("reference"), "slip 9");
    EXPECT_EQ(pays[1].integer("amount"), 60000);
    EXPECT_TRUE(printer.jobs.isEmpty());
    EXPECT_EQ(app->db().setting("receipt_auto_print").value_or(""), "0");

    // The next dialog starts unticked.
    scan("111");
    dlg = payWithF9();
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(dlg->printBox()->isChecked());
    // Going back closes the dialog without touching the bill.
    QTest::mouseClick(dlg->backButton(), Qt::LeftButton);
    EXPECT_EQ(page->bill().lines.size(), 1);
}

TEST_F(CounterTest, RefundsAReturnedPieceInCash) {
    open();
    // Return mode is switched on before the scan, as it decides the sign of the piece being added.
    QTest::mouseClick(page->returnChip(), Qt::LeftButton);
    scan("222");
    ASSERT_EQ(page->bill().lines.size(), 1);
    EXPECT_EQ(page->bill().lines[0].qty, -1);
    EXPECT_EQ(page->payButton()->text(), "REFUND (F9)");
    PayDialog* dlg = payWithF9();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), "Refund to Customer");
    QTest::mouseClick(dlg->completeButton(), Qt::LeftButton);
    // A refund is a cash payment below zero. Nothing was handed over by the customer, so the
    // tendered amount is 0.
    EXPECT_EQ(count("SELECT amount FROM sale_payments WHERE method = 'cash'"), -100000);
    EXPECT_EQ(count("SELECT tendered FROM sales"), 0);
    // Return mode ends with the bill, so the next customer's pieces are not taken as returns by
    // mistake.
    EXPECT_FALSE(page->bill().returnMode);
}

// Rs 250 at 0.29 % is 72.5 paisa, which is 73 for the bill discount and
// for a line's discount alike, and the engine takes the bill so made.
TEST_F(CounterTest, PercentDiscountsRoundHalvesAwayFromZero) {
    // The fixture keeps only the variant ids, so the size and colour are read back from the shirt
    // to give the cap the same ones.
    const Row kind = *app->db().first("SELECT size_id, color_id FROM variants WHERE id = ?", {shirtM});
    const QString cap = app->factory().saveMaster(
        "items", Row{{"name", "Cap"}, {"category_id", b->category("Caps")}, {"segment", "gents"},
                     {"retail_price", qint64(25000)}});
    const QString capM = app->factory().variant(cap, kind.text("size_id"), kind.text("color_id"), QString("444"));
    app->factory().adjustStock({.stock = "ready", .location = b->godam(), .variant = capM, .qty = 5,
                                .value = 50000, .reason = "opening", .date = "2025-01-02"});
    open();
    scan("444");

    QTest::mouseClick(page->percentButton(), Qt::LeftButton);
    QTest::keyClicks(page->extraInput(), "0.29");
    // 25000 x 0.0029 = 72.5, rounded to 73, which leaves 24927 paisa.
    EXPECT_EQ(page->bill().extraValue(), 73);
    EXPECT_EQ(page->netLabel()->text(), "Rs 249.27");
    // The bill discount is taken off first, so that the line discount below is seen alone and the
    // two do not add up.
    page->extraInput()->clear();
    EXPECT_EQ(page->netLabel()->text(), "Rs 250");

    page->discount(0);
    DiscountDialog* d = page->discountDialog();
    ASSERT_TRUE(d);
    QTest::keyClicks(d->input(), "0.29");  // the dialog starts on percent
    EXPECT_EQ(d->newPriceLabel()->text(), "New price: Rs 249.27");
    QTest::keyClick(d->input(), Qt::Key_Return);
    ASSERT_EQ(page->bill().lines.size(), 1);
    EXPECT_EQ(page->bill().lines[0].discount, 73);
    EXPECT_EQ(page->netLabel()->text(), "Rs 249.27");

    // Completes the bill without the dialog, with a payment of exactly 24927. It goes through only
    // if the posting rounds as the screen does; if it is refused, the message is shown with the
    // failure.
    page->complete(PayResult{{{"cash", 24927, {}}}, 0, false});
    EXPECT_TRUE(page->bill().isEmpty()) << message().toStdString();
    EXPECT_EQ(count("SELECT total FROM sales"), 24927);
}

TEST_F(CounterTest, RefusedPostingKeepsTheBill) {
    open();
    scan("111");
    // The bill is changed behind the screen's back, so render() is needed before the screen agrees
    // with it. Rs 5,000 off a shirt of Rs 1,000 cannot be paid, and the dialog does not even open.
    page->bill().extra = "5000";  // more than the bill
    page->render();
    QTest::keyClick(page->scanInput(), Qt::Key_F9);
    EXPECT_FALSE(page->payDialog());
    EXPECT_EQ(message(), "Bill discount is not valid.");

    page->bill().extra.clear();
    // Ten more on top of the one scanned make 11, one above the stock. Adding only warns, so the
    // bill gets as far as the posting, and that is where it is refused.
    for (int i = 0; i < 10; ++i) page->bill().add(app->reports().goods(b->godam(), {.barcode = QString("111")})[0]);
    page->render();
    PayDialog* dlg = payWithF9();
    ASSERT_TRUE(dlg);
    QTest::mouseClick(dlg->completeButton(), Qt::LeftButton);
    EXPECT_TRUE(message().contains("not enough ready stock")) << message().toStdString();
    // The refusal must leave everything as it was: all 11 pieces on the bill and no sale in the
    // database.
    EXPECT_EQ(page->bill().lines[0].qty, 11);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
}

TEST_F(CounterTest, FailedReceiptLeavesTheBillSaved) {
    // With a printer set the receipt is sent straight to it, and there the fake service reports
    // its error.
    app->db().setSetting("receipt_printer_url", "ipp://roll");
    printer.directError = QString("printer offline");
    open();
    scan("333");
    PayDialog* dlg = payWithF9();
    ASSERT_TRUE(dlg);
    QTest::mouseClick(dlg->completeButton(), Qt::LeftButton);
    EXPECT_EQ(message(), "Bill is saved, but printing failed: printer offline");
    // The sale is saved before printing, so a printer fault cannot undo it. The bill is cleared as
    // well, or the cashier might post it a second time.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 1);
    EXPECT_TRUE(page->bill().isEmpty());
}

TEST_F(CounterTest, HoldsAndReopensABill) {
    open();
    // With nothing held there is only a message and no empty dialog.
    page->resume();
    EXPECT_EQ(message(), "No held bills.");
    scan("111");
    scan("333");
    QTest::keyClicks(page->nameInput(), "Sana");
    QTest::keyClick(page->scanInput(), Qt::Key_F8);
    EXPECT_EQ(message(), "Bill held. Use Held Bills to open it again.");
    EXPECT_TRUE(page->bill().isEmpty());
    // The customer fields are cleared along with the lines, so the next bill does not carry Sana's
    // name.
    EXPECT_TRUE(page->nameInput()->text().isEmpty());
    const Rows held = app->factory().heldBills();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].text("title"), "Sana  (2 pcs, Rs 3,500)");

    scan("222");
    // A bill in progress blocks reopening, as the held one would otherwise replace it.
    page->resume();
    EXPECT_EQ(message(), "Finish or hold the current bill first.");
    EXPECT_FALSE(page->heldDialog());
    page->bill().clear();
    page->render();
    page->resume();
    ASSERT_TRUE(page->heldDialog());
    page->heldDialog()->choose(0);
    ASSERT_EQ(page->bill().lines.size(), 2);
    // The kurta was scanned last and so stood on top. The order of the lines survives holding.
    EXPECT_EQ(page->bill().lines[0].variantId(), kurtaM);
    EXPECT_EQ(page->nameInput()->text(), "Sana");
    // Opening takes the bill off the held list, so it cannot be opened and paid twice.
    EXPECT_TRUE(app->factory().heldBills().isEmpty());
}

TEST_F(CounterTest, UnreadableHeldBillIsKept) {
    app->factory().holdBill("broken", {});
    // The text is written straight into the table, as holdBill() takes a map and would store it as
    // proper data.
    app->db().exec("UPDATE held_bills SET data = 'not json'", {});
    open();
    page->resume();
    ASSERT_TRUE(page->heldDialog());
    page->heldDialog()->choose(0);
    EXPECT_EQ(message(), "This held bill cannot be read.");
    // The row stays, so nothing is lost by trying to open it.
    EXPECT_EQ(app->factory().heldBills().size(), 1);
}

// Stored data that parses but is not a bill's lines is kept and reported,
// and the bill stays empty; a held bill that reads opens and goes.
TEST_F(CounterTest, HeldBillThatDoesNotReadAsLinesIsKept) {
    const QString line = QString(R"({"id":"%1","qty":%2,"discount":%3})");
    const QString good = line.arg(shirtM).arg(1).arg(0);
    // Each text breaks one thing: lines that are no list, an empty list, an entry that is no
    // object, a missing or unknown id, a quantity of 0, of 1.5 or written as text, a discount
    // below zero or left out. The last one has a good line beside an unknown one, which shows that
    // a bill opens whole or not at all.
    const QString bad[] = {
        R"({"phone":"","lines":5})",
        R"({"lines":[]})",
        R"({"lines":[7]})",
        R"({"lines":[{"qty":1,"discount":0}]})",
        R"({"lines":[{"id":"no-such-variant","qty":1,"discount":0}]})",
        QString(R"({"lines":[%1]})").arg(line.arg(shirtM).arg(0).arg(0)),
        QString(R"({"lines":[%1]})").arg(line.arg(shirtM).arg(1.5).arg(0)),
        QString(R"({"lines":[%1]})").arg(line.arg(shirtM).arg(QStringLiteral("\"2\"")).arg(0)),
        QString(R"({"lines":[%1]})").arg(line.arg(shirtM).arg(1).arg(-5)),
        QString(R"({"lines":[{"id":"%1","qty":1}]})").arg(shirtM),
        QString(R"({"lines":[%1,{"id":"no-such-variant","qty":1,"discount":0}]})").arg(good),
    };
    open();
    for (const QString& data : bad) {
        SCOPED_TRACE(data.toStdString());
        // Every round starts with exactly one held bill, so choose(0) takes the right one and the
        // count below must be 1.
        app->db().exec("DELETE FROM held_bills", {});
        app->factory().holdBill("odd", {});
        app->db().exec("UPDATE held_bills SET data = ?", {data});
        // Replaces the refusal of the round before, which would otherwise still be there and let
        // the message check pass for nothing.
        showMessage(page, "before");
        page->resume();
        ASSERT_TRUE(page->heldDialog());
        page->heldDialog()->choose(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed dialog goes
        EXPECT_EQ(message(), "This held bill cannot be read.");
        EXPECT_EQ(app->factory().heldBills().size(), 1);
        EXPECT_TRUE(page->bill().isEmpty());
    }

    // Reuses the held row left by the last round. The text has no phone, bill discount or percent,
    // and it still opens: only the lines are needed.
    app->db().exec("UPDATE held_bills SET data = ?",
                   {QString(R"({"name":"Sana","lines":[%1,%2]})").arg(good, line.arg(kurtaM).arg(-2).arg(500))});
    page->resume();
    ASSERT_TRUE(page->heldDialog());
    page->heldDialog()->choose(0);
    ASSERT_EQ(page->bill().lines.size(), 2);
    // A quantity below zero is a valid line, a return, and the lines come back in their stored
    // order.
    EXPECT_EQ(page->bill().lines[1].qty, -2);
    EXPECT_EQ(page->bill().lines[1].discount, 500);
    EXPECT_EQ(page->nameInput()->text(), "Sana");
    EXPECT_TRUE(app->factory().heldBills().isEmpty());
}

TEST_F(CounterTest, CashierWithoutDiscountRightIsRefused) {
    open();
    scan("111");
    page->bill().lines[0].discount = 10000;  // kept from a held bill
    app->factory().holdBill("kept", page->bill().data().toVariantMap());
    // Emptied before the counter closes, so this bill is not waiting in the next one, where it
    // would block the held bill.
    page->bill().clear();
    delete page;
    page = nullptr;
    // The user changes between the two counters, so the second one is built with the cashier's
    // rights.
    b->signInAs("Cashier");
    open();
    // isVisibleTo() asks whether the box would show with the page, so the answer does not depend
    // on the window itself.
    EXPECT_FALSE(page->extraBox()->isVisibleTo(page));
    page->resume();
    ASSERT_TRUE(page->heldDialog());
    page->heldDialog()->choose(0);
    ASSERT_EQ(page->bill().lines.size(), 1);
    // The row gives the cashier no price button, yet the discount kept from before still counts:
    // 100000 - 10000 = 90000, shown as Rs 900.
    EXPECT_FALSE(page->findChild<QToolButton*>("pos.row.0.price"));
    EXPECT_EQ(page->netLabel()->text(), "Rs 900");

    PayDialog* dlg = payWithF9();
    ASSERT_TRUE(dlg);
    QTest::mouseClick(dlg->completeButton(), Qt::LeftButton);
    // The right is checked again when the bill is posted, so a discount that came in with a held
    // bill does not slip through. The bill stays and no sale is written.
    EXPECT_TRUE(message().startsWith("You do not have permission: ")) << message().toStdString();
    EXPECT_EQ(page->bill().lines.size(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
}

TEST_F(CounterTest, KeepsTheBillWhileClosedButNotAcrossALogout) {
    open();
    scan("111");
    QTest::keyClicks(page->phoneInput(), "0300");
    page->bill().percent = true;
    // Closing the counter with a bill in it leaves that bill with the App as a draft.
    delete page;
    page = nullptr;
    ASSERT_TRUE(app->posDraft());

    open();
    // The new counter has taken the draft over, so the bill lives in one place only.
    EXPECT_FALSE(app->posDraft());
    ASSERT_EQ(page->bill().lines.size(), 1);
    EXPECT_EQ(page->phoneInput()->text(), "0300");
    EXPECT_TRUE(page->bill().percent);

    // The logout comes before the counter is deleted. Closing it afterwards must not leave a
    // draft, or the next user would find the bill of the one before.
    app->logout();
    delete page;
    page = nullptr;
    EXPECT_FALSE(app->posDraft());
}

TEST_F(CounterTest, PhoneFindsTheLastNameFromSeven) {
    open();
    scan("111");
    // Set on the bill itself, so the fields on the screen play no part. What matters is that the
    // sale is saved with this name and phone.
    page->bill().name = "Sana";
    page->bill().phone = "03001234567";
    PayDialog* dlg = payWithF9();
    ASSERT_TRUE(dlg);
    QTest::mouseClick(dlg->completeButton(), Qt::LeftButton);
    ASSERT_EQ(count("SELECT COUNT(*) FROM sales"), 1);

    // Six digits are too few to look for a customer, though the saved number begins with them.
    QTest::keyClicks(page->phoneInput(), "030012");
    EXPECT_TRUE(page->nameInput()->text().isEmpty());
    // The whole number finds the name from the sale just made, and it is filled in as soon as the
    // text changes.
    page->phoneInput()->setText("03001234567");
    EXPECT_EQ(page->nameInput()->text(), "Sana");
}

// The goods of the counter's location are read once and kept: F4, its
// keystrokes, a held bill and coming back to the counter use them; the
// counter's own bill updates the stock of its pieces; anything else written
// (a price changed elsewhere) makes the next use read them again.
TEST_F(CounterTest, TheCounterKeepsItsGoodsUntilSomethingElseIsWritten) {
    // Knows a read of the goods by this piece of its SQL. If that statement is reworded, change it
    // here too: the expectations of 0 would still pass, and only the one of 1 further down would
    // fail.
    auto goodsReads = [](const StatementLog& log) { return log.texts().filter("i.name AS item").size(); };
    // Reads the stock as the open search dialog has it, not from the database. -1 means the
    // variant is not listed, which is not the same as a stock of 0.
    auto stockOf = [&](const QString& variant) {
        for (const Row& r : page->searchDialog()->matches())
            if (r.text("id") == variant) return r.real("qty");
        return -1.0;
    };
    auto closeSearch = [&] {
        page->searchDialog()->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // In a lambda an ASSERT leaves only the lambda, so the test goes on after this failure.
        ASSERT_FALSE(page->searchDialog());
    };
    open();
    // The log starts after the counter is open, so the first reading of the goods is not in it.
    StatementLog log(app->db());
    page->search();
    ASSERT_TRUE(page->searchDialog());
    EXPECT_EQ(goodsReads(log), 0) << "read when the counter was shown";
    log.take();
    QTest::keyClicks(page->searchDialog()->input(), "shirt l");
    // Stricter than the other checks: typing must cause no statement at all, as the filter works
    // on the goods in memory.
    EXPECT_EQ(log.count(), 0) << log.texts().join("\n").toStdString();
    EXPECT_EQ(page->searchDialog()->matchCount(), 1);
    page->searchDialog()->input()->clear();
    EXPECT_EQ(stockOf(shirtM), 10);
    closeSearch();

    // A bill of two shirts: their stock follows, the rest is not read again.
    scan("111");
    scan("111");
    PayDialog* dlg = payWithF9();
    ASSERT_TRUE(dlg);
    QTest::mouseClick(dlg->completeButton(), Qt::LeftButton);
    ASSERT_TRUE(page->bill().isEmpty());
    log.take();
    page->search();
    EXPECT_EQ(goodsReads(log), 0);
    // 10 - 2 = 8 without a new read: the sale's own pieces are updated in the kept goods and the
    // kurta stays at 10.
    EXPECT_EQ(stockOf(shirtM), 8);
    EXPECT_EQ(stockOf(kurtaM), 10);
    closeSearch();

    // A held bill and the counter opened again read nothing of the goods.
    scan("333");
    // Holding empties the bill, so closing the counter leaves no draft that would get in the way
    // of resume() below.
    page->hold();
    delete page;
    page = nullptr;
    log.take();
    open();
    page->resume();
    ASSERT_TRUE(page->heldDialog());
    page->heldDialog()->choose(0);
    ASSERT_EQ(page->bill().lines.size(), 1);
    EXPECT_EQ(goodsReads(log), 0) << log.texts().join("\n").toStdString();
    page->bill().clear();

    // Writes to other tables (a sync's bookkeeping) keep them current.
    app->db().setSetting("last_sync", "2025-01-06T09:00:00Z");
    log.take();
    page->search();
    EXPECT_EQ(goodsReads(log), 0);
    closeSearch();

    // A price changed on another screen: the next search reads the goods.
    const QString shirt = app->db().scalar("SELECT item_id FROM variants WHERE id = ?", {shirtM}).toString();
    app->factory().saveMaster("items", Row{{"retail_price", qint64(120000)}}, shirt);
    log.take();
    page->search();
    // Exactly one read: the price change made the kept goods stale, and the search reads them once
    // for all its rows.
    EXPECT_EQ(goodsReads(log), 1);
    for (const Row& r : page->searchDialog()->matches())
        if (r.text("item") == "Shirt") {
            EXPECT_EQ(r.integer("retail_price"), 120000);
        }
    closeSearch();
    // The same after a change notice.
    app->refresh();
    // Delivers the waiting notices now, so the read they cause falls before the log is emptied,
    // and the search itself has nothing left to read.
    ChangeFollower::flushAll();
    log.take();
    page->search();
    EXPECT_EQ(goodsReads(log), 0) << "read again by the notice, while the counter was shown";
    closeSearch();
}

// Recent Sales reads only the bills it shows, and they are the newest of
// this PC's tills, void ones too, as the one statement over every bill of
// the PC gives them.
TEST_F(CounterTest, RecentSalesAreTheNewestBillsOfThePcsTills) {
    // Sells one piece for Rs 1,000 through the engine, without the screen, and returns what
    // voidDoc() later takes as the sale.
    auto bill = [&](const QString& variant) {
        return app->factory().posSale({.date = "2025-01-06", .lines = {SaleLine{variant, 1, 100000, 0}},
                                       .locationId = b->godam(), .pays = {Pay{"cash", 100000}}});
    };
    // Thirty more of each, as the ten from SetUp would not cover the 25 kurtas and 15 of each
    // shirt sold here.
    for (const QString& v : {shirtM, shirtL, kurtaM})
        app->factory().adjustStock({.stock = "ready", .location = b->godam(), .variant = v, .qty = 30,
                                    .value = 400000, .reason = "count", .date = "2025-01-06"});
    app->factory().openTill("2025-01-06", 0);
    // 30 bills in the first till and 25 in the second, 55 in all, so the newest 50 have to be
    // gathered from two tills.
    for (int i = 0; i < 30; ++i) bill(i % 2 ? shirtM : shirtL);
    app->factory().closeTill("2025-01-06", 0);
    app->factory().openTill("2025-01-06", 0);
    QString last;
    for (int i = 0; i < 25; ++i) last = bill(kurtaM);
    // The newest bill is made void and must still be listed, at the top.
    app->factory().voidDoc("sales", last);
    const QString device = app->db().setting("device_id").value_or("");
    // The plain statement over all the bills is the measure. recentBills() may go about it another
    // way but must give the same rows.
    const Rows want = app->db().query(
        "SELECT s.*, (SELECT SUM(l.qty) FROM sale_lines l WHERE l.doc_id = s.id) AS qty FROM sales s "
        "JOIN pos_shifts p ON p.id = s.shift_id WHERE s.kind = 'pos' AND p.device_id = ? "
        "ORDER BY s.created_at DESC LIMIT 50",
        {device});
    // 20 stays within the second till, 50 reaches into the first, and 60 asks for more than the 55
    // there are.
    for (int limit : {50, 20, 60}) {
        const Rows got = recentBills(app->db(), device, limit);
        const Rows expected = limit == 50 ? want : app->db().query(
            "SELECT s.*, (SELECT SUM(l.qty) FROM sale_lines l WHERE l.doc_id = s.id) AS qty FROM sales s "
            "JOIN pos_shifts p ON p.id = s.shift_id WHERE s.kind = 'pos' AND p.device_id = ? "
            "ORDER BY s.created_at DESC LIMIT ?", {device, limit});
        ASSERT_EQ(got.size(), expected.size()) << limit;
        for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << limit << " " << i;
    }
    EXPECT_EQ(want.size(), 50);
    EXPECT_EQ(recentBills(app->db(), "another PC").size(), 0);
    // Unlike the list, the day's figures leave the void bill out: 55 - 1 = 54 bills, and 54 x
    // 100000 = 5400000 paisa.
    EXPECT_EQ(todaysBills(app->db(), device, "2025-01-06"), std::make_pair(qint64(54), qint64(5400000)));
}

TEST_F(CounterTest, KeysOnAnEmptyBillAndAnOldTill) {
    // Opened three days before the clock's date. open() finds this till and keeps it, so the label
    // has to show its date.
    app->factory().openTill("2025-01-03", 0);
    open();
    EXPECT_EQ(page->tillLabel()->text(), "Till " + app->factory().currentShift()->text("doc_no") +
                                             "  open since 03-Jan-2025");
    EXPECT_TRUE(page->scanInput()->hasFocus());
    // Both keys on an empty bill do nothing: no payment dialog and no held bill.
    QTest::keyClick(page->scanInput(), Qt::Key_F9);
    QTest::keyClick(page->scanInput(), Qt::Key_F8);
    EXPECT_FALSE(page->payDialog());
    EXPECT_TRUE(app->factory().heldBills().isEmpty());
    EXPECT_FALSE(page->payButton()->isEnabled());

    scan("111");
    page->pay();
    PayDialog* first = page->payDialog();
    ASSERT_TRUE(first);
    page->pay();  // one payment dialog at a time
    EXPECT_EQ(page->payDialog(), first);
    first->reject();

    // "Clear", then "Cancel", keeps the bill; confirming empties it.
    for (bool yes : {false, true}) {
        page->askClear();
        QDialog* ask = nullptr;
        // The payment dialog closed above may still be among root's children until it is deleted,
        // so it is passed over by name and hidden dialogs are skipped.
        for (QDialog* d : root->findChildren<QDialog*>())
            if (d->isVisible() && d != first) ask = d;
        ASSERT_TRUE(ask);
        for (QPushButton* btn : ask->findChildren<QPushButton*>())
            if (btn->text() == (yes ? "Clear" : "Cancel")) btn->click();
        EXPECT_EQ(page->bill().isEmpty(), yes);
    }
}

// The stock note of a line comes and goes without moving the line's minus
// and plus; in a narrow window the top bar continues on a second line
// rather than pushing its buttons off the counter.
TEST_F(CounterTest, ControlsStayPutAsTheStockNoteGoesAndTheTopBarWraps) {
    open();
    // The eleventh scan goes above the stock of 10, and that brings up the note.
    for (int i = 0; i < 11; ++i) scan("111");
    const auto placeOf = [this](const char* name) {
        // Layout and deletions that are still waiting are done first. Otherwise the place could be
        // the old one, or belong to a row about to go. A missing widget gives an invalid
        // rectangle.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* w = page->findChild<QWidget*>(name);
        return w ? QRect(w->mapTo(page, QPoint(0, 0)), w->size()) : QRect();
    };
    placeOf("pos.row.0");  // the rows shown before are gone
    auto* note = page->findChild<QLabel*>("pos.row.0.short");
    ASSERT_TRUE(note && !note->isHidden()) << "11 of 10 in stock shows no note";
    const QRect less = placeOf("pos.row.0.less"), more = placeOf("pos.row.0.more");
    ASSERT_TRUE(less.isValid());
    QTest::mouseClick(page->findChild<QToolButton*>("pos.row.0.less"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The row was built anew after the click, so the note has to be looked up again: the old
    // pointer may be to a deleted label.
    note = page->findChild<QLabel*>("pos.row.0.short");
    ASSERT_TRUE(note && note->isHidden()) << "10 of 10 still shows the note";
    // The note is hidden now, yet the buttons stand where they were, so someone clicking minus
    // several times does not miss it.
    EXPECT_EQ(placeOf("pos.row.0.less"), less) << "the minus moved";
    EXPECT_EQ(placeOf("pos.row.0.more"), more) << "the plus moved";

    root->resize(420, 720);
    // No layout ties the counter to the window here, so it has to be resized by hand along with
    // it.
    page->resize(root->size());
    QCoreApplication::processEvents();
    const QRect title = placeOf("pos.title");
    for (const char* name : {"pos.held", "pos.recent", "pos.settings"}) {
        const QRect r = placeOf(name);
        EXPECT_TRUE(QRect(QPoint(0, 0), page->size()).contains(r)) << name << " off the counter";
        EXPECT_FALSE(r.intersects(title)) << name << " over the title";
    }
    // Only a top edge below the title shows a real second line; the checks above would also pass
    // with everything squeezed into one.
    EXPECT_GT(placeOf("pos.held").top(), title.bottom()) << "the top bar did not wrap";
}

// The top bar's buttons open their dialogs (a rebuild of the bar once left
// them unconnected).
TEST_F(CounterTest, TheTopBarButtonsOpenTheirDialogs) {
    open();
    // With nothing held, the Held Bills button would give only a message and no dialog, so one
    // bill is put there first.
    app->factory().holdBill("Ali  (1 pcs)", QVariantMap{{"phone", ""}, {"name", "Ali"}, {"extra", ""},
                                                        {"percent", false},
                                                        {"lines", QVariantList{QVariantMap{{"id", shirtM}, {"qty", 1},
                                                                                           {"discount", 0}}}}});
    const struct {
        const char* button;
        const char* dialog;
    } cases[] = {{"pos.held", "pos.heldDialog"}, {"pos.recent", "pos.recentDialog"},
                 {"pos.settings", "pos.settingsDialog"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = page->findChild<QAbstractButton*>(c.button);
        ASSERT_TRUE(button);
        // A real click and not a call of the method behind it, as the connection between the two
        // is what is tested.
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QDialog* shown = shownDialog(c.dialog);
        ASSERT_TRUE(shown) << "no " << c.dialog;
        // Closed before the next round, so that an open dialog does not stand in the way of the
        // next button.
        shown->reject();
        QCoreApplication::processEvents();
    }
}

TEST_F(CounterTest, ScreenshotWithThreeLines) {
    open();
    scan("111");
    scan("333");
    scan("333");
    QTest::mouseClick(page->returnChip(), Qt::LeftButton);
    scan("222");
    // Newest first, the lines are the returned shirt, two kurtas and the sold shirt, so this
    // discount of Rs 250 a piece goes on the kurtas.
    page->bill().lines[1].discount = 25000;
    QTest::keyClicks(page->phoneInput(), "03001234567");
    QTest::keyClicks(page->nameInput(), "Sana");
    page->render();
    ASSERT_EQ(page->bill().lines.size(), 3);
    // Rows replaced by render() are deleted first, so the picture does not show old ones under the
    // new.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // Checks only that a picture was written. How it looks is left to whoever opens the file.
    EXPECT_TRUE(root->grab().save("/tmp/pos.png"));
}

}  // namespace
