// The backup service where the disk or the data fails it: live data found
// damaged by the hourly copy, a restore on a full disk, and an automatic
// copy that would leave too little free space.
#include "data/app_db.h"
#include "data/backup.h"
#include "data/clock.h"

#include "support/auth_fixture.h"
#include "support/backup_wait.h"
#include "support/full_disk.h"
#include "support/restore_now.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

using backupwait::autoNow;
using backupwait::saveNow;

const QString kDamaged = QStringLiteral("The data file is damaged. Restore a backup.");
const QString kFull = QStringLiteral("The disk is full, so this was not saved. Free some space and try again.");
// Stands still during a test, so the name of the day's copy below is known in advance; both carry
// the same date.
const QDateTime kNoon(QDate(2026, 12, 26), QTime(12, 0), Qt::LocalTime);
const QString kToday = QStringLiteral("Velmora_auto_2026-12-26.db");

// Unlike a plain empty result, "<no error>" cannot be mistaken for an error with no text. An
// exception that is not an AppError comes back with a prefix, so it never equals one of the
// expected sentences.
template <class F>
QString errorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("not a sentence: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BackupFaults : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&clock);
        authfix::setUpUnit(db(), QStringLiteral("Loom One"));
        for (int i = 0; i < 200; ++i) color(QStringLiteral("Colour %1").arg(i));
    }
    // setClock was given a pointer to a member of this fixture, so it is cleared before the
    // members are destroyed.
    void TearDown() override { setClock(nullptr); }
    AppDb& db() { return *temp; }
    QString color(const QString& name) {
        return db().tx([&] { return db().insert("colors", Row{{"name", name}}); });
    }
    qint64 colors(const QString& name) { return db().intOf("SELECT COUNT(*) FROM colors WHERE name = ?", {name}); }
    QString todays() { return QDir(folder).filePath(kToday); }

    // Overwrites the first page of the colours table in the file, as a
    // failing disk would; the event loop's connection keeps the page it read.
    void damageTheColours() {
        // Moves all pages from the write-ahead log into the main file and empties the log.
        // Otherwise a newer copy of the page in the log would hide the damage.
        db().query("PRAGMA wal_checkpoint(TRUNCATE)");
        const qint64 page = db().intOf("SELECT rootpage FROM sqlite_master WHERE name = 'colors'");
        const qint64 size = db().intOf("PRAGMA page_size");
        QFile f(temp.path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1: page 5 with 4096 bytes each starts at 16384. Overwriting a
        // full page in place keeps the file's size.
        f.seek((page - 1) * size);
        f.write(QByteArray(size, '\x5a'));
    }

    FixedClock clock{kNoon};
    // Order matters: temp needs to exist before folder and backup, which are built from it, and it
    // is destroyed after them.
    TempDb temp;
    QString folder = temp.dir.filePath(QStringLiteral("backups"));
    Backup backup{*temp, folder};
};

TEST_F(BackupFaults, AnHourlyCopyThatFindsTheDataDamagedSaysSoAndStopsWrites) {
    const QString good = temp.dir.filePath("good.db");
    // Saved outside the backups folder while the data is still whole; the restore at the end uses
    // it.
    saveNow(backup, good);
    autoNow(backup);
    ASSERT_FALSE(backup.error());
    const QByteArray dayCopy = bytesOf(todays());
    const auto stamp = backup.lastBackup();

    damageTheColours();
    const qint64 damagedSize = QFileInfo(temp.path).size();
    autoNow(backup);

    EXPECT_EQ(backup.error(), "Automatic backup failed: " + kDamaged);
    EXPECT_TRUE(db().damaged());
    EXPECT_EQ(errorOf([&] { color("After"); }), kDamaged);
    // The refusal covers the whole database: the settings, whose pages were not overwritten, take
    // no writes either.
    EXPECT_EQ(errorOf([&] { db().setSetting("note", "x"); }), kDamaged);
    EXPECT_EQ(bytesOf(todays()), dayCopy) << "the good copy of the day was replaced";
    EXPECT_FALSE(QFileInfo::exists(todays() + ".tmp"));
    EXPECT_EQ(backup.lastBackup(), stamp);

    // A restore is what the file needs: it keeps the damaged pages as they
    // are for the safety copy, and the restored file takes writes again.
    const auto safety = restoreNow(backup, good);
    ASSERT_TRUE(safety);
    EXPECT_EQ(QFileInfo(*safety).size(), damagedSize);
    EXPECT_FALSE(db().damaged());
    authfix::signInAs(db(), "Admin", "again");
    EXPECT_EQ(errorOf([&] { color("After"); }), "<no error>");
    EXPECT_EQ(colors("Colour 7"), 1);
    EXPECT_EQ(db().scalar("PRAGMA quick_check").toString(), "ok");
}

