/*
 * Drives a SyncService against SyncServerDouble, a local HTTP server, and checks the PC's
 * database, its outbox and the requests the double has seen. The fixtures cover a PC joining a
 * unit, a connected PC running syncs, an admin connecting and disconnecting, and two PCs meeting
 * through one server. Answers come through callbacks, so tests run the event loop with await or
 * waitUntil before looking at results. A test steers the double by its rows, its page size and a
 * hook, which returns a reply of its own or nullopt to let the double answer as usual. Between
 * runs, settings such as sync_cursor and server_url are written straight into the database to move
 * the next run.
 */
#include "data/sync_service.h"

#include "data/clock.h"
#include "data/schema.h"

#include "support/auth_fixture.h"
#include "support/sync_peers.h"
#include "support/sync_server_double.h"
#include "support/temp_db.h"
#include "support/unit_builder.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

#include <ostream>

// gtest finds this by argument-dependent lookup, which searches the global namespace where QString
// lives, so it has to stay outside the anonymous namespace below. With it a failed comparison
// shows the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs the event loop for a while.
void spin(int ms) {
    QEventLoop loop;
    // The timer is armed before exec() because exec() returns only after quit(). The loop is also
    // the timer's context object, so the call is dropped if the loop is gone.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Gives an address on this PC where nobody listens. Listening on port 0 lets the system pick a
// free port. The port is read while the probe still listens, and the probe's destructor closes it
// on return, so a later connection is refused.
QString closedAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:") + QString::number(probe.serverPort());
}

// Expected text for a join on a PC that already has a unit. It is compared letter for letter, so a
// change of wording in the service has to be made here too.
const QString kNoUnit = QStringLiteral("This PC already has a unit.");

// A source PC whose unit the double serves to joining PCs.
struct SourceUnit {
    // The member db is declared below but is already built when this body runs, so it can be used
    // here.
    SourceUnit() {
        authfix::useFastHashes();
        authfix::setUpUnit(*db);
    }
    TempDb db;
};

// Fixture for a PC that has no unit yet. The joining PC and its service are made inside the tests,
// so one test can try many fresh PCs.
class SyncJoin : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows and the unit id have to come from the same source PC, because the rows sent to
        // the joining PC carry that unit's id.
        server.addRowsFrom(*source.db);
        server.unitId = source.db->unitId();
    }
    // Runs one join to its end and gives the error text, or nullopt when it succeeded. The default
    // code is the one the double accepts until a test changes joinCode.
    std::optional<QString> join(SyncService& svc, const QString& address, const QString& code = QStringLiteral("ABCD-1234")) {
        return await([&](SyncService::Done d) { svc.join(address, code, std::move(d)); });
    }
    // Nothing of a unit or a connection on the PC.
    static void expectNothingStored(AppDb& db, const std::string& label) {
        for (const char* key : {"unit_id", "device_code", "server_url", "server_token", "last_sync", "sync_cursor"})
            EXPECT_FALSE(db.setting(QString::fromLatin1(key))) << label << ": " << key;
        EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM units"), 0) << label;
        EXPECT_EQ(db.intOf("SELECT COUNT(*) FROM users"), 0) << label;
    }

    SourceUnit source;
    SyncServerDouble server;
};

TEST_F(SyncJoin, StoresTheUnitItsRowsAndTheConnectionTogether) {
    server.pageSize = 7;  // several pages
    TempDb pc;
    SyncService svc(*pc, [] {});
    // The address is typed with spaces around it and without a scheme. The stored server_url is
    // compared with server.url() below, so the service has to trim and complete it.
    const QString typed = QStringLiteral("  127.0.0.1:") + QString::number(server.port()) + QStringLiteral(" ");
    ASSERT_EQ(join(svc, typed), std::nullopt);

    EXPECT_EQ(pc->setting("unit_id"), source.db->unitId());
    // The device code comes from the server's answer and is not chosen by the PC, as the case with
    // a malformed code further down also relies on.
    EXPECT_EQ(pc->setting("device_code"), QStringLiteral("B"));
    EXPECT_EQ(pc->setting("device_id"), server.deviceId);
    EXPECT_EQ(pc->setting("server_url"), server.url());
    EXPECT_EQ(pc->setting("server_token"), server.token);
    EXPECT_TRUE(pc->setting("last_sync"));
    // The double's cursor counts the rows sent so far, so after the last page it equals the number
    // of rows.
    EXPECT_EQ(pc->setting("sync_cursor"), QString::number(server.rows.size()));
    for (const char* table : {"units", "users", "roles", "accounts", "locations"})
        EXPECT_EQ(pc->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + table),
                  source.db->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + table))
            << table;
    // Applied rows are not queued to go back to the server.
    EXPECT_EQ(svc.store().pendingCount(), 0);
    // Foreign key enforcement is a setting of the connection in SQLite, so leaving it off after
    // applying rows would affect later writes on this connection as well.
    EXPECT_EQ(pc->intOf("PRAGMA foreign_keys"), 1);

    const QList<SeenRequest> joins = server.to("/api/join");
    ASSERT_EQ(joins.size(), 1);
    // The join request goes out without a token, since the token is part of what the join brings
    // back. The pulls after it carry that token.
    EXPECT_EQ(joins[0].authorization, QByteArray());
    EXPECT_TRUE(joins[0].body.startsWith(R"({"code":"ABCD-1234","pc_name":)")) << joins[0].body.constData();
    EXPECT_TRUE(joins[0].body.endsWith(R"(,"schema":1})")) << joins[0].body.constData();
    const QList<SeenRequest> pulls = server.to("/api/sync/pull");
    // The division rounds up: 15 rows give (15 + 6) / 7 = 3 requests, for pages of 7, 7 and 1.
    ASSERT_EQ(pulls.size(), (server.rows.size() + 6) / 7 + (server.rows.size() % 7 == 0 ? 1 : 0));
    for (qsizetype i = 0; i < pulls.size(); ++i) {
        EXPECT_EQ(pulls[i].authorization, QByteArray("Bearer ") + server.token.toUtf8());
        // The client asks for 2000 rows but gets 7, so the next place has to come from the cursor
        // in the reply and not from the limit. The third request, i = 2, asks from 14.
        EXPECT_EQ(pulls[i].query.queryItemValue("since"), QString::number(i * 7));
        EXPECT_EQ(pulls[i].query.queryItemValue("limit"), QStringLiteral("2000"));
    }
}

