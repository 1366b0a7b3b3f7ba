// The server half of the "Backup & Server" screen: connecting, the server
// card with its errors, Sync Now, Disconnect, and the PCs of the unit with
// Add PC, driven through the widgets against the sync server double.
#include "core/app.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/line_field.h"
#include "data/clock.h"
#include "data/sync_service.h"
#include "features/system/restore_flow.h"
#include "features/system/system_page.h"
#include "features/system/system_pcs.h"
#include "support/auth_fixture.h"
#include "support/fake_file_dialogs.h"
#include "support/shown_dialog.h"
#include "support/system_page_fixture.h"
#include "support/sync_server_double.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include <ostream>

// Drives the server part of the page against a double of the sync server: each test sets up the
// connection, presses buttons or keys and compares labels, dialogs and the requests the double
// received. A hook on the double can hold a request, which freezes the page halfway so its busy
// state can be checked, or answer with an error. To let things go on, a test calls release() and
// waits until the page or the service is idle. connectDirectly writes the settings past the
// connect flow, so it runs before open() or is followed by a refresh.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Returns false after 20 seconds instead of failing by itself, so callers wrap it in ASSERT_TRUE
// to stop there.
bool waitFor(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, 20000); }

QString labelText(QWidget* in, const QString& name) {
    auto* l = in->findChild<QLabel*>(name);
    // A missing label gives a text such as "<no addPc.note>", so the comparison fails and names
    // the label instead of crashing on null.
    return l ? l->text() : QStringLiteral("<no ") + name + '>';
}

