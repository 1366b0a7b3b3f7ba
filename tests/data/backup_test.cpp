// Automatic and manual backups, the backup folder, and inspecting a file.
#include "backup_fixture.h"

namespace {

// --- names

TEST(BackupNames, AutomaticFormIsExact) {
    // Month and day are padded to two digits, so 4 March becomes 03-04 and sorting by name is also
    // sorting by date.
    EXPECT_EQ(Backup::autoName(QDate(2027, 3, 4)), "Velmora_auto_2027-03-04.db");
    // Each refused name differs from the accepted form in one detail: a short month, letter case,
    // something added at either end, or a letter in place of a digit. Pruning relies on this test
    // of the name, so a loose match could delete a user's own file.
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"Velmora_auto_2026-12-26.db", true},     {"Velmora_auto_2026-1-05.db", false},
        {"velmora_auto_2026-12-26.db", false},    {"Velmora_auto_2026-12-26.DB", false},
        {"Velmora_auto_2026-12-26.db.tmp", false}, {"x_Velmora_auto_2026-12-26.db", false},
        {"Velmora_auto_2026-12-2x.db", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Backup::isAutoName(c.name), c.matches) << c.name;
    // Digits of other scripts are not digits of the form.
    EXPECT_FALSE(Backup::isAutoName(QString::fromUtf8("Velmora_auto_\u0662\u0660\u0662\u0666-12-26.db")));
}

TEST(BackupNames, SafetyCopyCarriesUtcDigits) {
    // The separators and the fraction of the second are dropped: 14:05:09.123456 becomes 140509.
    EXPECT_EQ(Backup::safetyName("2026-12-26T14:05:09.123456Z"), "Velmora_before_restore_20261226140509.db");
}

// --- automatic copy

TEST(BackupAuto, SkippedWithoutUnit) {
    TempDb bare;
    const QString dir = bare.dir.filePath("backups");
    Backup b(*bare, dir);
    int n = 0;
    QObject::connect(&b, &Backup::changed, [&] { ++n; });
    // The count would rise if the skipped run stored a stamp or any other new setting.
    const qint64 settingsBefore = bare->intOf("SELECT COUNT(*) FROM local_settings");

    b.autoBackup();
    EXPECT_FALSE(b.copying());

    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(bare->intOf("SELECT COUNT(*) FROM local_settings"), settingsBefore);
    EXPECT_EQ(n, 0);
    // Having no unit is a normal state of a new PC, so the skipped run must not show up as a
    // failure.
    EXPECT_FALSE(b.error());
}

