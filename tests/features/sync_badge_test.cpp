// The app bar's sync badge: what it shows for each state of the sync and
// backup services, and where a press leads.
#include "core/app.h"
#include "core/format.h"
#include "data/backup.h"
#include "data/sync_service.h"
#include "features/home/home_shell.h"
#include "core/menu.h"
#include "features/home/sync_badge.h"
#include "support/backup_wait.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"
#include "support/sync_server_double.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

// Tests the badge at two levels: a table test hands plain facts to syncLook and compares the kind
// and the tooltip, and a fixture builds a HomeShell with two menu entries and drives the live
// backup and sync services behind it. The fixture's tests write the server settings straight to
// the database, then emit changed by hand or run a sync, and read the badge afterwards. Sync runs
// end through a callback that sets a flag, which waitUntil watches while the event loop turns.
// makeShell has to come before badge(), because shell starts as null.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Kind = SyncLook::Kind;

// What a tooltip shows: rich text is read as Qt reads it.
QString shownTip(const QString& tip) {
    // Undoes escaping, so a tip written as "&lt;b&gt;" inside rich text compares equal to the
    // plain sentence holding "<b>".
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// Runs the event loop until ready() holds (with a generous safety limit).
void waitUntil(const std::function<bool()>& ready) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready()) loop.quit();
    });
    poll.start(5);
    // The limit just ends the loop and reports nothing, so callers must check their own flag
    // afterwards. With the loop as context, a leftover shot dies with it.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // Asked once before the loop starts: a callback that has already run must not cost a wait for
    // the first poll.
    if (!ready()) loop.exec();
}

// Port 0 lets the system pick a free port. The probe stops listening when it goes out of scope, so
// the returned address has nothing behind it and a connection is refused.
QString closedAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:") + QString::number(probe.serverPort());
}

}  // namespace

TEST(SyncLookTest, ChoosesIconAndTooltipInOrder) {
    const QString stamp = QStringLiteral("2026-06-01T10:00:00.000Z");
    struct Case {
        const char* label;
        // The braces below fill the facts in this order: connected, sync error, clock warning,
        // backup failure, syncing, last sync.
        SyncFacts facts;
        Kind kind;
        QString tip;
    };
    const std::optional<QString> none;
    // The cases run down the order of precedence: each problem case drops the fact that won before
    // it and keeps the weaker ones set. With the sync error gone, "clock off" must win over "disk
    // full", although a run is also going on.
    const QList<Case> cases{
        {"not connected, all well", {false, none, none, none, false, none}, Kind::hidden, {}},
        {"not connected: sync problems do not show",
         {false, QString("sync failed"), QString("clock off"), none, true, stamp}, Kind::hidden, {}},
        {"not connected, backup failed", {false, QString("sync failed"), none, QString("disk full"), false, none},
         Kind::backupWarning, "disk full"},
        {"the sync error comes first",
         {true, QString("sync failed"), QString("clock off"), QString("disk full"), true, stamp}, Kind::problem,
         "sync failed"},
        {"then the clock warning", {true, none, QString("clock off"), QString("disk full"), true, stamp},
         Kind::problem, "clock off"},
        {"then the backup failure", {true, none, none, QString("disk full"), true, stamp}, Kind::problem,
         "disk full"},
        {"syncing", {true, none, none, none, true, stamp}, Kind::syncing, "Syncing..."},
        {"never synced", {true, none, none, none, false, none}, Kind::synced, "Last sync: Never"},
        {"synced before", {true, none, none, none, false, stamp}, Kind::synced, "Last sync: " + showStamp(stamp)},
    };
    for (const Case& c : cases) {
        const SyncLook look = syncLook(c.facts);
        EXPECT_EQ(look.kind, c.kind) << c.label;
        EXPECT_EQ(look.tip, c.tip) << c.label;
    }
    // An empty result would make both sides of the last case read "Last sync: " and match without
    // proving anything.
    EXPECT_NE(showStamp(stamp), QString()) << "the stamp must be readable for the last case to mean anything";
}

class SyncBadgeTest : public AppFixture {
protected:
    // Asked from the shell at each call, because a test may delete the shell and build another.
    SyncBadge* badge() { return shell->syncBadge(); }

    void makeShell() {
        for (const char* key : {"dashboard", "system"}) {
            MenuEntry e;
            e.key = key;
            e.label = key;
            // The result is dereferenced unchecked, so a key used here must have a menu group.
            e.group = *menuGroupOf(key);
            // The dashboard entry stays without a module; this difference is what the role test
            // depends on.
            if (QString(key) == "system") e.module = QStringLiteral("SYSTEM");
            // The key is captured by value. It points to a string literal, so it stays valid when
            // the page is built after the loop.
            e.builder = [key](App&, const OpenEntry&) {
                auto* page = new QLabel(key);
                page->setObjectName(QStringLiteral("page.") + key);
                return page;
            };
            menu.add(e);
        }
        shell = new HomeShell(*app, menu, root.get());
        shell->resize(1280, 720);
        shell->show();
    }
    void connectTo(const QString& url) {
        db().setSetting("server_url", url);
        db().setSetting("server_token", server.token);
        // Starts the run without queued changes left from setting up the data.
        db().tx([&] { db().exec("DELETE FROM sync_outbox"); });
    }