TEST_F(BackupFaults, ARestoreOnAFullDiskSaysSoAndChangesNothing) {
    const QString good = temp.dir.filePath("good.db");
    saveNow(backup, good);
    // Not in good.db, so finding it after the failed restore shows that the present data is still
    // in place.
    color("Present");
    const auto user = db().userId();
    QTemporaryDir elsewhere;
    struct Case {
        const char* name;
        QString backupFolder;
    };
    const Case cases[] = {
        {"the safety copy meets it", folder},                      // on the data's disk
        {"the restored copy meets it", elsewhere.filePath("b")},  // the safety copy fits elsewhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the disk is made full, as this is a write too.
        db().setSetting("backup_folder", c.backupFolder);
        {
            // The disk counts as full only until this block ends, which lets the checks after it
            // write again.
            const FullDisk full(temp.dir.path());
            EXPECT_EQ(errorOf([&] { restoreNow(backup, good); }), kFull);
        }
        EXPECT_EQ(colors("Present"), 1);
        EXPECT_EQ(db().userId(), user);
        EXPECT_FALSE(QFileInfo::exists(Backup::stagingPath(temp.path)));
        EXPECT_EQ(errorOf([&] { color("Later " + QString::fromLatin1(c.name)); }), "<no error>");
    }
}

TEST_F(BackupFaults, AnAutomaticCopyStartsOnlyWithRoomToSpare) {
    // The copies already there: older days and this day's earlier copy.
    QDir().mkpath(folder);
    const QStringList older{"Velmora_auto_2026-12-24.db", "Velmora_auto_2026-12-25.db", kToday};
    // Plain text instead of a database, so any copy that was replaced or removed is easy to tell.
    for (const QString& name : older) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older copy");
    }
    const QString dataFolder = QFileInfo(temp.path).absolutePath();
    // Committed data can still be in the log, so both files count. QFileInfo gives 0 for a log
    // that does not exist.
    const qint64 size = QFileInfo(temp.path).size() + QFileInfo(temp.path + "-wal").size();
    const qint64 gb = qint64(1024) * 1024 * 1024;
    const qint64 needed = size + gb;  // the copy, and 1 GB (more than the database) left
    std::optional<qint64> backupFree, dataFree;
    // Reads the two variables by reference, so each case changes the answers by assigning them. A
    // question about any other folder fails the test.
    backup.setFreeSpace([&](const QString& f) -> std::optional<qint64> {
        if (f == folder) return backupFree;
        if (f == dataFolder) return dataFree;
        ADD_FAILURE() << "asked about " << f.toStdString();
        return std::nullopt;
    });
    // Half a GB is printed as 0.5; the need is 1 GB plus the small database, which still rounds to
    // 1.0.
    const QString backupShort = "Automatic backup failed: Not enough free space for the copy on the disk of the "
                                "backup folder (" + QDir::toNativeSeparators(folder) +
                                "): 0.5 GB free, 1.0 GB needed. Free some space there or choose another backup "
                                "folder.";
    const QString dataShort = "Automatic backup failed: Not enough free space for the copy on the disk of the "
                              "data folder (" + QDir::toNativeSeparators(dataFolder) +
                              "): 0.5 GB free, 1.0 GB needed. Free some space on that disk.";
    struct Case {
        const char* name;
        std::optional<qint64> backup, data;
        QString error;  // empty: the copy is made
    };
    // The cases that are refused come first: they expect today's file to hold the old text, and
    // the first accepted case replaces it. Having exactly the needed amount is enough, one byte
    // less is not, and unknown free space does not stop the copy.
    const Case cases[] = {
        {"the backup folder's disk is short", gb / 2, 10 * gb, backupShort},
        {"the data folder's disk is short", 10 * gb, gb / 2, dataShort},
        {"one byte short", needed - 1, needed, "<short>"},
        {"just enough on both", needed, needed, {}},
        {"free space unknown", std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backupFree = c.backup;
        dataFree = c.data;
        const auto stamp = backup.lastBackup();
        autoNow(backup);
        if (c.error.isEmpty()) {
            EXPECT_FALSE(backup.error()) << backup.error()->toStdString();
            EXPECT_NE(bytesOf(QDir(folder).filePath(kToday)), "an older copy");
        } else {
            ASSERT_TRUE(backup.error());
            // "<short>" asks for the opening words alone, without the folder and the amounts.
            if (c.error != "<short>") {
                EXPECT_EQ(*backup.error(), c.error);
            }
            EXPECT_TRUE(backup.error()->startsWith("Automatic backup failed: Not enough free space"));
            EXPECT_EQ(backup.lastBackup(), stamp);
            // Room is not made by deleting older copies, and today's earlier copy survives as
            // well.
            for (const QString& name : older)
                EXPECT_EQ(bytesOf(QDir(folder).filePath(name)), "an older copy") << name.toStdString();
            EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(kToday + ".tmp")));
        }
    }
}

}  // namespace
