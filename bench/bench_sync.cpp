// Sync speed through the server double over local HTTP (127.0.0.1): a PC of
// a unit pushes rows it wrote (the outbox read, sent in batches and taken
// off) and pulls rows another PC wrote (pages fetched, checked and upserted
// with their stock and balance triggers), each run one sync of
// LOOMDESK_BENCH_SYNC_ROWS rows (default 20,000). Figures: rows per second
// (items_per_second of Sync/push and Sync/pull). Goal: at least 5,000 each.
#include "data/app_db.h"
#include "data/clock.h"
#include "data/sync_service.h"
#include "support/auth_fixture.h"
#include "support/sync_server_double.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

int rowsPerRun() {
    const int n = qEnvironmentVariableIntValue("LOOMDESK_BENCH_SYNC_ROWS");
    return n > 0 ? n : 20000;
}

// Runs one operation of the service to its end; throws its error.
void await(const std::function<void(SyncService::Done)>& start) {
    bool done = false;
    std::exception_ptr error;
    QEventLoop loop;
    start([&](std::exception_ptr e) {
        done = true;
        error = e;
        loop.quit();
    });
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
}

struct World {
    QTemporaryDir dir;
    std::unique_ptr<AppDb> db;
    SyncServerDouble server;
    std::unique_ptr<SyncService> svc;
    QString unit;
    qint64 made = 0;  // colours made so far, for their names
};

World* world = nullptr;

void prepareWorld() {
    world = new World;
    authfix::useFastHashes();
    world->db = AppDb::open(world->dir.filePath(QStringLiteral("pc.db")));
    authfix::setUpUnit(*world->db);
    world->unit = world->db->unitId();
    world->svc = std::make_unique<SyncService>(*world->db, [] {});
    // Connecting queues the unit's rows and sends them.
    await([](SyncService::Done d) { world->svc->connect(world->server.url(), QStringLiteral("key-1"), std::move(d)); });
    await([](SyncService::Done d) { world->svc->sync(std::move(d)); });
}

QString colourName() { return QStringLiteral("Colour %1").arg(++world->made); }

void push(benchmark::State& state) {
    const int n = rowsPerRun();
    AppDb& db = *world->db;
    for (auto _ : state) {
        db.tx([&] {
            for (int i = 0; i < n; ++i) db.insert(QStringLiteral("colors"), Row{{QStringLiteral("name"), colourName()}});
        });
        QElapsedTimer t;
        t.start();
        await([](SyncService::Done d) { world->svc->sync(std::move(d)); });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void pull(benchmark::State& state) {
    const int n = rowsPerRun();
    for (auto _ : state) {
        const QString at = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z"));
        for (int i = 0; i < n; ++i)
            world->server.addRow(QStringLiteral("colors"),
                                 QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                             {"unit_id", world->unit},
                                             {"name", colourName()},
                                             {"is_active", 1},
                                             {"created_at", at},
                                             {"updated_at", at},
                                             {"created_by", ""}});
        QElapsedTimer t;
        t.start();
        await([](SyncService::Done d) { world->svc->sync(std::move(d)); });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Prints rows per second beside the goal.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) rates_[r.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, rate] : rates_)
            std::printf("%-40s %10.0f rows/s  (goal >= 5000: %s)\n", name.c_str(), rate,
                        rate >= 5000 ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    prepareWorld();
    benchmark::RegisterBenchmark("Sync/push", push)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Sync/pull", pull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete world;
    return 0;
}
