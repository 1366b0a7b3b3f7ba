// The backup card of the "Backup & Server" screen and the restore flow,
// driven through a fake of the host's file dialogs.
#include "core/app.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "data/app_error.h"
#include "data/backup.h"
#include "data/clock.h"
#include "data/factory.h"
#include "features/system/restore_flow.h"
#include "features/system/system_page.h"
#include "platform/file_dialogs.h"
#include "support/auth_fixture.h"
#include "support/backup_wait.h"
#include "support/fake_file_dialogs.h"
#include "support/shown_dialog.h"
#include "support/system_page_fixture.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The file is checked off the event loop behind the busy state, which takes
// every input; the question (or the refusal) comes when the check ends.
QDialog* questionAfterCheck() {
    // Must be called right after the file is answered, while the busy dialog is still up. Without
    // that dialog the check counts as failed and whatever question is shown is returned without
    // waiting.
    QDialog* busy = shownDialog("restoreBusy");
    EXPECT_NE(busy, nullptr) << "no busy state while the backup is checked";
    if (!busy) return shownDialog("confirmDialog");
    EXPECT_EQ(busy->findChild<QLabel*>("restoreBusy.text")->text(), "Checking the backup. Please wait...");
    EXPECT_EQ(QApplication::activeModalWidget(), busy);
    // A question already open here would mean that it did not wait for the check.
    EXPECT_EQ(shownDialog("confirmDialog"), nullptr);
    // The wait turns the event loop, which the end of the check needs. After a refusal no question
    // follows and the caller gets null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shownDialog("restoreBusy"); }, 20000));
    return shownDialog("confirmDialog");
}

QString unitName(AppDb& db) { return db.scalar("SELECT name FROM units LIMIT 1").toString(); }

// Tests call this after making a backup, so that the live data and the copy differ: "Changed"
// means the live data stayed, "Test Unit" means the backup was put in place.
void renameUnit(AppDb& db, const QString& name) {
    db.tx([&] { db.exec("UPDATE units SET name = ?", {name}); });
}

class SystemBackupTest : public SystemPageFixture {
protected:
    // The restore runs off the event loop: the window shows the busy dialog,
    // which takes every input, until the data is in place.
    void expectBusyUntilRestored() {
        QDialog* busy = shownDialog("restoreBusy");
        ASSERT_NE(busy, nullptr) << "no busy state while restoring";
        EXPECT_EQ(QApplication::activeModalWidget(), busy);
        EXPECT_EQ(busy->windowModality(), Qt::ApplicationModal);
        // Neither Esc nor closing ends it while the restore runs.
        QTest::keyClick(busy, Qt::Key_Escape);
        busy->close();
        // The restore signs the user out. With no user left it may already have ended and closed
        // the dialog rightly, so visibility is checked just while someone is signed in.
        if (db().userId()) EXPECT_TRUE(busy->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownDialog("restoreBusy"); }, 20000));
    }
    bool barShown() { return bar()->isVisible(); }
    // A backup of this PC as it is now.
    QString backupOfNow(const QString& name = "saved.db") {
        // The path is chosen by the test, outside the automatic copies, and is later given to the
        // restore as the file the user picked.
        const QString path = tmp.filePath(name);
        backupwait::saveNow(app->backup(), path);
        return path;
    }
    // Runs the flow up to the question; returns the question or null.
    QDialog* askToRestore(const QString& path) {
        // The click reaches the fake, which notes the call and waits; nothing goes on until
        // answer() is called.
        page_->restoreButton()->click();
        // Expected to be one also when a test asks several times, as the loop over unusable files
        // does, so answered calls must not pile up in the list.
        EXPECT_EQ(dialogs.calls.size(), 1u);
        // EXPECT does not stop the function, and back() on an empty list is undefined.
        if (dialogs.calls.empty()) return nullptr;
        EXPECT_EQ(dialogs.calls.back().kind, "open");
        EXPECT_EQ(dialogs.calls.back().extra, "Velmora backup (*.db)");
        // It opens where the copies are.
        EXPECT_EQ(dialogs.calls.back().folder, app->backup().folder());
        dialogs.answer(path);
        return questionAfterCheck();
    }

};

