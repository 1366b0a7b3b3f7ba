/*
 * Adds one menu entry per master definition, each opening a list page for its master.
 */
#include "masters_feature.h"

#include "master_defs.h"
#include "master_icons.h"
#include "master_list_page.h"

#include "core/registry.h"
#include "core/theme.h"

void registerMasters(Registry& registry) {
    const QColor iconColor = theme::colors().muted;
    for (const MasterDef& d : masterDefs()) {
        const QString key = d.key;
        registry.menu().add({d.key, d.title, d.group, masterIcon(d.icon, iconColor, 20), QStringLiteral("DEFINES"),
                             [key](App& app, const OpenEntry&) -> QWidget* {
                                 return new MasterListPage(app, masterDef(key));
                             }});
    }
}
