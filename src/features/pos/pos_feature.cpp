/*
 * Registers the counter page and the till page in the home menu. Each entry carries a lambda that
 * builds its page when called and returns it without a parent, so whoever opens the entry must
 * place the widget.
 */
#include "pos_feature.h"

#include "pos_page.h"
#include "till_page.h"

#include "core/theme.h"
#include "core/registry.h"
#include "features/masters/master_icons.h"

void registerPos(Registry& registry) {
    MenuRegistry& menu = registry.menu();
    // One muted colour, read at registration, serves both icons.
    const QColor color = theme::colors().muted;
    menu.add({QStringLiteral("pos"), QStringLiteral("POS Counter"), menuGroupOf(QStringLiteral("pos")).value_or(QString()),
              masterIcon(MasterIcon::receipt, color, 20), QStringLiteral("POS"),
              [](App& app, const OpenEntry&) -> QWidget* { return new PosPage(app); }});
    menu.add({QStringLiteral("till"), QStringLiteral("Till / Cash Closing"),
              menuGroupOf(QStringLiteral("till")).value_or(QString()), masterIcon(MasterIcon::warehouse, color, 20),
              QStringLiteral("POS"), [](App& app, const OpenEntry&) -> QWidget* { return new TillPage(app); }});
}
