// The application state and the root view's choice of page.
#include "core/app.h"
#include "main/root_view.h"
#include "support/auth_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// Sends only the pending deferred deletions, to whatever objects they are for. The tests here run
// no event loop of their own, so a replaced page stays alive until this is called.
void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Each test gets a new database file and an App over it. The root view is left for the test to
// build, since it picks its first page from the data present at that moment. The list of made
// pages lives here because the page factories write to it through the fixture.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        authfix::useFastHashes();
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
    }
    void TearDown() override {
        // The root view holds a reference to the App, so it goes first, then any page still
        // waiting for deletion, and the App last. The temporary directory is a member declared
        // before them and is destroyed after them all.
        root.reset();
        processDeletes();
        app.reset();
    }
    AppDb& db() { return app->db(); }

    // The unit and its first administrator, nobody signed in.
    void makeUnitWithAdmin() {
        db().createUnit("Unit", std::nullopt, std::nullopt);
        app->auth().createFirstAdmin(authfix::kAdminName, "Administrator", authfix::kAdminPassword);
    }
    QString adminId() {
        return db().scalar("SELECT id FROM users WHERE username = ?", {authfix::kAdminName}).toString();
    }

    // Pages that log their making: "setup", "signIn", "home <user id>".
    RootPages loggingPages() {
        RootPages p;
        p.setup = [this](App&) { made << "setup"; return new QWidget; };
        p.signIn = [this](App&) { made << "signIn"; return new QWidget; };
        // A home page made while nobody is signed in would be logged as "home ?" instead of
        // failing inside the factory.
        p.home = [this](App& a) { made << "home " + a.db().userId().value_or("?"); return new QWidget; };
        return p;
    }

    QTemporaryDir tmp;
    std::unique_ptr<App> app;
    std::unique_ptr<LoomdeskApp> root;
    QStringList made;
};

TEST_F(RouterTest, RouteFollowsUnitUsersAndSignIn) {
    // The comparison covers the user id too: for every screen but home it must be empty.
    EXPECT_EQ(route(*app), (Route{Screen::setup, {}})) << "no unit";

    db().createUnit("Unit", std::nullopt, std::nullopt);
    // Creating the unit also stores its id as a setting. The last step of this test removes that
    // setting to get users without a unit.
    ASSERT_TRUE(db().setting("unit_id"));
    EXPECT_EQ(route(*app), (Route{Screen::setup, {}})) << "unit but no users";

    app->auth().createFirstAdmin(authfix::kAdminName, "Administrator", authfix::kAdminPassword);
    EXPECT_EQ(route(*app), (Route{Screen::signIn, {}})) << "nobody signed in";

    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    EXPECT_EQ(route(*app), (Route{Screen::home, adminId()})) << "signed in";

    // A stored id is not enough to reach home: it must belong to a row in users.
    db().setUserId(QStringLiteral("no-such-user"));
    EXPECT_EQ(route(*app), (Route{Screen::signIn, {}})) << "signed-in id without a row";

    // A valid sign-in is put back first, so that the missing unit alone explains the setup route.
    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    db().removeSetting("unit_id");
    EXPECT_EQ(route(*app), (Route{Screen::setup, {}})) << "users but no unit";
}

TEST_F(RouterTest, HomeShellIsMadeAnewForEverySignIn) {
    // The constructor makes the first page at once, before any refresh.
    root = std::make_unique<LoomdeskApp>(*app, loggingPages());
    EXPECT_EQ(made, QStringList{"setup"});

    makeUnitWithAdmin();
    // This refresh, with nobody signed in yet, accounts for the first "signIn" in the log.
    app->refresh();
    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    app->refresh();
    const QString admin = adminId();
    QPointer<QWidget> adminHome = root->page();

    app->refresh();  // the same user: the shell and its state stay
    processDeletes();
    EXPECT_EQ(root->page(), adminHome.data());

    // The user changes with no sign-out between, so the screen stays home and only the user id in
    // the route differs. That alone must replace the shell.
    const QString other = authfix::signInAs(db(), "Cashier", "kiran");
    app->refresh();
    processDeletes();
    EXPECT_TRUE(adminHome.isNull()) << "the previous user's shell is gone";

    app->logout();
    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    app->refresh();

    // The refresh for the same user adds no entry. The second "signIn" comes from logout(), which
    // the test does not follow with a refresh before signing in again.
    EXPECT_EQ(made, (QStringList{"setup", "signIn", "home " + admin, "home " + other, "signIn",
                                 "home " + admin}));
}

