// The users screen and its dialog: the list, the checks of the inputs,
// adding and changing users through Auth, the refusals that keep the
// dialog open with the input, and the USERS rights.
#include "core/app.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/password_field.h"
#include "core/widgets/row_table.h"
#include "data/auth.h"
#include "core/widgets/line_field.h"
#include "features/security/user_dialog.h"
#include "features/security/user_form.h"
#include "features/security/users_page.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the page and its dialog with simulated taps, clicks and keystrokes, then compares what
// they show with what the database holds. A test writes its users and roles first and then calls
// open(), which builds a new page, so the list is read after those rows exist. edit() goes through
// a row tap, and dialog() looks for a visible dialog, so a null result also tells that one has
// closed or did not open. The input checks of userform are tested apart from the fixture, as plain
// function calls.
class UsersTest : public AppFixture {
protected:

    // Deletes the page of an earlier call, so that loops can start each case from a fresh list; on
    // the first call page_ is null and the delete does nothing. The new page gets root as its
    // parent.
    UsersPage* open() {
        delete page_;
        page_ = new UsersPage(*app, root.get());
        page_->resize(1280, 720);
        page_->show();
        return page_;
    }
    // The cells of every listed row, in order.
    QList<QStringList> listed() const {
        QList<QStringList> out;
        // Reads the model the view itself uses, so the order and the texts are the ones on screen.
        const QAbstractItemModel* m = page_->table()->view()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            out << cells;
        }
        return out;
    }
    // Matches the first column exactly, case included, and gives -1 for a user who is not listed.
    int rowOf(const QString& username) const {
        const auto rows = listed();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].value(0) == username) return r;
        return -1;
    }
    // The page opens the dialog itself, so the test has to find it among the top-level windows.
    // The visibility check passes over a dialog that is closed but not yet deleted.
    static UserDialog* dialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<UserDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Opens the dialog of the listed user by tapping their row.
    UserDialog* edit(const QString& username) {
        const int r = rowOf(username);
        // An ASSERT cannot be used in a function that returns a value, so this only records the
        // failure; the next line then keeps tap() from being called with -1.
        EXPECT_GE(r, 0) << username.toStdString();
        if (r < 0 || !page_->table()->tap(r)) return nullptr;
        return dialog();
    }
    // Selecting everything first makes the first key replace the old text. An empty text sends no
    // key and so leaves the old content in place; use clear() on the input for that.
    static void type(LineField* f, const QString& text) {
        f->input()->selectAll();
        QTest::keyClicks(f->input(), text);
    }
    static void typePassword(UserDialog* d, const QString& text) {
        d->passwordField()->input()->selectAll();
        QTest::keyClicks(d->passwordField()->input(), text);
    }
    // Takes the base class, so text, role and password fields can all be asked; nullopt means the
    // field shows no complaint.
    static std::optional<QString> message(FormField* f) { return f->message(); }
    Row user(const QString& id) { return db().get("users", id); }
    // Writes the role and its single permission row in one transaction. Viewing USERS is granted
    // in every case, so only adding and editing vary.
    QString makeRole(const QString& name, bool add, bool edit, bool active = true) {
        return db().tx([&] {
            const QString id = db().insert("roles", Row{{"name", name}, {"is_active", qint64(active)}});
            db().insert("role_permissions", Row{{"role_id", id}, {"module", "USERS"}, {"can_view", qint64(1)},
                                                {"can_add", qint64(add)}, {"can_edit", qint64(edit)}});
            return id;
        });
    }

    // Null until open() has run; listed(), rowOf() and edit() use it without a check.
    UsersPage* page_ = nullptr;
};

TEST(UserFormChecks, RequiredAndPasswordRules) {
    struct Case {
        const char* password;
        bool editing;
        std::optional<QString> expected;
    };
    const std::optional<QString> short6 = QStringLiteral("At least 6 characters");
    // An empty password passes only when editing. Six blanks pass and so show that blanks count as
    // characters, while " abc " has five and fails.
    const QList<Case> cases{
        {"", false, short6},          {"", true, std::nullopt},        {"12345", false, short6},
        {"12345", true, short6},      {"123456", false, std::nullopt}, {"      ", false, std::nullopt},
        {" abc ", true, short6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.password + (c.editing ? "' edit" : "' new"));
        EXPECT_EQ(userform::passwordCheck(QString::fromUtf8(c.password), c.editing), c.expected);
    }
    // Blanks and tabs alone count as empty here, unlike in the password check.
    EXPECT_EQ(userform::requiredCheck("  \t "), QStringLiteral("Required"));
    EXPECT_EQ(userform::requiredCheck(" a "), std::nullopt);
}