// The card says why an hourly copy was not made: too little room left, or
// live data that the copy found damaged.
TEST_F(SystemBackupTest, TheCardWarnsOfAFullDiskAndOfDamagedData) {
    open();
    // Pretends that 1024 bytes are free, so the copy is refused for lack of room whatever the real
    // disk holds.
    app->backup().setFreeSpace([](const QString&) { return std::optional<qint64>(1024); });
    backupwait::autoNow(app->backup());
    EXPECT_TRUE(page_->backupError()->isVisible());
    // Compares the start alone, because the sentence goes on in brackets with details.
    EXPECT_TRUE(page_->backupError()->text().startsWith(
        "Automatic backup failed: Not enough free space for the copy on the disk of the backup folder ("))
        << page_->backupError()->text().toStdString();
    // The refusal must come before a file for the day is left in the folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp.filePath("backups")).filePath("Velmora_auto_2026-12-26.db")));

    // Takes the fixed figure away, so the next copy gets past the check for room and reaches the
    // damaged data.
    app->backup().setFreeSpace({});
    for (int i = 0; i < 100; ++i) db().tx([&] { db().insert("colors", Row{{"name", "Colour " + QString::number(i)}}); });
    // Moves what is still in the write-ahead log into the main file and empties the log. Otherwise
    // SQLite could read good pages from the log and not notice the damage made in the file.
    db().query("PRAGMA wal_checkpoint(TRUNCATE)");
    // The first page of the table's tree; damaging it makes the table unreadable while the rest of
    // the file stays as it was.
    const qint64 page = db().intOf("SELECT rootpage FROM sqlite_master WHERE name = 'colors'");
    const qint64 size = db().intOf("PRAGMA page_size");
    {
        // Kept in a scope of its own, so the file is flushed and closed before the backup reads
        // the database.
        QFile f(db().path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page 1 is at offset 0. Page 5 with a page size of 4096
        // would start at 4 * 4096 = 16384.
        f.seek((page - 1) * size);
        // Fills the whole page with one repeated byte, so its header no longer describes a tree
        // page.
        f.write(QByteArray(size, '\x5a'));
    }
    backupwait::autoNow(app->backup());
    EXPECT_EQ(page_->backupError()->text(),
              "Automatic backup failed: The data file is damaged. Restore a backup.");
    EXPECT_TRUE(page_->backupError()->isVisible());
}

TEST_F(SystemBackupTest, BackupCardShowsLastBackupFolderAndAutomaticError) {
    open();
    EXPECT_EQ(page_->lastBackupLabel()->text(), "Last backup: Never");
    EXPECT_EQ(page_->folderLabel()->text(), "Folder: " + tmp.filePath("backups"));
    EXPECT_TRUE(page_->backupError()->text().isEmpty());
    EXPECT_FALSE(page_->backupError()->isVisible());

    // A folder name from the settings is shown as it stands; a file where
    // the folder should be makes the automatic backup fail.
    const QString blocked = tmp.filePath("<b>usb");
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Written straight to the settings, past the check that the Change Folder button makes, so the
    // failure appears when the copy is tried.
    db().setSetting("backup_folder", blocked);
    backupwait::autoNow(app->backup());
    EXPECT_EQ(page_->backupError()->text(), "Automatic backup failed: folder not available (" + blocked + ")");
    EXPECT_TRUE(page_->backupError()->isVisible());
    EXPECT_EQ(page_->folderLabel()->text(), "Folder: " + blocked);
    EXPECT_EQ(page_->folderLabel()->textFormat(), Qt::PlainText);
    // A failed copy must not count as a last backup.
    EXPECT_EQ(page_->lastBackupLabel()->text(), "Last backup: Never");

    // A working folder clears the error and shows the copy's time.
    db().setSetting("backup_folder", tmp.filePath("usb"));
    backupwait::autoNow(app->backup());
    EXPECT_TRUE(page_->backupError()->text().isEmpty());
    EXPECT_EQ(page_->lastBackupLabel()->text(), "Last backup: 26-Dec-2026 09:05 AM");
    EXPECT_TRUE(QFileInfo::exists(QDir(tmp.filePath("usb")).filePath("Velmora_auto_2026-12-26.db")));

    // Takes a picture just when the variable names a folder; an ordinary run ends before this.
    if (const QByteArray dir = qgetenv("LOOMDESK_SHOT_DIR"); !dir.isEmpty()) {
        // Brings the failure back, so that the picture shows the error line as well.
        db().setSetting("backup_folder", blocked);
        backupwait::autoNow(app->backup());
        db().setSetting("server_url", "http://192.168.1.10:8080");
        db().setSetting("server_token", "t0k3n");
        theme::apply(*qApp);
        open();
        QApplication::processEvents();
        root->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("system.png"));
    }
}