TEST_F(RouterTest, PlaceholdersShowDataAsPlainText) {
    makeUnitWithAdmin();
    // With no factories given, the root view falls back to its own placeholder labels.
    root = std::make_unique<LoomdeskApp>(*app, RootPages{});
    EXPECT_EQ(root->page()->objectName(), "loginPlaceholder");

    const QString id = authfix::signInAs(db(), "Cashier", "bilal");
    db().tx([&] { db().update("users", id, Row{{"full_name", "<b>Bilal</b> & Sons"}}); });
    app->refresh();
    auto* label = qobject_cast<QLabel*>(root->page());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->objectName(), "homePlaceholder");
    // text() returns the same string in either format, so the format has to be checked separately
    // to show that the tags are not rendered.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), "Velmora Loomdesk\n<b>Bilal</b> & Sons (Cashier)");
}

// A page may sign out from its own button: it is replaced, and goes away
// only after its handler has returned.
TEST_F(RouterTest, PageThatSignsOutFromItsOwnHandlerIsReplacedSafely) {
    makeUnitWithAdmin();
    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    RootPages pages = loggingPages();
    QPointer<QPushButton> logout;
    pages.home = [&](App& a) {
        auto* page = new QWidget;
        logout = new QPushButton("Logout", page);
        // The page is the context object, so the connection ends with it.
        QObject::connect(logout, &QPushButton::clicked, page, [&a] { a.logout(); });
        return page;
    };
    root = std::make_unique<LoomdeskApp>(*app, pages);
    ASSERT_FALSE(logout.isNull());
    app->setPosDraft(QJsonObject{{"lines", 2}});
    // Counting starts after the draft is set: clearing the user and the draft must together give
    // one notice.
    int changes = 0;
    QObject::connect(app.get(), &App::changed, [&] { ++changes; });

    // click() runs the handler directly, so the page is replaced while its own button is still on
    // the call stack. Deleting the page at once would destroy that button in the middle of its
    // click.
    logout->click();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(db().userId().has_value());
    EXPECT_FALSE(app->posDraft().has_value());
    EXPECT_EQ(root->currentRoute().screen, Screen::signIn);
    processDeletes();
    EXPECT_TRUE(logout.isNull());
}

TEST_F(RouterTest, UserCarriesRoleNameAndOfFindsTheApp) {
    EXPECT_FALSE(app->user().has_value());
    makeUnitWithAdmin();
    app->auth().login(authfix::kAdminName, authfix::kAdminPassword);
    const OptRow user = app->user();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->text("username"), authfix::kAdminName);
    EXPECT_EQ(user->text("role_name"), "Admin");
    // The role name is added behind the columns of the user's own row, which is passed on whole,
    // password hash included.
    EXPECT_EQ(user->keys().last(), "role_name");
    EXPECT_TRUE(user->contains("password_hash"));

    root = std::make_unique<LoomdeskApp>(*app, RootPages{});
    // Two levels below the page, so finding the App means climbing several parents. A widget
    // outside the root view has no App above it and gets an exception.
    auto* deep = new QWidget(new QWidget(root->page()));
    EXPECT_EQ(&App::of(deep), app.get());
    QWidget outside;
    EXPECT_THROW(App::of(&outside), std::logic_error);
}

}  // namespace
