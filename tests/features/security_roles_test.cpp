// The role permissions screen: the rules of the rights grid, saving them,
// the admin role, the unsaved-changes question, and making, renaming and
// deactivating roles under the USERS rights.
#include "features/security/security_feature.h"
#include "core/registry.h"
#include "core/app.h"
#include "core/messages.h"
#include "core/theme.h"
#include "data/modules.h"
#include "features/security/rights_grid.h"
#include "features/security/role_permissions_page.h"
#include "features/security/role_rights.h"
#include "features/security/users_page.h"
#include "core/menu.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Set = QSet<QString>;

// The five actions of a rights row, spelled as in the object names of the boxes
// ("rights.SALE.view"). The tests loop over this list to check a whole row or all five headings,
// and their order has no effect on the checks.
const QStringList kAllActions{"view", "add", "edit", "delete", "print"};

// Drives the real page on the fixture's app and database: widgets are found by object name,
// pressed with simulated clicks, and the outcome is read both from the page and straight from the
// tables. The helpers that read page_ need open() to have run first.
class RolesTest : public AppFixture {
protected:

    // Can be called again within one test: the earlier page is deleted first, so a page made after
    // another user signs in starts fresh. On the first call page_ is null and the delete does
    // nothing. The page has to be shown because the tests check isVisible() on its buttons.
    RolePermissionsPage* open() {
        delete page_;
        page_ = new RolePermissionsPage(*app, root.get());
        page_->resize(1280, 720);
        page_->show();
        return page_;
    }
    // Chooses the role in the drop-down as a user would.
    void choose(const QString& name) {
        QComboBox* box = page_->roleBox();
        const int i = box->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        box->setCurrentIndex(i);
        // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is sent
        // by hand. It also goes out when the index stays the same, which is how a test can choose
        // the current role again.
        emit box->activated(i);
    }
    QString shownRole() const { return page_->roleBox()->currentText(); }
    // Gives null for an unknown module or action. press() checks for that, but a test that reads
    // the box directly would dereference the null pointer.
    RightBox* cell(const QString& module, const QString& action) const {
        return page_->findChild<RightBox*>("rights." + module + "." + action);
    }
    RightBox* allBox(const QString& module) const { return page_->findChild<RightBox*>("rights.all." + module); }
    RightBox* heading(const QString& action) const {
        return page_->findChild<RightBox*>("rights.heading." + action);
    }
    static void press(QAbstractButton* b) {
        ASSERT_TRUE(b);
        // Clicks 8 pixels from the left edge at half height instead of in the centre, the default
        // for mouseClick(). A check box that is wider than its contents may not react to a click
        // in its middle.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    // Only visible dialogs count, so a closed one that still exists is not found, and null means
    // that no question is open. The tests search after press() has returned, so the page must open
    // its dialogs without blocking in a nested event loop.
    static QDialog* dialog(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) return d;
        return nullptr;
    }
    // Answers the open confirmation.
    static void answer(bool confirm) {
        // Confirmations share one object name, so this answers whichever is open. A failed
        // assertion leaves only this helper; the calling test carries on.
        QDialog* d = dialog("confirmDialog");
        ASSERT_TRUE(d);
        d->findChild<QPushButton*>(confirm ? "confirmDialog.confirm" : "confirmDialog.cancel")->click();
    }
    // Types the text into the open one-line question and saves it.
    static void typeAndSave(const QString& text) {
        QDialog* d = dialog("askText");
        ASSERT_TRUE(d);
        auto* input = d->findChild<QLineEdit*>("askText.input");
        // The rename question opens with the current name filled in. Selecting it first makes the
        // typed text replace it, so that "manager" is not added to "Cashier".
        input->selectAll();
        QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Return);
    }
    MessageBar* bar() { return MessageBar::of(root.get()); }
    // A role with these USERS rights, and a user of it signed in.
    void signInWithUsers(const QString& role, bool add, bool edit) {
        // The permission row needs the id of the new role, so both inserts go in one transaction.
        // Only USERS gets a row, which leaves the role without stored rights for other modules.
        // The user name is the role name in lower case: "Clerk" signs in as "clerk".
        db().tx([&] {
            const QString id = db().insert("roles", Row{{"name", role}});
            db().insert("role_permissions", Row{{"role_id", id}, {"module", "USERS"}, {"can_view", qint64(1)},
                                                {"can_add", qint64(add)}, {"can_edit", qint64(edit)}});
        });
        authfix::signInAs(db(), role, role.toLower());
    }
    // Reads the table itself, not the page, so a test can tell what was stored from what is merely
    // shown.
    Rows storedRights(const QString& role) {
        return db().query("SELECT module, can_view, can_add, can_edit, can_delete, can_print "
                          "FROM role_permissions WHERE role_id = ? ORDER BY module",
                          {authfix::roleId(db(), role)});
    }

    RolePermissionsPage* page_ = nullptr;
};

