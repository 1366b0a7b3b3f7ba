#include "home_shell.h"

#include "core/app.h"
#include "core/format.h"
#include "core/theme.h"
#include "core/registry.h"
#include "core/widgets/cover.h"
#include "core/widgets/focus_rules.h"
#include "sync_badge.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>
#include <exception>

namespace {

QString hex(const QColor& c) { return c.name(QColor::HexRgb); }

QString shellStyle() {
    const theme::Colors& c = theme::colors();
    QString s;
    s += QStringLiteral("QFrame[kind=\"appBar\"] { background: %1; border: none; border-bottom: 1px solid %2; }\n")
             .arg(hex(c.surface), hex(c.border));
    s += QStringLiteral("QFrame[kind=\"sideMenu\"] { background: %1; border: none; }\n").arg(hex(c.surface));
    s += QStringLiteral("QWidget[kind=\"menuList\"] { background: %1; }\n").arg(hex(c.surface));
    s += QStringLiteral("QFrame[kind=\"divider\"] { background: %1; border: none; }\n").arg(hex(c.border));
    s += QStringLiteral("QPushButton[kind=\"menuRow\"] { border: none; border-radius: 6px; padding: 7px 12px; "
                        "text-align: left; color: %1; background: transparent; }\n")
             .arg(hex(c.text));
    s += QStringLiteral("QPushButton[kind=\"menuRow\"]:hover { background: %1; }\n").arg(hex(c.background));
    QColor lit = c.primary;
    lit.setAlpha(30);
    s += QStringLiteral("QPushButton[kind=\"menuRow\"]:checked { background: rgba(%1, %2, %3, %4); color: %5; "
                        "font-weight: 600; }\n")
             .arg(lit.red()).arg(lit.green()).arg(lit.blue()).arg(lit.alpha()).arg(hex(c.primary));
    s += QStringLiteral("QLabel[kind=\"menuHeading\"] { color: %1; font-weight: 600; padding: 14px 12px 4px 9px; }\n")
             .arg(hex(c.muted));
    s += QStringLiteral("QToolButton[kind=\"appBarButton\"] { border: none; border-radius: 6px; padding: 6px 10px; }\n");
    s += QStringLiteral("QToolButton[kind=\"appBarButton\"]:hover { background: %1; }\n").arg(hex(c.background));
    s += QStringLiteral("QToolButton[kind=\"appBarButton\"]::menu-indicator { image: none; width: 0; }\n");
    s += QStringLiteral("QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }\n");
    s += QStringLiteral("QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 24px; }\n")
             .arg(hex(c.border));
    s += QStringLiteral("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }\n");
    s += QStringLiteral("QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }\n");
    s += QStringLiteral("QMenu::item { padding: 14px 28px 14px 20px; }\n");
    return s;
}

// The unit's name, or the program's while the unit has no row yet.
QString unitTitle(AppDb& db) {
    const OptRow unit = db.first("SELECT name FROM units ORDER BY rowid LIMIT 1");
    const QString name = unit ? unit->text("name") : QString();
    return name.isEmpty() ? QStringLiteral("Velmora Loomdesk") : name;
}

}  // namespace

// --- side menu ------------------------------------------------------------

SideMenu::SideMenu(QWidget* parent) : QFrame(parent) {
    setObjectName("home.menu");
    theme::setKind(this, "sideMenu");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName("home.menuScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget;
    list_->setObjectName("home.menuList");
    theme::setKind(list_, "menuList");
    column_ = new QVBoxLayout(list_);
    column_->setContentsMargins(8, 8, 8, 8);
    column_->setSpacing(1);
    column_->addStretch(1);
    scroll->setWidget(list_);
    outer->addWidget(scroll);
}

void SideMenu::set(const QList<MenuEntry>& entries, const QString& selected) {
    const bool moved = selected != selected_;
    selected_ = selected;
    // A page opened from elsewhere (a dashboard card, the sync badge) may
    // lie below the fold of the menu: bring its row into view once the rows
    // are laid out.
    if (moved) {
        QPointer<SideMenu> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->showSelected();
        });
    }
    QStringList keys;
    for (const MenuEntry& e : entries) keys << e.key;
    if (keys == keys_) {
        highlight();
        return;
    }
    keys_ = keys;
    // A row may be what asked for this change: let it go once its handler
    // has returned.
    rows_.clear();
    while (column_->count() > 0) {
        QLayoutItem* item = column_->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    for (const QString& group : menuGroups()) {
        bool headed = false;
        for (const MenuEntry& e : entries) {
            if (e.group != group) continue;
            if (!headed && !group.isEmpty()) {
                auto* heading = new QLabel(group.toUpper(), list_);
                heading->setObjectName("menu.heading");
                heading->setTextFormat(Qt::PlainText);
                theme::setKind(heading, "menuHeading");
                QFont f = heading->font();
                f.setPointSizeF(f.pointSizeF() * 0.85);
                heading->setFont(f);
                column_->addWidget(heading);
            }
            headed = true;
            // "&" would mark a shortcut letter: a label shows it as it is.
            auto* row = new QPushButton(QString(e.label).replace(u'&', QStringLiteral("&&")), list_);
            row->setObjectName("menu." + e.key);
            theme::setKind(row, "menuRow");
            row->setIcon(e.icon);
            row->setIconSize(QSize(20, 20));
            row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->setCheckable(true);
            row->setAutoDefault(false);
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            const QString key = e.key;
            connect(row, &QPushButton::clicked, this, [this, key] {
                highlight();  // a click toggles; the shell decides what is lit
                emit chosen(key);
            });
            column_->addWidget(row);
            rows_.append(row);
        }
    }
    column_->addStretch(1);
    highlight();
}

