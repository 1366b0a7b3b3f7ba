#include "home_feature.h"

#include "dashboard.h"

#include "core/registry.h"
#include "core/theme.h"

void registerHome(Registry& registry) {
    registry.menu().add({QStringLiteral("dashboard"), QStringLiteral("Dashboard"), QString(),
                         dashboardIcon(theme::colors().muted), std::nullopt,
                         [](App& app, const OpenEntry& onOpen) -> QWidget* { return new DashboardPage(app, onOpen); }});
}