TEST_F(SyncJoin, EveryRefusalStoresNothing) {
    const QList<QJsonObject> allRows = server.rows;
    const QString wrongAddress = QStringLiteral("The server address is not correct. Example: 192.168.1.10");
    // A case's prepare function changes a double made for that case alone and returns the address
    // to type. The same check then covers them all: the exact error text, and a PC without unit,
    // users or connection.
    const struct {
        std::string label;
        std::function<QString(SyncServerDouble&)> prepare;  // returns the address to type
        QString error;
    } cases[] = {
        {"blank address", [](SyncServerDouble&) { return QStringLiteral("   "); }, QStringLiteral("Enter the server address.")},
        {"bad address", [](SyncServerDouble&) { return QStringLiteral("ftp://127.0.0.1"); }, wrongAddress},
        {"unreachable", [](SyncServerDouble&) { return closedAddress(); }, SyncClient::unreachableText()},
        {"too many attempts",
         [](SyncServerDouble& s) {
             // The hook answers whatever request comes, so the join itself gets the 429. The
             // expected sentence is the client's own and not the "x" in the body.
             s.hook = [](const SeenRequest&) { return DoubleReply(429, R"({"error":"x"})"); };
             return s.url();
         },
         SyncClient::tooManyText()},
        {"server error text",
         [](SyncServerDouble& s) {
             // join() still sends ABCD-1234, so the double refuses it, and the sentence from its
             // reply has to reach the caller unchanged.
             s.joinCode = QStringLiteral("OTHER-0000");
             return s.url();
         },
         QStringLiteral("This code is not valid.")},
        {"no users among the rows",
         [&](SyncServerDouble& s) {
             // The code is accepted and the pages are well formed here. The join is refused only
             // because the pulled rows hold no users row, which shows after the pull.
             s.rows.clear();
             for (const QJsonObject& r : allRows)
                 if (r.value("table").toString() != QLatin1String("users")) s.rows.append(r);
             return s.url();
         },
         SyncService::noDataText()},
        {"a device code of the wrong form",
         [](SyncServerDouble& s) {
             s.deviceCode = QStringLiteral("b1");
             return s.url();
         },
         QStringLiteral("Device code must be like A, B or C.")},
        {"a later page fails",
         [](SyncServerDouble& s) {
             s.pageSize = 5;
             // The first page, since = 0, is served as usual with 5 rows and the next request gets
             // a 500. The rows already received must not remain on the PC, which is why a join has
             // to store everything together at the end.
             s.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
                 if (r.path == QLatin1String("/api/sync/pull") && r.query.queryItemValue("since") != QLatin1String("0"))
                     return DoubleReply(500, "<html></html>");
                 return std::nullopt;
             };
             return s.url();
         },
         SyncClient::notVelmoraText(500)},
        {"a page without rows that says more wait",
         [](SyncServerDouble& s) {
             // The reply has no rows, says more are waiting and leaves the cursor at 0. A client
             // that trusted "more" alone would ask for the same page forever.
             s.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
                 if (r.path != QLatin1String("/api/sync/pull")) return std::nullopt;
                 return DoubleReply(200, R"({"rows":[],"cursor":0,"time":"2026-01-01T00:00:00Z","more":true})");
             };
             return s.url();
         },
         QStringLiteral("other: The server said more rows were waiting but sent none.")},
    };
    for (const auto& c : cases) {
        // A new double for every case keeps a hook, a code or a page size set by one case from
        // reaching the next.
        SyncServerDouble s;
        s.rows = allRows;
        s.unitId = server.unitId;
        const QString address = c.prepare(s);
        // The PC is declared before the service that holds a reference to it, so the service is
        // destroyed first.
        TempDb pc;
        SyncService svc(*pc, [] {});
        EXPECT_EQ(join(svc, address), c.error) << c.label;
        expectNothingStored(*pc, c.label);
    }
}

TEST_F(SyncJoin, APcWithAUnitIsRefusedBeforeAnyRequest) {
    TempDb pc;
    giveUnit(*pc);
    SyncService svc(*pc, [] {});
    EXPECT_EQ(join(svc, server.url()), kNoUnit);
    // The double saw no request at all, so the check for an existing unit is made on the PC before
    // anything is sent.
    EXPECT_TRUE(server.seen.isEmpty());
}