TEST_F(BackupTest, WritesTheDayCopyChecksItAndStampsIt) {
    color("Indigo");
    autoNow(backup);

    // The whole listing is compared, hidden names included, so a .tmp file left beside the copy
    // would fail here.
    EXPECT_EQ(namesIn(folder), QStringList{kToday});
    EXPECT_EQ(valueIn(todays(), "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(valueIn(todays(), "PRAGMA user_version").toLongLong(), 1);
    EXPECT_EQ(colorsIn(todays(), "Indigo"), 1);
    EXPECT_EQ(valueIn(todays(), "SELECT name FROM units").toString(), "Loom One");
    // The fixture's clock stands still, so the time of the stamp can be compared exactly.
    EXPECT_EQ(backup.lastBackup(), nowTs());
    EXPECT_FALSE(backup.error());
    EXPECT_EQ(notices, 1);
    // The copy holds the server token like the database: the owner's only.
    EXPECT_EQ(modeOf(todays()), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
}

TEST_F(BackupTest, SameDayRewritesTheFileNextDayAddsOne) {
    autoNow(backup);
    color("First");
    autoNow(backup);
    color("Second");
    autoNow(backup);
    EXPECT_EQ(autoFiles(), QStringList{kToday});
    EXPECT_EQ(colorsIn(todays(), "Second"), 1);

    // The file name follows the clock's local date. One day on, the run must start a new file
    // named 2026-12-27 and leave the one of the 26th as it was.
    clock.set(kNoon.addDays(1));
    color("Third");
    autoNow(backup);
    EXPECT_EQ(autoFiles(), (QStringList{kToday, "Velmora_auto_2026-12-27.db"}));
    // The first day's file was last written before this row existed, so finding it there would
    // mean the wrong file was rewritten.
    EXPECT_EQ(colorsIn(todays(), "Third"), 0);
    EXPECT_EQ(colorsIn(QDir(folder).filePath("Velmora_auto_2026-12-27.db"), "Third"), 1);
}

TEST_F(BackupTest, KeepsTheNewestThirtyAndNoOtherFile) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList older;
    // These are the thirty days of November 2026. Today's copy makes thirty-one, so exactly one,
    // that of 1 November, has to go.
    for (int i = 0; i < 30; ++i) older << Backup::autoName(QDate(2026, 11, 1).addDays(i));
    // The old files hold no database at all. Pruning must work from the name and must not need to
    // open them.
    for (const QString& n : older) writeFile(QDir(folder).filePath(n), "old");
    // These names come close to the automatic form or belong to other kinds of copies. Their dates
    // are older than the thirty, so a pruning that matched them loosely would delete them first.
    const QStringList others{"Velmora_auto_2026-1-05.db", "velmora_auto_2020-01-01.db", "Velmora_auto_2020-01-01.db.bak",
                             "Velmora_before_restore_20200101000000.db", "mine.db"};
    for (const QString& n : others) writeFile(QDir(folder).filePath(n), "keep");
    ASSERT_TRUE(QDir(folder).mkdir("Velmora_auto_2019-01-01.db"));  // a folder, not a copy

    autoNow(backup);

    const QStringList names = namesIn(folder);
    EXPECT_FALSE(names.contains(older.first()));
    for (qsizetype i = 1; i < older.size(); ++i) EXPECT_TRUE(names.contains(older[i])) << older[i].toStdString();
    EXPECT_TRUE(names.contains(kToday));
    for (const QString& n : others) EXPECT_TRUE(names.contains(n)) << n.toStdString();
    EXPECT_TRUE(names.contains("Velmora_auto_2019-01-01.db"));
    EXPECT_EQ(autoFiles().size(), 31);  // 30 copies and the folder of that name
    EXPECT_FALSE(backup.error());
}

TEST_F(BackupTest, TheCopyJustWrittenStaysWhenLaterDatesFillTheFolder) {
    // A clock that once ran a year ahead left thirty copies dated later.
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList later;
    // The dates run from 1 to 30 December 2027, all later than today's copy. By date alone the new
    // copy would be the oldest of thirty-one and the first to be pruned.
    for (int i = 0; i < 30; ++i) later << Backup::autoName(QDate(2027, 12, 1).addDays(i));
    for (const QString& n : later) writeFile(QDir(folder).filePath(n), "later");

    autoNow(backup);

    const QStringList names = autoFiles();
    EXPECT_TRUE(names.contains(kToday));
    EXPECT_EQ(names.size(), 30);
    // The place is made by removing the oldest of the other copies instead, here that of 1
    // December 2027.
    EXPECT_FALSE(names.contains(later.first()));
    // The planted files hold plain text, so a readable version number proves that today's file is
    // a real copy.
    EXPECT_EQ(valueIn(todays(), "PRAGMA user_version").toLongLong(), 1);
}

TEST_F(BackupTest, LeftoverTmpIsReplacedByTheNextRun) {
    ASSERT_TRUE(QDir().mkpath(folder));
    // This is the name today's copy is written under before it is complete, so the next run meets
    // the leftover directly.
    writeFile(todays() + ".tmp", "half a copy");
    autoNow(backup);
    EXPECT_EQ(namesIn(folder), QStringList{kToday});
    EXPECT_FALSE(backup.error());
}

TEST_F(BackupTest, UnusableFolderSetsTheErrorAndKeepsTheStamp) {
    autoNow(backup);
    const auto stamp = backup.lastBackup();
    const QString blocker = temp.dir.filePath("blocker");
    writeFile(blocker, "a file where a folder should be");
    const QString bad = blocker + "/backups";
    db().setSetting("backup_folder", bad);
    // The clock moves on an hour so that a stamp wrongly written by the failed run would differ
    // from the first one.
    clock.set(kNoon.addSecs(3600));

    autoNow(backup);

    EXPECT_EQ(backup.error(), "Automatic backup failed: folder not available (" + bad + ")");
    EXPECT_EQ(backup.lastBackup(), stamp);
    // The failed run gives a notice too, one after the good run and one after this, so that
    // whoever listens learns of the error.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(namesIn(folder), QStringList{kToday});  // the earlier copy is as it was

    // The next good run clears the error.
    db().removeSetting("backup_folder");
    // Without the setting the service falls back to the folder it was constructed with, which is
    // usable.
    autoNow(backup);
    EXPECT_FALSE(backup.error());
}

TEST_F(BackupTest, FailedCopyLeavesTheOlderFileAndNoTmp) {
    autoNow(backup);
    const auto stamp = backup.lastBackup();
    color("After");
    clock.set(kNoon.addSecs(3600));

    // SQLite cannot write past the first pages: the copy fails after its
    // .tmp file was made.
    {
        // The limit holds for the whole process, so it lives in a block of its own. autoNow waits
        // for the copy inside it, and the limit is lifted before the files are read below.
        FileSizeLimit limit(8192);
        autoNow(backup);
    }

    ASSERT_TRUE(backup.error());
    // Only the start is compared, because the text in the brackets gives the cause of the failure
    // and is not fixed by this test.
    EXPECT_TRUE(backup.error()->startsWith("Automatic backup failed: The backup could not be written ("))
        << backup.error()->toStdString();
    EXPECT_EQ(namesIn(folder), QStringList{kToday});
    // The row was added after the first copy, so its absence shows that the file is still the
    // earlier one and not a partly written new one.
    EXPECT_EQ(colorsIn(todays(), "After"), 0);
    EXPECT_EQ(valueIn(todays(), "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(backup.lastBackup(), stamp);
}

TEST_F(BackupTest, TheCopyIsWrittenBesideTheEventLoopWhileItWrites) {
    color("Before");
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // The timer can fire only while the event loop turns, so its ticks show that waiting for the
    // copy did not block the loop.
    tick.start(0);

    backup.autoBackup();
    // Begun, not ended: nothing is stamped or said before the copy is done.
    EXPECT_TRUE(backup.copying());
    EXPECT_FALSE(backup.lastBackup());
    EXPECT_EQ(notices, 0);
    // The event loop's connection keeps writing while the copy reads.
    color("During");
    db().tx([&] { color("InATransaction"); });
    backupwait::untilIdle(backup);

    EXPECT_GT(ticks, 0) << "the event loop stood still";
    // Only the row from before the start is sure to be in the copy. Whether the two later ones are
    // depends on when the worker began to read, so they are counted in the live database alone.
    EXPECT_EQ(colorsIn(todays(), "Before"), 1);
    EXPECT_EQ(valueIn(todays(), "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(colors("During") + colors("InATransaction"), 2);
    EXPECT_EQ(backup.lastBackup(), nowTs());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(namesIn(folder), QStringList{kToday});
}

TEST_F(BackupTest, ACloseDuringACopyLeavesNoTmpBehind) {
    // A second service is used because it has to be destroyed in the middle of its copy, while the
    // fixture's own one lives until the test ends.
    auto early = std::make_unique<Backup>(db(), folder);
    early->autoBackup();
    early.reset();
    // The worker may have finished its file or not, so an empty folder and a complete day copy are
    // both right. Any other name would be a leftover.
    for (const QString& n : namesIn(folder)) EXPECT_EQ(n, kToday);
    EXPECT_FALSE(db().setting("last_backup"));  // its end was never applied
}

TEST_F(BackupTest, StartMakesOneHourlyTimerAndBacksUpAtOnce) {
    backup.start();
    backupwait::untilIdle(backup);
    EXPECT_EQ(autoFiles(), QStringList{kToday});
    // A second start backs up again but must reuse the timer. With two timers, every hour would
    // bring two runs.
    backup.start();
    backupwait::untilIdle(backup);
    // The timer is found as a child of the service, which also means that it is destroyed together
    // with it.
    const auto timers = backup.findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.first()->interval(), 3600 * 1000);
    EXPECT_TRUE(timers.first()->isActive());
    EXPECT_FALSE(timers.first()->isSingleShot());
    EXPECT_EQ(notices, 2);
}

// --- manual copy and folder choice

TEST_F(BackupTest, SaveWritesTheChosenFile) {
    const QString path = temp.dir.filePath("usb/mine.db");
    ASSERT_TRUE(QDir().mkpath(temp.dir.filePath("usb")));
    color("Saved");
    // The automatic folder is placed under a plain file, so the automatic run fails and leaves an
    // error for the save to clear.
    db().setSetting("backup_folder", temp.dir.filePath("blocker/x"));
    writeFile(temp.dir.filePath("blocker"), "x");
    autoNow(backup);
    ASSERT_TRUE(backup.error());

    saveNow(backup, path);

    // The save succeeds although the automatic folder is still unusable: it goes to the chosen
    // path and does not touch that folder.
    EXPECT_EQ(colorsIn(path, "Saved"), 1);
    EXPECT_EQ(namesIn(temp.dir.filePath("usb")), QStringList{"mine.db"});
    EXPECT_FALSE(backup.error());
    EXPECT_EQ(backup.lastBackup(), nowTs());
}

TEST_F(BackupTest, SaveRefusesPlacesThatCannotTakeTheFile) {
    const QString blocker = temp.dir.filePath("blocker");
    writeFile(blocker, "x");
    ASSERT_TRUE(QDir().mkpath(temp.dir.filePath("adir/inner")));
    const QString kSaveElsewhere = "The backup could not be saved there. Please choose another place.";
    // The open database and its log are refused as targets because replacing either under a live
    // connection would destroy data. A missing folder is refused too and not created.
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"missing folder", temp.dir.filePath("missing/mine.db")},
        {"under a file", blocker + "/mine.db"},
        {"a folder", temp.dir.filePath("adir")},
        {"the open database", temp.path},
        {"the open database's log", temp.path + "-wal"},
        {"empty", QString()},
    };
    color("Live");
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { saveNow(backup, c.path); }), kSaveElsewhere) << c.what;
        // An empty path names no place, so there is no .tmp file beside it to look for.
        if (!c.path.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.path + ".tmp")) << c.what;
        }
    }
    // The folder given as a target still has its content, so it was refused and not replaced by a
    // file.
    EXPECT_TRUE(QFileInfo(temp.dir.filePath("adir/inner")).isDir());
    EXPECT_FALSE(backup.lastBackup());
    EXPECT_EQ(notices, 0);
    // The open database still holds and takes data.
    color("Later");
    EXPECT_EQ(colors("Live") + colors("Later"), 2);
    // Reading through a second connection shows that the rows really reached the database on disk
    // and its log.
    EXPECT_EQ(valueIn(temp.path, "SELECT COUNT(*) FROM colors WHERE name IN ('Live', 'Later')").toLongLong(), 2);
}

