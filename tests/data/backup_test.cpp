#include "data/app_db.h"
#include "data/backup.h"
#include "data/clock.h"
#include "data/schema.h"

#include "support/auth_fixture.h"
#include "support/backup_wait.h"
#include "support/restore_now.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace {

using backupwait::autoNow;
using backupwait::saveNow;

template <class F>
QString errorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("<no AppError>");
}

// The check on its worker thread, waited for on the event loop: its done
// never runs inside the call. Throws the AppError it ended with.
BackupInfo inspectBeside(Backup& backup, const QString& path) {
    bool ended = false;
    std::exception_ptr error;
    BackupInfo info;
    QEventLoop loop;
    backup.inspect(path, [&](std::exception_ptr e, const BackupInfo& i) {
        error = e;
        info = i;
        ended = true;
        loop.quit();
    });
    EXPECT_FALSE(ended) << "the check ran on the event loop";
    if (!ended) loop.exec();
    if (error) std::rethrow_exception(error);
    return info;
}

// Runs SQL on a file with plain SQLite, outside the store.
void sqlOn(const QString& path, const QString& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

QVariant valueIn(const QString& path, const QString& sql) {
    auto b = AppDb::openReadOnly(path);
    return b->scalar(sql);
}

QStringList namesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Files of this process grow no larger than `bytes` while it lives: a write
// past it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit old_{};
    void (*signal_)(int) = nullptr;
};

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Local noon: the local date is the same in every time zone the tests run in.
const QDateTime kNoon(QDate(2026, 12, 26), QTime(12, 0), Qt::LocalTime);
const QString kToday = QStringLiteral("Velmora_auto_2026-12-26.db");

// A unit with a signed-in admin, its backup service over a folder of the
// test, and a fixed clock.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&clock);
        authfix::setUpUnit(db(), QStringLiteral("Loom One"));
        QObject::connect(&backup, &Backup::changed, [this] { ++notices; });
    }
    void TearDown() override { setClock(nullptr); }
    AppDb& db() { return *temp; }

    QString color(const QString& name) {
        return db().tx([&] { return db().insert("colors", Row{{"name", name}}); });
    }
    qint64 colorsIn(const QString& path, const QString& name) {
        return valueIn(path, "SELECT COUNT(*) FROM colors WHERE name = '" + name + "'").toLongLong();
    }
    qint64 colors(const QString& name) { return db().intOf("SELECT COUNT(*) FROM colors WHERE name = ?", {name}); }
    QString todays() { return QDir(folder).filePath(kToday); }
    QStringList autoFiles() {
        QStringList out;
        for (const QString& n : namesIn(folder))
            if (Backup::isAutoName(n)) out << n;
        return out;
    }

    FixedClock clock{kNoon};
    TempDb temp;
    QString folder = temp.dir.filePath(QStringLiteral("backups"));
    Backup backup{*temp, folder};
    int notices = 0;
};

// --- names

TEST(BackupNames, AutomaticFormIsExact) {
    EXPECT_EQ(Backup::autoName(QDate(2027, 3, 4)), "Velmora_auto_2027-03-04.db");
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
    EXPECT_EQ(Backup::safetyName("2026-12-26T14:05:09.123456Z"), "Velmora_before_restore_20261226140509.db");
}

// --- automatic copy

TEST(BackupAuto, SkippedWithoutUnit) {
    TempDb bare;
    const QString dir = bare.dir.filePath("backups");
    Backup b(*bare, dir);
    int n = 0;
    QObject::connect(&b, &Backup::changed, [&] { ++n; });
    const qint64 settingsBefore = bare->intOf("SELECT COUNT(*) FROM local_settings");

    b.autoBackup();
    EXPECT_FALSE(b.copying());

    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(bare->intOf("SELECT COUNT(*) FROM local_settings"), settingsBefore);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(b.error());
}