void SideMenu::showSelected() {
    for (QPushButton* row : rows_)
        if (row->objectName() == "menu." + selected_) scroll_->ensureWidgetVisible(row, 0, 8);
}

void SideMenu::highlight() {
    for (QPushButton* row : rows_) {
        const bool lit = row->objectName() == "menu." + selected_;
        if (row->isChecked() != lit) row->setChecked(lit);
    }
}

// --- drawer -----------------------------------------------------------------

MenuDrawer::MenuDrawer(QWidget* parent) : QWidget(parent) {
    setObjectName("home.drawer");
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QFrame(this);
    panel_->setObjectName("home.drawerPanel");
    theme::setKind(panel_, "sideMenu");
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

void MenuDrawer::open() {
    setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus();
}

void MenuDrawer::close() { hide(); }

void MenuDrawer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 80));
}

void MenuDrawer::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) close();
}

void MenuDrawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuDrawer::resizeEvent(QResizeEvent*) {
    panel_->setGeometry(0, 0, qMin(SideMenu::menuWidth + 30, width()), height());
}

// --- shell ------------------------------------------------------------------

HomeShell::HomeShell(App& app, const MenuRegistry& menu, QWidget* parent)
    : QWidget(parent), app_(app), registry_(menu) {
    setObjectName("homeShell");
    setStyleSheet(shellStyle());

    auto* bar = new QFrame(this);
    bar->setObjectName("home.appBar");
    theme::setKind(bar, "appBar");
    bar->setFixedHeight(56);
    // Pages laid over the window (entry forms) start below it.
    markTopBar(bar);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    barLayout->setSpacing(8);

    menuButton_ = new QToolButton(bar);
    menuButton_->setObjectName("home.menuButton");
    theme::setKind(menuButton_, "appBarButton");
    menuButton_->setText(QString(QChar(0x2630)));
    menuButton_->setToolTip(QStringLiteral("Menu"));
    menuButton_->setCursor(Qt::PointingHandCursor);
    connect(menuButton_, &QToolButton::clicked, this, &HomeShell::openDrawer);
    barLayout->addWidget(menuButton_);

    title_ = new QLabel(bar);
    title_->setObjectName("home.title");
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(theme::titleMedium());
    barLayout->addSpacing(8);
    barLayout->addWidget(title_);
    barLayout->addStretch(1);

    syncSpot_ = new QWidget(bar);
    syncSpot_->setObjectName("home.syncBadge");
    auto* spotLayout = new QHBoxLayout(syncSpot_);
    spotLayout->setContentsMargins(0, 0, 0, 0);
    syncBadge_ = new SyncBadge(app_, syncSpot_);
    spotLayout->addWidget(syncBadge_);
    barLayout->addWidget(syncSpot_);

    user_ = new QLabel(bar);
    user_->setObjectName("home.user");
    user_->setTextFormat(Qt::PlainText);
    barLayout->addWidget(user_);

    account_ = new QToolButton(bar);
    account_->setObjectName("home.account");
    theme::setKind(account_, "appBarButton");
    account_->setText(QStringLiteral("Account"));
    account_->setToolTip(QStringLiteral("Account"));
    account_->setPopupMode(QToolButton::InstantPopup);
    account_->setCursor(Qt::PointingHandCursor);
    auto* accountMenu = new QMenu(account_);
    accountMenu->setObjectName("home.accountMenu");
    QAction* change = accountMenu->addAction(QStringLiteral("Change Password"));
    change->setObjectName("home.changePassword");
    QAction* logout = accountMenu->addAction(QStringLiteral("Logout"));
    logout->setObjectName("home.logout");
    account_->setMenu(accountMenu);
    connect(change, &QAction::triggered, this, [this] { app_.registry().openChangePassword(this); });
    // The root view replaces this shell; it goes once the handler returns.
    connect(logout, &QAction::triggered, this, [this] { app_.logout(); });
    barLayout->addWidget(account_);
    barLayout->addSpacing(8);

    auto* body = new QWidget(this);
    body->setObjectName("home.body");
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    side_ = new QWidget(body);
    side_->setObjectName("home.side");
    side_->setFixedWidth(SideMenu::menuWidth + 1);
    sideLayout_ = new QVBoxLayout;
    sideLayout_->setContentsMargins(0, 0, 0, 0);
    auto* sideRow = new QHBoxLayout(side_);
    sideRow->setContentsMargins(0, 0, 0, 0);
    sideRow->setSpacing(0);
    sideRow->addLayout(sideLayout_, 1);
    auto* divider = new QFrame(side_);
    divider->setObjectName("home.divider");
    theme::setKind(divider, "divider");
    divider->setFixedWidth(1);
    sideRow->addWidget(divider);
    bodyLayout->addWidget(side_);

    menu_ = new SideMenu;
    sideLayout_->addWidget(menu_);
    connect(menu_, &SideMenu::chosen, this, &HomeShell::choose);

    pageArea_ = new QWidget(body);
    pageArea_->setObjectName("home.pageArea");
    pageLayout_ = new QVBoxLayout(pageArea_);
    pageLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(pageArea_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(body, 1);

    drawer_ = new MenuDrawer(this);

    connect(&app_, &App::changed, this, &HomeShell::reload);
    applyWidth();
    reload();
}

QList<MenuEntry> HomeShell::visibleEntries() {
    QMap<QString, bool> rights;  // one look-up per module
    QList<MenuEntry> visible;
    for (const MenuEntry& e : registry_.entries()) {
        if (e.module) {
            auto it = rights.find(*e.module);
            if (it == rights.end()) it = rights.insert(*e.module, app_.can(*e.module, "view"));
            if (!it.value()) continue;
        }
        visible.append(e);
    }
    return visible;
}

void HomeShell::reload() {
    OptRow user;
    QString title;
    QList<MenuEntry> visible;
    try {
        user = app_.user();
        // Signed out: the root view is about to replace this shell.
        if (!user) return;
        title = unitTitle(app_.db());
        visible = visibleEntries();
    } catch (const std::exception& e) {
        // Keep what is shown rather than lose a page's input over a read
        // that failed.
        qWarning("Home shell: could not read the database: %s", e.what());
        return;
    }
    title_->setText(title);
    bool seesSystem = false;
    try {
        seesSystem = app_.can(QStringLiteral("SYSTEM"), QStringLiteral("view"));
    } catch (const std::exception& e) {
        qWarning("Home shell: could not read the rights: %s", e.what());
    }
    if (seesSystem)
        syncBadge_->setOnTap([this] {
            selected_ = QStringLiteral("system");
            reload();
        });
    else
        syncBadge_->setOnTap({});
    user_->setText(user->text("full_name") + QStringLiteral("  \u2022  ") + user->text("role_name"));
    showEntry(visible);
}

void HomeShell::showEntry(const QList<MenuEntry>& visible) {
    const MenuEntry* shown = nullptr;
    for (const MenuEntry& e : visible)
        if (e.key == selected_) shown = &e;
    if (!shown && !visible.isEmpty()) shown = &visible.first();
    const QString key = shown ? shown->key : QString();
    menu_->set(visible, key);
    if (page_ && key == shownKey_) return;

    if (QWidget* old = page_) {
        pageLayout_->removeWidget(old);
        old->hide();
        // The old page may be what asked for the change.
        old->deleteLater();
    }
    page_ = nullptr;
    shownKey_ = key;
    if (!shown) return;

    QPointer<HomeShell> self(this);
    const OpenEntry onOpen = [self](const QString& k) {
        if (self) self->open(k);
    };
    QWidget* fresh = nullptr;
    try {
        fresh = shown->builder(app_, onOpen);
    } catch (...) {
        auto* label = new QLabel;
        label->setObjectName("home.pageError");
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setText(errorText(std::current_exception()));
        fresh = label;
    }
    if (!fresh) return;
    page_ = fresh;
    pageLayout_->addWidget(fresh);
    fresh->show();
    // Typing starts in the page, at its first input (a page without one
    // leaves the focus where it was).
    if (firstInput(fresh)) focusFirstInput(fresh);
}

void HomeShell::open(const QString& key) {
    QList<MenuEntry> visible;
    try {
        visible = visibleEntries();
    } catch (const std::exception& e) {
        qWarning("Home shell: could not read the rights: %s", e.what());
        return;
    }
    for (const MenuEntry& e : visible) {
        if (e.key != key) continue;
        selected_ = key;
        reload();
        return;
    }
}

void HomeShell::choose(const QString& key) {
    closeDrawer();
    selected_ = key;
    reload();
}

bool HomeShell::isDrawerOpen() const { return drawer_->isVisibleTo(const_cast<HomeShell*>(this)); }

void HomeShell::openDrawer() {
    if (wide_) return;
    drawer_->open();
}

void HomeShell::closeDrawer() { drawer_->close(); }

void HomeShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
    if (drawer_->isVisible()) drawer_->setGeometry(rect());
}

void HomeShell::applyWidth() {
    const bool wide = width() >= wideFrom;
    if (widthApplied_ && wide == wide_) return;
    widthApplied_ = true;
    wide_ = wide;
    if (wide) {
        drawer_->close();
        sideLayout_->addWidget(menu_);
    } else {
        drawer_->panel()->layout()->addWidget(menu_);
    }
    menu_->show();
    side_->setVisible(wide);
    menuButton_->setVisible(!wide);
}
