#pragma once
// Waiting for the sync service's callbacks, and two PCs of one unit
// syncing through the server double.
#include "data/clock.h"
#include "data/schema.h"
#include "data/sync_service.h"

#include "support/auth_fixture.h"
#include "support/sync_server_double.h"
#include "support/temp_db.h"
#include "support/unit_builder.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The text of an error the way a screen would see it; none for success.
inline std::optional<QString> textOf(std::exception_ptr e) {
    if (!e) return std::nullopt;
    try {
        std::rethrow_exception(e);
    } catch (const AppError& a) {
        return a.message();
    } catch (const std::exception& x) {
        return QStringLiteral("other: ") + QString::fromStdString(x.what());
    }
}

// Runs an operation that completes through a Done callback and waits for it.
inline std::optional<QString> await(const std::function<void(SyncService::Done)>& start) {
    bool done = false;
    std::optional<QString> error;
    QEventLoop loop;
    start([&](std::exception_ptr e) {
        done = true;
        error = textOf(e);
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(done) << "the operation never completed";
    return error;
}

// Waits until every flag is set (or a generous limit has passed).
inline void waitUntil(const std::function<bool()>& ready) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready()) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!ready()) loop.exec();
}

// Two PCs of one unit through the double as a working server: A made the
// unit and connected, B joined with a code from A. A test sets the
// server's options, then calls joinBoth(). Requests give up after a short
// time so that a time-out is quick.
class TwoPcs : public ::testing::Test {
protected:
    void joinBoth() {
        authfix::useFastHashes();
        authfix::setUpUnit(*a);
        server.working = true;
        ASSERT_EQ(await([&](SyncService::Done d) { svcA.connect(server.url(), "key-1", std::move(d)); }), std::nullopt);
        QString code;
        bool got = false;
        svcA.newPcCode([&](std::exception_ptr e, const QString& c) {
            EXPECT_FALSE(e);
            code = c;
            got = true;
        });
        waitUntil([&] { return got; });
        ASSERT_EQ(await([&](SyncService::Done d) { svcB.join(server.url(), code, std::move(d)); }), std::nullopt);
        ASSERT_EQ(b->setting("device_code"), QStringLiteral("B"));
        b->setUserId(a->userId());  // B's users came from A
    }
    std::optional<QString> sync(SyncService& svc) {
        return await([&](SyncService::Done d) { svc.sync(std::move(d)); });
    }
    QString color(AppDb& db, const QString& name) {
        return db.tx([&] { return db.insert("colors", Row{{"name", name}}); });
    }
    // Every row of every synced table, as "table/id updated_at".
    static QStringList rowsOf(AppDb& db) {
        QStringList out;
        for (const Tbl& t : tables())
            for (const Row& r : db.query("SELECT id, updated_at FROM " + t.name))
                out << t.name + "/" + r.text("id") + " " + r.text("updated_at");
        out.sort();
        return out;
    }
    QStringList rowsOfServer() {
        QStringList out;
        const auto stored = server.storedRows();
        for (auto it = stored.begin(); it != stored.end(); ++it)
            out << it.key() + " " + it->value("row").toObject().value("updated_at").toString();
        out.sort();
        return out;
    }

    void TearDown() override { setClock(nullptr); }

    TickingClock clock{QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC)};
    bool clockSet = (setClock(&clock), true);
    TempDb a;
    TempDb b;
    SyncServerDouble server;
    SyncService svcA{*a, [] {}, std::make_shared<QtHttpTransport>(2000, 1500)};
    SyncService svcB{*b, [] {}, std::make_shared<QtHttpTransport>(2000, 1500)};
};