TEST_F(SystemBackupTest, ServerCardShowsOnlyOnAConnectedPc) {
    open();
    EXPECT_FALSE(page_->serverCard()->isVisible());

    db().setSetting("server_url", "http://192.168.1.10:8080");
    db().setSetting("server_token", "t0k3n");
    // Cuts the queue down to three rows, whatever the set-up queued, so the count in the label is
    // known.
    db().tx([&] { db().exec("DELETE FROM sync_outbox WHERE rowid NOT IN (SELECT rowid FROM sync_outbox LIMIT 3)"); });
    // The rows and settings were changed behind the page's back; it reads them again on this
    // notice.
    app->refresh();
    EXPECT_TRUE(page_->serverCard()->isVisible());
    EXPECT_EQ(page_->serverLabel()->text(), "Address: http://192.168.1.10:8080     This PC: A");
    EXPECT_EQ(page_->syncLabel()->text(), "Last sync: Never     3 changes waiting to be sent.");

    // Stored in UTC and shown in local time. Starting from a local 08:59 makes the expected text
    // the same in whatever time zone the test runs.
    db().setSetting("last_sync", QDateTime(QDate(2026, 12, 26), QTime(8, 59)).toUTC().toString(Qt::ISODateWithMs));
    db().tx([&] { db().exec("DELETE FROM sync_outbox"); });
    app->refresh();
    EXPECT_EQ(page_->syncLabel()->text(), "Last sync: 26-Dec-2026 08:59 AM     Everything is sent.");
}

TEST_F(SystemBackupTest, HiddenPageReadsAgainWhenShown) {
    open();
    page_->hide();
    db().setSetting("backup_folder", tmp.filePath("other"));
    // The notice arrives while the page is hidden. The new folder has to appear on show, without a
    // further notice.
    app->refresh();
    page_->show();
    EXPECT_EQ(page_->folderLabel()->text(), "Folder: " + tmp.filePath("other"));
}

TEST_F(SystemBackupTest, ButtonsFollowTheSystemEditRight) {
    open();
    EXPECT_TRUE(page_->backupNowButton()->isEnabled());
    EXPECT_TRUE(page_->changeFolderButton()->isEnabled());
    EXPECT_TRUE(page_->restoreButton()->isEnabled());

    // View without edit: only Backup Now, and the change of user is
    // followed on the change notice.
    signInWithSystem(false);
    app->refresh();
    EXPECT_TRUE(page_->backupNowButton()->isEnabled());
    EXPECT_FALSE(page_->changeFolderButton()->isEnabled());
    EXPECT_FALSE(page_->restoreButton()->isEnabled());
}

TEST_F(SystemBackupTest, BackupNowSavesThroughTheSaveDialog) {
    open();
    // Moves the clock away from the fixture's 09:05, so the proposed name ends in 1430 and the
    // label later shows 02:30 PM, which an old value could not match.
    clock.set(QDateTime(QDate(2026, 12, 26), QTime(14, 30)));
    page_->reload();
    page_->backupNowButton()->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "save");
    // In the folder the card names, with the backups' filter.
    EXPECT_EQ(dialogs.calls[0].extra, QDir(tmp.filePath("backups")).filePath("Velmora_2026-12-26_1430.db"));
    EXPECT_EQ(dialogs.calls[0].filter, "Velmora backup (*.db)");

    // Cancelled: nothing written, nothing said.
    dialogs.answer(std::nullopt);
    // The bar stays hidden, as giving up the dialog is neither a success nor an error.
    EXPECT_FALSE(barShown());

    page_->backupNowButton()->click();
    // Answered without an ending; the file is looked for below as manual.db, so the suffix has to
    // be added on the way.
    dialogs.answer(tmp.filePath("manual"));
    // The copy is written off the event loop: the page is busy, and says
    // nothing, until it has ended.
    EXPECT_TRUE(page_->busy());
    // The busy state covers the whole page, so a button of another card shows it too.
    EXPECT_FALSE(page_->connectButton()->isEnabled());
    EXPECT_EQ(page_->connectButton()->text(), "Please wait...");
    EXPECT_FALSE(barShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page_->busy(); }, 20000));
    EXPECT_TRUE(page_->connectButton()->isEnabled());
    ASSERT_TRUE(QFileInfo::exists(tmp.filePath("manual.db")));
    // Opens the written copy and reads the unit from it, which a file that merely exists would not
    // prove.
    EXPECT_EQ(app->backup().inspect(tmp.filePath("manual.db")).unit, "Test Unit");
    EXPECT_EQ(bar()->text(), "Backup saved.");
    EXPECT_FALSE(bar()->isError());
    EXPECT_EQ(page_->lastBackupLabel()->text(), "Last backup: 26-Dec-2026 02:30 PM");
}

