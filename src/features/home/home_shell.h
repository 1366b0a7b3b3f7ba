#pragma once
#include "core/menu.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class App;
class QLabel;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SyncBadge;

// The side menu: a heading per group that has a visible entry (none for
// the top group), then one row per entry of that group; the row of the
// shown entry is highlighted. Rows carry the object name "menu.<key>".
class SideMenu : public QFrame {
    Q_OBJECT
public:
    static constexpr int menuWidth = 250;
    explicit SideMenu(QWidget* parent = nullptr);

    // Shows these entries (in menu order) with the row of `selected` lit.
    void set(const QList<MenuEntry>& entries, const QString& selected);
    QString selected() const { return selected_; }
    // The widget holding the headings and rows, top to bottom.
    QWidget* list() const { return list_; }
    // Scrolls the menu to the row of the shown entry (done by itself when
    // the shown entry changes).
    void showSelected();

signals:
    void chosen(const QString& key);

private:
    void highlight();
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* column_;
    QStringList keys_;
    QList<QPushButton*> rows_;
    QString selected_;
};

// The panel that slides over a narrow window with the side menu in it; a
// press beside the panel or Escape closes it.
class MenuDrawer : public QWidget {
    Q_OBJECT
public:
    explicit MenuDrawer(QWidget* parent);
    QFrame* panel() const { return panel_; }
    void open();
    void close();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QFrame* panel_;
};

// The main window after sign-in: the app bar (menu button in a narrow
// window, the unit's name, the sync badge's place, the signed-in user and
// the account menu), the side menu of every registered page the user may
// see, and the page area with the page of the shown entry. It reads the
// unit, the user and the rights again on every App::changed(). A rebuild
// that keeps the shown entry keeps its page; another entry gets a new one.
class HomeShell : public QWidget {
    Q_OBJECT
public:
    // 1000 wide and more is wide: the side menu stands at the left. Below,
    // it is in a drawer behind the menu button.
    static constexpr int wideFrom = 1000;

    HomeShell(App& app, const MenuRegistry& menu, QWidget* parent = nullptr);

    // Reads the user, the unit's name and the rights again and shows what
    // follows from them.
    void reload();
    // Selects the entry when it is registered and the user may see it;
    // otherwise nothing changes. What pages get as their onOpen.
    void open(const QString& key);

    // The selected key; it outlives the entry's visibility.
    QString selected() const { return selected_; }
    // The key of the entry whose page is shown; empty when none is.
    QString shownKey() const { return shownKey_; }
    QWidget* page() const { return page_; }
    bool isWide() const { return wide_; }
    bool isDrawerOpen() const;
    void openDrawer();
    void closeDrawer();
    SideMenu* sideMenu() const { return menu_; }
    // The app bar's spot of the sync badge, and the badge in it.
    QWidget* syncBadgeSpot() const { return syncSpot_; }
    SyncBadge* syncBadge() const { return syncBadge_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(const QString& key);
    void applyWidth();
    QList<MenuEntry> visibleEntries();
    void showEntry(const QList<MenuEntry>& visible);

    App& app_;
    const MenuRegistry& registry_;
    QString selected_ = QStringLiteral("dashboard");
    QString shownKey_;
    QPointer<QWidget> page_;
    bool wide_ = true;
    bool widthApplied_ = false;

    QToolButton* menuButton_;
    QLabel* title_;
    QWidget* syncSpot_;
    SyncBadge* syncBadge_;
    QLabel* user_;
    QToolButton* account_;
    SideMenu* menu_;
    QWidget* side_;
    QWidget* pageArea_;
    QVBoxLayout* pageLayout_;
    MenuDrawer* drawer_;
    QVBoxLayout* sideLayout_;
};
