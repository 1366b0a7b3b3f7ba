// App::restore against syncs: a run that is waiting for the server when a
// restore starts never lands in the restored file, and the next sync brings
// every row of the server, also those the backup never had.
#include "core/app.h"
#include "data/backup.h"
#include "data/clock.h"
#include "data/schema.h"
#include "data/sync_service.h"

#include "support/auth_fixture.h"
#include "support/backup_wait.h"
#include "support/sync_server_double.h"
#include "support/temp_db.h"
#include "support/unit_builder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

std::optional<QString> textOf(std::exception_ptr e) {
    if (!e) return std::nullopt;
    try {
        std::rethrow_exception(e);
    } catch (const AppError& a) {
        return a.message();
    } catch (const std::exception& x) {
        return QString::fromStdString(x.what());
    }
}

bool waitFor(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, 20000); }

// PC A runs the App and is connected to the double as a working server; a
// second PC B of the unit (joined with A's code) puts rows on the server
// that A's backup never had.
class AppRestore : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&clock);
        ASSERT_TRUE(tmp.isValid());
        authfix::useFastHashes();
        app = std::make_unique<App>(AppDb::open(tmp.filePath("a.db")), tmp.filePath("backups"));
        authfix::setUpUnit(app->db());
        server.working = true;
        server.pageSize = 4;
        ASSERT_EQ(done([&](SyncService::Done d) { app->sync().connect(server.url(), "key-1", std::move(d)); }),
                  std::nullopt);
        QString code;
        app->sync().newPcCode([&](std::exception_ptr, const QString& c) { code = c; });
        ASSERT_TRUE(waitFor([&] { return !code.isEmpty(); }));
        ASSERT_EQ(done([&](SyncService::Done d) { svcB.join(server.url(), code, std::move(d)); }), std::nullopt);

        // A's backup, taken while A held every row of the server.
        backupPath = tmp.filePath("a-backup.db");
        backupwait::saveNow(app->backup(), backupPath);
        cursorInBackup = app->db().setting("sync_cursor").value_or(QString());

        // Then B adds rows, and they reach the server.
        b->setUserId(app->db().userId());
        b->tx([&] {
            for (int i = 0; i < 9; ++i) b->insert("colors", Row{{"name", QStringLiteral("From B %1").arg(i)}});
        });
        ASSERT_EQ(done([&](SyncService::Done d) { svcB.sync(std::move(d)); }), std::nullopt);
    }
    void TearDown() override {
        app.reset();
        setClock(nullptr);
    }

    std::optional<QString> done(const std::function<void(SyncService::Done)>& start) {
        bool ended = false;
        std::optional<QString> error;
        start([&](std::exception_ptr e) {
            error = textOf(e);
            ended = true;
        });
        EXPECT_TRUE(waitFor([&] { return ended; })) << "never ended";
        return error;
    }
    // A's next pull waits until the test lets the double answer.
    void holdTheNextPull() {
        server.hook = [this](const SeenRequest& r) -> std::optional<DoubleReply> {
            if (r.path != QLatin1String("/api/sync/pull")) return std::nullopt;
            server.hook = nullptr;
            return DoubleReply::held();
        };
    }
    // The rows of the server missing from A, or older on A.
    QStringList missingOnA() {
        QStringList missing;
        const auto stored = server.storedRows();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            const QString table = it->value("table").toString();
            if (!findTable(table)) {
                missing << it.key();
                continue;
            }
            const QJsonObject row = it->value("row").toObject();
            const QVariant here = app->db().scalar("SELECT updated_at FROM " + table + " WHERE id = ?",
                                                   {row.value("id").toString()});
            if (here.isNull() || here.toString() < row.value("updated_at").toString()) missing << it.key();
        }
        return missing;
    }
    qint64 fromB() { return app->db().intOf("SELECT COUNT(*) FROM colors WHERE name LIKE 'From B %'"); }

    TickingClock clock{QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC)};
    QTemporaryDir tmp;
    SyncServerDouble server;
    std::unique_ptr<App> app;
    TempDb b;
    SyncService svcB{*b, [] {}};
    QString backupPath;
    QString cursorInBackup;
};

TEST_F(AppRestore, WaitsForThePullInFlightAndTheNextSyncBringsEveryRow) {
    holdTheNextPull();
    app->sync().trySync();
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    ASSERT_TRUE(app->sync().running());

    std::optional<std::optional<QString>> result;
    std::optional<QString> safety;
    app->restore(backupPath, [&](std::exception_ptr e, std::optional<QString> copy) {
        result = textOf(e);
        safety = copy;
    });
    // The restore waits: nothing is copied while the page is on its way.
    QTest::qWait(200);
    EXPECT_FALSE(result);
    EXPECT_FALSE(app->backup().restoring());
    EXPECT_TRUE(app->db().userId());

    // The page lands in the old data; then the backup replaces it.
    EXPECT_EQ(server.release(), 1);
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(safety);
    EXPECT_FALSE(app->db().userId());
    EXPECT_EQ(app->db().setting("server_url"), server.url());

    // The restore started a sync of its own; it brings B's rows back.
    ASSERT_TRUE(waitFor([&] { return !app->sync().running() && fromB() == 9; }));
    EXPECT_EQ(app->sync().error(), std::nullopt);
    EXPECT_EQ(missingOnA(), QStringList());
}

TEST_F(AppRestore, ARunThatOutlivesTheDataItBeganOnAppliesNothing) {
    // Straight through the backup service, past the sync's pause.
    holdTheNextPull();
    app->sync().trySync();
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    bool restored = false;
    app->backup().restore(backupPath, [&](std::exception_ptr e, std::optional<QString>) {
        EXPECT_FALSE(e);
        restored = true;
    });
    ASSERT_TRUE(waitFor([&] { return restored; }));

    server.release();
    ASSERT_TRUE(waitFor([&] { return !app->sync().running(); }));
    EXPECT_EQ(app->sync().error(), SyncService::replacedText());
    // Nothing of the page reached the restored file.
    EXPECT_EQ(app->db().setting("sync_cursor"), cursorInBackup);
    EXPECT_EQ(fromB(), 0);

    EXPECT_EQ(done([&](SyncService::Done d) { app->sync().sync(std::move(d)); }), std::nullopt);
    EXPECT_EQ(fromB(), 9);
    EXPECT_EQ(missingOnA(), QStringList());
}

TEST_F(AppRestore, AFailedRestoreKeepsTheUserAndStartsNoSync) {
    QFile junk(tmp.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a backup");
    junk.close();
    const qsizetype pulls = server.to("/api/sync/pull").size();
    QSignalSpy announced(app.get(), &App::changed);
    std::optional<std::optional<QString>> result;
    app->restore(junk.fileName(), [&](std::exception_ptr e, std::optional<QString>) { result = textOf(e); });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QStringLiteral("This file is not a Velmora backup, or it is damaged."));
    EXPECT_TRUE(app->db().userId());
    EXPECT_EQ(announced.count(), 0);
    EXPECT_FALSE(app->sync().held());
    QTest::qWait(100);
    EXPECT_EQ(server.to("/api/sync/pull").size(), pulls);
}

}  // namespace