// --- the rules, without a window ---------------------------------------------

TEST_F(RolesTest, SettingOneRightKeepsViewWithEveryOtherRight) {
    // One change to the SALE row: the rights held at the start, the action set on or off, and the
    // whole set expected afterwards.
    struct Case {
        const char* what;
        Set start;
        QString action;
        bool on;
        Set expected;
    };
    // Compare the third and fourth cases. Both start with view, add and print; taking view leaves
    // nothing, while taking add leaves view and print, because no right may stand without view.
    const QList<Case> cases{
        {"granting an action grants view", {}, "edit", true, {"view", "edit"}},
        {"granting view alone", {}, "view", true, {"view"}},
        {"taking view takes everything", {"view", "add", "print"}, "view", false, {}},
        {"taking another action keeps view", {"view", "add", "print"}, "add", false, {"view", "print"}},
        {"taking an action not held", {"view"}, "delete", false, {"view"}},
    };
    RoleRights rights(db());
    rights.select(authfix::roleId(db(), "Cashier"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is saved in this test, so selecting the role again drops the changes of the
        // previous case.
        rights.select(authfix::roleId(db(), "Cashier"));
        rights.setAll("SALE", false);
        // Set iteration has no fixed order, but granting any action adds view as well, so the row
        // ends up the same whichever comes first.
        for (const QString& a : c.start) rights.set("SALE", a, true);
        rights.set("SALE", c.action, c.on);
        EXPECT_EQ(rights.rights().value("SALE"), c.expected);
        // In the third case the row ends empty, just as it is stored for Cashier, and this must
        // still be true. It tells that rights were set, not that they differ from the stored ones.
        EXPECT_TRUE(rights.unsaved());
    }
}

TEST_F(RolesTest, SelectingReadsEveryModuleAndHeadingsFollowTheRows) {
    RoleRights rights(db());
    rights.select(authfix::roleId(db(), "Manager"));
    // Manager has rows for 14 modules; the other two are there, empty.
    EXPECT_EQ(rights.rights().size(), modules().size());
    // value() returns an empty set for a missing key too, so it is the size check above that
    // proves the modules without a row have an entry.
    EXPECT_EQ(rights.rights().value("USERS"), Set{});
    EXPECT_EQ(rights.rights().value("REPORTS"), (Set{"view", "edit", "delete", "print"}));
    EXPECT_FALSE(rights.unsaved());
    EXPECT_TRUE(rights.hasAll("SALE"));
    EXPECT_FALSE(rights.hasAll("REPORTS"));
    // SALE holds add while USERS and REPORTS do not, so the heading is neither ticked nor clear.
    EXPECT_EQ(rights.headingState("add"), Qt::PartiallyChecked);

    // Pressing a mixed heading grants the action, and view, to every module.
    rights.pressHeading("add");
    EXPECT_EQ(rights.headingState("add"), Qt::Checked);
    EXPECT_EQ(rights.headingState("view"), Qt::Checked);
    // USERS started empty; the heading granted add, and the view rule brought view along.
    EXPECT_EQ(rights.rights().value("USERS"), (Set{"view", "add"}));
    // Pressing a ticked heading takes the action from every module, view stays.
    rights.pressHeading("add");
    EXPECT_EQ(rights.headingState("add"), Qt::Unchecked);
    // Pressing twice is not an undo: USERS had no rights at first and now keeps the view that the
    // first press gave it.
    EXPECT_EQ(rights.rights().value("USERS"), Set{"view"});
    // Pressing the ticked "View" heading empties the whole grid.
    rights.pressHeading("view");
    for (const PermissionModule& m : modules()) EXPECT_TRUE(rights.rights().value(m.key).isEmpty()) << m.key.toStdString();
    for (const QString& a : kAllActions) EXPECT_EQ(rights.headingState(a), Qt::Unchecked);
}

// --- the screen --------------------------------------------------------------

TEST_F(RolesTest, StartsWithoutARoleAndListsActiveRolesByName) {
    // Inserted before the page is built, so the list must leave it out on its first reading.
    db().tx([&] { db().insert("roles", Row{{"name", "old role"}, {"is_active", qint64(0)}}); });
    open();
    EXPECT_EQ(page_->cardText(), "Select a role to see and change its permissions.");
    // A Qt combo box normally makes its first item current when it is filled. Without a reset,
    // "Admin" would look chosen while the page has no role.
    EXPECT_EQ(page_->roleBox()->currentIndex(), -1);
    QStringList names;
    for (int i = 0; i < page_->roleBox()->count(); ++i) names << page_->roleBox()->itemText(i);
    EXPECT_EQ(names, (QStringList{"Admin", "Cashier", "Manager", "Store Keeper"}));
    EXPECT_TRUE(page_->newButton()->isVisible());
    // Rename and Save act on a chosen role, so they stay hidden until there is one; New needs
    // none.
    EXPECT_FALSE(page_->renameButton()->isVisible());
    EXPECT_FALSE(page_->saveButton()->isVisible());
}

TEST_F(RolesTest, GridClicksFollowTheRulesAndSaveWritesSixteenRowsOnce) {
    open();
    choose("Cashier");
    EXPECT_EQ(page_->cardText(), "");
    EXPECT_TRUE(page_->saveButton()->isVisible());
    EXPECT_FALSE(page_->saveButton()->isEnabled());
    EXPECT_TRUE(cell("POS", "view")->isChecked());
    // Cashier can view POS but not SALE, which is enough for a mixed heading.
    EXPECT_EQ(heading("view")->checkState(), Qt::PartiallyChecked);

    // Edit on an empty row ticks View too; unticking View clears the row.
    press(cell("SALE", "edit"));
    EXPECT_TRUE(cell("SALE", "edit")->isChecked());
    EXPECT_TRUE(cell("SALE", "view")->isChecked());
    EXPECT_TRUE(page_->saveButton()->isEnabled());
    press(cell("SALE", "view"));
    for (const QString& a : kAllActions) EXPECT_FALSE(cell("SALE", a)->isChecked()) << a.toStdString();

    // A row's "All" sets all five; it shows ticked only with all five.
    press(allBox("STOCK"));
    for (const QString& a : kAllActions) EXPECT_TRUE(cell("STOCK", a)->isChecked());
    EXPECT_TRUE(allBox("STOCK")->isChecked());
    // Leaves STOCK with view, add, edit and delete. This is also the state that the save below has
    // to write.
    press(cell("STOCK", "print"));
    EXPECT_FALSE(allBox("STOCK")->isChecked());

    // Created after the grid clicks, so it counts only the notices that come from saving.
    QSignalSpy changed(app.get(), &App::changed);
    press(page_->saveButton());
    EXPECT_EQ(bar()->text(), "Permissions saved.");
    EXPECT_FALSE(page_->saveButton()->isEnabled());
    EXPECT_GE(changed.count(), 1);
    Rows rows = storedRights("Cashier");
    // A save writes one row for every module, including those where the role holds nothing.
    ASSERT_EQ(rows.size(), 16);
    for (const Row& r : rows) {
        const QString m = r.text("module");
        // The comparison gives 1 or 0, like the column. POS was not touched and keeps view and
        // print, STOCK lost only print, and SALE was emptied again by unticking View.
        const qint64 view = m == "POS" || m == "STOCK";
        EXPECT_EQ(r.integer("can_view"), view) << m.toStdString();
        EXPECT_EQ(r.integer("can_edit"), m == "STOCK") << m.toStdString();
        EXPECT_EQ(r.integer("can_print"), m == "POS") << m.toStdString();
    }

    // Saving again updates the same rows.
    press(cell("SALE", "add"));
    press(page_->saveButton());
    rows = storedRights("Cashier");
    // Still 16, not 32: the second save must find the rows of the first by role and module.
    ASSERT_EQ(rows.size(), 16);
    EXPECT_EQ(db().intOf("SELECT can_add FROM role_permissions WHERE role_id = ? AND module = 'SALE'",
                         {authfix::roleId(db(), "Cashier")}),
              1);
    // The screen shows what it saved after the change notice it caused.
    EXPECT_TRUE(cell("SALE", "add")->isChecked());
    EXPECT_EQ(shownRole(), "Cashier");
}

TEST_F(RolesTest, HeadingPressesThroughTheGrid) {
    open();
    choose("Manager");
    // The starting state matters: on a fully ticked heading the press below would take the right
    // away instead of granting it.
    ASSERT_EQ(heading("add")->checkState(), Qt::PartiallyChecked);
    press(heading("add"));
    for (const PermissionModule& m : modules()) {
        EXPECT_TRUE(cell(m.key, "add")->isChecked()) << m.key.toStdString();
        EXPECT_TRUE(cell(m.key, "view")->isChecked()) << m.key.toStdString();
    }
    EXPECT_EQ(heading("add")->checkState(), Qt::Checked);
    press(heading("add"));
    EXPECT_EQ(heading("add")->checkState(), Qt::Unchecked);
    EXPECT_EQ(heading("view")->checkState(), Qt::Checked);
    press(heading("view"));
    for (const PermissionModule& m : modules()) EXPECT_FALSE(allBox(m.key)->isChecked());
    // The "All" boxes only show that no row has all five rights. With View clear as well, every
    // row must be empty, since no right stands without view.
    EXPECT_EQ(heading("view")->checkState(), Qt::Unchecked);
}

TEST_F(RolesTest, AdminRoleIsShownAsFullAccessWithoutControls) {
    open();
    choose("Admin");
    EXPECT_EQ(page_->cardText(), "Admin always has full access to every form.");
    // The same user gets these buttons for Cashier in other tests, so it is the chosen role that
    // hides them here.
    EXPECT_FALSE(page_->renameButton()->isVisible());
    EXPECT_FALSE(page_->deactivateButton()->isVisible());
    EXPECT_FALSE(page_->saveButton()->isVisible());
    // The store refuses it too, for a screen that is out of date.
    EXPECT_THROW(app->auth().setPermissions(authfix::roleId(db(), "Admin"), {}), AppError);
}

TEST_F(RolesTest, SwitchingRolesAsksOnlyWithUnsavedChanges) {
    open();
    choose("Cashier");
    choose("Manager");  // nothing changed: no question
    EXPECT_FALSE(dialog("confirmDialog"));
    // state() is the role the page works on, while shownRole() is what the drop-down displays. The
    // two can differ while a question is open, so the checks below look at both.
    EXPECT_EQ(page_->state().role()->text("name"), "Manager");

    // Manager has no stored row for SYSTEM, so this tick is a change that the last check can look
    // for in the table.
    press(cell("SYSTEM", "print"));
    choose("Manager");  // the same role again is no switch
    EXPECT_FALSE(dialog("confirmDialog"));

    choose("Cashier");
    QDialog* d = dialog("confirmDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Unsaved Changes");
    EXPECT_EQ(d->findChild<QLabel*>("confirmDialog.message")->text(),
              "Discard permission changes of the current role?");
    EXPECT_EQ(d->findChild<QPushButton*>("confirmDialog.confirm")->text(), "Discard");
    answer(false);
    EXPECT_EQ(page_->state().role()->text("name"), "Manager");
    // choose() had already moved the drop-down to Cashier, so declining must set it back to
    // Manager.
    EXPECT_EQ(shownRole(), "Manager");
    EXPECT_TRUE(cell("SYSTEM", "print")->isChecked());
    EXPECT_TRUE(page_->saveButton()->isEnabled());

    // Declining kept the change, so the same switch has to ask again.
    choose("Cashier");
    answer(true);
    EXPECT_EQ(page_->state().role()->text("name"), "Cashier");
    EXPECT_EQ(shownRole(), "Cashier");
    EXPECT_FALSE(page_->saveButton()->isEnabled());
    // Nothing of the discarded change was stored.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM role_permissions WHERE role_id = ? AND module = 'SYSTEM'",
                         {authfix::roleId(db(), "Manager")}),
              0);
}

