/*
 * Adds two menu entries, each with a function that builds its page when called, so no page is made
 * here. The icons are painted at once in the muted colour of that moment; being pixmaps, they need
 * the application object to exist already.
 */
#include "security_feature.h"

#include "role_permissions_page.h"
#include "security_icons.h"
#include "users_page.h"

#include "core/theme.h"
#include "core/registry.h"

void registerSecurity(Registry& registry) {
    MenuRegistry& menu = registry.menu();
    const QColor iconColor = theme::colors().muted;
    const QString group = QStringLiteral("Security");
    const QString module = QStringLiteral("USERS");
    menu.add({QStringLiteral("users"), QStringLiteral("Users"), group, usersIcon(iconColor, 20), module,
              [](App& app, const OpenEntry&) -> QWidget* { return new UsersPage(app); }});
    menu.add({QStringLiteral("role_permissions"), QStringLiteral("Role Permissions"), group,
              shieldIcon(iconColor, 20), module,
              [](App& app, const OpenEntry&) -> QWidget* { return new RolePermissionsPage(app); }});
}