TEST_F(BackupTest, WritesTheDayCopyChecksItAndStampsIt) {
    color("Indigo");
    autoNow(backup);

    EXPECT_EQ(namesIn(folder), QStringList{kToday});
    EXPECT_EQ(valueIn(todays(), "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(valueIn(todays(), "PRAGMA user_version").toLongLong(), 1);
    EXPECT_EQ(colorsIn(todays(), "Indigo"), 1);
    EXPECT_EQ(valueIn(todays(), "SELECT name FROM units").toString(), "Loom One");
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

    clock.set(kNoon.addDays(1));
    color("Third");
    autoNow(backup);
    EXPECT_EQ(autoFiles(), (QStringList{kToday, "Velmora_auto_2026-12-27.db"}));
    EXPECT_EQ(colorsIn(todays(), "Third"), 0);
    EXPECT_EQ(colorsIn(QDir(folder).filePath("Velmora_auto_2026-12-27.db"), "Third"), 1);
}

TEST_F(BackupTest, KeepsTheNewestThirtyAndNoOtherFile) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList older;
    for (int i = 0; i < 30; ++i) older << Backup::autoName(QDate(2026, 11, 1).addDays(i));
    for (const QString& n : older) writeFile(QDir(folder).filePath(n), "old");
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
    for (int i = 0; i < 30; ++i) later << Backup::autoName(QDate(2027, 12, 1).addDays(i));
    for (const QString& n : later) writeFile(QDir(folder).filePath(n), "later");

    autoNow(backup);

    const QStringList names = autoFiles();
    EXPECT_TRUE(names.contains(kToday));
    EXPECT_EQ(names.size(), 30);
    EXPECT_FALSE(names.contains(later.first()));
    EXPECT_EQ(valueIn(todays(), "PRAGMA user_version").toLongLong(), 1);
}

TEST_F(BackupTest, LeftoverTmpIsReplacedByTheNextRun) {
    ASSERT_TRUE(QDir().mkpath(folder));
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
    clock.set(kNoon.addSecs(3600));

    autoNow(backup);

    EXPECT_EQ(backup.error(), "Automatic backup failed: folder not available (" + bad + ")");
    EXPECT_EQ(backup.lastBackup(), stamp);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(namesIn(folder), QStringList{kToday});  // the earlier copy is as it was

    // The next good run clears the error.
    db().removeSetting("backup_folder");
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
        FileSizeLimit limit(8192);
        autoNow(backup);
    }

    ASSERT_TRUE(backup.error());
    EXPECT_TRUE(backup.error()->startsWith("Automatic backup failed: The backup could not be written ("))
        << backup.error()->toStdString();
    EXPECT_EQ(namesIn(folder), QStringList{kToday});
    EXPECT_EQ(colorsIn(todays(), "After"), 0);
    EXPECT_EQ(valueIn(todays(), "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(backup.lastBackup(), stamp);
}

TEST_F(BackupTest, TheCopyIsWrittenBesideTheEventLoopWhileItWrites) {
    color("Before");
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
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
    EXPECT_EQ(colorsIn(todays(), "Before"), 1);
    EXPECT_EQ(valueIn(todays(), "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(colors("During") + colors("InATransaction"), 2);
    EXPECT_EQ(backup.lastBackup(), nowTs());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(namesIn(folder), QStringList{kToday});
}

TEST_F(BackupTest, ACloseDuringACopyLeavesNoTmpBehind) {
    auto early = std::make_unique<Backup>(db(), folder);
    early->autoBackup();
    early.reset();
    for (const QString& n : namesIn(folder)) EXPECT_EQ(n, kToday);
    EXPECT_FALSE(db().setting("last_backup"));  // its end was never applied
}

TEST_F(BackupTest, StartMakesOneHourlyTimerAndBacksUpAtOnce) {
    backup.start();
    backupwait::untilIdle(backup);
    EXPECT_EQ(autoFiles(), QStringList{kToday});
    backup.start();
    backupwait::untilIdle(backup);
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
    db().setSetting("backup_folder", temp.dir.filePath("blocker/x"));
    writeFile(temp.dir.filePath("blocker"), "x");
    autoNow(backup);
    ASSERT_TRUE(backup.error());

    saveNow(backup, path);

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
        if (!c.path.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.path + ".tmp")) << c.what;
        }
    }
    EXPECT_TRUE(QFileInfo(temp.dir.filePath("adir/inner")).isDir());
    EXPECT_FALSE(backup.lastBackup());
    EXPECT_EQ(notices, 0);
    // The open database still holds and takes data.
    color("Later");
    EXPECT_EQ(colors("Live") + colors("Later"), 2);
    EXPECT_EQ(valueIn(temp.path, "SELECT COUNT(*) FROM colors WHERE name IN ('Live', 'Later')").toLongLong(), 2);
}

TEST_F(BackupTest, ACopyThatDoesNotCheckOutNeverReplacesTheFile) {
    const QString path = temp.dir.filePath("mine.db");
    saveNow(backup, path);
    const auto stamp = backup.lastBackup();
    // A database without its unit setting is no backup the restore would take.
    const QString unitId = db().unitId();
    db().removeSetting("unit_id");
    clock.set(kNoon.addSecs(60));

    EXPECT_EQ(errorOf([&] { saveNow(backup, path); }), "This file is not a Velmora backup, or it is damaged.");

    EXPECT_EQ(valueIn(path, "SELECT value FROM local_settings WHERE key = 'unit_id'").toString(), unitId);
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
    EXPECT_EQ(backup.lastBackup(), stamp);
}

TEST_F(BackupTest, RightsAreAskedBeforeAnythingIsWritten) {
    authfix::signInAs(db(), "Manager", "manny");
    const QString path = temp.dir.filePath("mine.db");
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
    for (const QString& bad : {blocker, blocker + "/sub", temp.dir.filePath("missing"), QString()}) {
        EXPECT_EQ(errorOf([&] { backup.setFolder(bad); }), "This folder cannot be used. Please choose another one.")
            << bad.toStdString();
        EXPECT_EQ(db().setting("backup_folder"), folder);
    }
    EXPECT_FALSE(QFileInfo::exists(temp.dir.filePath("missing")));
    EXPECT_EQ(notices, 0);
}

TEST_F(BackupTest, SetFolderNeverWritesThroughALinkedProbe) {
    const QString chosen = temp.dir.filePath("chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString precious = temp.dir.filePath("precious.txt");
    writeFile(precious, "keep me");
    ASSERT_TRUE(QFile::link(precious, QDir(chosen).filePath(".velmora_test")));

    backup.setFolder(chosen);
    backupwait::untilIdle(backup);

    QFile f(precious);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    EXPECT_EQ(namesIn(chosen), QStringList{kToday});
}

// --- inspecting a file

class BackupFiles : public BackupTest {
protected:
    // A good copy of the present data.
    QString copy(const QString& name = QStringLiteral("good.db")) {
        const QString path = temp.dir.filePath(name);
        saveNow(backup, path);
        return path;
    }
    // A copy of the data of another database.
    QString copyOf(AppDb& other, const QString& name) {
        const QString path = temp.dir.filePath(name);
        other.exec("VACUUM INTO ?", {path});
        return path;
    }
};

TEST_F(BackupFiles, InspectDescribesTheBackup) {
    EXPECT_EQ(backup.inspect(copy("empty.db")).lastEntry, std::nullopt);

    db().tx([&] {
        for (const char* day : {"2026-12-01", "2026-12-02"}) {
            clock.set(QDateTime(QDate::fromString(day, Qt::ISODate), QTime(10, 0), Qt::UTC));
            db().insert("journal_lines", Row{{"doc_date", day}, {"account_code", "1000"}, {"debit", qint64(100)},
                                             {"credit", qint64(0)}, {"source", "payments"}, {"source_id", "x"},
                                             {"doc_no", "CAP-A-00001"}});
        }
    });
    const QString last = nowTs();
    const BackupInfo info = backup.inspect(copy());
    EXPECT_EQ(info.unit, "Loom One");
    EXPECT_EQ(info.pc, "A");
    EXPECT_EQ(info.lastEntry, last);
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
    sqlOn(otherPc, "UPDATE local_settings SET value = 'B' WHERE key = 'device_code'");
    const QString noTables = temp.dir.filePath("notables.db");
    // This unit's settings, but none of the unit's tables.
    sqlOn(noTables, "PRAGMA user_version = 1; CREATE TABLE local_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                    "INSERT INTO local_settings VALUES ('unit_id', '" + db().unitId() + "'), ('device_code', 'A')");

    const QString kNot = "This file is not a Velmora backup, or it is damaged.";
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
    Backup other(*bare, bare.dir.filePath("b"));
    EXPECT_EQ(other.inspect(good).unit, "Loom One");
    EXPECT_EQ(errorOf([&] { other.inspect(newer); }),
              "This backup was made by a newer version. Please update the app.");
}

// --- restore

TEST_F(BackupFiles, RestoreReplacesTheDataKeepsCountersAndConnection) {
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
    db().setSetting("seq_SAL", "120");
    db().setSetting("seq_CUT", "7");
    db().setSetting("seq_PUR", "3");
    const QString ownFolder = temp.dir.filePath("own-backups");
    db().setSetting("backup_folder", ownFolder);
    db().setSetting("server_url", "http://own-server:5090");
    db().removeSetting("server_token");
    db().setSetting("pos_location", "own");
    const QDateTime utc(QDate(2026, 12, 26), QTime(14, 5, 9), Qt::UTC);
    clock.set(utc);
    notices = 0;

    const auto safety = restoreNow(backup, good);

    const QString safetyPath = QDir(ownFolder).filePath("Velmora_before_restore_20261226140509.db");
    EXPECT_EQ(safety, safetyPath);
    // The safety copy holds the data of before the restore.
    EXPECT_EQ(colorsIn(safetyPath, "AfterCopy"), 1);
    EXPECT_EQ(valueIn(safetyPath, "SELECT value FROM local_settings WHERE key = 'seq_SAL'").toString(), "120");

    EXPECT_EQ(colors("InBackup"), 1);
    EXPECT_EQ(colors("AfterCopy"), 0);
    EXPECT_FALSE(db().userId());
    EXPECT_EQ(db().setting("seq_SAL"), "120");
    EXPECT_EQ(db().setting("seq_CUT"), "130");
    EXPECT_EQ(db().setting("seq_PUR"), "3");
    EXPECT_EQ(db().setting("seq_barcode"), "9");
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
    EXPECT_EQ(valueIn(temp.path, "SELECT COUNT(*) FROM colors WHERE name = 'AfterRestore'").toLongLong(), 1);
}

TEST_F(BackupFiles, RefusedRestoreChangesNothing) {
    const QString newer = copy("newer.db");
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
        EXPECT_FALSE(QFileInfo::exists(folder)) << "no safety copy";
    }
    EXPECT_EQ(notices, 0);

    authfix::signInAs(db(), "Manager", "manny");
    EXPECT_EQ(errorOf([&] { restoreNow(backup, newer); }), "You do not have permission: Backup & Server (edit).");
}

TEST_F(BackupFiles, FailedSafetyCopyStopsTheRestore) {
    const QString good = copy();
    color("Present");
    const QString blocker = temp.dir.filePath("blocker");
    writeFile(blocker, "x");
    db().setSetting("backup_folder", blocker + "/sub");
    notices = 0;

    EXPECT_ANY_THROW(restoreNow(backup, good));

    EXPECT_EQ(colors("Present"), 1);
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

    EXPECT_EQ(restoreNow(fresh, good), std::nullopt);

    EXPECT_FALSE(QFileInfo::exists(bareFolder));
    EXPECT_EQ(bare->setting("unit_id"), db().setting("unit_id"));
    EXPECT_EQ(bare->setting("device_code"), "A");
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
    QStringList names{"local_settings", "held_bills", "sync_outbox"};
    for (const Tbl& t : tables()) names << t.name;
    for (const QString& table : names) {
        const QString path = temp.dir.filePath("without-" + table + ".db");
        ASSERT_TRUE(QFile::copy(good, path));
        sqlOn(path, "PRAGMA foreign_keys = OFF; DROP TABLE " + table);
        EXPECT_EQ(errorOf([&] { backup.inspect(path); }), kNot) << table.toStdString();
    }
    const QString noMemo = temp.dir.filePath("no-memo.db");
    ASSERT_TRUE(QFile::copy(good, noMemo));
    sqlOn(noMemo, "ALTER TABLE journal_lines DROP COLUMN memo");
    EXPECT_EQ(errorOf([&] { backup.inspect(noMemo); }), kNot);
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
    tick.start(0);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ended) loop.quit();
    });
    poll.start(1);
    loop.exec();
    EXPECT_FALSE(error);
    EXPECT_GT(ticks, 0) << "the event loop stood still";
    EXPECT_FALSE(backup.restoring());
    EXPECT_EQ(colors("AfterCopy"), 0);
    EXPECT_FALSE(db().userId());
    EXPECT_FALSE(QFileInfo::exists(Backup::stagingPath(temp.path)));
    autoNow(backup);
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
    std::optional<std::exception_ptr> saved;
    backup.save(mine, [&](std::exception_ptr e) { saved = e; });
    EXPECT_FALSE(saved);
    backupwait::untilIdle(backup);

    ASSERT_TRUE(saved);
    EXPECT_FALSE(*saved);
    EXPECT_EQ(notices, 3);  // two automatic copies, then the saved one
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
    EXPECT_EQ(colors("Later"), 0);
}

TEST_F(BackupFiles, AStartRemovesWhatAStoppedRestoreLeftBehind) {
    const QString staged = Backup::stagingPath(temp.path);
    writeFile(staged, "half a copy");
    writeFile(staged + "-journal", "x");
    backup.start();
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_FALSE(QFileInfo::exists(staged + "-journal"));
}

}  // namespace