TEST_F(RolesTest, NewRoleIsAddedAndChosenAndADuplicateIsRefused) {
    open();
    press(page_->newButton());
    ASSERT_TRUE(dialog("askText"));
    EXPECT_EQ(dialog("askText")->windowTitle(), "New Role");
    // The blanks around the name are dropped before it is stored, as the checks below find
    // "Tailor".
    typeAndSave("  Tailor  ");
    EXPECT_EQ(bar()->text(), "Role added.");
    EXPECT_EQ(page_->state().role()->text("name"), "Tailor");
    EXPECT_EQ(shownRole(), "Tailor");
    for (const PermissionModule& m : modules()) EXPECT_FALSE(allBox(m.key)->isChecked());
    // Adding a role stores no permission rows. They first appear on a save, and until then the
    // grid shows the missing rows as empty.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM role_permissions WHERE role_id = ?", {authfix::roleId(db(), "Tailor")}),
              0);

    // Another name differing only in case is the same role.
    press(page_->newButton());
    typeAndSave("TAILOR");
    EXPECT_EQ(bar()->text(), "This already exists in roles.");
    EXPECT_TRUE(bar()->isError());
    // Comparing in lower case also counts a stored "TAILOR", which a plain comparison could miss.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM roles WHERE lower(name) = 'tailor'"), 1);
    EXPECT_EQ(shownRole(), "Tailor");
}

