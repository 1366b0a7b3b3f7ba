#include "root_view.h"

#include "core/menu.h"
#include "core/openers.h"
#include "features/auth/change_password.h"
#include "features/auth/login_page.h"
#include "features/auth/setup_page.h"
#include "features/entries/doc_list_page.h"
#include "features/entries/entry_forms.h"
#include "features/entries/money_forms.h"
#include "features/home/dashboard.h"
#include "features/home/home_shell.h"
#include "features/items/item_form_page.h"
#include "features/pos/pos_menu.h"
#include "features/reports/reports_menu.h"
#include "features/security/security_pages.h"
#include "features/stock/stock_menu.h"
#include "features/system/restore_flow.h"
#include "features/system/system_menu.h"

// The menu pages of each feature. Each feature adds its entries here, one
// line per page, e.g.
//   menu.add({"stock", "Stock in Hand", "Stock", icon, "STOCK", makeStockPage});
// The registry keeps them in menu order whatever the order of the lines.
namespace {

void homeMenu(MenuRegistry& menu) { registerHomePages(menu); }  // dashboard and master lists
void reportsMenu(MenuRegistry& menu) { registerReportPages(menu); }
void posMenu(MenuRegistry& menu) { registerPosPages(menu); }  // counter, till
void stockMenu(MenuRegistry& menu) { registerStockPages(menu); }  // stock in hand, party balances
// The fifteen document lists and the entry forms they open.
void entriesMenu(MenuRegistry& menu) {
    registerDocListPages(menu);
    registerEntryForms();
    registerMoneyForms();
}
void mastersMenu(MenuRegistry& menu) {}
// The items master list opens the item form instead of the plain master form.
void itemsMenu(MenuRegistry&) { registerItemForm(); }
void systemMenu(MenuRegistry& menu) { registerSystemPages(menu); }  // backup & server
void securityMenu(MenuRegistry& menu) { registerSecurityPages(menu); }  // users, role permissions

// The screens one feature opens and another builds.
void wireOpeners() {
    setChangePasswordOpener([](QWidget* over, std::function<void()> closed) {
        showChangePassword(over, std::move(closed));
    });
    setRestoreOpener(restoreFlow);
}

// Made once per process, the first time a shell is built.
const MenuRegistry& appMenu() {
    static const MenuRegistry menu = [] {
        MenuRegistry m;
        homeMenu(m);
        reportsMenu(m);
        posMenu(m);
        stockMenu(m);
        entriesMenu(m);
        mastersMenu(m);
        itemsMenu(m);
        systemMenu(m);
        securityMenu(m);
        return m;
    }();
    return menu;
}

}  // namespace

RootPages appPages() {
    static const bool wired = (wireOpeners(), true);
    (void)wired;
    RootPages pages;
    pages.setup = [](App& app) { return new SetupPage(app); };
    pages.signIn = [](App& app) { return new LoginPage(app); };
    pages.home = [](App& app) { return new HomeShell(app, appMenu()); };
    return pages;
}
