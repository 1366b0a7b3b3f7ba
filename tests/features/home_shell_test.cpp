// The home shell: its menu filtered by the user's rights, the shown page,
// the side menu and the drawer, and the app bar.
#include "core/registry.h"
#include "core/app.h"
#include "features/auth/change_password.h"
#include "features/home/home_shell.h"
#include "core/menu.h"
#include "main/root_view.h"
#include "support/auth_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

// Readable failure messages for texts.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs the deletions posted by deleteLater for every object of this thread at once. Without it a
// replaced page or shell would still exist, and a QPointer to it would not yet be null when a test
// looks.
void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Every menu key with the module whose view right shows it.
const QList<QPair<QString, QString>>& keyModules() {
    // An empty module marks an entry that needs no right; fakeMenu then leaves the entry's module
    // unset. The 42 pairs match the count expected of menuOrder() below.
    static const QList<QPair<QString, QString>> list{
        {"dashboard", ""},           {"daybook", "REPORTS"},          {"reports", "REPORTS"},
        {"trial_balance", "REPORTS"}, {"profit_loss", "REPORTS"},     {"balance_sheet", "REPORTS"},
        {"pos", "POS"},               {"till", "POS"},                {"stock", "STOCK"},
        {"purchases", "PURCHASE"},    {"cutting", "CUTTING"},         {"stitching", "STITCHING"},
        {"pos_sales", "POS"},         {"sales", "SALE"},              {"customer_balances", "RECOVERY"},
        {"recoveries", "RECOVERY"},   {"transfers", "STOCK"},         {"adjustments", "STOCK"},
        {"worker_balances", "WAGES"}, {"worker_payments", "WAGES"},   {"salaries", "WAGES"},
        {"supplier_balances", "PAYMENT"}, {"supplier_payments", "PAYMENT"}, {"expenses", "PAYMENT"},
        {"owner_cash", "PAYMENT"},    {"opening_stock", "OPENING"},   {"opening_balances", "OPENING"},
        {"items", "DEFINES"},         {"materials", "DEFINES"},       {"categories", "DEFINES"},
        {"sizes", "DEFINES"},         {"colors", "DEFINES"},          {"suppliers", "DEFINES"},
        {"customers", "DEFINES"},     {"staff", "DEFINES"},           {"expense_heads", "DEFINES"},
        {"locations", "DEFINES"},     {"machines", "DEFINES"},        {"units", "DEFINES"},
        {"users", "USERS"},           {"role_permissions", "USERS"},  {"system", "SYSTEM"},
    };
    return list;
}

// The whole menu as the administrator sees it: "# " before a heading.
const QStringList& adminLines() {
    // The headings are the group names in capitals, "Security" giving "# SECURITY". The dashboard
    // and the daybook stand before the first heading because their group has the empty name.
    static const QStringList lines{
        "dashboard", "daybook",
        "# DAILY WORK", "purchases", "cutting", "stitching",
        "# SALES", "pos", "till", "pos_sales", "sales", "customer_balances", "recoveries",
        "# STOCK", "stock", "transfers", "adjustments",
        "# WAGES & PAYMENTS", "worker_balances", "worker_payments", "salaries", "supplier_balances",
        "supplier_payments", "expenses", "owner_cash",
        "# REPORTS & ACCOUNTS", "reports", "trial_balance", "profit_loss", "balance_sheet",
        "# PRODUCTS", "items", "materials", "categories", "sizes", "colors",
        "# PARTIES & STAFF", "suppliers", "customers", "staff",
        "# SETUP", "opening_stock", "opening_balances", "expense_heads", "locations", "machines", "units",
        "# SECURITY", "users", "role_permissions", "system",
    };
    return lines;
}