TEST_F(UsersTest, ListShowsActiveUsersFirstByNameWithTheirRoles) {
    authfix::makeUser(db(), "Cashier", "zara");
    const QString old = authfix::makeUser(db(), "Manager", "Aamir");
    // "Aamir" would come first by name, so his place at the end shows that the active flag sorts
    // before the name.
    db().tx([&] { db().update("users", old, Row{{"is_active", qint64(0)}}); });
    // The markup in the name has to come back in the cells as plain characters.
    authfix::makeUser(db(), "Store Keeper", "bilal <i>b</i>");
    open();
    const QList<QStringList> expected{
        {"admin", "Administrator", "Admin", "Yes"},
        {"bilal <i>b</i>", "bilal <i>b</i>", "Store Keeper", "Yes"},
        {"zara", "zara", "Cashier", "Yes"},
        {"Aamir", "Aamir", "Manager", "No"},
    };
    EXPECT_EQ(listed(), expected);
    EXPECT_FALSE(page_->table()->isEmptyShown());
}

TEST_F(UsersTest, AddingAUserStoresTrimmedNamesAndTheHashedPassword) {
    open();
    QSignalSpy changed(app.get(), &App::changed);
    ASSERT_TRUE(page_->newButton()->isVisible());
    QTest::mouseClick(page_->newButton(), Qt::LeftButton);
    UserDialog* d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "New User");
    EXPECT_EQ(d->passwordField()->label(), "Password");
    EXPECT_EQ(d->passwordField()->input()->echoMode(), QLineEdit::Password);
    // A new user gets no switch; the row checked below is stored as active.
    EXPECT_FALSE(d->activeSwitch());
    EXPECT_EQ(d->width(), 400);

    // Nothing typed: every check speaks and nothing is written.
    d->saveButton()->click();
    EXPECT_EQ(message(d->userNameField()), QStringLiteral("Required"));
    EXPECT_EQ(message(d->fullNameField()), QStringLiteral("Required"));
    EXPECT_EQ(message(d->roleField()), QStringLiteral("Required"));
    EXPECT_EQ(message(d->passwordField()), QStringLiteral("At least 6 characters"));

    type(d->userNameField(), "  sana  ");
    EXPECT_EQ(message(d->userNameField()), std::nullopt);  // checked again as typed
    type(d->fullNameField(), " Sana Ali ");
    // The result tells whether the role was among those offered.
    ASSERT_TRUE(d->roleField()->choose(authfix::roleId(db(), "Cashier")));
    EXPECT_EQ(message(d->roleField()), std::nullopt);
    // Five characters, one short of the limit, so the message stays and the save below is refused.
    typePassword(d, "pass1");
    EXPECT_EQ(message(d->passwordField()), QStringLiteral("At least 6 characters"));
    d->saveButton()->click();
    EXPECT_EQ(dialog(), d);
    // The one user is the admin that the fixture starts with.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM users"), 1);

    // Seven characters with the leading blank. The verify below includes that blank, so a password
    // is stored untrimmed although the names are trimmed.
    typePassword(d, " pass12");
    QTest::keyClick(d->passwordField()->input(), Qt::Key_Return);  // Enter saves
    EXPECT_FALSE(dialog());
    const OptRow added = db().first("SELECT * FROM users WHERE username = 'sana'");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->text("full_name"), "Sana Ali");
    EXPECT_EQ(added->text("role_id"), authfix::roleId(db(), "Cashier"));
    EXPECT_EQ(added->integer("is_active"), 1);
    EXPECT_TRUE(Auth::verify(" pass12", added->text("password_hash")));
    EXPECT_EQ(MessageBar::of(root.get())->text(), "User saved.");
    EXPECT_GE(changed.count(), 1);
    // The page was not reopened, so its list has followed the save by itself.
    EXPECT_GE(rowOf("sana"), 0);
}

