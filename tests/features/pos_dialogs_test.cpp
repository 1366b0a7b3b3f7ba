// The counter's dialogs: line discount, search, recent bills with void,
// and the counter settings of this PC.
#include "core/registry.h"
#include "features/pos/pos_page.h"

#include "core/app.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "data/factory.h"
#include "features/entries/doc_details.h"
#include "support/fake_print_service.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this overload through the type of its argument, so it stays in the global
// namespace, where QString lives; failures then show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Gives each test its own database, a fake printer and a shown counter page. One shirt at Rs 999
// comes in two variants: red XL, barcode 111, with five pieces in the godam, and blue M, barcode
// 222, with none.
class PosDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Set before the app is made, so that the app starts on test time. The till below is
        // opened for the clock's own day.
        setClock(&clock);
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        app->registry().setPrintService(&printer);
        b = std::make_unique<UnitBuilder>(app->db());
        b->setUpUnit();
        const QString item = app->factory().saveMaster(
            "items", Row{{"name", "Shirt"}, {"category_id", b->category("Tops")}, {"segment", "gents"},
                         {"retail_price", qint64(99900)}});
        red = app->factory().variant(item, b->size("XL"), b->color("Red"), QString("111"));
        blue = app->factory().variant(item, b->size("M"), b->color("Blue"), QString("222"));
        shop = b->location("Shop");
        app->factory().adjustStock({.stock = "ready", .location = b->godam(), .variant = red, .qty = 5,
                                    .value = 200000, .reason = "opening", .date = "2025-01-02"});
        app->factory().openTill("2025-01-06", 0);
        root = std::make_unique<QWidget>();
        root->resize(1280, 720);
        app->attachTo(root.get());
        root->show();
        // A widget has focus only in the active window, so the focus check after a discount needs
        // this.
        QApplication::setActiveWindow(root.get());
        page = new PosPage(*app, root.get());
        page->resize(root->size());
        page->show();
    }
    void TearDown() override {
        // The page is given both the app and root, so it goes before them; deleting it also takes
        // it off root's child list. The deferred deletes then run while the app still exists.
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        root.reset();
        b.reset();
        app.reset();
        // The clock is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture goes.
        setClock(nullptr);
    }
    void scan(const QString& code) {
        QTest::keyClicks(page->scanInput(), code);
        QTest::keyClick(page->scanInput(), Qt::Key_Return);
    }
    // Sells one red shirt for exact cash and returns the sale's id. The newest created_at picks
    // it, so two bills need different times to be told apart.
    QString paidBill() {
        scan("111");
        page->complete(PayResult{{{"cash", 99900, {}}}, 0, false});
        return app->db().scalar("SELECT id FROM sales ORDER BY created_at DESC LIMIT 1", {}).toString();
    }
    // Answers the confirmation dialog that is open over the window.
    void confirm(bool yes) {
        for (QDialog* d : root->findChildren<QDialog*>()) {
            // The recent sales dialog stays open beneath its confirmation, so it is passed over.
            if (!d->isVisible() || qobject_cast<RecentSalesDialog*>(d)) continue;
            for (QPushButton* btn : d->findChildren<QPushButton*>())
                if (btn->text() == (yes ? "Void" : "Cancel")) {
                    btn->click();
                    // The click can close the dialog and destroy it, so the loops over plain
                    // pointers end here.
                    return;
                }
        }
        ADD_FAILURE() << "no confirmation dialog";
    }

    QTemporaryDir tmp;
    TickingClock clock{QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC)};
    FakePrintService printer;
    std::unique_ptr<App> app;
    std::unique_ptr<UnitBuilder> b;
    std::unique_ptr<QWidget> root;
    PosPage* page = nullptr;
    QString red, blue, shop;
};

TEST_F(PosDialogsTest, PriceTapSetsThePerPieceDiscount) {
    scan("111");
    auto* price = page->findChild<QToolButton*>("pos.row.0.price");
    ASSERT_TRUE(price);
    QTest::mouseClick(price, Qt::LeftButton);
    DiscountDialog* d = page->discountDialog();
    ASSERT_TRUE(d);
    // Typed digits count as a percentage at first: 10 percent of 99900 is 9990, which leaves
    // 89910, shown as Rs 899.10.
    QTest::keyClicks(d->input(), "10");
    EXPECT_EQ(d->newPriceLabel()->text(), "New price: Rs 899.10");
    QTest::keyClick(d->input(), Qt::Key_Return);
    EXPECT_EQ(page->bill().lines[0].discount, 9990);
    EXPECT_TRUE(page->scanInput()->hasFocus());

    page->discount(0);
    d = page->discountDialog();
    ASSERT_TRUE(d);
    // Now the input counts rupees. 1500 is more than the price of 999, so the new price stops at 0
    // instead of going negative.
    QTest::mouseClick(d->amountButton(), Qt::LeftButton);
    QTest::keyClicks(d->input(), "1500");
    EXPECT_EQ(d->newPriceLabel()->text(), "New price: Rs 0");
    d->reject();
    EXPECT_EQ(page->bill().lines[0].discount, 9990);
}