TEST_F(SyncJoin, TwoJoinsAtOnceStoreOneUnit) {
    TempDb pc;
    SyncService svc(*pc, [] {});
    // The outer optional tells whether the callback has come, the inner one holds the error text
    // or nullopt for success. One level could not tell "not answered yet" from "succeeded".
    std::optional<std::optional<QString>> first, second;
    svc.join(server.url(), "ABCD-1234", [&](std::exception_ptr e) { first = textOf(e); });
    svc.join(server.url(), "ABCD-1234", [&](std::exception_ptr e) { second = textOf(e); });
    waitUntil([&] { return first && second; });
    ASSERT_TRUE(first && second);
    // Either exchange may answer first: the one that stores wins, the other
    // finds the unit already there.
    const std::optional<QString> winner = *first ? *second : *first;
    // If first holds an error, first is the loser and second the winner, otherwise the other way
    // round. Two successes would leave the loser without a text and two errors would give the
    // winner one, so both of these fail the checks below.
    const std::optional<QString> loser = *first ? *first : *second;
    EXPECT_EQ(winner, std::nullopt);
    EXPECT_EQ(loser, kNoUnit);
    EXPECT_EQ(pc->intOf("SELECT COUNT(*) FROM units"), 1);
    EXPECT_EQ(pc->intOf("SELECT COUNT(*) FROM users"), source.db->intOf("SELECT COUNT(*) FROM users"));
}

// A PC with a unit, connected to the double, with an empty outbox.
class SyncRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed clock is installed before the unit is written, so that rows made from here on
        // take their times from it and tests can compare exact timestamps.
        clock.set(QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC));
        setClock(&clock);
        unit = giveUnit(*pc, QStringLiteral("A"));
        pc->setSetting("server_url", server.url());
        pc->setSetting("server_token", server.token);
        // Writing the unit's rows has queued them. Clearing the outbox lets a test count only the
        // rows it queues itself.
        pc->exec("DELETE FROM sync_outbox");
        QObject::connect(&svc, &SyncService::changed, [this] { ++notices; });
    }
    // The clock is a member of the fixture and setClock holds its address, so it has to be taken
    // out before the fixture is destroyed.
    void TearDown() override { setClock(nullptr); }

    std::optional<QString> sync() {
        return await([&](SyncService::Done d) { svc.sync(std::move(d)); });
    }
    // Inserts a colour through the database layer, which also queues it for the next push, and
    // returns its id. Tests that want a row without an outbox entry clear the outbox afterwards.
    QString color(const QString& name) {
        return pc->tx([&] { return pc->insert("colors", Row{{"name", name}}); });
    }
    // A colors row as the server sends it.
    QJsonObject colorRow(const QString& id, const QString& name, const QString& updatedAt) {
        // updated_at decides whether this row replaces the one on the PC: a later time wins, an
        // equal time leaves the PC's row.
        return QJsonObject{{"id", id},           {"unit_id", unit},        {"name", name},
                           {"is_active", 1},     {"created_at", updatedAt}, {"updated_at", updatedAt},
                           {"created_by", ""}};
    }

    FixedClock clock{QDateTime()};
    TempDb pc;
    QString unit;
    SyncServerDouble server;
    int pulled = 0;
    int notices = 0;
    // Declared last, so the service is built after the database and the counter it uses and
    // destroyed before them. The lambda is the after-pull action, and pulled counts its calls.
    SyncService svc{*pc, [this] { ++pulled; }};
};