// Runs each test on its own database in a temporary folder. A test builds a menu with fakeMenu,
// puts it on screen with showShell and reads the result back through lines, lit and row. Changes
// written straight to the database are expected in the shell only after app->refresh().
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        // Leaves the administrator signed in, so a test that signs nobody in gets the full menu.
        // The name given here is the one the app bar test expects as its title.
        authfix::setUpUnit(db(), "Rangrez Stitching");
        // The shell's Change Password action reaches the real dialog through this opener; the
        // password test then finds the dialog among the shell's children.
        app->registry().setChangePasswordOpener([](QWidget* over, std::function<void()> closed) {
            showChangePassword(over, std::move(closed));
        });
    }
    void TearDown() override {
        // The order matters: the widgets were built on *app, so they go first, then the deletions
        // they posted run, and only then may the App and its database go.
        root.reset();
        processDeletes();
        app.reset();
    }
    AppDb& db() { return app->db(); }

    // A page for each key (all when keys is empty): a label named
    // "page.<key>" that keeps the onOpen it was given.
    MenuRegistry fakeMenu(const QStringList& keys = {}) {
        MenuRegistry menu;
        // Registered back to front: the registry puts them in menu order.
        for (int i = keyModules().size() - 1; i >= 0; --i) {
            const auto& [key, module] = keyModules()[i];
            // An empty list means no filter, so fakeMenu() registers all 42 keys and
            // fakeMenu({"daybook", "users"}) just two.
            if (!keys.isEmpty() && !keys.contains(key)) continue;
            MenuEntry e;
            e.key = key;
            e.label = "Label of " + key;
            // The result is dereferenced unchecked, so a key in keyModules() must also be in the
            // real menu. The group has to come from there because add() refuses an entry whose
            // group is not the key's own.
            e.group = *menuGroupOf(key);
            if (!module.isEmpty()) e.module = module;
            // Captures the fixture by pointer and the key by value, as key is a loop binding that
            // is gone when the shell builds the page. Every page built overwrites lastOpen, so a
            // test that wants the dashboard's callback copies it right after showShell.
            e.builder = [this, key](App&, const OpenEntry& open) {
                auto* page = new QLabel(key);
                page->setObjectName("page." + key);
                lastOpen = open;
                ++made[key];
                return page;
            };
            menu.add(e);
        }
        return menu;
    }

    // Shows the shell the way the root view does.
    HomeShell* showShell(const MenuRegistry& menu, int width = 1280) {
        // The home lambda refers to the caller's menu, which must be alive whenever the root view
        // builds a shell, also for the second one after a new sign-in.
        RootPages pages;
        pages.home = [&menu](App& a) { return new HomeShell(a, menu); };
        root = std::make_unique<LoomdeskApp>(*app, pages);
        // The width is set before the window is shown, so the shell starts out in its wide or its
        // drawer layout instead of switching to it.
        root->resize(width, 720);
        root->show();
        return shell();
    }
    // Null while the root view shows another screen, such as the sign-in after a logout; pointers
    // to an earlier shell must not be used after that.
    HomeShell* shell() { return qobject_cast<HomeShell*>(root->page()); }

    // The side menu top to bottom: keys of rows, "# " and the heading text.
    static QStringList lines(HomeShell* s) {
        QStringList out;
        // Walks the layout rather than findChildren, because the layout gives the order from top
        // to bottom that the tests compare.
        QLayout* column = s->sideMenu()->list()->layout();
        for (int i = 0; i < column->count(); ++i) {
            QWidget* w = column->itemAt(i)->widget();
            // Spacers and stretches in the layout have no widget.
            if (!w) continue;
            // A label counts as a heading. Any other widget is taken for a row, and its object
            // name loses the five characters of the prefix: "menu.till" becomes "till".
            if (auto* heading = qobject_cast<QLabel*>(w))
                out << "# " + heading->text();
            else
                out << w->objectName().mid(int(qstrlen("menu.")));
        }
        return out;
    }
    // Null when the user has no such row. The search starts at the side menu itself, so it works
    // both beside the page and in the drawer.
    static QAbstractButton* row(HomeShell* s, const QString& key) {
        return s->sideMenu()->findChild<QAbstractButton*>("menu." + key);
    }
    // The highlighted rows of the side menu.
    static QStringList lit(HomeShell* s) {
        // Gives a list and not one name, so that two rows lit at once, or none, fail the
        // comparison. The names keep their "menu." prefix, unlike those from lines().
        QStringList out;
        QLayout* column = s->sideMenu()->list()->layout();
        for (int i = 0; i < column->count(); ++i)
            if (auto* b = qobject_cast<QAbstractButton*>(column->itemAt(i)->widget()))
                if (b->isChecked()) out << b->objectName();
        return out;
    }
    void setRight(const QString& role, const QString& module, bool view) {
        // Changes only the stored right. The shell on screen keeps its old menu until the test
        // calls app->refresh().
        db().tx([&] {
            db().exec("UPDATE role_permissions SET can_view = ? WHERE role_id = ? AND module = ?",
                      {view, authfix::roleId(db(), role), module});
        });
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the database
    // opened inside it.
    QTemporaryDir tmp;
    std::unique_ptr<App> app;
    std::unique_ptr<LoomdeskApp> root;
    OpenEntry lastOpen;
    // How often the builder ran for each key; a count that stays at 1 shows that a refresh did not
    // rebuild the page.
    QMap<QString, int> made;
};