// A click beside the discount, search, recent or held-bills dialog closes
// it with no result; the counter takes no click meanwhile.
TEST_F(PosDialogsTest, AClickOutsideTheCountersDialogsClosesThemWithNoResult) {
    const auto clickBeside = [this] {
        // Pending events run first, so that the dialog is in place. QTest sends a click straight
        // to the widget it is given, so childAt() looks up the topmost one near the window's
        // corner, which a real click would hit, and the point is mapped into it.
        QCoreApplication::processEvents();
        QWidget* under = root->childAt(QPoint(6, 6));
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(root.get(), QPoint(6, 6)));
        QCoreApplication::processEvents();
        // processEvents() does not run these deferred deletes, and the callers expect the page's
        // dialog pointer to be null right after the click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    scan("111");
    page->discount(0);
    ASSERT_TRUE(page->discountDialog());
    QTest::keyClicks(page->discountDialog()->input(), "10");
    clickBeside();
    EXPECT_FALSE(page->discountDialog()) << "the discount dialog stays";
    EXPECT_EQ(page->bill().lines[0].discount, 0);

    page->search();
    ASSERT_TRUE(page->searchDialog());
    clickBeside();
    EXPECT_FALSE(page->searchDialog()) << "the search dialog stays";
    EXPECT_EQ(page->bill().lines.size(), 1);

    page->recent();
    ASSERT_TRUE(page->recentDialog());
    clickBeside();
    EXPECT_FALSE(page->recentDialog()) << "the recent sales dialog stays";

    // Holding empties the counter, so a bill taken back by the click would show both as lines here
    // and as a missing held bill.
    page->hold();
    ASSERT_TRUE(page->bill().isEmpty());
    page->resume();
    ASSERT_TRUE(page->heldDialog());
    clickBeside();
    EXPECT_FALSE(page->heldDialog()) << "the held bills dialog stays";
    EXPECT_TRUE(page->bill().isEmpty());
    EXPECT_EQ(app->factory().heldBills().size(), 1) << "the held bill was taken";
    EXPECT_EQ(root->findChild<QWidget*>("outsideClick.glass"), nullptr) << "the glass outlives its dialog";
}

TEST_F(PosDialogsTest, SearchPicksTheFirstMatchOnEnter) {
    QTest::keyClick(page->scanInput(), Qt::Key_F4);
    SearchItemDialog* d = page->searchDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->matches().size(), 2);
    QTest::keyClicks(d->input(), "green");
    QTest::keyClick(d->input(), Qt::Key_Return);
    EXPECT_TRUE(page->searchDialog());  // no match: stays open
    d->input()->clear();
    // Case does not matter, and the words may match different fields: RED is the colour and xl the
    // size, which leaves one variant.
    QTest::keyClicks(d->input(), "RED xl");
    ASSERT_EQ(d->matches().size(), 1);
    QTest::keyClick(d->input(), Qt::Key_Return);
    ASSERT_EQ(page->bill().lines.size(), 1);
    EXPECT_EQ(page->bill().lines[0].variantId(), red);
}

TEST_F(PosDialogsTest, SearchDrawsItsRowsAsTheListShowsThem) {
    page->search();
    SearchItemDialog* d = page->searchDialog();
    ASSERT_TRUE(d);
    d->resize(620, 460);
    QCoreApplication::processEvents();
    const QAbstractItemModel* m = d->list()->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), d->matches()[0].text("item") + "  " + d->matches()[0].text("color") +
                                                    "  " + d->matches()[0].text("size"));
    EXPECT_GE(d->list()->visualRect(m->index(1, 0)).height(), 2 * d->list()->fontMetrics().height());
    // grab() paints the dialog, so the row drawing really runs. The picture is compared with
    // nothing; saving it needs a writable /tmp.
    const QImage shot = d->grab().toImage();
    EXPECT_TRUE(shot.save("/tmp/pos_search.png"));
}