TEST_F(UsersTest, ADuplicateUserNameIsRefusedInTheDialog) {
    authfix::makeUser(db(), "Cashier", "Sana");
    open();
    // The first name differs from the stored "Sana" only in case, the second in case and blanks;
    // both have to count as the same user name.
    for (const QString name : {QStringLiteral("sana"), QStringLiteral("  SANA ")}) {
        SCOPED_TRACE(name.toStdString());
        page_->openUser(std::nullopt);
        UserDialog* d = dialog();
        ASSERT_TRUE(d);
        type(d->userNameField(), name);
        type(d->fullNameField(), "Other");
        d->roleField()->choose(authfix::roleId(db(), "Manager"));
        typePassword(d, "secret9");
        d->saveButton()->click();
        EXPECT_EQ(dialog(), d);
        EXPECT_EQ(d->errorText(), "This already exists in users.");
        // The field still holds the text as typed, blanks included.
        EXPECT_EQ(d->userNameField()->text(), name);
        EXPECT_EQ(d->passwordField()->text(), "secret9");
        // Closes this dialog, so that dialog() finds the one of the next round.
        d->cancelButton()->click();
    }
    // The admin and "Sana"; neither attempt added a row.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM users"), 2);
}

TEST_F(UsersTest, EditingWithAnEmptyPasswordKeepsTheHash) {
    const QString id = authfix::makeUser(db(), "Cashier", "sana");
    // Kept to compare the stored text itself, which tells "not touched" more strictly than
    // verifying a password would.
    const QString hash = user(id).text("password_hash");
    open();
    UserDialog* d = edit("sana");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Edit User");
    EXPECT_EQ(d->passwordField()->label(), "New Password (empty = no change)");
    EXPECT_EQ(d->userNameField()->text(), "sana");
    EXPECT_EQ(d->roleField()->combo()->currentText(), "Cashier");
    ASSERT_TRUE(d->activeSwitch());
    EXPECT_TRUE(d->activeSwitch()->isChecked());

    typePassword(d, "abc");
    d->saveButton()->click();
    EXPECT_EQ(message(d->passwordField()), QStringLiteral("At least 6 characters"));
    EXPECT_EQ(user(id).text("password_hash"), hash);

    // Typing an empty text would leave "abc" in the field, so it is cleared directly.
    d->passwordField()->input()->clear();
    type(d->fullNameField(), "  Sana Khan  ");
    d->roleField()->choose(authfix::roleId(db(), "Manager"));
    d->saveButton()->click();
    EXPECT_FALSE(dialog());
    const Row after = user(id);
    EXPECT_EQ(after.text("password_hash"), hash);
    EXPECT_EQ(after.text("full_name"), "Sana Khan");
    EXPECT_EQ(after.text("role_id"), authfix::roleId(db(), "Manager"));
    // value() gives an empty result for row -1, so a missing user fails the comparison instead of
    // crashing.
    EXPECT_EQ(listed().value(rowOf("sana")).value(2), "Manager");

    d = edit("sana");
    ASSERT_TRUE(d);
    typePassword(d, "newpass");
    d->saveButton()->click();
    EXPECT_TRUE(Auth::verify("newpass", user(id).text("password_hash")));
}

TEST_F(UsersTest, LeavingNoActiveAdminIsRefusedAndNothingChanges) {
    struct Case {
        const char* what;
        bool deactivate;
        const char* role;
    };
    // An active user in another role, who must not count as the remaining admin.
    authfix::makeUser(db(), "Manager", "manager1");
    // The whole row is compared later, so a refused save that still wrote the new name would be
    // noticed.
    const Row before = user(adminId);
    for (const Case c : {Case{"deactivating the last admin", true, "Admin"},
                         Case{"moving the last admin to another role", false, "Manager"}}) {
        SCOPED_TRACE(c.what);
        open();
        UserDialog* d = edit("admin");
        ASSERT_TRUE(d);
        type(d->fullNameField(), "Changed Name");
        // The admin starts active, so one click switches them off; the role chosen next is "Admin"
        // again in this case and changes nothing.
        if (c.deactivate) d->activeSwitch()->click();
        d->roleField()->choose(authfix::roleId(db(), c.role));
        d->saveButton()->click();
        EXPECT_EQ(dialog(), d);
        EXPECT_EQ(d->errorText(), "At least one active admin is required.");
        EXPECT_EQ(d->fullNameField()->text(), "Changed Name");
        EXPECT_EQ(d->activeSwitch()->isChecked(), !c.deactivate);
        EXPECT_EQ(d->roleField()->combo()->currentText(), c.role);
        EXPECT_EQ(user(adminId), before);
        d->cancelButton()->click();
    }
    // With a second admin the first may deactivate themself.
    authfix::makeUser(db(), "Admin", "admin2");
    open();
    UserDialog* d = edit("admin");
    ASSERT_TRUE(d);
    d->activeSwitch()->click();
    d->saveButton()->click();
    EXPECT_FALSE(dialog());
    EXPECT_EQ(user(adminId).integer("is_active"), 0);
}

