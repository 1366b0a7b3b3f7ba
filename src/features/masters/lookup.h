#pragma once
#include "master_defs.h"

#include "core/picker.h"
#include "data/app_db.h"

#include <QString>
#include <optional>

class QWidget;

// The choices of master rows for pickers and drop-downs: id -> name of the
// master's active rows, plus the row of `keep` even when it is inactive,
// ordered by lower(name) (sizes by sort_order first), so a kept inactive
// row stands in its sorted place.
//
// The table is the catalogue definition's own key: a definition that is not
// in the catalogue is refused ("Unknown form: " and its key), so no name
// from elsewhere ever reaches the SQL text.
PickOptions lookup(AppDb& db, const MasterDef& def, const std::optional<QString>& keep = std::nullopt);
// The same through the App of the widget's root view.
PickOptions lookup(const QWidget* context, const MasterDef& def,
                   const std::optional<QString>& keep = std::nullopt);
// The roles, looked up the same way (the users screen).
PickOptions lookupRoles(AppDb& db, const std::optional<QString>& keep = std::nullopt);