TEST_F(RolesTest, NewRoleWithUnsavedChangesAsksAndDecliningKeepsTheOldRole) {
    open();
    choose("Cashier");
    press(cell("SALE", "view"));
    press(page_->newButton());
    typeAndSave("Helper");
    // The role is already stored when this question comes up. Declining only refuses the switch to
    // it, so "Helper" is still in the list below.
    answer(false);
    EXPECT_EQ(page_->state().role()->text("name"), "Cashier");
    EXPECT_TRUE(cell("SALE", "view")->isChecked());
    EXPECT_EQ(shownRole(), "Cashier");
    EXPECT_GE(page_->roleBox()->findText("Helper"), 0);
}

TEST_F(RolesTest, RenameKeepsTheGridAndADuplicateNameIsRefused) {
    open();
    choose("Cashier");
    // An unsaved change, made first so that both the refused and the successful rename have to
    // leave it alone.
    press(cell("SALE", "view"));
    QSignalSpy changed(app.get(), &App::changed);

    press(page_->renameButton());
    QDialog* d = dialog("askText");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Rename Role");
    EXPECT_EQ(d->findChild<QLineEdit*>("askText.input")->text(), "Cashier");
    // Differs from the existing "Manager" only in case, so it counts as a duplicate.
    typeAndSave("manager");
    EXPECT_EQ(bar()->text(), "This already exists in roles.");
    // A refused rename stores nothing, so no change notice may go out.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(page_->state().role()->text("name"), "Cashier");

    press(page_->renameButton());
    typeAndSave("Counter Staff");
    EXPECT_EQ(bar()->text(), "Role renamed.");
    EXPECT_GE(changed.count(), 1);
    // Looked up by the id that the page holds, which shows that the same row was renamed and no
    // new role was made.
    EXPECT_EQ(db().get("roles", page_->state().role()->text("id")).text("name"), "Counter Staff");
    EXPECT_EQ(page_->state().role()->text("name"), "Counter Staff");
    EXPECT_EQ(shownRole(), "Counter Staff");
    // The unsaved grid survived the rename and the change notice.
    EXPECT_TRUE(page_->state().unsaved());
    EXPECT_TRUE(cell("SALE", "view")->isChecked());
    EXPECT_TRUE(page_->saveButton()->isEnabled());
}