TEST_F(SystemBackupTest, RefusedBackupShowsItsSentenceAndWritesNothing) {
    open();
    const struct {
        const char* user;  // signed in before the backup; empty: the admin
        QString path;
        QString sentence;
    } cases[] = {
        {"", tmp.filePath("t.db"), "The backup could not be saved there. Please choose another place."},
        {"keeper", tmp.filePath("k.db"), "You do not have permission: Backup & Server (view)."},
    };
    for (const auto& c : cases) {
        // The sign-in lasts beyond this pass, so the case that needs the admin has to stand first.
        if (*c.user) authfix::signInAs(db(), "Store Keeper", c.user);
        // A file that cannot be opened counts as empty bytes, so the comparison below covers both
        // a file that was there before and one that was not.
        const QByteArray before = [&] {
            QFile f(c.path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        page_->backupNowButton()->click();
        dialogs.answer(c.path);
        // Read without waiting: both refusals have to be in the bar when answer() returns.
        EXPECT_TRUE(bar()->isError()) << c.user;
        EXPECT_EQ(bar()->text(), c.sentence);
        QFile f(c.path);
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), before) << "file changed";
        // A refusal must not leave a half-made copy beside the target.
        EXPECT_FALSE(QFileInfo::exists(c.path + ".tmp"));
    }
}

TEST_F(SystemBackupTest, ChangeFolderThroughTheFolderDialog) {
    open();
    const QString usb = tmp.filePath("usb");
    ASSERT_TRUE(QDir().mkpath(usb));
    page_->changeFolderButton()->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "folder");
    dialogs.answer(usb);
    // Choosing a folder starts a copy into it, which is looked for two lines further on.
    backupwait::untilIdle(app->backup());
    EXPECT_EQ(page_->folderLabel()->text(), "Folder: " + usb);
    EXPECT_TRUE(QFileInfo::exists(QDir(usb).filePath("Velmora_auto_2026-12-26.db")));
    EXPECT_FALSE(barShown());

    // A folder that takes no files is refused with the service's sentence.
    const QString file = tmp.filePath("plain-file");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    page_->changeFolderButton()->click();
    dialogs.answer(file);
    EXPECT_TRUE(bar()->isError());
    // The refused path must not be stored: the card still names the last folder that worked.
    EXPECT_EQ(page_->folderLabel()->text(), "Folder: " + usb);
}

// A backup holding an entry an older version saved with an infinite
// quantity says so after the restore, by its number.
TEST_F(SystemBackupTest, ARestoreNamesTheEntriesLeftOutOfTheTotals) {
    UnitBuilder b(db());
    const QString id = app->factory().adjustStock({.stock = "material", .location = db().godamId(),
                                                   .material = b.material("Cloth"), .qty = 4, .value = 400,
                                                   .reason = "count", .date = "2026-12-26"});
    // The table's own checks would refuse the value, so they are switched off for this one
    // statement and on again before the backup is made.
    db().execScript("PRAGMA ignore_check_constraints = ON");
    // 9e999 is beyond the range of a double, so SQLite stores it as infinity.
    db().exec("UPDATE stock_moves SET qty = 9e999 WHERE source_id = ?", {id});
    db().execScript("PRAGMA ignore_check_constraints = OFF");
    const QString path = backupOfNow();
    // Voided after the copy was made: the live entry no longer counts, while the one in the backup
    // still does. The warning can therefore come from the restored data alone.
    app->factory().voidDoc("adjustments", id);
    open();
    QDialog* ask = askToRestore(path);
    ASSERT_NE(ask, nullptr);
    ask->findChild<QPushButton*>("confirmDialog.confirm")->click();
    expectBusyUntilRestored();
    // The name of the safety copy is worked out again from the clock after the restore, so this
    // relies on the test clock standing still meanwhile.
    EXPECT_EQ(bar()->text(), "Backup restored. Please log in.\nOld data saved as " + Backup::safetyName(nowTs()) +
                                 "\nThese entries hold a quantity or amount this version does not accept, so they "
                                 "are left out of the totals: ADJ-A-00001. Void them and enter them again.");
}