TEST_F(BackupTest, ACopyThatDoesNotCheckOutNeverReplacesTheFile) {
    const QString path = temp.dir.filePath("mine.db");
    saveNow(backup, path);
    const auto stamp = backup.lastBackup();
    // A database without its unit setting is no backup the restore would take.
    const QString unitId = db().unitId();
    // The live database itself is made unfit, so the copy is written without trouble and then
    // fails its own check. This reaches the step between writing the .tmp file and putting it in
    // place of the old one.
    db().removeSetting("unit_id");
    clock.set(kNoon.addSecs(60));

    EXPECT_EQ(errorOf([&] { saveNow(backup, path); }), "This file is not a Velmora backup, or it is damaged.");

    // The file still holds the unit setting that the live database has lost, so it is the copy
    // from the first save.
    EXPECT_EQ(valueIn(path, "SELECT value FROM local_settings WHERE key = 'unit_id'").toString(), unitId);
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
    EXPECT_EQ(backup.lastBackup(), stamp);
}

TEST_F(BackupTest, RightsAreAskedBeforeAnythingIsWritten) {
    authfix::signInAs(db(), "Manager", "manny");
    const QString path = temp.dir.filePath("mine.db");
    // Saving a copy needs only the view right, while changing the folder needs the edit right.
    // This user has neither.
    EXPECT_EQ(errorOf([&] { saveNow(backup, path); }), "You do not have permission: Backup & Server (view).");
    EXPECT_EQ(errorOf([&] { backup.setFolder(temp.dir.path()); }),
              "You do not have permission: Backup & Server (edit).");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(db().setting("backup_folder"));
}