TEST_F(RolesTest, DeactivatingARoleWithUsersIsRefusedAndWithoutUsersWorks) {
    // The name holds markup to test how the question displays it. The id is kept for reading the
    // row after the role has left the list.
    const QString night = db().tx([&] { return db().insert("roles", Row{{"name", "<b>Night</b>"}}); });
    authfix::makeUser(db(), "Cashier", "counter1");
    open();
    choose("Cashier");
    press(page_->deactivateButton());
    // The question comes first and the check for users only after it is confirmed, so the refusal
    // appears in the message bar.
    answer(true);
    EXPECT_EQ(bar()->text(), "This role still has users. Change their role first.");
    EXPECT_EQ(db().get("roles", authfix::roleId(db(), "Cashier")).integer("is_active"), 1);
    EXPECT_EQ(shownRole(), "Cashier");

    choose("<b>Night</b>");
    // Leaves an unsaved change on the role about to go. The page must ask only about deactivating,
    // and drop the change together with the role.
    press(cell("POS", "view"));
    press(page_->deactivateButton());
    QDialog* d = dialog("confirmDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Deactivate Role?");
    auto* message = d->findChild<QLabel*>("confirmDialog.message");
    EXPECT_EQ(message->text(), "\"<b>Night</b>\" will no longer be available.");
    // By default a QLabel detects markup and would show a bold Night without the tags. Plain text
    // shows the name exactly as stored.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    answer(true);
    EXPECT_EQ(bar()->text(), "Role deactivated.");
    // The row stays in the table with is_active at 0; deactivating does not delete the role.
    EXPECT_EQ(db().get("roles", night).integer("is_active"), 0);
    EXPECT_FALSE(page_->state().hasRole());
    EXPECT_FALSE(page_->state().unsaved());
    EXPECT_EQ(page_->cardText(), "Select a role to see and change its permissions.");
    EXPECT_EQ(page_->roleBox()->findText("<b>Night</b>"), -1);
}