TEST_F(SystemBackupTest, RestoreAfterConfirmationSignsOutAndSaysSo) {
    const QString path = backupOfNow();
    renameUnit(db(), "Changed");
    open();
    // Set up before the restore, so that its change notice is counted.
    QSignalSpy announced(app.get(), &App::changed);

    QDialog* ask = askToRestore(path);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Restore this backup?");
    // The unit and PC come from the chosen file: the live unit is already called "Changed", and
    // the question still says "Test Unit".
    EXPECT_EQ(ask->findChild<QLabel*>("confirmDialog.message")->text(),
              "Unit: Test Unit   (PC A)\nLast entry in it: Never\n\n"
              "Everything on this PC will be replaced by this backup. A copy of the present data is saved first.");
    EXPECT_EQ(ask->findChild<QPushButton*>("confirmDialog.confirm")->text(), "Restore");
    ask->findChild<QPushButton*>("confirmDialog.confirm")->click();
    expectBusyUntilRestored();

    EXPECT_EQ(unitName(db()), "Test Unit");
    // The restored data has its own users, so the old sign-in must not carry over.
    EXPECT_FALSE(db().userId().has_value());
    EXPECT_GE(announced.count(), 1);
    const QString safety = Backup::safetyName(nowTs());
    EXPECT_EQ(bar()->text(), "Backup restored. Please log in.\nOld data saved as " + safety);
    EXPECT_FALSE(bar()->isError());
    // The bar keeps this message for 8000 ms, that is 8 seconds, and the running timer shows that
    // it will go away by itself.
    EXPECT_EQ(bar()->timer()->interval(), 8000);
    EXPECT_TRUE(bar()->timer()->isActive());
    // The safety copy holds the data from before the restore.
    EXPECT_EQ(app->backup().inspect(QDir(tmp.filePath("backups")).filePath(safety)).unit, "Changed");
}

TEST_F(SystemBackupTest, CancellingTheFileOrTheQuestionChangesNothing) {
    const QString path = backupOfNow();
    renameUnit(db(), "Changed");
    open();
    const std::optional<QString> user = db().userId();
    // Starts counting after the page is open, so notices from opening it do not spoil the zero
    // expected below.
    QSignalSpy announced(app.get(), &App::changed);

    // The first way out: no file is chosen, so neither a check nor a question may follow.
    page_->restoreButton()->click();
    dialogs.answer(std::nullopt);
    EXPECT_EQ(shownDialog("confirmDialog"), nullptr);

    // The second way out: the file has been checked and the question is up, but it is answered
    // with Cancel.
    QDialog* ask = askToRestore(path);
    ASSERT_NE(ask, nullptr);
    ask->findChild<QPushButton*>("confirmDialog.cancel")->click();

    EXPECT_EQ(unitName(db()), "Changed");
    EXPECT_EQ(db().userId(), user);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_FALSE(barShown());
    // The safety copy belongs to a restore that really starts, so a cancelled one must leave none.
    EXPECT_TRUE(QDir(tmp.filePath("backups")).entryList({"Velmora_before_restore_*"}).isEmpty());
}

TEST_F(SystemBackupTest, EnterOnTheRestoreQuestionCancels) {
    const QString path = backupOfNow();
    renameUnit(db(), "Changed");
    open();
    QDialog* ask = askToRestore(path);
    ASSERT_NE(ask, nullptr);
    // The key goes to the widget that has the focus, as from a real keyboard, and to the dialog
    // itself when none has it.
    QWidget* keys = ask->focusWidget() ? ask->focusWidget() : ask;
    QTest::keyClick(keys, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownDialog("confirmDialog"), nullptr);
    EXPECT_EQ(shownDialog("restoreBusy"), nullptr) << "Enter started the restore";
    // Had it started, it would be over by now.
    QTest::qWait(300);
    EXPECT_EQ(unitName(db()), "Changed");
    EXPECT_TRUE(QDir(tmp.filePath("backups")).entryList({"Velmora_before_restore_*"}).isEmpty());
}