class SystemServerTest : public SystemPageFixture {
protected:
    void SetUp() override {
        // Comes before the base set-up, so that it already holds for passwords hashed there.
        authfix::useFastHashes();
        SystemPageFixture::SetUp();
    }
    // This PC connected to the double, with nothing waiting to be sent.
    void connectDirectly() {
        db().setSetting("server_url", server.url());
        db().setSetting("server_token", server.token);
        // Empties the queue that the set-up filled, so a later count of waiting changes starts
        // from zero.
        db().exec("DELETE FROM sync_outbox");
    }
    // Does nothing unless the variable names a folder. Otherwise the theme is applied first and
    // pending events are handled, so the picture shows the final layout.
    void shoot(const QString& name, QWidget* what) {
        const QByteArray dir = qgetenv("LOOMDESK_SHOT_DIR");
        if (dir.isEmpty()) return;
        theme::apply(*qApp);
        QApplication::processEvents();
        what->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
    // Three PCs: this one, a blocked one without a name and another.
    void threeDevices() {
        server.devicesList = QJsonArray{
            QJsonObject{{"id", *db().setting("device_id")}, {"device_code", "A"}, {"pc_name", "OFFICE-PC"},
                        {"is_active", true}, {"last_seen_at", "2026-12-26T03:30:00.000Z"}},
            QJsonObject{{"id", "dev-c"}, {"device_code", "C"}, {"pc_name", ""}, {"is_active", false},
                        {"last_seen_at", QJsonValue()}},
            QJsonObject{{"id", "dev-b"}, {"device_code", "B"}, {"pc_name", "<b>SHOP</b>"}, {"is_active", true},
                        {"last_seen_at", "2026-12-26T04:00:00.000Z"}},
        };
    }

    SyncServerDouble server;
};

TEST_F(SystemServerTest, ConnectCardConnectsWithTheKeyAndKeepsItAfterARefusal) {
    open();
    ASSERT_TRUE(page_->connectCard()->isVisible());
    EXPECT_FALSE(page_->serverCard()->isVisible());
    EXPECT_FALSE(page_->pcsCard()->isVisible());
    EXPECT_EQ(labelText(page_->connectCard(), "system.connectNote"),
              "Not connected. The app works fully on this PC. Connect a server only to use the same data on more PCs.");
    EXPECT_EQ(page_->addressField()->input()->placeholderText(), "192.168.1.10");
    EXPECT_EQ(page_->keyField()->input()->echoMode(), QLineEdit::Password);
    shoot("system-connect.png", root.get());

    // Typed and sent from the keyboard: Enter in the address goes on to the
    // key, Enter in the key connects.
    page_->addressField()->input()->setFocus();
    QTest::keyClicks(page_->addressField()->input(), server.url());
    QTest::keyClick(page_->addressField()->input(), Qt::Key_Return);
    // Enter in the first field must move on without connecting, as the key is still empty.
    EXPECT_EQ(root->focusWidget(), page_->keyField()->input());
    QTest::keyClicks(page_->keyField()->input(), "wrong");
    QTest::keyClick(page_->keyField()->input(), Qt::Key_Return);
    // Busy while the server is asked.
    EXPECT_TRUE(page_->busy());
    EXPECT_EQ(page_->connectButton()->text(), "Please wait...");
    EXPECT_FALSE(page_->connectButton()->isEnabled());
    // The answer comes through the event loop, so the bar may be read once the page is no longer
    // busy.
    ASSERT_TRUE(waitFor([&] { return !page_->busy(); }));
    EXPECT_TRUE(bar()->isError());
    EXPECT_EQ(bar()->text(), "The server key is not correct.");
    // The refused key stays in the field, so a typing mistake can be corrected without entering it
    // again.
    EXPECT_EQ(page_->keyField()->input()->text(), "wrong");
    EXPECT_EQ(page_->connectButton()->text(), "Connect");
    EXPECT_TRUE(page_->connectCard()->isVisible());

    // While every row is queued the page stays busy and shows how far the
    // queueing has come.
    bool sawQueueing = false;
    QStringList progress;
    // The page is the context object, so the connection ends with it.
    QObject::connect(&app->sync(), &SyncService::changed, page_, [&] {
        // The signal also comes at other stages of connecting; those do not concern the queueing.
        if (!app->sync().queueing()) return;
        // Runs before the flag is set, so one picture is taken, at the first such notice.
        if (!sawQueueing) shoot("system-connecting.png", root.get());
        sawQueueing = true;
        EXPECT_TRUE(page_->queueProgressLabel()->isVisible());
        EXPECT_EQ(page_->connectButton()->text(), "Please wait...");
    });
    // Records the label and not the signal's number, so the page's own slot must have updated the
    // text by then.
    QObject::connect(&app->sync(), &SyncService::queueProgress, page_,
                     [&] { progress << page_->queueProgressLabel()->text(); });
    // The spaces around the key stand for a careless paste; connecting has to work in spite of
    // them.
    page_->keyField()->input()->setText(" key-1 ");
    page_->connectButton()->click();
    ASSERT_TRUE(waitFor([&] { return !page_->busy(); }));
    EXPECT_TRUE(sawQueueing);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), "Preparing the data for the server: 0%");
    EXPECT_EQ(progress.last(), "Preparing the data for the server: 100%");
    EXPECT_FALSE(page_->queueProgressLabel()->isVisible());
    EXPECT_FALSE(bar()->isError());
    EXPECT_EQ(bar()->text(), "Connected. All data is on the server.");
    // After a success the key is cleared, in contrast to the refusal above.
    EXPECT_TRUE(page_->keyField()->input()->text().isEmpty());
    EXPECT_FALSE(page_->connectCard()->isVisible());
    EXPECT_TRUE(page_->serverCard()->isVisible());
    EXPECT_TRUE(page_->pcsCard()->isVisible());
    EXPECT_EQ(page_->serverLabel()->text(), "Address: " + server.url() + "     This PC: A");
    EXPECT_EQ(page_->syncLabel()->text(), "Last sync: 26-Dec-2026 09:05 AM     Everything is sent.");
    // Shows that rows really went to the server, which the message alone would not prove.
    EXPECT_FALSE(server.pushed.isEmpty());
}