TEST_F(RolesTest, WithoutEditTheGridIsReadOnly) {
    // The add right decides only whether New is shown. Edit is missing in both rounds, so the grid
    // must be read-only each time.
    struct Case {
        bool add;
        bool newShown;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.add ? "with add" : "without add");
        // Each round uses another role name, because the second insert would otherwise repeat an
        // existing role. Signing in comes before open() so that the page is built for this user.
        signInWithUsers(c.add ? "Clerk" : "Viewer", c.add, false);
        open();
        EXPECT_EQ(page_->newButton()->isVisible(), c.newShown);
        choose("Manager");
        // An empty card text means that the grid itself is shown, not a message in its place.
        EXPECT_EQ(page_->cardText(), "");
        EXPECT_FALSE(page_->renameButton()->isVisible());
        EXPECT_FALSE(page_->deactivateButton()->isVisible());
        EXPECT_FALSE(page_->saveButton()->isVisible());
        EXPECT_TRUE(cell("SALE", "view")->isChecked());
        for (const PermissionModule& m : modules()) {
            EXPECT_FALSE(allBox(m.key)->isEnabled());
            for (const QString& a : kAllActions) EXPECT_FALSE(cell(m.key, a)->isEnabled());
        }
        for (const QString& a : kAllActions) EXPECT_FALSE(heading(a)->isEnabled());
        // A press on a disabled box changes nothing.
        press(cell("USERS", "view"));
        EXPECT_FALSE(page_->state().unsaved());
    }
}

