/*
 * Fixes the order and grouping of the side menu and checks registered pages against it. A key's
 * rank is its index in menuOrder(), which placeOf() finds by a linear search; menuGroupOf() and
 * MenuRegistry::add() both rest on that index. add() makes its checks before it touches the list,
 * so a refused entry leaves the registry as it was and entries_ stays sorted by rank. The two
 * tables are function-local statics, built on first use and then shared by reference.
 */
#include "menu.h"

#include <stdexcept>

// The same names are spelled out again in menuOrder(), so a renamed group has to change in both
// places, and in the entries that name it, or add() refuses them.
const QStringList& menuGroups() {
    static const QStringList groups{
        QString(),
        QStringLiteral("Daily Work"),
        QStringLiteral("Sales"),
        QStringLiteral("Stock"),
        QStringLiteral("Wages & Payments"),
        QStringLiteral("Reports & Accounts"),
        QStringLiteral("Products"),
        QStringLiteral("Parties & Staff"),
        QStringLiteral("Setup"),
        QStringLiteral("Security"),
    };
    return groups;
}

// The position in this list is the rank that sorts the registry. A group's rows need not be
// adjacent: "stock" is at index 8 and "transfers", of the same group, at 16. Code that walks the
// list cannot take a change of group as the end of that group.
const QList<MenuSlot>& menuOrder() {
    static const QList<MenuSlot> order = [] {
        const QString top;
        const QString daily = QStringLiteral("Daily Work");
        const QString sales = QStringLiteral("Sales");
        const QString stock = QStringLiteral("Stock");
        const QString wages = QStringLiteral("Wages & Payments");
        const QString reports = QStringLiteral("Reports & Accounts");
        const QString products = QStringLiteral("Products");
        const QString parties = QStringLiteral("Parties & Staff");
        const QString setup = QStringLiteral("Setup");
        const QString security = QStringLiteral("Security");
        const QList<QPair<const char*, QString>> places{
            {"dashboard", top},
            {"daybook", top},
            {"reports", reports},
            {"trial_balance", reports},
            {"profit_loss", reports},
            {"balance_sheet", reports},
            {"pos", sales},
            {"till", sales},
            {"stock", stock},
            {"purchases", daily},
            {"cutting", daily},
            {"stitching", daily},
            {"pos_sales", sales},
            {"sales", sales},
            {"customer_balances", sales},
            {"recoveries", sales},
            {"transfers", stock},
            {"adjustments", stock},
            {"worker_balances", wages},
            {"worker_payments", wages},
            {"salaries", wages},
            {"supplier_balances", wages},
            {"supplier_payments", wages},
            {"expenses", wages},
            {"owner_cash", wages},
            {"opening_stock", setup},
            {"opening_balances", setup},
            {"items", products},
            {"materials", products},
            {"categories", products},
            {"sizes", products},
            {"colors", products},
            {"suppliers", parties},
            {"customers", parties},
            {"staff", parties},
            {"expense_heads", setup},
            {"locations", setup},
            {"machines", setup},
            {"units", setup},
            {"users", security},
            {"role_permissions", security},
            {"system", security},
        };
        QList<MenuSlot> out;
        for (const auto& [key, group] : places) out.append({QString::fromLatin1(key), group});
        return out;
    }();
    return order;
}

namespace {

// Gives -1 for an unknown key, which callers must test before they index menuOrder() with the
// result.
int placeOf(const QString& key) {
    const QList<MenuSlot>& order = menuOrder();
    for (int i = 0; i < order.size(); ++i)
        if (order[i].key == key) return i;
    return -1;
}

}  // namespace

std::optional<QString> menuGroupOf(const QString& key) {
    const int i = placeOf(key);
    if (i < 0) return std::nullopt;
    return menuOrder()[i].group;
}

void MenuRegistry::add(MenuEntry entry) {
    const int place = placeOf(entry.key);
    if (place < 0)
        throw std::logic_error("MenuRegistry: no menu place for the key " + entry.key.toStdString());
    // Safe to index here because an unknown key has already thrown. The text must match exactly,
    // capitals and "&" included.
    if (menuOrder()[place].group != entry.group)
        throw std::logic_error("MenuRegistry: the entry " + entry.key.toStdString() +
                               " belongs to the group " +
                               menuOrder()[place].group.toStdString());
    if (find(entry.key))
        throw std::logic_error("MenuRegistry: the entry " + entry.key.toStdString() +
                               " is registered twice");
    if (!entry.builder)
        throw std::logic_error("MenuRegistry: the entry " + entry.key.toStdString() +
                               " has no page builder");
    // Stops at the first entry of a higher rank. With "dashboard" (0) and "pos" (6) present,
    // "reports" (2) goes in at index 1. Equal ranks cannot meet, since a second entry for a key
    // was refused above.
    int at = 0;
    while (at < entries_.size() && placeOf(entries_[at].key) < place) ++at;
    entries_.insert(at, std::move(entry));
}

// A copy of the list: entries added later do not appear in one already taken.
QList<MenuEntry> MenuRegistry::entries() const { return entries_; }

// Null when nobody registered the key, even if the key has a menu place. The pointer leads into
// entries_, so it must not be kept across a later add(), which may move the entries.
const MenuEntry* MenuRegistry::find(const QString& key) const {
    for (const MenuEntry& e : entries_)
        if (e.key == key) return &e;
    return nullptr;
}
