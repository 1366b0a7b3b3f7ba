// Every page that reads again on a change notice: while it is hidden a
// notice reads nothing; once shown it reads, once; while shown, a burst of
// notices reads as much as one notice does.
#include "core/app.h"
#include "features/entries/doc_kinds.h"
#include "features/entries/doc_list_page.h"
#include "features/home/dashboard.h"
#include "features/masters/master_defs.h"
#include "features/masters/master_list_page.h"
#include "features/pos/pos_page.h"
#include "features/reports/daybook_page.h"
#include "features/reports/report_catalogue.h"
#include "features/reports/report_view.h"
#include "features/security/role_permissions_page.h"
#include "features/security/users_page.h"
#include "features/stock/balances_page.h"
#include "features/stock/stock_page.h"
#include "support/app_fixture.h"
#include "support/statement_log.h"
#include "support/unit_builder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Gives the pages something to read: an item with one variant, a customer, and a till opened today
// with 0.
class NoticePagesTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        attachRoot();
        const QString item = b->item("Shirt", 1000, 2500);
        b->variant(item, b->size("S", 1), b->color("Red"));
        b->customer("Bilal Traders");
        f().openTill(today(), 0);
    }
};

// One page under test. The maker returns a plain QWidget, so a single loop can treat all the pages
// alike, and the name marks failures in the trace.
struct PageKind {
    const char* name;
    std::function<QWidget*(App&, QWidget*)> make;
};

TEST_F(NoticePagesTest, HiddenPagesReadNothingUntilShownAndABurstReadsOnce) {
    const PageKind kinds[] = {
        {"dashboard", [](App& a, QWidget* p) { return new DashboardPage(a, [](const QString&) {}, p); }},
        {"daybook", [](App& a, QWidget* p) { return new DaybookPage(a, p); }},
        {"report", [](App& a, QWidget* p) { return new ReportView(a, reportOf("sales_summary"), true, std::nullopt,
                                                                  std::nullopt, std::nullopt, p); }},
        {"stock", [](App& a, QWidget* p) { return new StockPage(a, p); }},
        {"document list", [](App& a, QWidget* p) { return new DocListPage(a, docConfig("pos_sales"), p); }},
        {"master list", [](App& a, QWidget* p) { return new MasterListPage(a, masterDef("customers"), p); }},
        {"balances", [](App& a, QWidget* p) { return new BalancesPage(a, false, true, p); }},
        {"users", [](App& a, QWidget* p) { return new UsersPage(a, p); }},
        {"roles", [](App& a, QWidget* p) { return new RolePermissionsPage(a, p); }},
        {"counter", [](App& a, QWidget* p) { return new PosPage(a, p); }},
    };
    for (const PageKind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Owned here although the root is its parent. It is destroyed at the end of each turn, so
        // no earlier page answers the next one's notices.
        std::unique_ptr<QWidget> page(k.make(*app, root.get()));
        page->resize(1280, 720);
        page->show();
        // Lets the reads caused by showing the page finish, so they are not counted as part of the
        // first notice.
        QCoreApplication::processEvents();
        // Shown: one notice, then a burst, read the same.
        qsizetype one = 0;
        {
            // Each step has its own log, so its count starts at 0 and covers that step alone.
            StatementLog log(db());
            app->refresh();
            // A page may put its read off to the event loop, so the events run before the count is
            // taken.
            QCoreApplication::processEvents();
            one = log.count();
        }
        // A page that ignored notices would read 0 both times and pass the burst check, so the
        // single notice must read something.
        EXPECT_GT(one, 0);
        {
            StatementLog log(db());
            // If one notice costs 4 statements, these six must also cost 4 together and not 24.
            for (int i = 0; i < 6; ++i) app->refresh();
            QCoreApplication::processEvents();
            EXPECT_EQ(log.count(), one) << log.texts().join("\n").toStdString();
        }
        // Hidden: nothing, until shown.
        page->hide();
        {
            StatementLog log(db());
            for (int i = 0; i < 3; ++i) app->refresh();
            QCoreApplication::processEvents();
            EXPECT_EQ(log.count(), 0) << log.texts().join("\n").toStdString();
        }
        // Started before the page is shown, so that it catches the read the hidden page still
        // owes.
        StatementLog log(db());
        page->show();
        QCoreApplication::processEvents();
        EXPECT_GT(log.count(), 0);
        page.reset();
        // processEvents() does not handle deferred deletions here, so they are sent by hand.
        // Objects the page left to deleteLater() are then gone before the next page is made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
