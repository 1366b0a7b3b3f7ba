// A restore survives a process killed at any moment: the database file is
// then either the old data or the backup's data with this PC's kept
// counters, backup folder and server connection, never the backup's data
// without them. The test runs its own program again as the child that
// restores, and kills it with SIGKILL at moments spread over the restore.
#include "data/app_db.h"
#include "data/backup.h"

#include "support/auth_fixture.h"
#include "support/temp_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr const char* kChildEnv = "LOOMDESK_RESTORE_CHILD";  // "<db>|<backup>|<folder>|<user id>"
constexpr int kKills = 20;

const QString kOwnFolder = QStringLiteral("own-backups");

// The child: restores the backup over the database, then ends.
TEST(RestoreChild, RestoresThenEnds) {
    const QStringList args = QString::fromUtf8(qgetenv(kChildEnv)).split(QLatin1Char('|'));
    if (args.size() != 4) GTEST_SKIP() << "runs only as the child of RestoreKill.EitherOldOrRestoredWithKeptValues";
    auto db = AppDb::open(args[0]);
    db->setUserId(args[3]);
    Backup backup(*db, args[2]);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    QEventLoop loop;
    bool ok = false;
    backup.restore(args[1], [&](std::exception_ptr error, std::optional<QString>) {
        ok = !error;
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(ok);
    std::fputs("restored\n", stdout);
    std::fflush(stdout);
}

// Fills the unit with enough rows that a restore takes a while.
void fill(AppDb& db, const QString& marker) {
    db.tx([&] {
        db.insert("colors", Row{{"name", marker}});
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
                "INSERT INTO customers (id, unit_id, name, address, credit_limit, is_active, created_at, updated_at) "
                "SELECT lower(hex(randomblob(16))), ?, ? || i, printf('%.60c', 'a'), 0, 1, "
                "'2026-01-01T00:00:00.000000Z', '2026-01-01T00:00:00.000000Z' FROM n",
                {db.unitId(), marker});
    });
}

struct Files {
    QString live;    // the database as it was before the restore, closed
    QString backup;  // the backup to restore
    QString userId;
};

// The old data holds the marker Old and this PC's own settings; the
// backup holds the marker Restored, lower and higher counters and another
// server.
Files makeFiles(const QTemporaryDir& dir) {
    Files f;
    TempDb unit;
    authfix::useFastHashes();
    authfix::setUpUnit(*unit);
    f.userId = *unit->userId();
    unit->setSetting("seq_SAL", "100");
    unit->setSetting("seq_CUT", "130");
    unit->setSetting("server_url", "http://backup-server:5090");
    unit->setSetting("server_token", "backup-token");
    fill(*unit, "Restored");
    f.backup = dir.filePath("backup.db");
    unit->exec("VACUUM INTO ?", {f.backup});

    unit->tx([&] { unit->exec("UPDATE colors SET name = 'Old' WHERE name = 'Restored'"); });
    unit->setSetting("seq_SAL", "120");
    unit->setSetting("seq_CUT", "7");
    unit->setSetting("backup_folder", dir.filePath(kOwnFolder));
    unit->setSetting("server_url", "http://own-server:5090");
    unit->setSetting("server_token", "own-token");
    f.live = dir.filePath("template.db");
    unit->exec("VACUUM INTO ?", {f.live});
    return f;
}

// Starts a child that restores a fresh copy of the old data; returns once
// it is about to restore.
void startChild(QProcess& child, const QTemporaryDir& dir, const Files& f, const QString& db) {
    QFile::remove(db);
    for (const char* suffix : {"-wal", "-shm", ".restoring", ".restoring-journal"}) QFile::remove(db + suffix);
    ASSERT_TRUE(QFile::copy(f.live, db));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildEnv, db + "|" + f.backup + "|" + dir.filePath("default-backups") + "|" + f.userId);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestoreChild.RestoresThenEnds"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains("ready")) {
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
        child.waitForReadyRead(1000);
        out += child.readAllStandardOutput();
    }
}

TEST(RestoreKill, EitherOldOrRestoredWithKeptValues) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Files f = makeFiles(dir);
    const QString db = dir.filePath("unit.db");
    const qint64 customers = AppDb::openReadOnly(f.live)->intOf("SELECT COUNT(*) FROM customers");

    // One restore to its end gives the span to spread the kills over.
    qint64 spanUs = 0;
    {
        QProcess child;
        startChild(child, dir, f, db);
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(child.waitForFinished(60000));
        spanUs = t.nsecsElapsed() / 1000;
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }

    int old = 0, restored = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        startChild(child, dir, f, db);
        // Spread over twice the span: the later half mostly finds it done.
        QThread::usleep(unsigned(spanUs * 2 * round / kKills));
        if (child.state() == QProcess::Running) ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(60000));

        // What the program finds at its next start.
        auto after = AppDb::open(db);
        EXPECT_EQ(after->scalar("PRAGMA integrity_check").toString(), "ok");
        const bool isOld = after->intOf("SELECT COUNT(*) FROM colors WHERE name = 'Old'") == 1;
        const bool isRestored = after->intOf("SELECT COUNT(*) FROM colors WHERE name = 'Restored'") == 1;
        ASSERT_NE(isOld, isRestored);
        if (isOld) {
            ++old;
            EXPECT_EQ(after->setting("seq_CUT"), "7");
        } else {
            ++restored;
            EXPECT_EQ(after->setting("seq_CUT"), "130");
        }
        // Either way this PC's higher counter and its own settings.
        EXPECT_EQ(after->setting("seq_SAL"), "120");
        EXPECT_EQ(after->setting("backup_folder"), dir.filePath(kOwnFolder));
        EXPECT_EQ(after->setting("server_url"), "http://own-server:5090");
        EXPECT_EQ(after->setting("server_token"), "own-token");
        EXPECT_EQ(after->intOf("SELECT COUNT(*) FROM customers"), customers);
        after->close();
    }
    std::printf("restore span %lld us: %d kills left the old data, %d the restored\n", (long long)spanUs, old, restored);
    // The kills fell before and after the file took the database's place.
    EXPECT_GT(old, 0);
    EXPECT_GT(restored, 0);
}

}  // namespace