TEST_F(BackupTest, SetFolderProbesStoresAndBacksUpThere) {
    const QString chosen = temp.dir.filePath("chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));

    backup.setFolder(chosen);
    // setFolder starts a copy in the new folder by itself, so the test only has to wait for it.
    backupwait::untilIdle(backup);

    EXPECT_EQ(db().setting("backup_folder"), chosen);
    EXPECT_EQ(backup.folder(), chosen);
    EXPECT_EQ(namesIn(chosen), QStringList{kToday});  // no probe left behind
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(notices, 1);
}

TEST_F(BackupTest, SetFolderRefusesAFolderThatTakesNoFile) {
    const QString blocker = temp.dir.filePath("blocker");
    writeFile(blocker, "x");
    db().setSetting("backup_folder", folder);
    // The four cases are a plain file, a path under a file, a folder that does not exist and an
    // empty path. In each the former setting must remain.
    for (const QString& bad : {blocker, blocker + "/sub", temp.dir.filePath("missing"), QString()}) {
        EXPECT_EQ(errorOf([&] { backup.setFolder(bad); }), "This folder cannot be used. Please choose another one.")
            << bad.toStdString();
        EXPECT_EQ(db().setting("backup_folder"), folder);
    }
    // A mistyped path must not bring a new folder into being.
    EXPECT_FALSE(QFileInfo::exists(temp.dir.filePath("missing")));
    EXPECT_EQ(notices, 0);
}

TEST_F(BackupTest, SetFolderNeverWritesThroughALinkedProbe) {
    const QString chosen = temp.dir.filePath("chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString precious = temp.dir.filePath("precious.txt");
    writeFile(precious, "keep me");
    // The link sits where the probe file goes. Opening that name for writing would follow the link
    // and empty the file behind it.
    ASSERT_TRUE(QFile::link(precious, QDir(chosen).filePath(".velmora_test")));

    backup.setFolder(chosen);
    backupwait::untilIdle(backup);

    QFile f(precious);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    // The listing includes hidden files, so the planted link has been removed as well.
    EXPECT_EQ(namesIn(chosen), QStringList{kToday});
}

// --- inspecting a file

TEST_F(BackupFiles, InspectDescribesTheBackup) {
    // Without journal lines there is no last entry, which is reported as no value and not as an
    // empty text or a zero date.
    EXPECT_EQ(backup.inspect(copy("empty.db")).lastEntry, std::nullopt);

    db().tx([&] {
        for (const char* day : {"2026-12-01", "2026-12-02"}) {
            clock.set(QDateTime(QDate::fromString(day, Qt::ISODate), QTime(10, 0), Qt::UTC));
            db().insert("journal_lines", Row{{"doc_date", day}, {"account_code", "1000"}, {"debit", qint64(100)},
                                             {"credit", qint64(0)}, {"source", "payments"}, {"source_id", "x"},
                                             {"doc_no", "CAP-A-00001"}});
        }
    });
    // The clock still stands at the second day, 10:00 UTC, where the last row was inserted, so
    // this is the time the newest entry carries.
    const QString last = nowTs();
    const BackupInfo info = backup.inspect(copy());
    EXPECT_EQ(info.unit, "Loom One");
    EXPECT_EQ(info.pc, "A");
    EXPECT_EQ(info.lastEntry, last);
    // The check on the worker thread must give the same answer as the direct call above.
    const BackupInfo beside = inspectBeside(backup, copy());
    EXPECT_EQ(beside.unit, info.unit);
    EXPECT_EQ(beside.pc, info.pc);
    EXPECT_EQ(beside.lastEntry, last);
}

TEST_F(BackupFiles, InspectRefusesWhatIsNoBackupOfThisPc) {
    const QString text = temp.dir.filePath("notes.db");
    writeFile(text, "just some text that is not a database at all, long enough to be read as a header");
    TempDb fresh;  // a database of the schema without a unit
    const QString noUnit = copyOf(*fresh, "nounit.db");
    const QString newer = copy("newer.db");
    sqlOn(newer, "PRAGMA user_version = 2");
    TempDb otherUnit;
    giveUnit(*otherUnit, "A");
    const QString foreign = copyOf(*otherUnit, "foreign.db");
    const QString otherPc = copy("otherpc.db");
    // Only the device code is changed. The unit still matches, so it is the comparison of PCs that
    // has to refuse this file.
    sqlOn(otherPc, "UPDATE local_settings SET value = 'B' WHERE key = 'device_code'");
    const QString noTables = temp.dir.filePath("notables.db");
    // This unit's settings, but none of the unit's tables.
    sqlOn(noTables, "PRAGMA user_version = 1; CREATE TABLE local_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                    "INSERT INTO local_settings VALUES ('unit_id', '" + db().unitId() + "'), ('device_code', 'A')");

    const QString kNot = "This file is not a Velmora backup, or it is damaged.";
    // Each case breaks one condition, and the expected sentence tells which check stopped it.
    // Files that are not usable at all share one sentence; a valid backup from the wrong place or
    // version gets its own.
    const struct {
        const char* what;
        QString path;
        QString error;
    } cases[] = {
        {"a text file", text, kNot},
        {"a missing file", temp.dir.filePath("missing.db"), kNot},
        {"a folder", temp.dir.path(), kNot},
        {"no unit_id setting", noUnit, kNot},
        {"no unit tables", noTables, kNot},
        {"a newer version", newer, "This backup was made by a newer version. Please update the app."},
        {"another unit", foreign, "This backup belongs to another unit."},
        {"another PC", otherPc,
         "This backup belongs to PC B, but this is PC A. Both PCs would then make the same bill numbers."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { backup.inspect(c.path); }), c.error) << c.what;
        EXPECT_EQ(errorOf([&] { inspectBeside(backup, c.path); }), c.error) << c.what << ", beside the event loop";
    }
}

TEST_F(BackupFiles, APcWithoutUnitAcceptsAnyUnitButNoNewerVersion) {
    const QString good = copy();
    const QString newer = copy("newer.db");
    sqlOn(newer, "PRAGMA user_version = 2");
    TempDb bare;
    // This database has no unit or PC of its own to compare with, so those two checks do not
    // apply. The version check does, as the app could not work with a newer schema.
    Backup other(*bare, bare.dir.filePath("b"));
    EXPECT_EQ(other.inspect(good).unit, "Loom One");
    EXPECT_EQ(errorOf([&] { other.inspect(newer); }),
              "This backup was made by a newer version. Please update the app.");
}

}  // namespace
