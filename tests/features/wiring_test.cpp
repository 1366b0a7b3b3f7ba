// The application's page list plugs every feature into the App it runs:
// every menu place, entry form class and opener gives its screen, and two
// Apps in one process keep their own registries.
#include "core/app.h"
#include "core/form_request.h"
#include "core/menu.h"
#include "core/registry.h"
#include "data/factory.h"
#include "features/auth/change_password.h"
#include "features/entries/payment_form.h"
#include "features/items/item_form_page.h"
#include "features/pos/pay_dialog.h"
#include "features/pos/pos_page.h"
#include "features/reports/report_catalogue.h"
#include "features/reports/report_view.h"
#include "main/root_view.h"
#include "support/app_fixture.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_print_service.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// QString lives in the global namespace, so gtest finds this printer by argument-dependent lookup
// only if it stands there too, outside the unnamed namespace below. With it a failed comparison
// shows readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Adds to the base fixture's unit and App a root widget and the full set of features, so that each
// test asks the registry for screens the way the running application does.
class WiringTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the next lines would go on with an App that may not exist.
        if (HasFatalFailure()) return;
        attachRoot();
        // appPages() is also what the real root view is built from, so a feature left out of that
        // list fails here rather than at a menu click.
        app->registry().plugIn(appPages().features);
    }
    void TearDown() override {
        closeDialogs();
        // Widgets given to deleteLater() are destroyed only when this event is delivered. Sending
        // it now lets them go while the App they refer to still lives; the base TearDown comes
        // after.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnitFixture::TearDown();
    }
    Registry& registry() { return app->registry(); }
};

// Missing keys are gathered and compared with an empty list at the end, so one run names all the
// gaps instead of stopping at the first.
TEST_F(WiringTest, EveryMenuPlaceHasItsPage) {
    QStringList missing;
    for (const MenuSlot& slot : menuOrder()) {
        const MenuEntry* entry = registry().menu().find(slot.key);
        if (!entry) {
            missing << slot.key;
            continue;
        }
        EXPECT_EQ(entry->group, slot.group) << slot.key.toStdString();
        // The page is built for real, with a callback that does nothing in the second argument.
        // The unique_ptr destroys it before the next slot is tried, so pages don't pile up.
        std::unique_ptr<QWidget> page(entry->builder(*app, [](const QString&) {}));
        EXPECT_NE(page, nullptr) << slot.key.toStdString();
    }
    EXPECT_EQ(missing, QStringList{});
}

