#pragma once
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class App;
class QWidget;

// The side menu of the home shell: a fixed order of 42 keys in ten groups,
// and a registry into which each feature puts the pages it builds. An entry
// whose page nobody registered is not shown.

// Selects the menu entry of that key when the signed-in user may see it;
// does nothing otherwise. The shell hands it to every page builder.
using OpenEntry = std::function<void(const QString& key)>;
// Makes the page of an entry. The shell takes ownership of the widget.
using PageBuilder = std::function<QWidget*(App& app, const OpenEntry& onOpen)>;

// The ten group names in menu order; the empty text is the top group, shown
// without a heading.
const QStringList& menuGroups();

// One place of the fixed order: the entry's key and the group it belongs to.
struct MenuSlot {
    QString key;
    QString group;
};
// All 42 places, in menu order.
const QList<MenuSlot>& menuOrder();
// The group of that key, or none for a key that is not in the menu.
std::optional<QString> menuGroupOf(const QString& key);

struct MenuEntry {
    QString key;
    QString label;
    QString group;
    QIcon icon;
    // The permission module whose view right shows the entry; none: always.
    std::optional<QString> module;
    PageBuilder builder;
};

// The pages that the features provide, kept in menu order whatever the
// order of registration.
class MenuRegistry {
public:
    // Adds an entry. A key outside the menu, a group other than the key's
    // own, a second entry for one key or an entry without a builder is a
    // programming error (std::logic_error).
    void add(MenuEntry entry);
    // The registered entries in menu order.
    QList<MenuEntry> entries() const;
    const MenuEntry* find(const QString& key) const;
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<MenuEntry> entries_;  // kept sorted by menu order
};
