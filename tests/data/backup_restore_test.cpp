// Restoring a backup over the live data.
#include "backup_fixture.h"

namespace {

// --- restore

TEST_F(BackupFiles, RestoreReplacesTheDataKeepsCountersAndConnection) {
    // The counters are set so that each later shows one case of the merge. The copy holds seq_SAL
    // 100, seq_CUT 130 and seq_barcode 9, and has no seq_PUR at all.
    db().setSetting("seq_SAL", "100");
    db().setSetting("seq_CUT", "130");
    db().setSetting("seq_barcode", "9");
    db().setSetting("backup_folder", folder);
    db().setSetting("server_url", "http://backup-server:5090");
    db().setSetting("server_token", "backup-token");
    db().setSetting("pos_location", "from-backup");
    color("InBackup");
    const QString good = copy();

    // What happened after the copy.
    color("AfterCopy");
    // After the copy the live side is ahead on seq_SAL (120 over 100), behind on seq_CUT (7 under
    // 130) and alone in having seq_PUR. seq_barcode stays 9 on both sides.
    db().setSetting("seq_SAL", "120");
    db().setSetting("seq_CUT", "7");
    db().setSetting("seq_PUR", "3");
    const QString ownFolder = temp.dir.filePath("own-backups");
    db().setSetting("backup_folder", ownFolder);
    db().setSetting("server_url", "http://own-server:5090");
    // The backup still holds a token here, so a restore that only wrote back the settings present
    // on this PC would bring the old token in. The missing value must survive as missing.
    db().removeSetting("server_token");
    db().setSetting("pos_location", "own");
    const QDateTime utc(QDate(2026, 12, 26), QTime(14, 5, 9), Qt::UTC);
    clock.set(utc);
    // Saving the copy has raised a notice of its own. Counting from zero here leaves just what the
    // restore sends.
    notices = 0;

    const auto safety = restoreNow(backup, good);

    // The folder is the one set at the moment of the restore, not the one stored in the backup,
    // and the digits are the fixed UTC time 14:05:09 without separators.
    const QString safetyPath = QDir(ownFolder).filePath("Velmora_before_restore_20261226140509.db");
    EXPECT_EQ(safety, safetyPath);
    // The safety copy holds the data of before the restore.
    EXPECT_EQ(colorsIn(safetyPath, "AfterCopy"), 1);
    EXPECT_EQ(valueIn(safetyPath, "SELECT value FROM local_settings WHERE key = 'seq_SAL'").toString(), "120");

    EXPECT_EQ(colors("InBackup"), 1);
    EXPECT_EQ(colors("AfterCopy"), 0);
    // A restore ends the session, since the users table now comes from the backup.
    EXPECT_FALSE(db().userId());
    // The larger value of the two sides wins: 120 against 100, then 130 against 7. A counter that
    // stepped back would give out numbers a second time.
    EXPECT_EQ(db().setting("seq_SAL"), "120");
    EXPECT_EQ(db().setting("seq_CUT"), "130");
    EXPECT_EQ(db().setting("seq_PUR"), "3");
    EXPECT_EQ(db().setting("seq_barcode"), "9");
    // The backup folder and the server settings stay as this PC had them, while an ordinary
    // setting such as pos_location is taken from the backup.
    EXPECT_EQ(db().setting("backup_folder"), ownFolder);
    EXPECT_EQ(db().setting("server_url"), "http://own-server:5090");
    EXPECT_FALSE(db().setting("server_token"));
    EXPECT_EQ(db().setting("pos_location"), "from-backup");
    // This PC's last copy is the safety copy just written, not the time the
    // backup holds.
    EXPECT_EQ(db().setting("last_backup"), "2026-12-26T14:05:09.000000Z");
    EXPECT_EQ(notices, 1);

    // The open connection stays in write-ahead mode and keeps working.
    EXPECT_EQ(db().scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(db().userVersion(), 1);
    color("AfterRestore");
    // The count is read through a second connection opened by path. It shows that the live
    // connection still writes to the file at that path and not to one that was swapped away.
    EXPECT_EQ(valueIn(temp.path, "SELECT COUNT(*) FROM colors WHERE name = 'AfterRestore'").toLongLong(), 1);
}

TEST_F(BackupFiles, RefusedRestoreChangesNothing) {
    const QString newer = copy("newer.db");
    // The live schema is at version 1, so 2 stands for a file from a newer app. The rest of the
    // file stays valid.
    sqlOn(newer, "PRAGMA user_version = 2");
    TempDb otherUnit;
    giveUnit(*otherUnit, "A");
    const QString foreign = copyOf(*otherUnit, "foreign.db");
    color("Present");
    db().setSetting("seq_SAL", "5");
    const auto user = db().userId();
    ASSERT_TRUE(user);
    notices = 0;

    for (const QString& path : {newer, foreign}) {
        EXPECT_NE(errorOf([&] { restoreNow(backup, path); }), "<no AppError>") << path.toStdString();
        EXPECT_EQ(colors("Present"), 1);
        EXPECT_EQ(db().userId(), user);
        EXPECT_EQ(db().setting("seq_SAL"), "5");
        // The copies under test lie in the temp directory itself, so this folder would exist only
        // if a restore had got as far as its safety copy.
        EXPECT_FALSE(QFileInfo::exists(folder)) << "no safety copy";
    }
    EXPECT_EQ(notices, 0);

    authfix::signInAs(db(), "Manager", "manny");
    // The file would be refused for its version as well, so getting the permission sentence proves
    // that rights are checked before the file is judged.
    EXPECT_EQ(errorOf([&] { restoreNow(backup, newer); }), "You do not have permission: Backup & Server (edit).");
}

TEST_F(BackupFiles, FailedSafetyCopyStopsTheRestore) {
    const QString good = copy();
    color("Present");
    const QString blocker = temp.dir.filePath("blocker");
    writeFile(blocker, "x");
    // The parent of this folder is a plain file, so the folder cannot be created and the safety
    // copy has nowhere to go.
    db().setSetting("backup_folder", blocker + "/sub");
    notices = 0;

    EXPECT_ANY_THROW(restoreNow(backup, good));

    EXPECT_EQ(colors("Present"), 1);
    // The user is signed out only by a restore that goes through; a stopped one must leave the
    // session alone.
    EXPECT_TRUE(db().userId());
    EXPECT_EQ(notices, 0);
}

TEST_F(BackupFiles, RestoreOnAPcWithoutUnitTakesTheBackupWhole) {
    db().setSetting("server_url", "http://server:5090");
    db().setSetting("server_token", "secret-token");
    db().setSetting("seq_SAL", "40");
    const QString good = copy();

    TempDb bare;
    const QString bareFolder = bare.dir.filePath("backups");
    bare->setSetting("seq_SAL", "2");
    Backup fresh(*bare, bareFolder);

    // With no unit on the PC there is no data worth a safety copy, so the restore reports no path
    // and the backup folder is not even created.
    EXPECT_EQ(restoreNow(fresh, good), std::nullopt);

    EXPECT_FALSE(QFileInfo::exists(bareFolder));
    EXPECT_EQ(bare->setting("unit_id"), db().setting("unit_id"));
    EXPECT_EQ(bare->setting("device_code"), "A");
    // Here the server address and token do come from the backup, unlike in a restore over an
    // existing unit, where the PC's own values stay.
    EXPECT_EQ(bare->setting("server_url"), "http://server:5090");
    EXPECT_EQ(bare->setting("server_token"), "secret-token");
    EXPECT_EQ(bare->setting("seq_SAL"), "40");
    EXPECT_EQ(bare->intOf("SELECT COUNT(*) FROM users"), 1);
    EXPECT_FALSE(bare->userId());
}

TEST_F(BackupFiles, APartialBackupIsRefusedBeforeAnythingChanges) {
    const QString kNot = "This file is not a Velmora backup, or it is damaged.";
    // The sales tables left out, as a careless copy might.
    const QString partial = copy("partial.db");
    // The version, the unit and the device code of this copy stay correct, so only a check of the
    // tables themselves can refuse it.
    sqlOn(partial, "DROP TABLE sale_payments; DROP TABLE sale_lines; DROP TABLE sales");
    color("Present");
    db().setSetting("seq_SAL", "5");
    const auto user = db().userId();
    notices = 0;

    EXPECT_EQ(errorOf([&] { backup.inspect(partial); }), kNot);
    EXPECT_EQ(errorOf([&] { restoreNow(backup, partial); }), kNot);
    EXPECT_EQ(colors("Present"), 1);
    EXPECT_EQ(db().setting("seq_SAL"), "5");
    EXPECT_EQ(db().userId(), user);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "no safety copy";
    EXPECT_FALSE(QFileInfo::exists(Backup::stagingPath(temp.path)));
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM sales"), 0);  // the table is still there

    // Any one table of the schema missing, or a column of one, is refused.
    const QString good = copy("whole.db");
    // These three tables are named by hand and joined to the ones that tables() lists.
    QStringList names{"local_settings", "held_bills", "sync_outbox"};
    for (const Tbl& t : tables()) names << t.name;
    for (const QString& table : names) {
        const QString path = temp.dir.filePath("without-" + table + ".db");
        // Each round spoils its own copy of the good file. QFile::copy does not overwrite, so the
        // table name in the path also keeps the rounds apart.
        ASSERT_TRUE(QFile::copy(good, path));
        // With foreign keys on, SQLite may refuse to drop a table that other rows point to, so
        // they are switched off for this connection first.
        sqlOn(path, "PRAGMA foreign_keys = OFF; DROP TABLE " + table);
        EXPECT_EQ(errorOf([&] { backup.inspect(path); }), kNot) << table.toStdString();
    }
    const QString noMemo = temp.dir.filePath("no-memo.db");
    ASSERT_TRUE(QFile::copy(good, noMemo));
    sqlOn(noMemo, "ALTER TABLE journal_lines DROP COLUMN memo");
    EXPECT_EQ(errorOf([&] { backup.inspect(noMemo); }), kNot);
    // The untouched copy passes, so the refusals above come from the dropped table or column and
    // not from the way the copies were made.
    EXPECT_EQ(backup.inspect(good).unit, "Loom One");
}

TEST_F(BackupFiles, TheRestoreRunsBesideTheEventLoopAndHoldsAutomaticBackupsBack) {
    const QString good = copy();
    color("AfterCopy");
    db().setSetting("backup_folder", folder);
    bool ended = false;
    std::exception_ptr error;
    backup.restore(good, [&](std::exception_ptr e, std::optional<QString>) {
        error = e;
        ended = true;
    });
    // It has only begun: the data is the old data, the user still in.
    EXPECT_FALSE(ended);
    EXPECT_TRUE(backup.restoring());
    EXPECT_EQ(colors("AfterCopy"), 1);
    EXPECT_TRUE(db().userId());
    // The hour's copy waits; a second restore is refused.
    const QStringList before = autoFiles();
    autoNow(backup);
    EXPECT_EQ(autoFiles(), before);
    EXPECT_EQ(errorOf([&] { restoreNow(backup, good); }), "A backup is being restored already. Please wait.");

    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // A timer of zero fires on every turn of the event loop. If the restore blocked the loop,
    // ticks would stay at 0.
    tick.start(0);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ended) loop.quit();
    });
    // The restore's callback only sets a flag. This second timer looks at it every millisecond and
    // ends the loop from inside.
    poll.start(1);
    loop.exec();
    EXPECT_FALSE(error);
    EXPECT_GT(ticks, 0) << "the event loop stood still";
    EXPECT_FALSE(backup.restoring());
    EXPECT_EQ(colors("AfterCopy"), 0);
    EXPECT_FALSE(db().userId());
    EXPECT_FALSE(QFileInfo::exists(Backup::stagingPath(temp.path)));
    autoNow(backup);
    // The safety copy lies in the same folder, but its name does not have the automatic form, so
    // autoFiles counts just the new day copy.
    EXPECT_EQ(autoFiles().size(), 1);
}

