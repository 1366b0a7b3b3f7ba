/*
 * Gives the registry the restore flow as its restore opener and one menu entry whose callback
 * builds a new SystemPage each time it is called.
 */
#include "system_feature.h"

#include "restore_flow.h"
#include "system_page.h"

#include "core/theme.h"
#include "core/widgets/icons.h"
#include "core/registry.h"

void registerSystem(Registry& registry) {
    registry.setRestoreOpener(restoreFlow);
    registry.menu().add({QStringLiteral("system"), QStringLiteral("Backup & Server"), QStringLiteral("Security"),
              icon(Icon::restore, theme::colors().muted, 20), QStringLiteral("SYSTEM"),
              [](App& app, const OpenEntry&) -> QWidget* { return new SystemPage(app); }});
}