TEST_F(UsersTest, TheEditDialogOffersActiveRolesAndTheUsersOwn) {
    const QString night = makeRole("Night", false, false);
    // Inactive and held by nobody, so it must not be offered in the edit dialog.
    makeRole("Retired", false, false, false);
    authfix::makeUser(db(), "Night", "guard");
    // Switched off only after the guard holds it. Their dialog still has to offer "Night", or
    // opening it would lose the role they have.
    db().tx([&] { db().update("roles", night, Row{{"is_active", qint64(0)}}); });
    open();
    UserDialog* d = edit("guard");
    ASSERT_TRUE(d);
    QStringList offered;
    for (int i = 0; i < d->roleField()->combo()->count(); ++i) offered << d->roleField()->combo()->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Admin", "Cashier", "Manager", "Night", "Store Keeper"}));
    EXPECT_EQ(d->roleField()->combo()->currentText(), "Night");
    d->cancelButton()->click();

    page_->openUser(std::nullopt);
    d = dialog();
    ASSERT_TRUE(d);
    // No role is preselected for a new user, so one has to be chosen before the required check
    // passes.
    EXPECT_EQ(d->roleField()->combo()->currentIndex(), -1);
    EXPECT_EQ(d->roleField()->combo()->findText("Night"), -1);
}

TEST_F(UsersTest, RightsDecideTheNewButtonAndWhetherRowsOpen) {
    struct Case {
        const char* role;
        bool add;
        bool edit;
    };
    for (const Case c : {Case{"Viewer", false, false}, Case{"Adder", true, false}, Case{"Editor", false, true}}) {
        SCOPED_TRACE(c.role);
        makeRole(c.role, c.add, c.edit);
        // Each role gets its own user, named like the role in lower case.
        authfix::signInAs(db(), c.role, QString::fromLatin1(c.role).toLower());
        open();
        EXPECT_EQ(page_->newButton()->isVisible(), c.add);
        // tap() reports whether the row opened something, so it has to agree with the edit right
        // and with the dialog found next.
        EXPECT_EQ(page_->table()->tap(rowOf("admin")), c.edit);
        EXPECT_EQ(dialog() != nullptr, c.edit);
        if (UserDialog* d = dialog()) d->cancelButton()->click();
    }
}

TEST_F(UsersTest, AStoreRefusalOfTheRightReachesTheErrorBox) {
    // A dialog opened before the right was taken away.
    const QString role = makeRole("Editor", false, true);
    authfix::signInAs(db(), "Editor", "editor");
    open();
    UserDialog* d = edit("admin");
    ASSERT_TRUE(d);
    // Changes the table directly while the dialog is open. The dialog was opened with the right
    // still in place, so the refusal has to come at the save.
    db().tx([&] { db().exec("UPDATE role_permissions SET can_edit = 0 WHERE role_id = ?", {role}); });
    type(d->fullNameField(), "Someone");
    d->saveButton()->click();
    EXPECT_EQ(d->errorText(), "You do not have permission: Users & Roles (edit).");
    EXPECT_EQ(user(adminId).text("full_name"), "Administrator");
}

// Written only when SECURITY_SHOTS names a folder.
TEST_F(UsersTest, Screenshot) {
    const QString out = qEnvironmentVariable("SECURITY_SHOTS");
    // Without the folder the test counts as skipped, not as failed.
    if (out.isEmpty()) GTEST_SKIP();
    theme::apply(*qApp);
    authfix::makeUser(db(), "Cashier", "sana");
    authfix::makeUser(db(), "Store Keeper", "bilal");
    open();
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    ASSERT_TRUE(page_->grab().save(out + "/security_users.png"));
    UserDialog* d = edit("sana");
    ASSERT_TRUE(d);
    // Too short on purpose, so that the picture shows a field with its message.
    typePassword(d, "abc");
    d->saveButton()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(d->grab().save(out + "/security_user_dialog.png"));
}

}  // namespace