TEST(MenuRegistry, KeepsMenuOrderAndRefusesWhatIsNotInTheMenu) {
    EXPECT_EQ(menuOrder().size(), 42);
    // Nine groups with a heading and the unnamed one at the top.
    EXPECT_EQ(menuGroups().size(), 10);
    EXPECT_EQ(menuGroups().first(), "");
    EXPECT_EQ(menuGroups().last(), "Security");
    for (const MenuSlot& slot : menuOrder()) EXPECT_TRUE(menuGroups().contains(slot.group)) << slot.key.toStdString();

    auto entry = [](const QString& key, const QString& group) {
        MenuEntry e;
        e.key = key;
        e.group = group;
        e.builder = [](App&, const OpenEntry&) { return new QWidget; };
        return e;
    };
    MenuRegistry menu;
    // Added in reverse of the menu order, so the expected list below can only come from the
    // registry's own ordering.
    menu.add(entry("system", "Security"));
    menu.add(entry("pos", "Sales"));
    menu.add(entry("dashboard", ""));
    QStringList keys;
    for (const MenuEntry& e : menu.entries()) keys << e.key;
    EXPECT_EQ(keys, (QStringList{"dashboard", "pos", "system"}));

    // "till" is not registered yet and "Sales" is its right group, so the missing builder is the
    // one reason left to refuse it.
    MenuEntry noBuilder = entry("till", "Sales");
    noBuilder.builder = nullptr;
    // Each case breaks a single rule. "pos" is a duplicate because it was added above, while
    // "till" is still free and fails on its group alone.
    const QList<QPair<const char*, MenuEntry>> refused{
        {"a key outside the menu", entry("nope", "Sales")},
        {"another group than the key's", entry("till", "Stock")},
        {"the top group for a grouped key", entry("till", "")},
        {"a second entry for a key", entry("pos", "Sales")},
        {"no builder", noBuilder},
    };
    for (const auto& [why, e] : refused) EXPECT_THROW(menu.add(e), std::logic_error) << why;
    // A refused entry leaves the registry as it was, with the three entries added first.
    EXPECT_EQ(menu.entries().size(), 3);
}

TEST_F(ShellTest, MenuShowsWhatEachStandardRoleMaySeeInMenuOrder) {
    QStringList manager = adminLines();
    // The manager's menu is the administrator's without the last group; its heading goes too,
    // since no entry under it is left.
    for (const char* gone : {"# SECURITY", "users", "role_permissions", "system"}) manager.removeAll(gone);
    struct Case {
        const char* role;
        QStringList lines;
    };
    // A heading appears only with an entry below it. The cashier sees "pos_sales", which hangs on
    // POS, but not "sales", which hangs on SALE, though both belong to the same group.
    const QList<Case> cases{
        {"Admin", adminLines()},
        {"Manager", manager},
        {"Store Keeper",
         {"dashboard", "# DAILY WORK", "purchases", "cutting", "stitching", "# STOCK", "stock",
          "transfers", "adjustments"}},
        {"Cashier", {"dashboard", "# SALES", "pos", "till", "pos_sales"}},
    };
    const MenuRegistry menu = fakeMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // Takes the previous role's shell down before the next user signs in, so each case starts
        // from a newly built shell.
        root.reset();
        processDeletes();
        // The administrator is signed in already. The user name is made from the role: "Store
        // Keeper" gives "storekeeper".
        if (QString(c.role) != "Admin") authfix::signInAs(db(), c.role, QString(c.role).remove(' ').toLower());
        HomeShell* s = showShell(menu);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(lines(s), c.lines);
        EXPECT_EQ(s->shownKey(), "dashboard");
        EXPECT_EQ(lit(s), QStringList{"menu.dashboard"});
        ASSERT_NE(s->page(), nullptr);
        EXPECT_EQ(s->page()->objectName(), "page.dashboard");
    }

    // A signed-in user whose role goes inactive keeps the shell but sees
    // only what needs no right.
    db().tx([&] { db().update("roles", authfix::roleId(db(), "Cashier"), Row{{"is_active", qint64(0)}}); });
    app->refresh();
    EXPECT_EQ(lines(shell()), QStringList{"dashboard"});
}