TEST_F(SystemBackupTest, UnusableBackupIsRefusedBeforeTheQuestion) {
    // A backup of another unit and one of another PC of this unit.
    const QString otherUnit = tmp.filePath("other-backup.db");
    {
        // A complete second database with its own unit. The scope ends both the service and the
        // database before the file is offered for restoring.
        auto other = AppDb::open(tmp.filePath("other.db"));
        authfix::setUpUnit(*other, "Other Unit");
        Backup service(*other, tmp.filePath("other-backups"));
        backupwait::saveNow(service, otherUnit);
    }
    const QString ownPath = backupOfNow();
    {
        auto copy = AppDb::open(tmp.filePath("copy.db"));
        // Starts from this PC's own backup, so the unit stays the same and the changed device code
        // is the one thing that can cause the refusal.
        copy->restoreFrom(ownPath);
        copy->setSetting("device_code", "B");
        // Closes the database, so that copy.db is complete on disk when it is used as a backup.
        copy.reset();
    }
    QFile junk(tmp.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Plain text without the SQLite header, so the file cannot be opened as a database.
    junk.write("not a database at all");
    junk.close();

    const struct {
        QString path;
        QString sentenceStart;
    } cases[] = {
        {otherUnit, "This backup belongs to another unit."},
        {tmp.filePath("copy.db"), "This backup belongs to PC B, but this is PC A."},
        {tmp.filePath("junk.db"), "This file is not a Velmora backup, or it is damaged."},
    };
    renameUnit(db(), "Changed");
    open();
    for (const auto& c : cases) {
        // Null means that the check ended without a question: the user is not asked to confirm a
        // restore that cannot work.
        EXPECT_EQ(askToRestore(c.path), nullptr) << c.path.toStdString();
        EXPECT_TRUE(bar()->isError());
        EXPECT_TRUE(bar()->text().startsWith(c.sentenceStart)) << bar()->text().toStdString();
        EXPECT_EQ(unitName(db()), "Changed");
        // A refusal must also leave the sign-in alone, as a finished restore would end it.
        EXPECT_TRUE(db().userId().has_value());
    }
}

TEST_F(SystemBackupTest, RestoreOnAPcWithoutUnitWarnsAndKeepsNoSafetyCopy) {
    const QString path = backupOfNow();
    QTemporaryDir freshDir;
    // A second App on an empty database without a unit, next to the fixture's own, which serves
    // here as the old PC that made the backup.
    auto fresh = std::make_unique<App>(AppDb::open(freshDir.filePath("new.db")), freshDir.filePath("backups"));
    FakeDialogs freshDialogs;
    fresh->setPlatform(&freshDialogs, nullptr);
    QWidget window;
    // Ties the window to the fresh App, so the flow started from a child widget reaches
    // freshDialogs and this window's message bar, not the fixture's.
    fresh->attachTo(&window);
    window.resize(1280, 720);
    auto* setupScreen = new QWidget(&window);
    window.show();

    // Called directly, since a PC without a unit has no Backup & Server page to press a button on.
    restoreFlow(setupScreen);
    ASSERT_EQ(freshDialogs.calls.size(), 1u);
    freshDialogs.answer(path);
    QDialog* ask = questionAfterCheck();
    ASSERT_NE(ask, nullptr);
    // The warning is the last paragraph of the question. It names PC A, the code in the backup,
    // which this PC takes over with the data.
    EXPECT_TRUE(ask->findChild<QLabel*>("confirmDialog.message")
                    ->text()
                    .endsWith("\n\nUse this only when the old PC A is no longer in use."));
    ask->findChild<QPushButton*>("confirmDialog.confirm")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownDialog("restoreBusy"); }, 20000));

    EXPECT_EQ(fresh->db().setting("unit_id"), db().setting("unit_id"));
    // Ends after the first sentence: with no earlier data there is no safety copy to name.
    EXPECT_EQ(MessageBar::of(&window)->text(), "Backup restored. Please log in.");
    EXPECT_FALSE(QDir(freshDir.filePath("backups")).exists());
}

}  // namespace