    MenuRegistry menu;
    HomeShell* shell = nullptr;
    SyncServerDouble server;
};

TEST_F(SyncBadgeTest, FollowsTheServicesAndItsTooltipNamesTheState) {
    makeShell();
    ASSERT_NE(badge(), nullptr);
    EXPECT_EQ(badge()->parentWidget(), shell->syncBadgeSpot());
    EXPECT_FALSE(badge()->isVisible()) << "not connected, no backup failure";

    // A failed automatic backup: a regular file stands where the folder goes.
    QDir(app->backupDir()).removeRecursively();
    // This file has the very path of the backup folder, so the folder cannot be created while it
    // exists.
    QFile blocker(app->backupDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    backupwait::autoNow(app->backup());
    ASSERT_TRUE(app->backup().error());
    EXPECT_TRUE(badge()->isVisible());
    EXPECT_EQ(badge()->look().kind, Kind::backupWarning);
    EXPECT_EQ(shownTip(badge()->toolTip()), *app->backup().error());
    // Without this the next automatic backup would fail in the same way.
    ASSERT_TRUE(QFile::remove(app->backupDir()));

    // Connected: the backup failure is the problem until a good backup.
    server.unitId = db().unitId();
    connectTo(server.url());
    emit app->sync().changed();
    // The backup error is still the old one; being connected turns it from a backupWarning into a
    // problem.
    EXPECT_EQ(badge()->look().kind, Kind::problem);
    backupwait::autoNow(app->backup());
    ASSERT_FALSE(app->backup().error());
    EXPECT_EQ(shownTip(badge()->toolTip()), "Last sync: Never");

    // What the badge showed at each notice of the run (heard after the
    // badge, which connected first).
    QStringList shown;
    // Slots run in the order they were connected, so the tooltip is already up to date when it is
    // read here. The lambda holds local variables by reference and is disconnected once the run
    // has ended.
    auto recorder = QObject::connect(&app->sync(), &SyncService::changed, [&] { shown << shownTip(badge()->toolTip()); });
    bool done = false;
    app->sync().trySync([&] { done = true; });
    waitUntil([&] { return done; });
    QObject::disconnect(recorder);
    // This state is gone by the time done is set, so the recorded list is the way to see it.
    EXPECT_TRUE(shown.contains("Syncing...")) << shown.join(" | ").toStdString();
    ASSERT_TRUE(done);
    ASSERT_FALSE(app->sync().error()) << app->sync().error()->toStdString();
    const auto last = app->sync().lastSync();
    ASSERT_TRUE(last);
    EXPECT_EQ(badge()->look().kind, Kind::synced);
    EXPECT_EQ(shownTip(badge()->toolTip()), "Last sync: " + showStamp(*last));

    // A server that is gone: the sync's sentence.
    db().setSetting("server_url", closedAddress());
    done = false;
    app->sync().trySync([&] { done = true; });
    waitUntil([&] { return done; });
    ASSERT_TRUE(app->sync().error());
    EXPECT_EQ(badge()->look().kind, Kind::problem);
    EXPECT_EQ(shownTip(badge()->toolTip()), *app->sync().error());
    EXPECT_TRUE(badge()->isEnabled());

    // The server's own sentence is shown as the text it is, markup and all.
    db().setSetting("server_url", server.url());
    // The double gives this answer to whatever is asked, so the run fails whichever request comes
    // first.
    server.hook = [](const SeenRequest&) -> std::optional<DoubleReply> {
        return DoubleReply(400, R"({"error": "<b>Unit</b> & <i>PC</i> refused"})");
    };
    done = false;
    app->sync().trySync([&] { done = true; });
    waitUntil([&] { return done; });
    ASSERT_TRUE(app->sync().error());
    ASSERT_TRUE(app->sync().error()->contains("<b>Unit</b> & <i>PC</i> refused"));
    // If the badge let the markup through, the tags would vanish and the tip would read "Unit & PC
    // refused".
    EXPECT_EQ(shownTip(badge()->toolTip()), *app->sync().error());
}

TEST_F(SyncBadgeTest, APressOpensBackupAndServerOnlyWithTheSystemRight) {
    struct Case {
        const char* role;
        QString after;
    };
    for (const Case& c : {Case{"Admin", "system"}, Case{"Cashier", "dashboard"}}) {
        SCOPED_TRACE(c.role);
        if (QString(c.role) != "Admin") authfix::signInAs(db(), c.role, QString(c.role).toLower());
        // The old shell was built on this menu, so it goes before the menu is replaced. In the
        // first pass shell is null and the delete does nothing.
        delete shell;
        menu = MenuRegistry();
        makeShell();
        // The token alone is enough here for the badge to show as connected; no address is set.
        db().setSetting("server_token", server.token);
        emit app->sync().changed();
        ASSERT_TRUE(badge()->isVisible());
        QTest::mouseClick(badge(), Qt::LeftButton);
        // For the cashier the press changes nothing: the shell stays on the dashboard it opened
        // with.
        EXPECT_EQ(shell->selected(), c.after);
        EXPECT_EQ(shell->shownKey(), c.after);
    }
}