TEST_F(ShellTest, ShowsTheDashboardElseTheFirstVisibleEntryElseNothing) {
    // Without a dashboard the first entry in menu order is shown: "daybook" stands before "pos"
    // and "users".
    const MenuRegistry noDashboard = fakeMenu({"daybook", "pos", "users"});
    HomeShell* s = showShell(noDashboard);
    EXPECT_EQ(s->shownKey(), "daybook");
    EXPECT_EQ(s->page()->objectName(), "page.daybook");

    root.reset();
    processDeletes();
    authfix::signInAs(db(), "Cashier", "kiran");
    // The two entries need REPORTS and USERS, and the cashier has neither, so the shell must cope
    // with an empty menu and no page.
    const MenuRegistry nothingForCashier = fakeMenu({"daybook", "users"});
    s = showShell(nothingForCashier);
    EXPECT_TRUE(lines(s).isEmpty());
    EXPECT_EQ(s->shownKey(), "");
    EXPECT_EQ(s->page(), nullptr);
}

TEST_F(ShellTest, SelectionKeepsItsPageAndOpensOnlyVisibleEntries) {
    authfix::signInAs(db(), "Cashier", "kiran");
    const MenuRegistry menu = fakeMenu();
    HomeShell* s = showShell(menu);
    // A copy, because building the till page below overwrites lastOpen. It is called again after
    // the dashboard page has been replaced, so it must not depend on that page.
    const OpenEntry open = lastOpen;  // the dashboard's
    ASSERT_TRUE(open);

    row(s, "till")->click();
    EXPECT_EQ(s->page()->objectName(), "page.till");
    EXPECT_EQ(lit(s), QStringList{"menu.till"});
    QPointer<QWidget> till = s->page();
    app->refresh();
    // A page dropped by the refresh would be deleted here, so the comparison that follows cannot
    // pass on a page merely waiting for its deletion.
    processDeletes();
    EXPECT_EQ(s->page(), till.data()) << "a rebuild keeps the shown page";
    EXPECT_EQ(made["till"], 1);

    // An entry the cashier has no right to, a key without an entry and the empty key: each must
    // leave both the shown page and the selection alone.
    for (const char* refused : {"users", "no_such_key", ""}) {
        open(refused);
        EXPECT_EQ(s->shownKey(), "till") << refused;
        EXPECT_EQ(s->selected(), "till") << refused;
    }
    open("pos");
    EXPECT_EQ(s->page()->objectName(), "page.pos");
    EXPECT_EQ(lit(s), QStringList{"menu.pos"});
    processDeletes();
    EXPECT_TRUE(till.isNull()) << "another entry gets a new page";

    // The right of the shown entry goes and comes back.
    setRight("Cashier", "POS", false);
    app->refresh();
    EXPECT_EQ(s->shownKey(), "dashboard");
    EXPECT_EQ(lit(s), QStringList{"menu.dashboard"});
    // The selection is kept apart from what is shown. While the right is missing the shell falls
    // back to the dashboard but remembers "pos", which is how the page returns by itself once the
    // right is back.
    EXPECT_EQ(s->selected(), "pos");
    setRight("Cashier", "POS", true);
    app->refresh();
    EXPECT_EQ(s->shownKey(), "pos");
    EXPECT_EQ(lit(s), QStringList{"menu.pos"});
    // Built once by open("pos") and once more when the right came back; the first page was not
    // kept in the meantime.
    EXPECT_EQ(made["pos"], 2);
}

// A dashboard card (or the sync badge) opens a page through onOpen: its row
// is lit and scrolled into view, however far down the menu it is.
TEST_F(ShellTest, APageOpenedFromAPageShowsItsRowInTheMenu) {
    const MenuRegistry menu = fakeMenu();
    HomeShell* s = showShell(menu);
    const OpenEntry open = lastOpen;  // the dashboard's
    ASSERT_TRUE(open);
    auto* scroll = s->sideMenu()->findChild<QScrollArea*>("home.menuScroll");
    ASSERT_NE(scroll, nullptr);
    auto inView = [&](const QString& key) {
        QWidget* r = row(s, key);
        // The row's rectangle in the viewport's coordinates. The whole rectangle must lie inside,
        // so a row cut off at the edge counts as out of view.
        const QRect place(r->mapTo(scroll->viewport(), QPoint(0, 0)), r->size());
        return scroll->viewport()->rect().contains(place);
    };
    // The keys lead down to the last row and then back up, so the menu has to scroll in both
    // directions.
    for (const char* key : {"expense_heads", "system", "owner_cash", "purchases"}) {
        open(key);
        // Lets pending layout and scrolling finish before positions are measured.
        QApplication::processEvents();
        EXPECT_EQ(lit(s), QStringList{QString("menu.") + key});
        EXPECT_TRUE(inView(key)) << key;
    }
    // A rebuild on a change notice leaves the menu where the user put it.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The lit row is "purchases", near the top, while the bar stands at the bottom. A refresh that
    // scrolled to the lit row would move the bar off its maximum.
    app->refresh();
    QApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
}