TEST_F(SystemServerTest, SyncNowFollowsTheRunAndTheServerCardShowsItsErrors) {
    connectDirectly();
    open();
    EXPECT_EQ(page_->syncNowButton()->text(), "Sync Now");
    EXPECT_TRUE(page_->syncError()->text().isEmpty());
    EXPECT_FALSE(page_->syncError()->isVisible());

    // A run started by the timer shows without any press, and ends so.
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        // Holds just the pull, so the run gets that far and then stands still while the button is
        // checked.
        if (r.path == QLatin1String("/api/sync/pull")) return DoubleReply::held();
        return std::nullopt;
    };
    // Called on the service, not through the button, because the page has to follow runs it did
    // not start.
    app->sync().trySync();
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(page_->syncNowButton()->text(), "Syncing...");
    EXPECT_FALSE(page_->syncNowButton()->isEnabled());
    // Taken off before the release, so that a further pull is not held again and the run can end.
    server.hook = nullptr;
    server.release();
    // Waits for the service, since the page did not start this run and its busy state says nothing
    // about it.
    ASSERT_TRUE(waitFor([&] { return !app->sync().running(); }));
    EXPECT_EQ(page_->syncNowButton()->text(), "Sync Now");
    EXPECT_TRUE(page_->syncNowButton()->isEnabled());
    EXPECT_EQ(page_->syncLabel()->text(), "Last sync: 26-Dec-2026 09:05 AM     Everything is sent.");

    // A failed run and a clock that is off show in their boxes until a
    // good run clears the error.
    server.time = QDateTime(QDate(2026, 12, 26), QTime(9, 5, 30)).toUTC().addSecs(-600).toString(Qt::ISODateWithMs);
    // Queues one change, so the next run has something to push and meets the failing answer.
    db().tx([&] { db().insert("colors", Row{{"name", "Waiting"}}); });
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        // An HTML page instead of JSON, as some other web server might send. The sentence shown is
        // made from the status 500.
        if (r.path == QLatin1String("/api/sync/push")) return DoubleReply(500, "<html></html>");
        return std::nullopt;
    };
    page_->syncNowButton()->click();
    ASSERT_TRUE(waitFor([&] { return !page_->busy(); }));
    EXPECT_TRUE(bar()->isError());
    EXPECT_EQ(bar()->text(), SyncClient::notVelmoraText(500));
    EXPECT_EQ(page_->syncError()->text(), SyncClient::notVelmoraText(500));
    // The failed run keeps the earlier time, and the change it could not send stays in the queue.
    EXPECT_EQ(page_->syncLabel()->text(), "Last sync: 26-Dec-2026 09:05 AM     1 changes waiting to be sent.");
    server.hook = nullptr;
    page_->syncNowButton()->click();
    ASSERT_TRUE(waitFor([&] { return !page_->busy(); }));
    EXPECT_EQ(bar()->text(), "Sync complete.");
    EXPECT_TRUE(page_->syncError()->text().isEmpty());
    // The run succeeded and the sync error is gone, yet the warning stays: a clock that is off
    // does not make the sync fail.
    EXPECT_EQ(page_->clockWarning()->text(),
              "The clock of this PC is 10 minutes ahead of the server. Please correct the date and time.");
    EXPECT_TRUE(page_->clockWarning()->isVisible());
}

TEST_F(SystemServerTest, AViewOnlyUserHasOnlyBackupNowSyncNowAndShow) {
    signInWithSystem(false);
    open();
    // Checked before the connection is set, while the connect card is the one on show.
    EXPECT_FALSE(page_->connectButton()->isEnabled());
    connectDirectly();
    app->refresh();
    EXPECT_TRUE(page_->backupNowButton()->isEnabled());
    EXPECT_FALSE(page_->changeFolderButton()->isEnabled());
    EXPECT_FALSE(page_->restoreButton()->isEnabled());
    EXPECT_TRUE(page_->syncNowButton()->isEnabled());
    EXPECT_FALSE(page_->disconnectButton()->isEnabled());
    EXPECT_TRUE(page_->pcsCard()->showButton()->isEnabled());
    EXPECT_FALSE(page_->pcsCard()->addButton()->isEnabled());
    threeDevices();
    page_->pcsCard()->showButton()->click();
    ASSERT_TRUE(waitFor([&] { return page_->pcsCard()->rows().size() == 3; }));
    // The row of this PC has no action button, so a row without one is passed over.
    for (QWidget* row : page_->pcsCard()->rows())
        if (auto* b = row->findChild<QPushButton*>("system.device.action")) EXPECT_FALSE(b->isEnabled());
}

