// The setup page, the sign-in page and the change-password dialog, shown
// by the root view with the application's own pages.
#include "core/app.h"
#include "core/messages.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/password_field.h"
#include "data/auth.h"
#include "data/backup.h"
#include "features/auth/auth_card.h"
#include "features/auth/change_password.h"
#include "core/widgets/line_field.h"
#include "features/auth/login_page.h"
#include "features/auth/setup_page.h"
#include "features/home/home_shell.h"
#include "main/root_view.h"
#include "support/auth_fixture.h"
#include "support/backup_wait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Readable failure messages for texts.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Carries out the deletions that replaced pages are waiting for. Until then a QPointer to such a
// page is not null, so tests call this before checking that a page is gone.
void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Both kinds of field wrap a QLineEdit, and keys, focus and text belong to that inner input. Any
// other widget, or null, gives null; most callers use the result unchecked, so the name they pass
// must be that of an input field.
QLineEdit* inputOf(QWidget* field) {
    if (auto* line = qobject_cast<LineField*>(field)) return line->input();
    if (auto* pw = qobject_cast<PasswordField*>(field)) return pw->input();
    return nullptr;
}

// Types into a field as a user would: select all, then the keys.
void type(QWidget* field, const QString& text) {
    QLineEdit* input = inputOf(field);
    ASSERT_NE(input, nullptr) << field->objectName().toStdString();
    // The Backspace is needed for an empty text: it sends no keys, so without it the old content
    // would stay. Real key events are used because setText() does not emit textEdited as typing
    // does.
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
}

// Gives an empty string both for a field without a message and for a widget that is no FormField,
// so a comparison with "" alone does not prove that the right widget was found.
std::string messageOf(QWidget* field) {
    auto* f = qobject_cast<FormField*>(field);
    if (!f || !f->message()) return {};
    return f->message()->toStdString();
}

