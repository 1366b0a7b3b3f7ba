// Joining this PC to another PC's unit from the setup page.
#include "core/app.h"
#include "features/auth/join_dialog.h"
#include "core/widgets/line_field.h"
#include "features/auth/login_page.h"
#include "main/root_view.h"
#include "support/auth_fixture.h"
#include "support/backup_wait.h"
#include "support/sync_server_double.h"
#include "support/temp_db.h"

#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Must stay outside the unnamed namespace: GoogleTest finds it by argument-dependent lookup, and
// QString belongs to the global namespace. With it a failed comparison shows the text itself in
// quotes.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Widgets dropped with deleteLater() wait for a DeferredDelete event, which a plain
// processEvents() call may leave in the queue. Sending them here makes the deletion happen now,
// for all receivers.
void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs the event loop until ready() holds (with a generous safety limit).
void waitUntil(const std::function<bool()>& ready) {
    // Returns without a word when the time runs out, so a caller has to check the awaited state
    // again afterwards. The condition is tested once before the loop starts; if it already holds,
    // no event is handled here.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready()) loop.quit();
    });
    poll.start(5);
    // The loop is the timer's context object, so an early finish destroys the loop and drops this
    // pending quit with it.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!ready()) loop.exec();
}

// A PC without a unit on its setup page, and a first PC whose unit the
// server double hands out.
class JoinTest : public ::testing::Test {
protected:
    // The first PC's unit has to exist before its rows and id are copied into the server double.
    // The joining App opens its own database file in the temporary folder and gets nothing from
    // the source directly.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        authfix::useFastHashes();
        authfix::setUpUnit(*source, "Rangrez Stitching");
        server.addRowsFrom(*source);
        server.unitId = source->unitId();
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        root = std::make_unique<LoomdeskApp>(*app, appPages());
        root->resize(1280, 720);
        root->show();
    }
    void TearDown() override {
        // The root view was built on a reference to *app, so it goes first, then the deletions it
        // left pending, and the App last.
        root.reset();
        processDeletes();
        app.reset();
    }

    // Clicks the real button and looks for the dialog under the page straight away, so the dialog
    // must be created during the click. EXPECT with a manual return is used because ASSERT macros
    // cannot leave a function that returns a value.
    JoinDialog* openDialog() {
        auto* choice = root->page()->findChild<QPushButton*>("setup.connect");
        EXPECT_NE(choice, nullptr);
        if (!choice) return nullptr;
        QTest::mouseClick(choice, Qt::LeftButton);
        return root->page()->findChild<JoinDialog*>();
    }
    // The name belongs to the surrounding LineField, and the editor inside it is returned. An
    // unknown name dereferences null.
    static QLineEdit* input(JoinDialog* d, const char* name) {
        return d->findChild<LineField*>(QString::fromLatin1(name))->input();
    }
    static QPushButton* button(JoinDialog* d, const char* name) {
        return d->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Declared first and so destroyed last, which keeps the folder in place until everything using
    // its files is gone.
    QTemporaryDir tmp;
    TempDb source;
    SyncServerDouble server;
    std::unique_ptr<App> app;
    std::unique_ptr<LoomdeskApp> root;
};

}  // namespace

