/*
 * Adds five entries to the home menu, each with a factory that builds a new page whenever it is
 * called with the App.
 */
#include "reports_feature.h"

#include "daybook_page.h"
#include "report_catalogue.h"
#include "report_view.h"
#include "reports_page.h"

#include "core/registry.h"

void registerReports(Registry& registry) {
    MenuRegistry& menu = registry.menu();
    const QString module = QStringLiteral("REPORTS");
    const QString group = QStringLiteral("Reports & Accounts");
    menu.add({QStringLiteral("daybook"), QStringLiteral("Daybook"), QString(), reportIcon(), module,
              [](App& app, const OpenEntry&) -> QWidget* { return new DaybookPage(app); }});
    menu.add({QStringLiteral("reports"), QStringLiteral("All Reports"), group, reportIcon(), module,
              [](App& app, const OpenEntry&) -> QWidget* { return new ReportsPage(app); }});
    for (const char* key : {"trial_balance", "profit_loss", "balance_sheet"}) {
        const Rep& rep = reportOf(QString::fromUtf8(key));
        // rep is captured by reference, so the Rep returned by reportOf must outlive the menu
        // entry; passing true gives the view its own title as a menu page.
        menu.add({rep.key, rep.title, group, reportIcon(), module,
                  [&rep](App& app, const OpenEntry&) -> QWidget* { return new ReportView(app, rep, true); }});
    }
}