TEST_F(SyncRun, PushesTheOutboxIn500sAndKeepsRowsChangedMeanwhile) {
    QString firstId;
    pc->tx([&] {
        for (int i = 0; i < 1200; ++i) {
            // The number is padded to four digits, so the first row is C0000 and the last C1199.
            const QString id = pc->insert("colors", Row{{"name", QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'))}});
            if (i == 0) firstId = id;
        }
    });
    // While the first batch is away, the screen changes its first row.
    server.hook = [&](const SeenRequest& r) -> std::optional<DoubleReply> {
        // No batch is recorded yet while the hook runs for the first push, so the change is made
        // once. For the later batches pushed is no longer empty.
        if (r.path == QLatin1String("/api/sync/push") && server.pushed.isEmpty())
            pc->tx([&] { pc->update("colors", firstId, Row{{"name", QStringLiteral("Changed")}}); });
        return std::nullopt;
    };
    ASSERT_EQ(sync(), std::nullopt);

    ASSERT_EQ(server.pushed.size(), 3);
    // The first batch takes 500 of the 1200 rows, but the row changed on the way is not
    // acknowledged, so 701 stay queued. They go out as 500 and 201, which makes 1201 rows sent for
    // 1200 colours.
    EXPECT_EQ(server.pushed[0].size(), 500);
    EXPECT_EQ(server.pushed[1].size(), 500);
    EXPECT_EQ(server.pushed[2].size(), 201);
    const auto field = [](const QJsonValue& v, const char* key) {
        return v.toObject().value("row").toObject().value(QLatin1String(key)).toString();
    };
    const auto nameOf = [&](const QJsonValue& v) { return field(v, "name"); };
    EXPECT_EQ(field(server.pushed[0].at(0), "id"), firstId);
    EXPECT_EQ(nameOf(server.pushed[0].at(0)), QStringLiteral("C0000"));
    // The changed row stayed queued and went out again with its new value.
    EXPECT_EQ(field(server.pushed[1].at(0), "id"), firstId);
    // The changed row leads the second batch, so it goes out ahead of the 700 rows that had not
    // been sent yet.
    EXPECT_EQ(nameOf(server.pushed[1].at(0)), QStringLiteral("Changed"));
    EXPECT_EQ(svc.store().pendingCount(), 0);

    // Each row travels with the table's columns in the table's order.
    const QByteArray body = server.to("/api/sync/push")[0].body;
    // The order is read from the raw bytes, because a QJsonObject sorts its keys and would hide
    // it. The body is cut after the first row so that a column missing there is not found in a
    // later one.
    const QByteArray firstRow = body.left(body.indexOf("},{"));
    qsizetype at = -1;
    for (const QString& col : findTable("colors")->allColNames()) {
        // The quotes and the colon are part of the search, so "id" does not match inside
        // "unit_id". A missing column gives -1, which is never greater than at, so it fails like a
        // column out of order.
        const qsizetype next = firstRow.indexOf(QByteArray("\"") + col.toUtf8() + "\":");
        EXPECT_GT(next, at) << col.toStdString();
        at = next;
    }
    EXPECT_TRUE(body.startsWith(R"({"rows":[{"table":"colors","row":{"id":)")) << body.left(80).constData();
}

TEST_F(SyncRun, AFailedPushAcknowledgesNothingAndIsKept) {
    color("Red");
    color("Blue");
    server.hook = [](const SeenRequest& r) -> std::optional<DoubleReply> {
        if (r.path == QLatin1String("/api/sync/push")) return DoubleReply(500, "<html>down</html>");
        return std::nullopt;
    };
    // The error goes to the caller and is also kept in error(), where listeners can read it after
    // the run.
    EXPECT_EQ(sync(), SyncClient::notVelmoraText(500));
    EXPECT_EQ(svc.error(), SyncClient::notVelmoraText(500));
    EXPECT_EQ(svc.store().pendingCount(), 2);
    EXPECT_FALSE(svc.lastSync());
    // The push comes before the pull, and a failed push ends the run, so no pull was asked for.
    EXPECT_TRUE(server.to("/api/sync/pull").isEmpty());
    EXPECT_FALSE(svc.running());

    // The next run sends it again; success clears the error.
    server.hook = nullptr;
    EXPECT_EQ(sync(), std::nullopt);
    EXPECT_EQ(svc.error(), std::nullopt);
    EXPECT_EQ(svc.store().pendingCount(), 0);
    // The fixed clock does not move on during the run, so the stored time can be compared exactly.
    EXPECT_EQ(svc.lastSync(), nowTs());
}

TEST_F(SyncRun, AnUnreachableServerLeavesEverythingAsItWas) {
    color("Red");
    // The fixture has already stored a working address. The service picks up the new one for this
    // run although it was built earlier.
    pc->setSetting("server_url", closedAddress());
    EXPECT_EQ(sync(), SyncClient::unreachableText());
    EXPECT_EQ(svc.error(), SyncClient::unreachableText());
    EXPECT_EQ(svc.store().pendingCount(), 1);
    EXPECT_FALSE(svc.lastSync());
}

TEST_F(SyncRun, PullAppliesLaterRowsKeepsTiesAndTurnsForeignKeysBackOn) {
    const QString older = color("Older here");
    const QString tied = color("Tied here");
    const QString olderAt = pc->get("colors", older).text("updated_at");
    const QString tiedAt = pc->get("colors", tied).text("updated_at");
    // One second after the time the fixture's clock was set to, so a server row with this time is
    // newer than the colours made above.
    const QString later = QStringLiteral("2026-06-01T10:00:01.000000Z");
    const QString categoryId = newId();
    const QString itemId = newId();
    // Two pages of two: the colours on the first, the item and its category on the second.
    server.pageSize = 2;
    server.addRow("colors", colorRow(older, "From server", later));
    server.addRow("colors", colorRow(tied, "Server tie", tiedAt));
    // A child that arrives before its parent.
    server.addRow("items", QJsonObject{{"id", itemId},
                                       {"unit_id", unit},
                                       {"name", "Shirt"},
                                       {"category_id", categoryId},
                                       {"segment", "gents"},
                                       {"cutting_rate", 0},
                                       {"stitching_rate", 0},
                                       {"wholesale_price", 150000},
                                       {"retail_price", 199900},
                                       {"is_active", 1},
                                       {"created_at", later},
                                       {"updated_at", later},
                                       {"created_by", ""}});
    // The category follows the item that refers to it. Applying them in the order received would
    // break on the item if foreign keys were enforced row by row.
    server.addRow("categories", QJsonObject{{"id", categoryId},
                                            {"unit_id", unit},
                                            {"name", "Shirts"},
                                            {"is_active", 1},
                                            {"created_at", later},
                                            {"updated_at", later},
                                            {"created_by", ""}});
    ASSERT_EQ(sync(), std::nullopt);

    EXPECT_EQ(pc->get("colors", older).text("name"), QStringLiteral("From server"));
    EXPECT_EQ(pc->get("colors", tied).text("name"), QStringLiteral("Tied here"));
    EXPECT_EQ(pc->get("items", itemId).integer("retail_price"), 199900);
    EXPECT_EQ(pc->get("categories", categoryId).text("name"), QStringLiteral("Shirts"));
    EXPECT_EQ(pc->intOf("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(pc->setting("sync_cursor"), QStringLiteral("4"));
    // One call for two pages: the action runs once, after the whole pull, and not per page.
    EXPECT_EQ(pulled, 1);
    EXPECT_EQ(svc.store().pendingCount(), 0);
    const QList<SeenRequest> pulls = server.to("/api/sync/pull");
    ASSERT_EQ(pulls.size(), 2);
    EXPECT_EQ(pulls[0].query.queryItemValue("since"), QStringLiteral("0"));
    EXPECT_EQ(pulls[1].query.queryItemValue("since"), QStringLiteral("2"));
    EXPECT_LT(olderAt, later);

    // The same rows again change nothing: no after-pull action.
    pc->setSetting("sync_cursor", "0");
    ASSERT_EQ(sync(), std::nullopt);
    EXPECT_EQ(pulled, 1);
}

TEST_F(SyncRun, AFailedPageKeepsEarlierPagesButCallsNoAfterPullAction) {
    server.pageSize = 1;
    server.addRow("colors", colorRow(newId(), "First", "2026-06-01T09:00:00.000000Z"));
    server.addRow("colors", colorRow(newId(), "Second", "2026-06-01T09:00:00.000000Z"));
    // The second page carries a cursor that is no integer.
    server.hook = [&](const SeenRequest& r) -> std::optional<DoubleReply> {
        // With one row per page, since = 1 is the request for the second page. Other requests,
        // pushes included, go to the double.
        if (r.query.queryItemValue("since") != QLatin1String("1")) return std::nullopt;
        return DoubleReply(200, jsonBody(QJsonObject{{"rows", QJsonArray{server.rows[1]}},
                                                     {"cursor", "2"},
                                                     {"time", "2026-06-01T10:00:00Z"},
                                                     {"more", false}}));
    };
    const auto error = sync();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith("Sync failed: ")) << error->toStdString();
    // The first page is stored together with its cursor, so the next run goes on from 1 and asks
    // again for the page that failed.
    EXPECT_EQ(pc->setting("sync_cursor"), QStringLiteral("1"));
    EXPECT_EQ(pc->intOf("SELECT COUNT(*) FROM colors"), 1);
    // A row did arrive, but the after-pull action belongs to a pull that ran to its end, and this
    // one did not.
    EXPECT_EQ(pulled, 0);
    EXPECT_FALSE(svc.lastSync());
}

TEST_F(SyncRun, APulledValueBeyondTheEnginesBoundsFailsThePageWithItsSentence) {
    const QString kept = color("Kept");
    // Without its outbox entry the colour is not pushed, so the run is about the pull alone.
    pc->exec("DELETE FROM sync_outbox");
    pc->setSetting("sync_cursor", "0");
    // A good row ahead of the bad one. It is newer than the PC's colour and would be applied by
    // itself, so it shows whether a failing page is undone as a whole.
    server.addRow("colors", colorRow(kept, "Changed", "2026-06-01T10:00:01.000000Z"));
    server.addRow("stock_moves", QJsonObject{{"id", newId()},
                                             {"unit_id", unit},
                                             {"doc_date", "2026-06-01"},
                                             {"stock", "material"},
                                             {"location_id", "l"},
                                             {"material_id", "m"},
                                             {"color_id", QJsonValue::Null},
                                             {"variant_id", QJsonValue::Null},
                                             {"qty", 1e300},
                                             {"value", 0},
                                             {"source", "adjustments"},
                                             {"source_id", "a"},
                                             {"is_void", 0},
                                             {"created_at", "2026-06-01T09:00:00.000000Z"},
                                             {"updated_at", "2026-06-01T09:00:00.000000Z"},
                                             {"created_by", QJsonValue::Null}});
    // The sentence names the table with a space in place of the underscore, and names the column
    // and the limit. The value 1e300 is a valid JSON number, so it is the range check that stops
    // it.
    const QString sentence = "The server sent a stock moves row that cannot be stored: qty is beyond 1,000,000,000.";

    EXPECT_EQ(sync(), sentence);
    EXPECT_EQ(svc.error(), sentence);
    EXPECT_EQ(pc->get("colors", kept).text("name"), QStringLiteral("Kept"));
    EXPECT_EQ(pc->intOf("SELECT COUNT(*) FROM stock_moves"), 0);
    // The cursor stays where it was, so the rows of the failed page are not skipped by a later
    // run.
    EXPECT_EQ(pc->setting("sync_cursor"), QStringLiteral("0"));
    EXPECT_EQ(pulled, 0);
    EXPECT_FALSE(svc.lastSync());
}

// The cases sit on both sides of the limit: 299 seconds give no warning, 300 do. Minutes are cut
// and not rounded, so 450 seconds, 7.5 minutes, read as 7. A negative number means the server is
// behind, that is, the PC is ahead.
TEST_F(SyncRun, WarnsWhenTheClocksDifferByFiveMinutesOrMore) {
    const struct {
        int serverAheadSeconds;
        std::optional<QString> warning;
    } cases[] = {
        {-299, std::nullopt},
        {299, std::nullopt},
        {-300, QStringLiteral("The clock of this PC is 5 minutes ahead of the server. Please correct the date and time.")},
        {450, QStringLiteral("The clock of this PC is 7 minutes behind the server. Please correct the date and time.")},
    };
    for (const auto& c : cases) {
        server.time = clock.now().toUTC().addSecs(c.serverAheadSeconds).toString(Qt::ISODateWithMs);
        // The clock difference is a warning and not an error, so the sync itself still succeeds.
        EXPECT_EQ(sync(), std::nullopt);
        EXPECT_EQ(svc.clockWarning(), c.warning) << c.serverAheadSeconds;
    }
}

TEST_F(SyncRun, CallsDuringARunShareIt) {
    int tries = 0;
    std::optional<std::optional<QString>> shared;
    svc.trySync([&] { ++tries; });
    // The run counts as started as soon as trySync returns, before the event loop has turned. That
    // is what lets the two calls below join it.
    EXPECT_TRUE(svc.running());
    svc.trySync([&] { ++tries; });
    svc.sync([&](std::exception_ptr e) { shared = textOf(e); });
    waitUntil([&] { return tries == 2 && shared; });
    EXPECT_EQ(tries, 2);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, std::nullopt);
    // Three callers got their callbacks from one run, so the double was asked for one pull.
    EXPECT_EQ(server.to("/api/sync/pull").size(), 1);
    EXPECT_FALSE(svc.running());
    EXPECT_EQ(notices, 2);  // start and end
}

TEST_F(SyncRun, TrySyncDropsTheErrorButKeepsItForListeners) {
    pc->setSetting("server_url", closedAddress());
    bool done = false;
    // The callback takes no error, so a caller of trySync learns only that the run is over. The
    // reason has to be read from error().
    svc.trySync([&] { done = true; });
    waitUntil([&] { return done; });
    EXPECT_TRUE(done);
    EXPECT_EQ(svc.error(), SyncClient::unreachableText());
}

TEST_F(SyncRun, PausedWaitsForTheSyncInFlightAndHoldsSyncsBackUntilTheActionEnds) {
    QStringList order;
    svc.sync([&](std::exception_ptr) { order << "sync ended"; });
    SyncService::Done finish;
    std::optional<std::optional<QString>> result;
    // The action keeps its finished callback instead of calling it, so the pause lasts until the
    // test ends it.
    svc.paused(
        [&](SyncService::Done finished) {
            order << (svc.running() ? "action during sync" : "action");
            finish = std::move(finished);
        },
        [&](std::exception_ptr e) { result = textOf(e); });
    // A sync is in flight, so paused() must return without having started the action.
    EXPECT_TRUE(order.isEmpty());
    waitUntil([&] { return bool(finish); });
    EXPECT_EQ(order, (QStringList{"sync ended", "action"}));
    EXPECT_TRUE(svc.held());

    // A sync asked for while the action works waits for its end.
    const qsizetype pulls = server.to("/api/sync/pull").size();
    std::optional<std::optional<QString>> later;
    svc.sync([&](std::exception_ptr e) { later = textOf(e); });
    // Gives a sync that was wrongly let through time to start and reach the double before the
    // checks that nothing happened.
    spin(50);
    EXPECT_FALSE(svc.running());
    EXPECT_EQ(server.to("/api/sync/pull").size(), pulls);
    EXPECT_FALSE(later);
    // Ending the action does two things before this call returns, with no turn of the event loop
    // between: the pause reports its result, and the sync that waited starts.
    finish(nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_FALSE(svc.held());
    EXPECT_TRUE(svc.running());
    waitUntil([&] { return bool(later); });
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, std::nullopt);
    EXPECT_EQ(server.to("/api/sync/pull").size(), pulls + 1);

    // Idle: the action starts at once, and its error reaches the caller
    // unchanged, also when it throws.
    std::optional<QString> error;
    // The action throws without ever calling its finished callback. The exception has to end the
    // pause as well, or held() would stay true and later syncs would wait for good.
    svc.paused([](SyncService::Done) { throw AppError("Restore failed."); },
               [&](std::exception_ptr e) { error = textOf(e); });
    EXPECT_EQ(error, QStringLiteral("Restore failed."));
    EXPECT_FALSE(svc.held());
}

TEST_F(SyncRun, WithoutAConnectionNothingHappens) {
    pc->removeSetting("server_token");
    bool done = false;
    svc.sync([&](std::exception_ptr e) {
        done = true;
        EXPECT_FALSE(e);
    });
    // Without a token the callback comes inside the call to sync() itself, without an error, so
    // there is nothing to wait for.
    EXPECT_TRUE(done);
    EXPECT_FALSE(svc.running());
    // Lets work that was only posted run, so that a request sent late would still show up in seen.
    QEventLoop().processEvents();
    EXPECT_TRUE(server.seen.isEmpty());
    EXPECT_EQ(notices, 0);
}

// A unit with its admin signed in, so the SYSTEM edit right is there.
class SyncAdmin : public ::testing::Test {
protected:
    void SetUp() override {
        authfix::useFastHashes();
        authfix::setUpUnit(*pc);
    }
    TempDb pc;
    SyncServerDouble server;
    SyncService svc{*pc, [] {}};
};

TEST_F(SyncAdmin, ConnectStoresTheConnectionAndPushesEveryRow) {
    // Counts the rows of all tables before connecting. It is the number of rows the first run has
    // to push.
    const qint64 all = [&] {
        qint64 n = 0;
        for (const Tbl& t : tables()) n += pc->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + t.name);
        return n;
    }();
    // The refused attempt goes first, to show that neither an address nor a connection is left
    // behind by it.
    EXPECT_EQ(await([&](SyncService::Done d) { svc.connect(server.url(), " wrong ", std::move(d)); }),
              QStringLiteral("The server key is not correct."));
    EXPECT_FALSE(pc->setting("server_url"));
    EXPECT_FALSE(svc.connected());

    ASSERT_EQ(await([&](SyncService::Done d) { svc.connect(server.url(), "  key-1 ", std::move(d)); }), std::nullopt);
    EXPECT_TRUE(svc.connected());
    EXPECT_EQ(svc.server(), server.url());
    qint64 pushed = 0;
    for (const QJsonArray& batch : server.pushed) pushed += batch.size();
    // Rows that were already waiting in the outbox must not go out a second time beside the full
    // queueing, so the total is compared exactly.
    EXPECT_EQ(pushed, all);
    // The refused attempt sent a request too, so the last one is the one that succeeded. The key
    // was typed with spaces and is sent without them.
    const SeenRequest connect = server.to("/api/connect").last();
    EXPECT_EQ(connect.authorization, QByteArray());
    EXPECT_TRUE(connect.body.startsWith(QByteArray(R"({"server_key":"key-1","unit_id":")") + pc->unitId().toUtf8()))
        << connect.body.constData();
    EXPECT_TRUE(connect.body.contains(R"(","device_code":"A","pc_name":)")) << connect.body.constData();
}

// The rows are queued beside the event loop: it goes on ticking between the
// server's answer and the stored connection, a row written meanwhile goes
// out too, a sync asked for meanwhile waits and shares the first run, and an
// action of paused() waits for both. Meanwhile the store's connection leaves
// copying the log back into the file to the worker.
TEST_F(SyncAdmin, ConnectQueuesBesideTheEventLoopAndASyncAskedMeanwhileWaits) {
    // Enough rows for several of the worker's transactions.
    pc->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
             "INSERT INTO colors (id, unit_id, name, is_active, created_at, updated_at, created_by) "
             "SELECT 'bulk-' || i, ?, 'Bulk ' || i, 1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', '' "
             "FROM n",
             {pc->unitId()});
    // Counted before the connection is made, so the colour written during the queueing is not in
    // it. The checks at the end therefore expect all + 1.
    const qint64 all = [&] {
        qint64 n = 0;
        for (const Tbl& t : tables()) n += pc->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + t.name);
        return n;
    }();

    const qint64 queuedBefore = pc->intOf("SELECT COUNT(*) FROM sync_outbox");
    int ticksWhileQueueing = 0;
    bool wroteMeanwhile = false;
    std::optional<std::optional<QString>> meanwhile;
    std::optional<bool> pausedAfter;
    qint64 lastDone = -1, lastTotal = 0;
    QObject::connect(&svc, &SyncService::queueProgress, [&](qint64 done, qint64 total) {
        // Progress may stand still but not go back. lastDone starts at -1 so that a first report
        // of 0 passes.
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Ticks before and after the queueing are not counted, as the timer also runs while the
        // server is being asked and during the first sync.
        if (!svc.queueing()) return;
        EXPECT_FALSE(svc.connected());
        // With 0, SQLite does not copy the log back on commits of this connection, so a write on
        // the screen's side does not pay for it. The value is back at 1000 once connect has ended.
        EXPECT_EQ(pc->intOf("PRAGMA wal_autocheckpoint"), 0);
        ++ticksWhileQueueing;
        // The row, the sync and the pause are asked for on the first tick of the queueing only.
        // Later ticks just count.
        if (wroteMeanwhile) return;
        wroteMeanwhile = true;
        pc->tx([&] { pc->insert("colors", Row{{"name", "Written meanwhile"}}); });
        svc.sync([&](std::exception_ptr e) {
            EXPECT_TRUE(svc.connected());
            meanwhile = textOf(e);
        });
        // A restore would wait for the queueing and the first sync.
        svc.paused(
            [&](SyncService::Done finished) {
                // Evaluated inside the action, so it records the state at the moment the pause was
                // granted: connected, no run in flight, and the waiting sync already answered.
                pausedAfter = svc.connected() && !svc.running() && meanwhile.has_value();
                finished(nullptr);
            },
            [](std::exception_ptr) {});
    });
    // An interval of 0 fires on each turn of the event loop, so the ticks stop as soon as
    // something blocks the loop.
    tick.start(0);
    ASSERT_EQ(await([&](SyncService::Done d) { svc.connect(server.url(), "key-1", std::move(d)); }), std::nullopt);
    tick.stop();

    // A queueing that blocked the event loop would leave no chance for a second tick.
    EXPECT_GE(ticksWhileQueueing, 2);
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(*meanwhile, std::nullopt);
    EXPECT_EQ(pausedAfter, true);
    EXPECT_FALSE(svc.queueing());
    EXPECT_EQ(pc->intOf("PRAGMA wal_autocheckpoint"), 1000);
    // Every entry queued before was removed and every row queued again; the
    // row written meanwhile counts once more for its entry and once for its
    // row when the worker met them.
    EXPECT_GE(lastTotal, queuedBefore + all);
    EXPECT_LE(lastTotal, queuedBefore + all + 2);
    EXPECT_EQ(lastDone, lastTotal);
    // One run pushed every row once, the one written meanwhile included.
    QSet<QString> ids;
    qint64 pushed = 0;
    for (const QJsonArray& batch : server.pushed)
        for (const QJsonValue& r : batch) {
            ++pushed;
            ids.insert(r.toObject().value("table").toString() + '/' + r.toObject().value("row").toObject().value("id").toString());
        }
    EXPECT_EQ(pushed, all + 1);
    EXPECT_EQ(ids.size(), all + 1);
    EXPECT_EQ(server.to("/api/sync/pull").size(), 1);  // one run
    EXPECT_EQ(pc->intOf("SELECT COUNT(*) FROM sync_outbox"), 0);
}

TEST_F(SyncAdmin, DisconnectKeepsTheAddressAndClearsTheError) {
    pc->setSetting("server_url", closedAddress());
    pc->setSetting("server_token", "t");
    // A failed sync first, so that there is an error for disconnect to clear.
    EXPECT_EQ(await([&](SyncService::Done d) { svc.sync(std::move(d)); }), SyncClient::unreachableText());
    const auto url = pc->setting("server_url");
    ASSERT_EQ(await([&](SyncService::Done d) { svc.disconnect(std::move(d)); }), std::nullopt);
    EXPECT_FALSE(svc.connected());
    EXPECT_EQ(svc.server(), url);
    EXPECT_EQ(svc.error(), std::nullopt);
    EXPECT_EQ(svc.clockWarning(), std::nullopt);
}

TEST_F(SyncAdmin, NewPcCodeSyncsFirstAndAsksForNoCodeAfterAFailedSync) {
    pc->setSetting("server_url", server.url());
    pc->setSetting("server_token", server.token);
    // Returns the error and the code of one call as a pair, so a test can check that a failure
    // comes with an empty code.
    const auto code = [&] {
        std::optional<QString> error;
        QString got;
        bool done = false;
        svc.newPcCode([&](std::exception_ptr e, const QString& c) {
            error = textOf(e);
            got = c;
            done = true;
        });
        waitUntil([&] { return done; });
        return std::make_pair(error, got);
    };
    EXPECT_EQ(code(), std::make_pair(std::optional<QString>(), server.nextCode));
    // The pull shows that a sync ran as part of asking for the code.
    EXPECT_FALSE(server.to("/api/sync/pull").isEmpty());

    server.seen.clear();
    pc->setSetting("server_url", closedAddress());
    // The error is the one of the sync that failed, and no code comes with it.
    EXPECT_EQ(code(), std::make_pair(std::optional<QString>(SyncClient::unreachableText()), QString()));
    EXPECT_TRUE(server.seen.isEmpty());
}

// Two PCs through a server that keeps the newest row, over pages of three.
class SyncTwoPcs : public TwoPcs {
protected:
    void SetUp() override {
        server.pageSize = 3;  // several pages
        joinBoth();
    }
    // No row was stored twice with the same content.
    void expectNoRowTwice() {
        // removeDuplicates() works on the copy. A log of x, y, x shrinks from 3 to 2 and fails the
        // comparison, while a row stored again with new content is a different entry and passes.
        QStringList log = server.storedLog;
        log.removeDuplicates();
        EXPECT_EQ(log.size(), server.storedLog.size()) << "a row was stored again without a change";
    }
};

TEST_F(SyncTwoPcs, ADroppedAnswerRepeatedPagesAndATimeOutLoseNoRowAndApplyNoneTwice) {
    for (int i = 0; i < 5; ++i) color(*a, QStringLiteral("A%1").arg(i));

    // The server stores A's push and drops the connection before answering:
    // nothing is acknowledged, and the next run sends the same rows again.
    bool dropped = false;
    server.hook = [&](const SeenRequest& r) -> std::optional<DoubleReply> {
        // Only the first push is dropped. Without the flag the second run could not succeed
        // either.
        if (r.path == QLatin1String("/api/sync/push") && !dropped) {
            dropped = true;
            return DoubleReply::dropped();
        }
        return std::nullopt;
    };
    const std::optional<QString> first = sync(svcA);
    // Qt may send the POST again on its own, and that one is answered.
    if (first) EXPECT_EQ(*first, SyncClient::lostText());
    EXPECT_TRUE(dropped);
    // The server already has these rows, so the repeated push must be accepted and acknowledged
    // without storing them again.
    EXPECT_EQ(sync(svcA), std::nullopt);
    EXPECT_EQ(svcA.store().pendingCount(), 0);
    expectNoRowTwice();

    // B's pull times out once, then gets every page, one of them twice.
    int pulls = 0;
    server.hook = [&](const SeenRequest& r) -> std::optional<DoubleReply> {
        if (r.path != QLatin1String("/api/sync/pull")) return std::nullopt;
        // The first pull request gets no answer, which the client has to turn into its own
        // time-out error.
        if (++pulls == 1) return DoubleReply::never();
        return std::nullopt;
    };
    EXPECT_EQ(sync(svcB), SyncClient::notAnsweringText());
    // No page arrived in the run that timed out, so this is the place the next run starts from. It
    // is kept to send B back there later.
    const QString cursorBefore = b->setting("sync_cursor").value_or(QString());
    server.hook = nullptr;
    EXPECT_EQ(sync(svcB), std::nullopt);
    // One request is the one that timed out, so B's successful pull took several pages.
    EXPECT_GT(server.to("/api/sync/pull").size(), 3);

    // A repeated page: B asks again from an earlier place and gets rows it
    // already has; nothing changes and nothing goes back.
    b->setSetting("sync_cursor", cursorBefore);
    EXPECT_EQ(sync(svcB), std::nullopt);
    EXPECT_EQ(svcB.store().pendingCount(), 0);

    // Compares both PCs and the server row by row, so a row lost or changed on any side shows up
    // here.
    EXPECT_EQ(rowsOf(*b), rowsOf(*a));
    EXPECT_EQ(rowsOf(*a), rowsOfServer());
    expectNoRowTwice();
    EXPECT_EQ(b->intOf("SELECT COUNT(*) FROM colors WHERE name LIKE 'A%'"), 5);
}

}  // namespace
