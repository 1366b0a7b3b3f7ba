#pragma once
#include <QList>
#include <QString>

// The permission modules and actions that rights are given for. A right is
// stored per role and module in role_permissions, one flag column per action.
struct PermissionModule {
    QString key;    // stored in role_permissions.module, e.g. POS_DISCOUNT
    QString label;  // shown by the role grid and the refusal message
};

struct PermissionAction {
    QString key;    // view, add, edit, delete, print
    QString label;  // View, Add, ...
    // The role_permissions flag column that grants the action.
    QString column() const { return QStringLiteral("can_") + key; }
};

// The 16 modules in their fixed order.
const QList<PermissionModule>& modules();
// The five actions in their fixed order.
const QList<PermissionAction>& permissionActions();

// The module's label; the key itself for a key that is not a module.
QString moduleLabel(const QString& key);
bool isPermissionModule(const QString& key);
// The action of that key, or nullptr.
const PermissionAction* findPermissionAction(const QString& key);