TEST_F(ShellTest, SideMenuFromAThousandWideAndADrawerBelow) {
    const MenuRegistry menu = fakeMenu();
    // 1000 is the narrowest width that still has the side menu; 999 below is the widest with the
    // drawer.
    HomeShell* s = showShell(menu, 1000);
    auto* menuButton = s->findChild<QToolButton*>("home.menuButton");
    auto* side = s->findChild<QWidget*>("home.side");
    ASSERT_TRUE(menuButton && side);
    EXPECT_TRUE(s->isWide());
    EXPECT_TRUE(side->isVisibleTo(s));
    EXPECT_FALSE(menuButton->isVisibleTo(s));
    EXPECT_TRUE(side->isAncestorOf(s->sideMenu()));

    root->resize(999, 720);
    EXPECT_FALSE(s->isWide());
    EXPECT_FALSE(side->isVisibleTo(s));
    EXPECT_TRUE(menuButton->isVisibleTo(s));
    EXPECT_FALSE(s->isDrawerOpen());

    menuButton->click();
    ASSERT_TRUE(s->isDrawerOpen());
    EXPECT_TRUE(s->sideMenu()->isVisible());
    // There is one side menu, which moves between the side panel and the drawer.
    EXPECT_FALSE(side->isAncestorOf(s->sideMenu()));
    row(s, "stock")->click();
    EXPECT_FALSE(s->isDrawerOpen()) << "choosing closes the drawer";
    EXPECT_EQ(s->shownKey(), "stock");

    menuButton->click();
    ASSERT_TRUE(s->isDrawerOpen());
    // Widening the window with the drawer open must close it and bring the menu back to the side
    // panel, visible and with its row still lit.
    root->resize(1000, 720);
    EXPECT_FALSE(s->isDrawerOpen());
    EXPECT_TRUE(side->isAncestorOf(s->sideMenu()));
    EXPECT_TRUE(s->sideMenu()->isVisible());
    EXPECT_EQ(lit(s), QStringList{"menu.stock"});
}

TEST_F(ShellTest, AppBarShowsDataAsPlainText) {
    const QString id = authfix::signInAs(db(), "Cashier", "bilal");
    db().tx([&] {
        db().update("users", id, Row{{"full_name", "<b>Bilal</b> & Sons"}});
        db().update("roles", authfix::roleId(db(), "Cashier"), Row{{"name", "<i>Till</i>"}});
    });
    const MenuRegistry menu = fakeMenu();
    HomeShell* s = showShell(menu);
    auto* title = s->findChild<QLabel*>("home.title");
    auto* user = s->findChild<QLabel*>("home.user");
    ASSERT_TRUE(title && user);
    EXPECT_EQ(title->text(), "Rangrez Stitching");
    EXPECT_EQ(user->text(), "<b>Bilal</b> & Sons  \u2022  <i>Till</i>");
    // text() returns the same string whatever the format, so this check is what shows that the
    // tags are not rendered. A label left on automatic detection would take such a name for rich
    // text.
    EXPECT_EQ(user->textFormat(), Qt::PlainText);

    // A unit name from another PC, read again on the change notice.
    db().tx([&] { db().exec("UPDATE units SET name = ?", {"<h1>Rangrez</h1>"}); });
    app->refresh();
    EXPECT_EQ(title->text(), "<h1>Rangrez</h1>");
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    auto* spot = s->syncBadgeSpot();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->objectName(), "home.syncBadge");
}

TEST_F(ShellTest, AccountMenuChangesPasswordAndSignsOutToAFreshShell) {
    const MenuRegistry menu = fakeMenu();
    HomeShell* s = showShell(menu);
    auto* account = s->findChild<QToolButton*>("home.account");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->toolTip(), "Account");
    QStringList items;
    for (QAction* a : account->menu()->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"Change Password", "Logout"}));

    s->findChild<QAction*>("home.changePassword")->trigger();
    auto* dialog = s->findChild<ChangePasswordDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();

    // Leaves the dashboard first; otherwise the last check could not tell a fresh start from a
    // selection carried over.
    row(s, "pos")->click();
    QPointer<HomeShell> first = s;
    s->findChild<QAction*>("home.logout")->trigger();
    EXPECT_FALSE(db().userId());
    EXPECT_EQ(root->currentRoute().screen, Screen::signIn);

    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    app->refresh();
    processDeletes();
    // The shell of the earlier session must be gone, not hidden and used again for the next user.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->shownKey(), "dashboard") << "a new sign-in starts on the dashboard";
}

}  // namespace