TEST_F(SystemServerTest, PcsCardListsThePcsWhenAskedAndBlocksOne) {
    connectDirectly();
    threeDevices();
    open();
    PcsCard* pcs = page_->pcsCard();
    EXPECT_EQ(pcs->showButton()->text(), "Show");
    EXPECT_TRUE(pcs->hint()->isVisible());
    EXPECT_EQ(pcs->hint()->text(), "Use \"Add PC\" to get a code for a new PC.");
    // Opening the page must cost no request for the list; that waits for the button.
    EXPECT_TRUE(server.to("/api/devices").isEmpty()) << "asked before the user did";

    // The first request shows a bar while it loads.
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        if (r.path == QLatin1String("/api/devices")) return DoubleReply::held();
        return std::nullopt;
    };
    pcs->showButton()->click();
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(pcs->progress()->isVisible());
    EXPECT_FALSE(pcs->hint()->isVisible());
    // A released request gets the double's normal answer, here the three devices, although the
    // hook is still in place.
    server.release();
    ASSERT_TRUE(waitFor([&] { return pcs->rows().size() == 3; }));
    EXPECT_FALSE(pcs->progress()->isVisible());
    EXPECT_EQ(pcs->showButton()->text(), "Refresh");

    const QList<QWidget*> rows = pcs->rows();
    EXPECT_EQ(labelText(rows[0], "system.device.badge"), "A");
    EXPECT_EQ(labelText(rows[0], "system.device.title"), "OFFICE-PC");
    EXPECT_EQ(labelText(rows[0], "system.device.thisPc"), "This PC");
    // A PC must not be able to block itself, so its own row offers no button.
    EXPECT_EQ(rows[0]->findChild<QPushButton*>("system.device.action"), nullptr);
    EXPECT_EQ(labelText(rows[1], "system.device.title"), "PC C");
    EXPECT_EQ(labelText(rows[1], "system.device.subtitle"), QString::fromUtf8("Blocked  •  Last sent: Never"));
    EXPECT_EQ(rows[1]->findChild<QPushButton*>("system.device.action")->text(), "Allow");
    // A name from the server is shown as it stands.
    EXPECT_EQ(labelText(rows[2], "system.device.title"), "<b>SHOP</b>");
    EXPECT_EQ(rows[2]->findChild<QLabel*>("system.device.title")->textFormat(), Qt::PlainText);
    // The stored time is 04:00 UTC and the clock time shown depends on the local zone, so the
    // comparison stops after the date.
    EXPECT_TRUE(labelText(rows[2], "system.device.subtitle").startsWith("Last sent: 26-Dec-2026 "));
    QPushButton* block = rows[2]->findChild<QPushButton*>("system.device.action");
    EXPECT_EQ(block->text(), "Block");
    shoot("system-pcs.png", root.get());

    // Block: the server is told, then the list is asked for again; while
    // that request runs the old list stays.
    const qsizetype asked = server.to("/api/devices").size();
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        // Matches the exact path, so the request to /api/devices/active passes and just the reload
        // of the list is held.
        if (r.path == QLatin1String("/api/devices")) return DoubleReply::held();
        return std::nullopt;
    };
    block->click();
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    const SeenRequest active = server.to("/api/devices/active").last();
    // The whole body is compared, which also fixes the order of the fields and that false means
    // blocked.
    EXPECT_EQ(active.body, R"({"id":"dev-b","active":false})");
    EXPECT_EQ(server.to("/api/devices").size(), asked + 1);
    EXPECT_EQ(pcs->rows().size(), 3);
    // The bar belongs to the first load, when there are no rows to look at yet.
    EXPECT_FALSE(pcs->progress()->isVisible());
    server.hook = nullptr;
    server.release();
    ASSERT_TRUE(waitFor([&] { return !page_->busy(); }));

    // A failed list shows its error inside the card.
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        if (r.path == QLatin1String("/api/devices")) return DoubleReply(500, "<html></html>");
        return std::nullopt;
    };
    pcs->showButton()->click();
    ASSERT_TRUE(waitFor([&] { return !pcs->error()->text().isEmpty(); }));
    EXPECT_EQ(pcs->error()->text(), SyncClient::notVelmoraText(500));
    // After a failure the old rows go, so an outdated list does not stand beside the error.
    EXPECT_TRUE(pcs->rows().isEmpty());
}

