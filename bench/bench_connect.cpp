// Connecting a PC that has a unit to a server, on the five-year unit and the
// one-month unit in the same run: SyncService::connect from the request to
// its end, through a transport that answers the connect at once and fails
// the first push (so the figure is the queueing of every row and the start
// of the first sync, not the upload). Against plain SQLite queueing the same
// rows with one INSERT ... SELECT per table in one transaction (what the
// connect did on the event loop before).
// While the connect runs a timer ticks every 5 ms on the event loop; the
// longest gap between two ticks is the window's longest freeze:
// Gap/connect/<unit>, goal under 100 ms. Gap/connect+writes/<unit> is the
// same with a write on the event loop's connection every 100 ms (a user
// posting meanwhile), which waits whenever the worker holds the lock.
#include "support/large_unit.h"
#include "support/loop_watch.h"

#include "data/app_db.h"
#include "data/schema.h"
#include "data/sync_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

constexpr double kGapGoalMs = 100;

struct Unit {
    QString name;
    QString path;  // this program's own copy of the generated unit
    qint64 rows = 0;
    double plainSeconds = 0;
};

// Answers the connect with a token; every other request finds no server.
class OneAnswer : public HttpTransport {
public:
    void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) override {
        HttpResult result;
        if (request.url.path() == QLatin1String("/api/connect")) {
            result.status = 200;
            result.body = R"({"token":"bench-token"})";
        } else {
            result.kind = HttpResult::socketFailure;
        }
        QTimer::singleShot(0, [done = std::move(done), result] { done(result); });
    }
};

void check(int rc, sqlite3* h, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(h));
}

// The old queueing, on a connection of plain SQLite.
void plainRequeue(const QString& path) {
    sqlite3* h = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &h), h, "open");
    check(sqlite3_exec(h, "BEGIN IMMEDIATE; DELETE FROM sync_outbox", nullptr, nullptr, nullptr), h, "delete");
    for (const Tbl& t : tables()) {
        const QByteArray sql = ("INSERT INTO sync_outbox (table_name, row_id) SELECT '" + t.name + "', id FROM " +
                                t.name + " ORDER BY created_at, id")
                                   .toUtf8();
        check(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), h, "insert");
    }
    check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h, "commit");
    sqlite3_close(h);
}

std::map<std::string, double> gaps;     // by unit
std::map<std::string, double> seconds;  // by unit

void BM_PlainRequeue(benchmark::State& state, Unit* u) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        plainRequeue(u->path);
        u->plainSeconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(u->plainSeconds);
    }
    state.counters["rows"] = double(u->rows);
}

void connectWatched(benchmark::State& state, Unit* u, bool writing) {
    for (auto _ : state) {
        state.PauseTiming();
        auto db = AppDb::open(u->path);
        db->removeSetting(QStringLiteral("server_token"));
        db->setUserId(db->scalar(QStringLiteral("SELECT id FROM users WHERE username = 'admin'")).toString());
        SyncService sync(*db, [] {}, std::make_shared<OneAnswer>());
        state.ResumeTiming();
        bool ended = false;
        QEventLoop loop;
        QTimer writes;
        qint64 written = 0;
        QObject::connect(&writes, &QTimer::timeout, [&] {
            db->tx([&] { db->setSetting(QStringLiteral("bench_write"), QString::number(++written)); });
        });
        if (writing) writes.start(100);
        LoopWatch watch;
        sync.connect(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("key"), [&](std::exception_ptr) {
            ended = true;
            loop.quit();
        });
        if (!ended) loop.exec();
        watch.end();
        writes.stop();
        state.SetIterationTime(watch.seconds());
        state.counters["writes"] = double(written);
        state.counters["max_gap_ms"] = watch.maxGapMs();
        state.counters["gap_at"] = watch.maxGapAt();
        state.counters["x_plain"] = u->plainSeconds > 0 ? watch.seconds() / u->plainSeconds : 0;
        const std::string key = u->name.toStdString() + (writing ? "+writes" : "");
        gaps[key] = watch.maxGapMs();
        seconds[key] = watch.seconds();
        state.PauseTiming();
        if (!sync.connected()) throw std::runtime_error("the connection was not stored");
        // The writes change a local setting only, which is not queued.
        if (sync.store().pendingCount() != u->rows) throw std::runtime_error("not every row was queued");
        db->removeSetting(QStringLiteral("server_token"));
        db->removeSetting(QStringLiteral("bench_write"));
        state.ResumeTiming();
    }
    state.counters["rows"] = double(u->rows);
}

Unit* prepare(const QString& name, const largeunit::Shape& shape) {
    auto* u = new Unit;
    u->name = name;
    u->path = largeunit::workingCopy(shape, QStringLiteral("connect-"));
    auto db = AppDb::open(u->path);
    for (const Tbl& t : tables()) u->rows += db->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + t.name);
    return u;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QList<QPair<QString, largeunit::Shape>> shapes{{"month", largeunit::oneMonth()},
                                                         {"fiveYears", largeunit::fiveYears()}};
    for (const auto& [name, shape] : shapes) {
        Unit* u = prepare(name, shape);
        const std::string n = name.toStdString();
        benchmark::RegisterBenchmark(("PlainRequeue/" + n).c_str(), BM_PlainRequeue, u)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        for (const bool writing : {false, true})
            benchmark::RegisterBenchmark((std::string(writing ? "Gap/connect+writes/" : "Gap/connect/") + n).c_str(),
                                         [u, writing](benchmark::State& state) { connectWatched(state, u, writing); })
                ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-24s %12s %12s  %s\n", "figure", "fiveYears", "month", "goal");
    for (const std::string with : {"", "+writes"}) {
        const std::string large = "fiveYears" + with, month = "month" + with;
        if (!gaps.count(large) || !gaps.count(month)) continue;
        std::printf("%-24s %9.1f ms %9.1f ms  < %.0f ms %s\n", ("Gap/connect" + with).c_str(), gaps[large],
                    gaps[month], kGapGoalMs, gaps[large] < kGapGoalMs ? "met" : "MISSED");
        std::printf("%-24s %10.2f s %10.2f s  (beside the gap)\n", ("Connect" + with + " (whole)").c_str(),
                    seconds[large], seconds[month]);
    }
    benchmark::Shutdown();
    return 0;
}
