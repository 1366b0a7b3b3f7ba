#include "root_view.h"

#include "core/app.h"
#include "core/registry.h"
#include "features/auth/auth_feature.h"
#include "features/auth/login_page.h"
#include "features/auth/setup_page.h"
#include "features/entries/entries_feature.h"
#include "features/home/home_feature.h"
#include "features/home/home_shell.h"
#include "features/items/items_feature.h"
#include "features/masters/masters_feature.h"
#include "features/pos/pos_feature.h"
#include "features/reports/reports_feature.h"
#include "features/security/security_feature.h"
#include "features/stock/stock_feature.h"
#include "features/system/system_feature.h"

namespace {

// Every feature plugs its menu pages, forms, openers and print services
// into the App's registry here; the menu keeps its own order whatever the
// order of these lines.
void registerFeatures(Registry& registry) {
    registerAuth(registry);
    registerHome(registry);
    registerMasters(registry);
    registerItems(registry);
    registerEntries(registry);
    registerStock(registry);
    registerPos(registry);
    registerReports(registry);
    registerSecurity(registry);
    registerSystem(registry);
}

}  // namespace

RootPages appPages() {
    RootPages pages;
    pages.setup = [](App& app) { return new SetupPage(app); };
    pages.signIn = [](App& app) { return new LoginPage(app); };
    pages.home = [](App& app) { return new HomeShell(app, app.registry().menu()); };
    pages.features = registerFeatures;
    return pages;
}