// Some form classes stand in the table more than once, because the arguments select a variant:
// production by its stage, a transfer by toGodam, a payment by its kind. The supplier is created
// first since the supplier payment needs a party id that exists in the unit.
TEST_F(WiringTest, EveryFormClassGivesItsForm) {
    const QString supplier = b->supplier("Ali Cloth");
    struct Case {
        FormClass form;
        FormArgs args;
    };
    const std::vector<Case> cases = {
        {FormClass::production, {.stage = "cutting"}},
        {FormClass::production, {.stage = "stitching"}},
        {FormClass::purchase, {}},
        {FormClass::sale, {}},
        {FormClass::sale, {.isReturn = true}},
        {FormClass::transfer, {}},
        {FormClass::transfer, {.toGodam = true}},
        {FormClass::payment, {.paymentKind = "supplier_payment", .partyId = supplier}},
        {FormClass::payment, {.paymentKind = "expense"}},
        {FormClass::salary, {}},
        {FormClass::openingBalance, {}},
        {FormClass::stock, {}},
        {FormClass::stock, {.opening = true}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(registry().hasFormFactory(cases[i].form)) << "case " << i;
        // The form has root as its parent and the unique_ptr as its owner. Deleting a QWidget
        // takes it out of its parent's children, so root won't delete it a second time.
        std::unique_ptr<QWidget> form(makeForm(*app, {cases[i].form, cases[i].args}, root.get()));
        EXPECT_NE(form, nullptr) << "case " << i;
    }
}

TEST_F(WiringTest, EveryOpenerShowsItsScreen) {
    const QString supplier = b->supplier("Ali Cloth");
    FakeDialogs dialogs;
    // The App gets the address of a local object, so the test sets the platform back to null in
    // its last line, before dialogs goes out of scope.
    app->setPlatform(&dialogs, nullptr);

    // Asserted rather than expected, because the opener is called on the next line and an empty
    // one can't be.
    ASSERT_TRUE(registry().paymentFormOpener());
    registry().paymentFormOpener()(*app, root.get(), "supplier_payment", supplier, {});
    EXPECT_NE(root->findChild<PaymentForm*>(), nullptr) << "payment form";

    registry().openChangePassword(root.get());
    EXPECT_NE(root->findChild<ChangePasswordDialog*>(), nullptr) << "password change";

    registry().openRestore(root.get());
    // Opening a restore shows itself as one recorded call to the fake file dialogs, not as a child
    // widget of root. The size is asserted because the title is then read from calls[0].
    ASSERT_EQ(dialogs.calls.size(), 1u) << "restore";
    EXPECT_EQ(dialogs.calls[0].title, "Restore Backup");

    ASSERT_TRUE(registry().itemFormOpener());
    registry().itemFormOpener()(*app, root.get(), std::nullopt, {});
    EXPECT_NE(root->findChild<ItemFormPage*>(), nullptr) << "item form";

    EXPECT_NO_THROW(registry().printService());
    app->setPlatform(nullptr, nullptr);
}

// Two Apps over their own units, each with its own fake printer: a
// receipt of the first's counter and a report of the second reach only
// their own.
TEST(TwoApps, EachPrintsThroughItsOwnService) {
    // Declared before the two sides, so it is destroyed after them and the folder is removed only
    // once both databases are closed.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Starts on the day the till is opened and the cash book report ends, 2025-01-06, so the sale
    // falls on that day. The clock is shared by the whole process, hence the reset at the end of
    // the test.
    TickingClock clock(QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC));
    setClock(&clock);
    // Each side holds its own printer by value, and the registry is handed its address. The App
    // must therefore be gone before its Side is.
    struct Side {
        std::unique_ptr<App> app;
        std::unique_ptr<QWidget> root;
        FakePrintService printer;
    };
    Side first, second;
    for (Side* s : {&first, &second}) {
        const QString dir = tmp.filePath(s == &first ? "first" : "second");
        QDir().mkpath(dir);
        s->app = std::make_unique<App>(AppDb::open(dir + "/t.db"), dir + "/backups");
        UnitBuilder(s->app->db()).setUpUnit();
        s->app->registry().plugIn(appPages().features);
        s->app->registry().setPrintService(&s->printer);
        s->root = std::make_unique<QWidget>();
        s->root->resize(1280, 720);
        s->app->attachTo(s->root.get());
        s->root->show();
    }
    {
        // Only the first unit gets an item, stock and an open till. The variant carries the code
        // 111, which is typed into the scan input below, and five pieces in the ready stock of the
        // godam, so one can be sold.
        UnitBuilder b(first.app->db());
        Factory& f = first.app->factory();
        const QString item = f.saveMaster("items", Row{{"name", "Shirt"},
                                                       {"category_id", b.category("Tops")},
                                                       {"segment", "gents"},
                                                       {"retail_price", 100000}});
        const QString variant = f.variant(item, b.size("M", 1), b.color("Red"), QString("111"));
        f.adjustStock({.stock = "ready", .location = b.godam(), .variant = variant, .qty = 5, .value = 200000,
                       .reason = "opening", .date = "2025-01-02"});
        f.openTill("2025-01-06", 500000);
    }
    auto* counter = new PosPage(*first.app, first.root.get());
    counter->resize(first.root->size());
    counter->show();
    // Both roots are shown and the second came last, so the first is made the active window before
    // keys are sent to its counter.
    QApplication::setActiveWindow(first.root.get());
    QTest::keyClicks(counter->scanInput(), "111");
    QTest::keyClick(counter->scanInput(), Qt::Key_Return);
    // F9 opens the payment dialog for the scanned piece; payDialog() returns it from here on.
    QTest::keyClick(counter->scanInput(), Qt::Key_F9);
    PayDialog* pay = counter->payDialog();
    ASSERT_NE(pay, nullptr);
    QTest::mouseClick(pay->completeButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(first.printer.jobs.size(), 1);
    EXPECT_TRUE(first.printer.jobs[0].name.startsWith("Receipt "));
    EXPECT_TRUE(second.printer.jobs.isEmpty());

    // The report belongs to the second root, which deletes it. It is printed through the second
    // App, so the first printer must still hold just its receipt: one job on each side.
    auto* report = new ReportView(*second.app, reportOf("cash_book"), false, std::nullopt, QString("2025-01-01"),
                                  QString("2025-01-06"), second.root.get());
    EXPECT_TRUE(report->print());
    ASSERT_EQ(second.printer.jobs.size(), 1);
    EXPECT_EQ(first.printer.jobs.size(), 1);

    // Roots go before Apps, because the counter and the report inside them were built with a
    // reference to their App.
    for (Side* s : {&first, &second}) {
        s->root.reset();
        s->app.reset();
    }
    setClock(nullptr);
}

}  // namespace
