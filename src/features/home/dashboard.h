#pragma once
#include "features/masters/master_defs.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class ChangeFollower;
class App;
class QColor;
class QIcon;
class QLabel;
class QVBoxLayout;

// The dashboard's menu picture.
QIcon dashboardIcon(const QColor& color);

// What the dashboard shows, read at once, without a window.
struct DashboardTile {
    QString label;
    QString value;
    QString detail;
    QString key;  // the menu entry it opens
};

struct ChecklistCard {
    QString key;  // the master, also its menu entry
    QString title;
    MasterIcon icon;
    QString line;         // "Defined", "Not started" or "<n> without recipe"
    bool warning = false; // the line in the error colour
    qint64 count = 0;
};

struct DashboardView {
    QString welcome;
    // The entries holding values this version does not accept (an older
    // version stored them), which the totals leave out; empty when none.
    QString keptOut;
    bool figures = false;  // the user may view reports
    QString todayHeading;
    QList<DashboardTile> tiles;
    bool checklist = false;  // the user may view master data and the lists are not all filled
    QString checklistLine;
    QList<ChecklistCard> cards;
};

// Reads the signed-in user, the entries left out of the totals, today's daybook figures (with the reports view
// right) and the set-up checklist (with the master-data view right).
DashboardView readDashboard(App& app);

// The home page of the shell: the welcome line, today's figures in nine
// tiles and, until the basic lists are filled, the set-up checklist. Every
// tile and card opens its menu entry through onOpen (which ignores an entry
// the user cannot see). It reads everything again on every change notice
// while shown.
class DashboardPage : public QWidget {
    Q_OBJECT
public:
    DashboardPage(App& app, std::function<void(const QString&)> onOpen, QWidget* parent = nullptr);
    void reload();
    const DashboardView& view() const { return view_; }

private:
    App& app_;
    std::function<void(const QString&)> onOpen_;
    DashboardView view_;
    QWidget* content_ = nullptr;
    QVBoxLayout* outer_;
    ChangeFollower* follower_ = nullptr;
};

// A card that opens something when it is clicked.
class DashboardCard : public QFrame {
    Q_OBJECT
public:
    explicit DashboardCard(QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