TEST_F(BackupFiles, OneCopyIsWrittenAtATime) {
    const QString good = copy();
    notices = 0;
    backup.autoBackup();
    ASSERT_TRUE(backup.copying());
    // No restore while a copy is being written.
    EXPECT_EQ(errorOf([&] { restoreNow(backup, good); }), "A backup is being made. Please wait until it is finished.");
    // Automatic runs asked for meanwhile make one more after it, and Backup
    // Now waits for them.
    color("Later");
    backup.autoBackup();
    backup.autoBackup();
    const QString mine = temp.dir.filePath("mine.db");
    // The optional tells two states apart: empty means the callback has not run, while a null
    // pointer inside means it ran and the save succeeded.
    std::optional<std::exception_ptr> saved;
    backup.save(mine, [&](std::exception_ptr e) { saved = e; });
    EXPECT_FALSE(saved);
    backupwait::untilIdle(backup);

    ASSERT_TRUE(saved);
    EXPECT_FALSE(*saved);
    EXPECT_EQ(notices, 3);  // two automatic copies, then the saved one
    // The row was added after the first copy had begun. The follow-up run rewrites the same day
    // file and so carries it.
    EXPECT_EQ(colorsIn(todays(), "Later"), 1);
    EXPECT_EQ(colorsIn(mine, "Later"), 1);
    EXPECT_EQ(namesIn(folder), QStringList{kToday});
    EXPECT_FALSE(backup.error());
    // Then the restore runs, and Backup Now waits for it with a sentence.
    bool restored = false;
    backup.restore(good, [&](std::exception_ptr e, std::optional<QString>) {
        EXPECT_FALSE(e);
        restored = true;
    });
    EXPECT_EQ(errorOf([&] { saveNow(backup, mine); }), "A backup is being restored. Please wait.");
    while (!restored) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // The restored file was made before this row was added, so its absence shows that the old data
    // is back.
    EXPECT_EQ(colors("Later"), 0);
}

TEST_F(BackupFiles, AStartRemovesWhatAStoppedRestoreLeftBehind) {
    const QString staged = Backup::stagingPath(temp.path);
    writeFile(staged, "half a copy");
    writeFile(staged + "-journal", "x");
    backup.start();
    // No event loop has run since start(), so the leftovers are removed within the call itself,
    // before any copy it begins can finish.
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_FALSE(QFileInfo::exists(staged + "-journal"));
}

}  // namespace