TEST_F(PosDialogsTest, RecentSalesReprintAndVoid) {
    const QString first = paidBill();
    paidBill();
    scan("111");  // a bill in progress follows the stock given back
    page->recent();
    RecentSalesDialog* d = page->recentDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titleLabel()->text(), "Recent Sales  (today: 2 bills, Rs 1,998)");
    ASSERT_EQ(d->bills().size(), 2);
    // The newest bill comes first, so index 1 is the first one paid.
    EXPECT_EQ(d->bills()[1].text("id"), first);
    d->reprint(1);
    ASSERT_EQ(printer.jobs.size(), 1);

    // voidBill() returns with its confirmation still open; the sale is void once confirm() has
    // clicked the button.
    d->voidBill(1);
    confirm(true);
    EXPECT_EQ(app->db().get("sales", first).integer("is_void"), 1);
    EXPECT_FALSE(d->canVoid(1));
    EXPECT_EQ(d->titleLabel()->text(), "Recent Sales  (today: 1 bills, Rs 999)");
    d->reject();
    // Five pieces came in, two were sold and one came back with the void: 5 - 2 + 1 = 4. The
    // unpaid line itself takes nothing off.
    EXPECT_EQ(page->bill().lines[0].stock(), 4);

    // A closed till's bill cannot be voided.
    app->factory().closeTill("2025-01-06", 99900);
    page->recent();
    d = page->recentDialog();
    ASSERT_TRUE(d);
    // Index 0 is the later bill, which is not void yet. The refusal comes after the confirmation
    // and is shown in the recent sales dialog, which stays open.
    d->voidBill(0);
    confirm(true);
    EXPECT_EQ(d->errorBox()->text(), "The till of this sale is closed. Make a return on POS instead.");
    d->reject();

    b->signInAs("Store Keeper");  // no POS delete
    RecentSalesDialog plain(*app, {}, root.get());
    EXPECT_FALSE(plain.canVoid(0));
}

TEST_F(PosDialogsTest, SettingsStoreLocationFooterAndPrinter) {
    scan("111");
    page->settings();
    PosSettingsDialog* d = page->settingsDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->locationPick()->value(), b->godam());
    EXPECT_EQ(d->printerLabel()->text(), "Receipt printer: ask every time");
    printer.printerList = {PrinterInfo{"ipp://roll", "Roll 80", true}};
    // With listing switched off in the fake, the printer comes from its chooser, answered on the
    // next line.
    printer.canList = false;
    printer.chooserAnswer = printer.printerList[0];
    d->selectPrinter();
    EXPECT_EQ(d->printerLabel()->text(), "Receipt printer: Roll 80");
    d->locationPick()->onChange(shop);
    d->footerInput()->setText("   ");
    // Stored after the dialog was opened, so that there is a footer to remove: the blank text must
    // delete the setting on save, not store spaces.
    app->db().setSetting("receipt_footer", "Old");
    d->save();
    EXPECT_EQ(app->db().setting("pos_location").value_or(""), shop);
    EXPECT_FALSE(app->db().setting("receipt_footer"));
    EXPECT_EQ(app->db().setting("receipt_printer_name").value_or(""), "Roll 80");
    // The bill now shows the shop's stock.
    EXPECT_EQ(page->bill().lines[0].stock(), 0);
    // Until they are deleted, replaced rows keep their object names, and findChild() could return
    // a label of one of those.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows shown before
    auto* note = page->findChild<QLabel*>("pos.row.0.short");
    EXPECT_TRUE(note && !note->isHidden());

    // A printer chosen and then cancelled stays; "Clear" removes it.
    page->settings();
    d = page->settingsDialog();
    ASSERT_TRUE(d);
    // Clearing takes effect without save(), so the reject() that follows must not bring the
    // printer back.
    d->clearPrinter();
    d->reject();
    EXPECT_FALSE(app->db().setting("receipt_printer_url"));
    EXPECT_EQ(app->db().setting("pos_location").value_or(""), shop);
}

TEST_F(PosDialogsTest, PrintersThatCannotBeListed) {
    page->settings();
    PosSettingsDialog* d = page->settingsDialog();
    ASSERT_TRUE(d);
    printer.listError = QString("no cups");
    d->selectPrinter();
    EXPECT_EQ(MessageBar::of(messageWindow(page))->text(), "Could not list printers: no cups");
    EXPECT_FALSE(app->db().setting("receipt_printer_url"));
}

}  // namespace
