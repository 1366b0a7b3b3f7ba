/*
 * Holds one role's rights in memory while they are edited: select reads the role and its granted
 * actions from the database, set changes them, and save hands the whole map to Auth. The row and
 * heading presses go through set as well, so its tie between view and the other actions holds for
 * them too. Tick states are worked out from the map on each call, not stored.
 */
#include "role_rights.h"

#include "data/auth.h"
#include "data/modules.h"

namespace {

const QString kView = QStringLiteral("view");

// Every known module gets an entry even with nothing granted, so select can tell known modules
// from unknown ones by the keys.
RightsMap emptyRights() {
    RightsMap r;
    for (const PermissionModule& m : modules()) r.insert(m.key, {});
    return r;
}

}  // namespace

QList<QPair<QString, QString>> RoleRights::roleChoices(AppDb& db, const std::optional<QString>& keep) {
    const Rows rows =
        keep ? db.query(QStringLiteral("SELECT id, name FROM roles WHERE is_active = 1 OR id = ? "
                                       "ORDER BY lower(name)"),
                        {*keep})
             : db.query(QStringLiteral("SELECT id, name FROM roles WHERE is_active = 1 ORDER BY lower(name)"));
    QList<QPair<QString, QString>> out;
    out.reserve(rows.size());
    for (const Row& r : rows) out.append({r.text("id"), r.text("name")});
    return out;
}

std::optional<QString> RoleRights::roleId() const {
    if (!role_) return std::nullopt;
    return role_->text("id");
}

void RoleRights::select(const QString& roleId) {
    // Everything is read before anything changes, so a failure leaves the
    // screen's state untouched.
    const Row role = db_.get(QStringLiteral("roles"), roleId);
    RightsMap rights = emptyRights();
    const Rows rows = db_.query(QStringLiteral("SELECT * FROM role_permissions WHERE role_id = ?"), {roleId});
    for (const Row& r : rows) {
        const QString module = r.text("module");
        // Rows of a module this version does not know are neither shown nor
        // written back.
        if (!rights.contains(module)) continue;
        QSet<QString> granted;
        // Only a column holding exactly 1 counts as granted.
        for (const PermissionAction& a : permissionActions())
            if (r.integer(a.column()) == 1) granted.insert(a.key);
        rights[module] = granted;
    }
    role_ = role;
    rights_ = rights;
    unsaved_ = false;
}

void RoleRights::clear() {
    role_.reset();
    rights_.clear();
    unsaved_ = false;
}

void RoleRights::rereadRole() {
    if (role_) role_ = db_.get(QStringLiteral("roles"), role_->text("id"));
}

// A module without an entry reads as an empty set, so after clear this is false for everything.
bool RoleRights::has(const QString& module, const QString& action) const {
    return rights_.value(module).contains(action);
}

bool RoleRights::hasAll(const QString& module) const {
    const QSet<QString> granted = rights_.value(module);
    for (const PermissionAction& a : permissionActions())
        if (!granted.contains(a.key)) return false;
    return true;
}

Qt::CheckState RoleRights::headingState(const QString& action) const {
    int holding = 0;
    for (const PermissionModule& m : modules())
        if (has(m.key, action)) ++holding;
    if (holding == 0) return Qt::Unchecked;
    if (holding == modules().size()) return Qt::Checked;
    return Qt::PartiallyChecked;
}

// From an empty set, turning "edit" on gives edit and view; turning edit off again leaves view,
// and turning view off empties the set.
void RoleRights::set(const QString& module, const QString& action, bool on) {
    QSet<QString>& granted = rights_[module];
    if (on) {
        granted.insert(action);
        granted.insert(kView);
    } else if (action == kView) {
        granted.clear();
    } else {
        granted.remove(action);
    }
    unsaved_ = true;
}

void RoleRights::setAll(const QString& module, bool on) {
    for (const PermissionAction& a : permissionActions()) set(module, a.key, on);
}

void RoleRights::pressHeading(const QString& action) {
    // Decided once before the loop, because each set changes what headingState returns. With 2 of
    // 3 modules holding the action the heading is partly ticked, so the press grants it to all 3,
    // and the next press takes it from all 3.
    const bool grant = headingState(action) != Qt::Checked;
    for (const PermissionModule& m : modules()) set(m.key, action, grant);
}

void RoleRights::save(Auth& auth) {
    if (!role_) return;
    auth.setPermissions(role_->text("id"), rights_);
    // Reached only when setPermissions returns; if it throws, the changes stay marked as unsaved.
    unsaved_ = false;
}
