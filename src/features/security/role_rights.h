#pragma once
#include "data/app_db.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <Qt>
#include <optional>

class Auth;

// Module key -> the action keys granted on it.
using RightsMap = QMap<QString, QSet<QString>>;

// What the role permissions screen edits, without any widget: the role
// whose rights are shown, the rights as the user is changing them and
// whether they differ from what was last read or saved.
class RoleRights {
public:
    explicit RoleRights(AppDb& db) : db_(db) {}

    // The active roles for the drop-down (id, name), by name ignoring case.
    // A kept role that is no longer active stays listed, so the drop-down
    // can still show the role on screen.
    static QList<QPair<QString, QString>> roleChoices(AppDb& db,
                                                      const std::optional<QString>& keep = std::nullopt);

    const OptRow& role() const { return role_; }
    std::optional<QString> roleId() const;
    bool hasRole() const { return role_.has_value(); }
    bool isAdmin() const { return role_ && role_->integer("is_admin") == 1; }
    const RightsMap& rights() const { return rights_; }
    bool unsaved() const { return unsaved_; }

    // Makes the role of that id current and reads its rights; unsaved
    // becomes false. Fails with the store's sentence when there is no such
    // role, leaving everything as it was.
    void select(const QString& roleId);
    // No current role, no rights, nothing unsaved.
    void clear();
    // Reads the current role's row again (after a rename), keeping the
    // rights and unsaved as they are.
    void rereadRole();

    bool has(const QString& module, const QString& action) const;
    // Ticked exactly when the module holds every action.
    bool hasAll(const QString& module) const;
    // Ticked when every module holds the action, unticked when none does,
    // partly otherwise.
    Qt::CheckState headingState(const QString& action) const;

    // The one way the rights change. Granting any action grants view;
    // taking view away takes every action of the module.
    void set(const QString& module, const QString& action, bool on);
    // A row's "All" box: every action in order, on or off.
    void setAll(const QString& module, bool on);
    // An action heading pressed: when it shows ticked the action is taken
    // from every module, otherwise it is granted (with view) to every one.
    void pressHeading(const QString& action);

    // Stores the rights of the current role; unsaved becomes false. A
    // refusal leaves the rights and unsaved as they were.
    void save(Auth& auth);

private:
    AppDb& db_;
    OptRow role_;
    RightsMap rights_;
    bool unsaved_ = false;
};
