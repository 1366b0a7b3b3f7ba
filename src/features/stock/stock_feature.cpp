/*
 * Adds the stock page and three balances pages to the home menu, each entry with a lambda that
 * builds a new page at every call.
 */
#include "stock_feature.h"

#include "balances_page.h"
#include "stock_page.h"

#include "core/theme.h"
#include "core/registry.h"
#include "features/masters/master_icons.h"

void registerStock(Registry& registry) {
    MenuRegistry& menu = registry.menu();
    const QColor color = theme::colors().muted;
    menu.add({QStringLiteral("stock"), QStringLiteral("Stock in Hand"), QStringLiteral("Stock"),
              masterIcon(MasterIcon::warehouse, color, 20), QStringLiteral("STOCK"),
              [](App& app, const OpenEntry&) -> QWidget* { return new StockPage(app); }});
    struct Balances {
        bool workers;
        bool customers;
        MasterIcon icon;
    };
    // The two flags pick the balancesSetup: false, true gives customers, true, false gives
    // workers, and false twice gives suppliers.
    for (const Balances& b : {Balances{false, true, MasterIcon::people}, Balances{true, false, MasterIcon::badge},
                              Balances{false, false, MasterIcon::lorry}}) {
        const BalancesSetup& s = balancesSetup(b.workers, b.customers);
        // The lambda copies b, since the array the loop refers to is gone once registerStock
        // returns.
        menu.add({s.key, s.title, menuGroupOf(s.key).value_or(QString()), masterIcon(b.icon, color, 20), s.module,
                  [b](App& app, const OpenEntry&) -> QWidget* {
                      return new BalancesPage(app, b.workers, b.customers);
                  }});
    }
}
