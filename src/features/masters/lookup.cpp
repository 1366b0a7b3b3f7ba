/*
 * Turns the rows of a master table into id and name choices. The public functions settle the table
 * name, from the catalogue or a literal, and readChoices() builds and runs the query.
 */
#include "lookup.h"

#include "core/app.h"
#include "data/schema.h"

namespace {

PickOptions readChoices(AppDb& db, const QString& table, bool bySortOrder,
                        const std::optional<QString>& keep) {
    // `table` is a name of the table catalogue, never a caller's text.
    const QString order = bySortOrder ? QStringLiteral("sort_order, lower(name)") : QStringLiteral("lower(name)");
    // The kept id is bound as a parameter; table and order are joined into the text because SQL
    // placeholders cannot stand for identifiers.
    const Rows rows = keep ? db.query("SELECT id, name FROM " + table +
                                          " WHERE is_active = 1 OR id = ? ORDER BY " + order,
                                      {*keep})
                           : db.query("SELECT id, name FROM " + table + " WHERE is_active = 1 ORDER BY " + order);
    PickOptions out;
    out.reserve(rows.size());
    for (const Row& r : rows) out.append({r.text(QStringLiteral("id")), r.text(QStringLiteral("name"))});
    return out;
}

}  // namespace

PickOptions lookup(AppDb& db, const MasterDef& def, const std::optional<QString>& keep) {
    const MasterDef& known = catalogued(def);
    const Tbl* t = findTable(known.key);
    // The key may be in the catalogue and still have no table in the schema; both cases give the
    // same message.
    if (!t) throw AppError("Unknown form: " + known.key);
    return readChoices(db, t->name, t->name == QLatin1String("sizes"), keep);
}

PickOptions lookup(const QWidget* context, const MasterDef& def, const std::optional<QString>& keep) {
    return lookup(App::of(context).db(), def, keep);
}

PickOptions lookupRoles(AppDb& db, const std::optional<QString>& keep) {
    return readChoices(db, QStringLiteral("roles"), false, keep);
}