TEST_F(RolesTest, ARefusedSaveKeepsTheChangesOnScreen) {
    // The right is taken away while the screen is open.
    db().tx([&] {
        const QString id = db().insert("roles", Row{{"name", "Clerk"}});
        db().insert("role_permissions", Row{{"role_id", id}, {"module", "USERS"}, {"can_view", qint64(1)},
                                            {"can_edit", qint64(1)}});
    });
    authfix::signInAs(db(), "Clerk", "clerk");
    open();
    choose("Cashier");
    press(cell("SALE", "add"));
    // Changes the table directly and for every role, Clerk included. The page still offers Save,
    // so the refusal has to come from a check made while saving.
    db().tx([&] { db().exec("UPDATE role_permissions SET can_edit = 0 WHERE module = 'USERS'"); });
    QSignalSpy changed(app.get(), &App::changed);
    press(page_->saveButton());
    EXPECT_EQ(bar()->text(), "You do not have permission: Users & Roles (edit).");
    EXPECT_TRUE(bar()->isError());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(page_->state().unsaved());
    EXPECT_TRUE(cell("SALE", "add")->isChecked());
    // The refused save left no row behind, although the tick is still on screen.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM role_permissions WHERE role_id = ? AND module = 'SALE'",
                         {authfix::roleId(db(), "Cashier")}),
              0);
}

TEST_F(RolesTest, BothPagesAreInTheSecurityGroupUnderTheUsersRight) {
    Registry registry;
    registerSecurity(registry);
    const MenuRegistry& menu = registry.menu();
    const MenuEntry* users = menu.find("users");
    const MenuEntry* roles = menu.find("role_permissions");
    // Stops the test here if either entry is missing, since both pointers are dereferenced below.
    ASSERT_TRUE(users && roles);
    EXPECT_EQ(users->label, "Users");
    EXPECT_EQ(roles->label, "Role Permissions");
    for (const MenuEntry* e : {users, roles}) {
        EXPECT_EQ(e->group, "Security");
        EXPECT_EQ(e->module, QStringLiteral("USERS"));
    }
    // The second argument is a callback that takes a string; these checks do not need it, so it
    // does nothing. The unique_ptr deletes the built page when the test ends.
    std::unique_ptr<QWidget> a(users->builder(*app, [](const QString&) {}));
    std::unique_ptr<QWidget> b(roles->builder(*app, [](const QString&) {}));
    EXPECT_TRUE(qobject_cast<UsersPage*>(a.get()));
    EXPECT_TRUE(qobject_cast<RolePermissionsPage*>(b.get()));
}

// Written only when SECURITY_SHOTS names a folder.
TEST_F(RolesTest, Screenshot) {
    const QString out = qEnvironmentVariable("SECURITY_SHOTS");
    if (out.isEmpty()) GTEST_SKIP();
    // Applied before the page is built, and to the whole application, not just this page.
    theme::apply(*qApp);
    open();
    choose("Manager");
    // Makes a change, so that the picture shows the page with Save enabled.
    press(cell("USERS", "view"));
    // Lets waiting layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    // QPixmap does not create folders, so this fails if the named one does not exist.
    ASSERT_TRUE(page_->grab().save(out + "/security_roles.png"));
}

}  // namespace