TEST_F(SystemServerTest, AddPcSyncsThenShowsTheCodeToCopy) {
    connectDirectly();
    open();
    PcsCard* pcs = page_->pcsCard();
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        // Holds the request for the code, which makes it possible to see what was sent before it.
        if (r.path == QLatin1String("/api/devices/code")) return DoubleReply::held();
        return std::nullopt;
    };
    pcs->addButton()->click();
    EXPECT_TRUE(page_->busy());
    EXPECT_FALSE(pcs->addButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    // The pull has to be there while the code request still waits, which proves the order of the
    // two.
    EXPECT_FALSE(server.to("/api/sync/pull").isEmpty()) << "no sync before the code";
    server.hook = nullptr;
    server.release();
    // The dialog opens by itself when the code arrives, so there is nothing further to press.
    ASSERT_TRUE(waitFor([&] { return shownDialog("addPcDialog") != nullptr; }));
    QDialog* dialog = shownDialog("addPcDialog");
    EXPECT_EQ(dialog->windowTitle(), "Add a new PC");
    EXPECT_TRUE(page_->busy()) << "Add PC ends when its dialog is closed";
    EXPECT_EQ(labelText(dialog, "addPc.steps"),
              "1. Install and open the app on the new PC.\n2. Choose \"Connect to existing unit\".\n"
              "3. Enter this address and code:");
    EXPECT_EQ(labelText(dialog, "addPc.address"), server.url());
    auto* code = dialog->findChild<QLabel*>("addPc.code");
    EXPECT_EQ(code->text(), server.nextCode);
    // The code is set apart with 3 units of letter spacing, so that it can be read out and typed
    // on the other PC.
    EXPECT_EQ(code->font().letterSpacing(), 3);
    EXPECT_TRUE(code->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(labelText(dialog, "addPc.note"), "The code works once, for 30 minutes.");
    shoot("system-addpc.png", dialog);

    dialog->findChild<QPushButton*>("addPc.copy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), server.nextCode);
    // Copying must not close the dialog, because the address still has to be read from it.
    EXPECT_TRUE(dialog->isVisible());
    // Enter closes it, and the list is asked for.
    const qsizetype asked = server.to("/api/devices").size();
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(shownDialog("addPcDialog"), nullptr);
    ASSERT_TRUE(waitFor([&] { return server.to("/api/devices").size() == asked + 1; }));
    EXPECT_FALSE(page_->busy());
    // The bar may show a success or nothing; an error is what must not be there.
    EXPECT_FALSE(bar()->isVisible() && bar()->isError());
}

TEST_F(SystemServerTest, DisconnectAsksFirst) {
    connectDirectly();
    open();
    page_->disconnectButton()->click();
    QDialog* ask = shownDialog("confirmDialog");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Disconnect from the server?");
    EXPECT_EQ(labelText(ask, "confirmDialog.message"),
              "This PC keeps its data but stops sharing it. The server key is needed to connect again.");
    EXPECT_EQ(ask->findChild<QPushButton*>("confirmDialog.confirm")->text(), "Disconnect");
    ask->findChild<QPushButton*>("confirmDialog.cancel")->click();
    // After Cancel the connection is still there, so the second press below starts from the same
    // state.
    EXPECT_TRUE(app->sync().connected());

    page_->disconnectButton()->click();
    shownDialog("confirmDialog")->findChild<QPushButton*>("confirmDialog.confirm")->click();
    ASSERT_TRUE(waitFor([&] { return !page_->busy(); }));
    EXPECT_FALSE(app->sync().connected());
    // Disconnecting gives up the connection but keeps the address, so the key is what has to be
    // entered again.
    EXPECT_EQ(db().setting("server_url"), server.url());
    EXPECT_TRUE(page_->connectCard()->isVisible());
    EXPECT_FALSE(page_->serverCard()->isVisible());
    EXPECT_FALSE(page_->pcsCard()->isVisible());
}

TEST_F(SystemServerTest, EnterOnTheDisconnectQuestionCancels) {
    connectDirectly();
    open();
    page_->disconnectButton()->click();
    QDialog* ask = shownDialog("confirmDialog");
    ASSERT_NE(ask, nullptr);
    // The key goes to the focused button if there is one, so this tests which answer the dialog
    // offers first.
    QTest::keyClick(ask->focusWidget() ? ask->focusWidget() : ask, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownDialog("confirmDialog"), nullptr);
    // A page that is not busy shows that no disconnect was started in the background either.
    EXPECT_FALSE(page_->busy());
    EXPECT_TRUE(app->sync().connected());
}

TEST_F(SystemServerTest, ScreensAt1280x720) {
    // Without a folder for the pictures there is nothing to do, so the test is reported as skipped
    // and not as passed.
    if (qgetenv("LOOMDESK_SHOT_DIR").isEmpty()) GTEST_SKIP() << "set LOOMDESK_SHOT_DIR to look at the screens";
    connectDirectly();
    threeDevices();
    server.time = QDateTime(QDate(2026, 12, 26), QTime(9, 5, 30)).toUTC().addSecs(-600).toString(Qt::ISODateWithMs);
    // One waiting change is needed, so that the run sends a push and gets the refusal below.
    db().tx([&] { db().insert("colors", Row{{"name", "Waiting"}}); });
    open();
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        // A JSON body with an error gives the card the server's own sentence, unlike the HTML
        // answers used in the other tests.
        if (r.path == QLatin1String("/api/sync/push")) return DoubleReply(403, R"({"error":"This PC has been blocked on the server."})");
        return std::nullopt;
    };
    page_->syncNowButton()->click();
    ASSERT_TRUE(waitFor([&] { return !page_->busy(); }));
    // Removed once the failed run has ended; the error stays on the card while the list is loaded
    // for the same picture.
    server.hook = nullptr;
    page_->pcsCard()->showButton()->click();
    ASSERT_TRUE(waitFor([&] { return page_->pcsCard()->rows().size() == 3; }));
    shoot("system-server.png", root.get());

    // Shows the busy dialog by itself, as a real restore would replace the data and might end
    // before the picture is taken.
    auto* busy = new RestoreBusy(root.get());
    busy->setAttribute(Qt::WA_DeleteOnClose);
    busy->show();
    QApplication::processEvents();
    shoot("system-restoring.png", busy);
    // Closed through finish(), because the dialog does not give way to an ordinary close while it
    // counts as busy.
    busy->finish();
}

}  // namespace