TEST_F(JoinTest, AFailedJoinShowsTheSentenceAndKeepsTheInputs) {
    JoinDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->windowTitle(), "Connect to existing unit");
    EXPECT_EQ(input(d, "join.address")->placeholderText(), "192.168.1.10");
    EXPECT_EQ(d->focusWidget(), input(d, "join.address"));
    EXPECT_TRUE(d->errorText().isEmpty());

    struct Case {
        const char* label;
        QString address;
        QString error;
    };
    server.joinCode = QStringLiteral("QQQQ-0000");  // the code typed below is refused
    // An empty sentence: whatever the service says, as long as it says it.
    const QList<Case> cases{
        {"blank address", "   ", "Enter the server address."},
        {"a refused code", server.url(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        input(d, "join.address")->setText(c.address);
        input(d, "join.code")->setText(QStringLiteral("ABCD-1234"));
        QTest::keyClick(input(d, "join.code"), Qt::Key_Return);
        // The blank address may be refused at once, while the refused code needs an answer from
        // the server; waiting on isBusy() covers both.
        waitUntil([&] { return !d->isBusy(); });
        ASSERT_FALSE(d->isBusy());
        EXPECT_TRUE(d->isVisible());
        // The exact sentence is compared for the blank address; for the refused code the check
        // below just asks for some text.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(d->errorText(), c.error);
        }
        EXPECT_FALSE(d->errorText().isEmpty());
        EXPECT_EQ(input(d, "join.address")->text(), c.address);
        EXPECT_EQ(input(d, "join.code")->text(), "ABCD-1234");
        EXPECT_TRUE(button(d, "join.connect")->isEnabled());
        EXPECT_TRUE(button(d, "join.cancel")->isEnabled());
    }
    // A refused join must leave no trace: no unit id in the database, and the setup page still in
    // place.
    EXPECT_FALSE(app->db().setting("unit_id"));
    EXPECT_EQ(root->page()->objectName(), "setupPage");

    button(d, "join.cancel")->click();
    EXPECT_FALSE(d->isVisible());
}

TEST_F(JoinTest, WhileBusyNothingStartsTwiceAndTheDialogStays) {
    // Join requests never get an answer, which holds the dialog in its busy state for the whole
    // test. For other paths nullopt means the hook supplies no reply.
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        if (r.path.contains(QLatin1String("join"))) return DoubleReply::never();
        return std::nullopt;
    };
    JoinDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    input(d, "join.address")->setText(server.url());
    input(d, "join.code")->setText(QStringLiteral("ABCD-1234"));
    button(d, "join.connect")->click();
    ASSERT_TRUE(d->isBusy());
    // The first request must have arrived before the keys below are tried, or the count of one
    // would prove nothing.
    waitUntil([&] { return !server.seen.isEmpty(); });
    EXPECT_FALSE(button(d, "join.connect")->isEnabled());
    EXPECT_FALSE(button(d, "join.cancel")->isEnabled());
    EXPECT_TRUE(d->findChild<QProgressBar*>("join.progress")->isVisibleTo(d));

    // Return would submit again and Escape would normally reject a QDialog; neither may have an
    // effect while busy.
    QTest::keyClick(input(d, "join.code"), Qt::Key_Return);
    QTest::keyClick(d, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.seen.size(), 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->isBusy());
}

TEST_F(JoinTest, ASuccessfulJoinLeadsToSignInWithABackup) {
    JoinDialog* d = openDialog();
    ASSERT_NE(d, nullptr);
    input(d, "join.address")->setText(server.url());
    input(d, "join.code")->setText(server.joinCode);
    button(d, "join.connect")->click();
    // The page is tested for null first, as this condition is evaluated repeatedly while the root
    // view changes pages. The dialog pointer is not used again after this.
    waitUntil([&] { return root->page() && root->page()->objectName() == "loginPage"; });
    auto* login = qobject_cast<LoginPage*>(root->page());
    ASSERT_NE(login, nullptr);
    // This PC had no unit, so the name can only have come over from the source unit by way of the
    // server.
    EXPECT_EQ(login->title(), "Rangrez Stitching");
    EXPECT_EQ(app->db().setting("unit_id"), source->unitId());
    // The closed dialog may still be waiting for its deferred deletion, and would be found as a
    // child until that has run.
    processDeletes();
    EXPECT_TRUE(root->findChildren<JoinDialog*>().isEmpty());
    // The backup has to finish before the folder is listed, or its file might not be there yet.
    backupwait::untilIdle(app->backup());
    EXPECT_FALSE(QDir(app->backupDir()).entryList({"Velmora_auto_*.db"}, QDir::Files).isEmpty())
        << "the first automatic backup";
}