// Each test works on its own database file with the application's real pages. Changing the data
// through db() or auth() and showing the result are separate steps: a test calls refresh() to make
// the root view follow, or leaves it out to keep an outdated page open.
class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        authfix::useFastHashes();
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
    }
    void TearDown() override {
        // The pages use the App, so the root view and the pages still waiting for deletion must be
        // gone before it is.
        root.reset();
        processDeletes();
        app.reset();
    }
    AppDb& db() { return app->db(); }

    void showRoot() {
        // The first page is chosen here, so the unit, the users and the sign-in that a test wants
        // to start from must be in place before this call.
        root = std::make_unique<LoomdeskApp>(*app, appPages());
        root->resize(1280, 720);
        root->show();
    }
    QString pageName() { return root->page() ? root->page()->objectName() : QString(); }
    QWidget* field(const char* name) {
        // The search covers the current page only. A name from a page already replaced is reported
        // as a failure, but the test goes on with a null pointer. The change-password dialog needs
        // its own lookup.
        QWidget* w = root->page()->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    template <class T>
    T* page() {
        // Null when another kind of page is showing, so calls made straight on the result depend
        // on the page checked or opened just before.
        return qobject_cast<T*>(root->page());
    }
    qint64 count(const char* table) { return db().intOf(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

    // The setup page filled in so that a save succeeds.
    void fillSetup() {
        // The user name is left at its prefilled "admin", and phone and address stay empty because
        // they are optional.
        type(field("setup.unitName"), "Rangrez Stitching");
        type(field("setup.ownerName"), "Saima Rangrez");
        type(field("setup.password"), "secret1");
        type(field("setup.confirm"), "secret1");
    }
    void makeUnitWithAdmin(const QString& unitName = "Unit") {
        // Nobody is signed in and nothing is refreshed, so a root view already on screen keeps its
        // page.
        db().createUnit(unitName, std::nullopt, std::nullopt);
        app->auth().createFirstAdmin(authfix::kAdminName, "Administrator", authfix::kAdminPassword);
    }

    QTemporaryDir tmp;
    std::unique_ptr<App> app;
    std::unique_ptr<LoomdeskApp> root;
};

// --- the router with the real pages ------------------------------------------

TEST_F(PagesTest, RouterShowsSetupSignInAndHomeAndMakesTheShellAnew) {
    showRoot();
    EXPECT_EQ(pageName(), "setupPage") << "no unit";

    // The name contains markup so that a title shown as rich text would differ from the stored
    // name.
    db().createUnit("<b>Rangrez</b> & Co", std::nullopt, std::nullopt);
    app->refresh();
    EXPECT_EQ(pageName(), "setupPage") << "unit but no users";

    app->auth().createFirstAdmin(authfix::kAdminName, "Administrator", authfix::kAdminPassword);
    app->refresh();
    ASSERT_EQ(pageName(), "loginPage") << "nobody signed in";
    auto* title = root->page()->findChild<QLabel*>("authCard.title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), "<b>Rangrez</b> & Co");
    // A direct update gives the page no notice of its own. The refresh must change the text of the
    // same label, since the route is unchanged and the page stays.
    db().tx([&] { db().exec("UPDATE units SET name = ?", {"Rangrez Works"}); });
    app->refresh();
    EXPECT_EQ(title->text(), "Rangrez Works") << "read again on the change notice";

    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    app->refresh();
    ASSERT_EQ(pageName(), "homeShell") << "signed in";
    QPointer<QWidget> adminShell = root->page();
    app->refresh();
    EXPECT_EQ(root->page(), adminShell.data()) << "a rebuild for the same user keeps the shell";

    // Switches from one user to another without passing through the sign-in page.
    authfix::signInAs(db(), "Cashier", "kiran");
    app->refresh();
    processDeletes();
    EXPECT_TRUE(adminShell.isNull()) << "another user gets a new shell";
    ASSERT_EQ(pageName(), "homeShell");
    QPointer<QWidget> cashierShell = root->page();

    app->logout();
    EXPECT_EQ(pageName(), "loginPage");
    // The old shell was already replaced at sign-out, so signing in as the same user cannot bring
    // it back.
    app->auth().login("kiran", authfix::kPassword);
    app->refresh();
    processDeletes();
    EXPECT_TRUE(cashierShell.isNull()) << "the same user after sign-out gets a new shell";
    EXPECT_EQ(pageName(), "homeShell");
}

// --- setup --------------------------------------------------------------------

TEST_F(PagesTest, SetupStartsWithAdminAndStoresTrimmedValues) {
    showRoot();
    ASSERT_EQ(pageName(), "setupPage");
    EXPECT_EQ(inputOf(field("setup.userName"))->text(), "admin");
    for (const char* name : {"setup.unitName", "setup.phone", "setup.address", "setup.ownerName",
                             "setup.password", "setup.confirm"})
        EXPECT_TRUE(inputOf(field(name))->text().isEmpty()) << name;
    // "Create & Start", and "Connect to existing unit" before "Restore a
    // backup" while this PC has no unit.
    EXPECT_EQ(root->page()->findChildren<QPushButton*>().size(), 3);
    auto* connectChoice = root->page()->findChild<QPushButton*>("setup.connect");
    auto* restoreChoice = root->page()->findChild<QPushButton*>("setup.restore");
    ASSERT_NE(connectChoice, nullptr);
    ASSERT_NE(restoreChoice, nullptr);
    // Positions can be compared only inside one layout, so the shared parent is checked first.
    EXPECT_EQ(connectChoice->parentWidget(), restoreChoice->parentWidget());
    EXPECT_LT(connectChoice->parentWidget()->layout()->indexOf(connectChoice),
              restoreChoice->parentWidget()->layout()->indexOf(restoreChoice));

    type(field("setup.unitName"), "  Rangrez Stitching  ");
    type(field("setup.phone"), "  0300 1234567 ");
    // An address of blanks only is empty after trimming and is stored as NULL, not as an empty
    // text.
    type(field("setup.address"), "   ");
    type(field("setup.ownerName"), " Saima Rangrez ");
    type(field("setup.userName"), " Saima ");
    // Passwords are used as typed, blanks included.
    type(field("setup.password"), " ab cd ");
    // Seven characters with the blanks, five without. It passes the minimum of six only because
    // nothing is trimmed, and the trimmed form must not verify later.
    type(field("setup.confirm"), " ab cd ");
    QPointer<QWidget> setup = root->page();
    // The save replaces the page from inside its own button's click, so the old page is still
    // there until the deferred deletions run.
    qobject_cast<QPushButton*>(field("setup.save"))->click();

    EXPECT_EQ(pageName(), "homeShell");
    processDeletes();
    EXPECT_TRUE(setup.isNull());
    const Row unit = *db().first("SELECT name, phone, address FROM units");
    EXPECT_EQ(unit.text("name"), "Rangrez Stitching");
    EXPECT_EQ(unit.text("phone"), "0300 1234567");
    EXPECT_TRUE(unit.value("address").isNull());
    const OptRow user = app->user();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->text("username"), "Saima");
    EXPECT_EQ(user->text("full_name"), "Saima Rangrez");
    EXPECT_EQ(user->text("role_name"), "Admin");
    EXPECT_TRUE(Auth::verify(" ab cd ", user->text("password_hash")));
    EXPECT_FALSE(Auth::verify("ab cd", user->text("password_hash")));
}

// A new unit gets its first automatic backup at once, as a joined one does,
// not an hour later at the next run of the timer.
TEST_F(PagesTest, SetupMakesTheFirstAutomaticBackup) {
    showRoot();
    // With no unit there is nothing to back up, and this run must not count as the first backup.
    app->backup().autoBackup();  // the start-up run, while there is no unit
    EXPECT_FALSE(app->backup().lastBackup());
    fillSetup();
    page<SetupPage>()->save();
    ASSERT_EQ(pageName(), "homeShell");
    // The copy is written off the event loop.
    EXPECT_TRUE(app->backup().copying());
    // The result and the file can be checked only once the copy has finished. Exactly one file
    // also shows that the run without a unit left none behind.
    backupwait::untilIdle(app->backup());
    EXPECT_TRUE(app->backup().lastBackup());
    EXPECT_FALSE(app->backup().error());
    const QStringList files = QDir(app->backupDir()).entryList({"Velmora_auto_*.db"}, QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(", ").toStdString();
}

TEST_F(PagesTest, SetupChecksItsFieldsAndSavesNothingWhenOneFails) {
    // One field to overwrite in a form that is otherwise valid, so each message has a single
    // cause.
    struct Case {
        std::string field;
        QString typed;
        const char* message;
    };
    // Names are trimmed before the check, so blanks count as missing. Passwords are not: five
    // blanks fail as five characters, one below the minimum. "Secret1" against "secret1" shows
    // that the confirmation is compared with its case.
    const QList<Case> cases{
        {"setup.unitName", "", "Unit / Factory Name is required"},
        {"setup.ownerName", "   ", "Owner Full Name is required"},
        {"setup.userName", "", "User Name is required"},
        {"setup.userName", "  ", "User Name is required"},
        {"setup.password", "abcde", "At least 6 characters"},
        {"setup.password", "     ", "At least 6 characters"},
        {"setup.confirm", "Secret1", "Passwords do not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + " = '" + c.typed.toStdString() + "'");
        // A new page for each case keeps messages of the case before from showing. The database
        // can be shared, because no case may store anything.
        root.reset();
        processDeletes();
        showRoot();
        fillSetup();
        type(field(c.field.c_str()), c.typed);
        qobject_cast<SetupPage*>(root->page())->save();
        EXPECT_EQ(messageOf(field(c.field.c_str())), c.message);
        // The other fields stay quiet (a changed password also fails its
        // confirmation).
        for (const std::string other : {"setup.unitName", "setup.ownerName", "setup.userName",
                                        "setup.password", "setup.confirm"}) {
            // With the password changed to "abcde" the confirmation still holds "secret1", so it
            // rightly reports a mismatch as well.
            if (other == c.field || (c.field == "setup.password" && other == "setup.confirm")) continue;
            EXPECT_EQ(messageOf(field(other.c_str())), "") << other;
        }
        EXPECT_EQ(pageName(), "setupPage");
        EXPECT_FALSE(db().setting("unit_id"));
        EXPECT_EQ(count("users"), 0);
    }

    // A field that showed its message checks itself again on every edit.
    type(field("setup.confirm"), "secret");
    EXPECT_EQ(messageOf(field("setup.confirm")), "Passwords do not match");
    QTest::keyClicks(inputOf(field("setup.confirm")), "1");
    EXPECT_EQ(messageOf(field("setup.confirm")), "");
}

TEST_F(PagesTest, SetupEnterMovesOnThroughTheInputsAndSavesOnlyFromTheConfirmation) {
    showRoot();
    fillSetup();
    const QStringList order{"setup.unitName", "setup.phone", "setup.address",
                            "setup.ownerName", "setup.userName", "setup.password"};
    // Six inputs give five moves. Enter in the password is left out here because it has its own
    // rule below.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QLineEdit* from = inputOf(field(order[i].toLatin1()));
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(root->focusWidget(), inputOf(field(order[i + 1].toLatin1())))
            << "Enter in " << order[i].toStdString();
    }
    QLineEdit* password = inputOf(field("setup.password"));
    // The last move of the loop left the focus in the password, so an unchanged focus means that
    // Enter did nothing there.
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(root->focusWidget(), password) << "Enter in the password goes nowhere";
    EXPECT_EQ(pageName(), "setupPage");
    EXPECT_FALSE(db().setting("unit_id")) << "and saves nothing";

    // The form has been valid since fillSetup(), so this Enter alone makes the difference between
    // nothing stored and a finished setup.
    QTest::keyClick(inputOf(field("setup.confirm")), Qt::Key_Return);
    EXPECT_EQ(pageName(), "homeShell");
    EXPECT_TRUE(db().setting("unit_id"));
}

TEST_F(PagesTest, SetupOnAPcWithAUnitButNoUserCreatesOnlyTheAdmin) {
    // The unit exists before the page is made, which is why the page leaves out both ways of
    // getting one from elsewhere.
    db().createUnit("Stored Unit", std::nullopt, QStringLiteral("042 111"));
    showRoot();
    ASSERT_EQ(pageName(), "setupPage");
    EXPECT_EQ(root->page()->findChild<QPushButton*>("setup.restore"), nullptr)
        << "a PC with a unit is offered no restore";
    EXPECT_EQ(root->page()->findChild<QPushButton*>("setup.connect"), nullptr)
        << "a PC with a unit is offered no join";
    fillSetup();
    // The unit name is still checked although the stored unit will not take it.
    type(field("setup.unitName"), "");
    qobject_cast<SetupPage*>(root->page())->save();
    EXPECT_EQ(messageOf(field("setup.unitName")), "Unit / Factory Name is required")
        << "still required";

    // These values pass the check but are then ignored: the save adds only the admin, and the
    // stored name and phone stay as they were.
    type(field("setup.unitName"), "Other Name");
    type(field("setup.phone"), "999");
    qobject_cast<SetupPage*>(root->page())->save();
    EXPECT_EQ(pageName(), "homeShell");
    EXPECT_EQ(count("units"), 1);
    const Row unit = *db().first("SELECT name, phone FROM units");
    EXPECT_EQ(unit.text("name"), "Stored Unit");
    EXPECT_EQ(unit.text("phone"), "042 111");
    EXPECT_EQ(app->user()->text("username"), "admin");
}

TEST_F(PagesTest, FailedSetupLeavesNeitherUnitNorUser) {
    showRoot();
    fillSetup();
    // Meanwhile the data got a unit with its admin, and this PC lost its
    // unit setting: the save makes a unit, then meets the admin.
    makeUnitWithAdmin("Elsewhere");
    // Without the setting the save takes this PC for one without a unit. No refresh follows, so
    // the setup page stays open over the changed data.
    db().removeSetting("unit_id");

    auto* setup = page<SetupPage>();
    ASSERT_NE(setup, nullptr);
    setup->save();
    EXPECT_EQ(setup->errorText(), "An admin already exists.");
    auto* box = setup->findChild<ErrorBox*>("setup.error");
    ASSERT_NE(box, nullptr);
    // Asks whether the box would show whenever the page does, so the answer does not depend on the
    // state of the window.
    EXPECT_TRUE(box->isVisibleTo(setup));
    // The save had already made its own unit when the admin was refused. A count of one means that
    // this unit was taken back together with its setting, leaving only the one from elsewhere.
    EXPECT_EQ(count("units"), 1);
    EXPECT_EQ(count("users"), 1);
    EXPECT_FALSE(db().setting("unit_id"));
    EXPECT_EQ(inputOf(field("setup.unitName"))->text(), "Rangrez Stitching") << "input kept";
}

// Once the unit and the admin are stored, the page hands over even when
// the sign-in after them fails: the sign-in page shows why.
TEST_F(PagesTest, SetupHandsOverToSignInWhenItsSignInFails) {
    // The trigger turns each new user inactive as it is inserted. Creating the admin therefore
    // succeeds and the sign-in right after it is refused, which is the gap this test needs.
    db().execScript(
        "CREATE TRIGGER test_new_users_inactive AFTER INSERT ON users BEGIN "
        "UPDATE users SET is_active = 0 WHERE id = NEW.id; END;");
    showRoot();
    fillSetup();
    QPointer<QWidget> setup = root->page();
    page<SetupPage>()->save();

    EXPECT_EQ(count("users"), 1);
    // The unit and the user stay stored although nobody is signed in, so the route leads to the
    // sign-in page and not back to setup.
    EXPECT_TRUE(db().setting("unit_id"));
    EXPECT_FALSE(db().userId());
    ASSERT_EQ(pageName(), "loginPage");
    EXPECT_EQ(page<LoginPage>()->errorText(), "Wrong user name or password.");
    EXPECT_EQ(page<LoginPage>()->title(), "Rangrez Stitching");
    processDeletes();
    EXPECT_TRUE(setup.isNull());

    // The notice is shown once.
    app->logout();
    // Nobody was signed in, so signing out leaves the route as it was, and the page stays with its
    // message.
    EXPECT_EQ(page<LoginPage>()->errorText(), "Wrong user name or password.") << "same page kept";
    root.reset();
    processDeletes();
    // A newly made sign-in page starts without the message: it was handed over once and is not
    // kept for later pages.
    showRoot();
    EXPECT_EQ(page<LoginPage>()->errorText(), "");
}

// --- sign-in ------------------------------------------------------------------

TEST_F(PagesTest, SignInTrimsAndIgnoresCaseAndGivesOneSentenceForEveryFailure) {
    makeUnitWithAdmin();
    const QString inactive = authfix::makeUser(db(), "Cashier", "kiran");
    // An inactive user with the right password must be refused with the same sentence as a wrong
    // password or an unknown name, so the answer does not tell which of them it was.
    db().tx([&] { db().update("users", inactive, Row{{"is_active", qint64(0)}}); });

    struct Case {
        QString user;
        QString password;
        bool signsIn;
    };
    // The user name is trimmed and matched without regard to case. The password gets neither: in
    // capitals or with a leading blank it is refused.
    const QList<Case> cases{
        {"ADMIN", authfix::kAdminPassword, true},
        {"  Admin  ", authfix::kAdminPassword, true},
        {"admin", "admin124", false},
        {"admin", authfix::kAdminPassword.toUpper(), false},
        {"admin", " " + authfix::kAdminPassword, false},
        {"kiran", authfix::kPassword, false},
        {"nobody", authfix::kPassword, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(("'" + c.user + "' / '" + c.password + "'").toStdString());
        root.reset();
        processDeletes();
        // The first two cases end signed in. Without this sign-out the next root view would open
        // on the home shell.
        app->logout();
        showRoot();
        ASSERT_EQ(pageName(), "loginPage");
        EXPECT_EQ(root->focusWidget(), inputOf(field("login.userName")));
        type(field("login.userName"), c.user);
        // Enter in the user name only moves on to the password; Enter there submits.
        QTest::keyClick(inputOf(field("login.userName")), Qt::Key_Return);
        EXPECT_EQ(root->focusWidget(), inputOf(field("login.password")));
        type(field("login.password"), c.password);
        QTest::keyClick(inputOf(field("login.password")), Qt::Key_Return);
        if (c.signsIn) {
            EXPECT_EQ(pageName(), "homeShell");
            EXPECT_EQ(app->user()->text("username"), "admin");
            continue;
        }
        ASSERT_EQ(pageName(), "loginPage");
        EXPECT_EQ(page<LoginPage>()->errorText(), "Wrong user name or password.");
        // After a refusal both inputs keep exactly what was typed, outer blanks included.
        EXPECT_EQ(inputOf(field("login.userName"))->text(), c.user);
        EXPECT_EQ(inputOf(field("login.password"))->text(), c.password);
        EXPECT_FALSE(db().userId());
        // The password is selected in its input: the next typing replaces it.
        EXPECT_EQ(root->focusWidget(), inputOf(field("login.password")));
        // The selection must cover the whole password, so that the single "x" typed next replaces
        // all of it.
        EXPECT_EQ(inputOf(field("login.password"))->selectedText().size(), c.password.size());
        QTest::keyClicks(inputOf(field("login.password")), "x");
        EXPECT_EQ(inputOf(field("login.password"))->text(), "x");
    }
}

// Each text input of setup and the sign-in user name has its picture in
// front of the text.
TEST_F(PagesTest, SetupAndSignInTextInputsHaveLeadingIcons) {
    showRoot();
    for (const char* name : {"setup.unitName", "setup.phone", "setup.address", "setup.ownerName", "setup.userName"}) {
        QLineEdit* input = inputOf(field(name));
        ASSERT_NE(input, nullptr) << name;
        // The picture is an action that belongs to the inner input. The action could exist with an
        // empty icon, so both are checked.
        auto* icon = input->findChild<QAction*>("lineField.icon");
        EXPECT_TRUE(icon && !icon->icon().isNull()) << name << " has no leading icon";
    }
    makeUnitWithAdmin();
    app->refresh();
    QApplication::processEvents();
    ASSERT_EQ(pageName(), "loginPage");
    auto* icon = inputOf(field("login.userName"))->findChild<QAction*>("lineField.icon");
    EXPECT_TRUE(icon && !icon->icon().isNull()) << "the sign-in user name has no leading icon";
}

TEST_F(PagesTest, SignInNeedsBothFields) {
    makeUnitWithAdmin();
    showRoot();
    // Blanks count as no user name. Both fields report at the same time, and the form stops before
    // any sign-in, so the page's own error stays empty.
    type(field("login.userName"), "   ");
    qobject_cast<QPushButton*>(field("login.submit"))->click();
    EXPECT_EQ(messageOf(field("login.userName")), "User name is required");
    EXPECT_EQ(messageOf(field("login.password")), "Password is required");
    EXPECT_EQ(page<LoginPage>()->errorText(), "") << "no sign-in was tried";
    EXPECT_EQ(pageName(), "loginPage");
}

// --- change password ------------------------------------------------------------

TEST_F(PagesTest, ChangePasswordKeepsTheDialogOnAWrongCurrentPassword) {
    makeUnitWithAdmin();
    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    showRoot();
    ASSERT_EQ(pageName(), "homeShell");
    // The admin is the only user, so the query needs no condition.
    const QString before = db().scalar("SELECT password_hash FROM users").toString();
    int closedRuns = 0;
    // The callback is counted to show that it runs once when the dialog closes, and not after a
    // refused attempt.
    QPointer<ChangePasswordDialog> dialog = showChangePassword(root->page(), [&] { ++closedRuns; });
    ASSERT_FALSE(dialog.isNull());
    auto* d = dialog.data();
    // The fields belong to the dialog, so they are looked up from there and not from the page.
    auto f = [d](const char* name) { return d->findChild<QWidget*>(QString::fromLatin1(name)); };

    // Two things are wrong here: the current password and the confirmation. The mismatch is found
    // first, so the current password is not tried yet and the dialog shows no general error.
    type(f("changePassword.current"), "admin124");
    type(f("changePassword.next"), "newpass1");
    type(f("changePassword.confirm"), "newpass2");
    QTest::keyClick(inputOf(f("changePassword.confirm")), Qt::Key_Return);
    EXPECT_EQ(messageOf(f("changePassword.confirm")), "Passwords do not match");
    EXPECT_EQ(d->errorText(), "");

    // With the form now valid, the current password is checked and refused. The dialog stays open,
    // and the stored hash must be the same as before.
    type(f("changePassword.confirm"), "newpass1");
    QTest::keyClick(inputOf(f("changePassword.confirm")), Qt::Key_Return);
    EXPECT_EQ(d->errorText(), "Current password is wrong.");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(inputOf(f("changePassword.next"))->text(), "newpass1") << "inputs kept";
    EXPECT_EQ(db().scalar("SELECT password_hash FROM users").toString(), before);
    EXPECT_EQ(closedRuns, 0);

    // Enter in any field presses "Save", never "Cancel".
    type(f("changePassword.current"), authfix::kAdminPassword);
    // Only the current password is typed again. The save relies on the new password and its
    // confirmation still being in their fields.
    QTest::keyClick(inputOf(f("changePassword.current")), Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(closedRuns, 1);
    // The success message appears in the main window, because the dialog has closed by then.
    EXPECT_EQ(MessageBar::of(root->window())->text(), "Password changed.");
    app->logout();
    // The old password must fail and the new one work, which shows that the hash was really
    // replaced and not only that the dialog closed.
    EXPECT_THROW(app->auth().login("admin", authfix::kAdminPassword), AppError);
    EXPECT_NO_THROW(app->auth().login("admin", "newpass1"));
}

}  // namespace
