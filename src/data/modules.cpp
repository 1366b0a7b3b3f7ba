/*
 * Holds the fixed permission modules and actions, each a key with its label, and looks keys up in
 * them by exact match.
 */
#include "modules.h"

const QList<PermissionModule>& modules() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const QList<PermissionModule> list{
        {"DEFINES", "Defines (Items, Recipes, Parties)"},
        {"PURCHASE", "Material Purchase"},
        {"CUTTING", "Cutting"},
        {"STITCHING", "Stitching"},
        {"WAGES", "Wages, Advance & Salary"},
        {"STOCK", "Stock Adjustment & STR"},
        {"SALE", "Credit Sale"},
        {"RECOVERY", "Customer Recovery"},
        {"PAYMENT", "Supplier Payment, Expense, Owner"},
        {"POS", "POS Cash Sale"},
        {"POS_DISCOUNT", "POS Discount"},
        {"POS_RETURN", "POS Return / Refund"},
        {"OPENING", "Opening Balances"},
        {"REPORTS", "Reports & Accounts"},
        {"USERS", "Users & Roles"},
        {"SYSTEM", "Backup & Server"},
    };
    return list;
}

const QList<PermissionAction>& permissionActions() {
    static const QList<PermissionAction> list{
        {"view", "View"}, {"add", "Add"}, {"edit", "Edit"}, {"delete", "Delete"}, {"print", "Print"},
    };
    return list;
}

QString moduleLabel(const QString& key) {
    for (const auto& m : modules())
        if (m.key == key) return m.label;
    // An unknown key is shown as itself: "POS" gives "POS Cash Sale", "XYZ" gives "XYZ".
    return key;
}

bool isPermissionModule(const QString& key) {
    for (const auto& m : modules())
        if (m.key == key) return true;
    return false;
}

// The pointer leads into the static list, so the caller must not delete it; an unknown key gives
// null.
const PermissionAction* findPermissionAction(const QString& key) {
    for (const auto& a : permissionActions())
        if (a.key == key) return &a;
    return nullptr;
}
