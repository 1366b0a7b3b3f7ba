// Counter speed: counter bills of 3 to 6 lines paid in cash, by card or split,
// posted into a generated unit that already holds a year of business and
// into one of five years (bench/support/large_unit), against plain SQLite
// running the same
// statements (traced from postings of the engine, each text prepared once,
// then bound per bill) on a copy of the same database, and against the same
// engine on a copy whose balance tables have lost their triggers (what the
// triggers cost). Run once with synchronous = FULL, as the store opens its
// file, and once with it off.
//
// LOOMDESK_BENCH_BILLS sets the bills per run (default 100,000) and
// LOOMDESK_BENCH_DAYS the days of the shorter generated unit (default 365);
// the five-year unit must exist in LOOMDESK_BENCH_DIR (it is not generated
// here) or its runs are left out.
#include "data/app_db.h"
#include "data/clock.h"
#include "data/factory.h"
#include "support/large_unit.h"
#include "support/replay.h"
#include "support/untriggered.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// Distinct traced bills; both runs cycle through them. Enough of them to
// spread the bills over every variant, as a counter's sales are: a bucket's
// stock is summed over its moves, so piling all bills onto a few variants
// would measure those buckets' histories instead of the posting.
constexpr int kTraced = 2000;

int envInt(const char* name, int fallback) {
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}
const QString kDate = largeunit::iso(largeunit::lastDay());

// ---------------------------------------------------------------- the unit

struct Masters {
    QString counter;
    QStringList variants;
    QList<qint64> prices;
};

// The variants the measured bills sell, with ample stock at the counter of
// the unit's first PC and a till open there.
Masters prepareCounter(AppDb& db, Factory& f) {
    Masters m;
    db.setUserId(db.scalar(QStringLiteral("SELECT id FROM users WHERE username = 'admin'")).toString());
    m.counter = db.scalar(QStringLiteral("SELECT id FROM locations WHERE name = ?"), {largeunit::outletName(0)})
                    .toString();
    for (const Row& r : db.query(QStringLiteral("SELECT v.id, i.retail_price FROM variants v JOIN items i ON "
                                                "i.id = v.item_id WHERE v.is_active = 1 AND i.is_active = 1 AND "
                                                "i.retail_price > 0 ORDER BY v.rowid LIMIT 4000"))) {
        m.variants << r.text(QStringLiteral("id"));
        m.prices << r.integer(QStringLiteral("retail_price"));
    }
    const QString date = largeunit::iso(largeunit::lastDay());
    db.tx([&] {
        for (const QString& v : m.variants)
            f.adjustStock({.stock = "ready", .location = m.counter, .variant = v, .qty = 10000, .value = 3000000,
                           .reason = "count", .date = date});
        if (!f.currentShift()) f.openTill(date, 500000);
    });
    return m;
}

// The n-th bill: 3 to 6 lines of 1 or 2 pieces, some with a line discount,
// paid in cash (with change), by card, or split between both.
Factory::PosSaleArgs billOf(const Masters& m, qint64 n, const QString& date) {
    Factory::PosSaleArgs a{.date = date, .locationId = m.counter};
    quint64 r = quint64(n) * 6364136223846793005ULL + 1442695040888963407ULL;
    auto next = [&] {
        r = r * 6364136223846793005ULL + 1442695040888963407ULL;
        return r >> 33;
    };
    const int lines = 3 + int(n % 4);
    qint64 net = 0;
    for (int k = 0; k < lines; ++k) {
        const qsizetype v = qsizetype(next() % quint64(m.variants.size()));
        const qint64 qty = 1 + qint64(next() % 2);
        const qint64 discount = next() % 5 == 0 ? 2500 : 0;
        a.lines << SaleLine{m.variants[v], qty, m.prices[v], discount};
        net += qty * (m.prices[v] - discount);
    }
    switch (n % 3) {
        case 0:
            a.pays = {Pay{"cash", net}};
            a.tendered = (net / 50000 + 1) * 50000;
            break;
        case 1: a.pays = {Pay{"card", net, QStringLiteral("V-%1").arg(n)}}; break;
        default:
            a.pays = {Pay{"cash", net / 2}, Pay{"card", net - net / 2, QStringLiteral("V-%1").arg(n)}};
            a.tendered = net / 2;
    }
    return a;
}

// ---------------------------------------------------------------- tracing

using replay::Replay;
using replay::Statement;

// The statements of one posting; with `show`, the slowest few are printed.
QList<Statement> trace(AppDb& db, bool show, const std::function<void()>& post) {
    const replay::TraceLog log = replay::trace(db, post);
    if (show) {
        std::fprintf(stderr, "%lld statements; the slowest:\n", (long long)log.statements.size());
        replay::printSlowest(log, 5, 160);
    }
    return log.statements;
}

// ---------------------------------------------------------------- runs

struct World {
    QTemporaryDir dir;
    QString unitFile;
    Masters masters;
    QList<QList<Statement>> logs;  // the traced bills
};

QString copyOf(World& w, const QString& name) {
    const QString path = w.dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(w.unitFile, path)) throw std::runtime_error("copy");
    return path;
}

void removeCopy(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

World* prepareWorld(const largeunit::Shape& shape) {
    auto* world = new World;
    const QString generated = largeunit::ensure(shape);
    world->unitFile = world->dir.filePath(QStringLiteral("unit.db"));
    if (!QFile::copy(generated, world->unitFile)) throw std::runtime_error("copy");
    {
        auto db = AppDb::open(world->unitFile);
        Factory f(*db);
        world->masters = prepareCounter(*db, f);
        db->execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        std::fprintf(stderr, "unit of %d days: %lld sales, %lld stock moves, %lld journal lines; %lld variants on sale\n",
                     shape.days, db->intOf("SELECT COUNT(*) FROM sales"), db->intOf("SELECT COUNT(*) FROM stock_moves"),
                     db->intOf("SELECT COUNT(*) FROM journal_lines"), qint64(world->masters.variants.size()));
        db->close();
    }
    // Bills traced on a scratch copy.
    const QString scratch = copyOf(*world, QStringLiteral("scratch.db"));
    {
        auto db = AppDb::open(scratch);
        db->setUserId(db->scalar("SELECT id FROM users WHERE username = 'admin'").toString());
        Factory f(*db);
        for (int n = 0; n < kTraced; ++n)
            world->logs << trace(*db, n == kTraced - 1, [&] { f.posSale(billOf(world->masters, n, kDate)); });
        db->close();
    }
    removeCopy(scratch);
    return world;
}

void engine(benchmark::State& state, World& w, bool syncFull, bool triggers) {
    const QString path = copyOf(w, QStringLiteral("engine.db"));
    {
        auto db = AppDb::open(path);
        if (!triggers) dropBalanceTriggers(*db);
        if (!syncFull) db->execScript(QStringLiteral("PRAGMA synchronous = OFF"));
        db->setUserId(db->scalar("SELECT id FROM users WHERE username = 'admin'").toString());
        Factory f(*db);
        qint64 n = 0;
        for (auto _ : state) f.posSale(billOf(w.masters, n++ % kTraced, kDate));
        state.SetItemsProcessed(state.iterations());
    }
    removeCopy(path);
}

void plain(benchmark::State& state, World& w, bool syncFull) {
    const QString path = copyOf(w, QStringLiteral("plain.db"));
    {
        Replay r(path, syncFull, w.logs);
        qsizetype n = 0;
        for (auto _ : state) r.run(n++);
        state.SetItemsProcessed(state.iterations());
        state.counters["statements"] = r.statementsPerRun();
    }
    removeCopy(path);
}

// Prints bills per second and the ratio of the engine to plain SQLite.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            times_[name.substr(0, name.find("/iterations"))] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* unit : {"year", "five"})
            for (const char* sync : {"FULL", "OFF"}) {
                const std::string suffix = std::string("pos/") + unit + "/sync:" + sync;
                const auto e = times_.find("engine/" + suffix), p = times_.find("plain/" + suffix);
                const auto n = times_.find("untriggered/" + suffix);
                if (e != times_.end() && p != times_.end())
                    std::printf("%-20s engine %.0f bills/s, plain %.0f bills/s, ratio %.2fx\n", suffix.c_str(),
                                1e6 / e->second, 1e6 / p->second, e->second / p->second);
                if (e != times_.end() && n != times_.end())
                    std::printf("%-20s with the balance triggers %.0f bills/s, without %.0f bills/s, ratio %.2fx\n",
                                suffix.c_str(), 1e6 / e->second, 1e6 / n->second, e->second / n->second);
            }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::map<std::string, World*> worlds;
    worlds["year"] = prepareWorld(largeunit::Shape{.days = envInt("LOOMDESK_BENCH_DAYS", 365), .scale = 1.0});
    if (QFile::exists(QDir(largeunit::benchDir()).filePath(largeunit::fiveYears().fileName())))
        worlds["five"] = prepareWorld(largeunit::fiveYears());
    else
        std::fprintf(stderr, "no five-year unit in %s: its runs are left out\n", qPrintable(largeunit::benchDir()));
    const int bills = envInt("LOOMDESK_BENCH_BILLS", 100000);
    for (const auto& [unit, world] : worlds)
        for (bool full : {true, false}) {
            World* w = world;
            const std::string suffix = "/pos/" + unit + (full ? "/sync:FULL" : "/sync:OFF");
            auto reg = [&](const std::string& name, auto fn) {
                benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(bills)->Unit(benchmark::kMicrosecond)->UseRealTime();
            };
            reg("engine" + suffix, [w, full](benchmark::State& s) { engine(s, *w, full, true); });
            reg("untriggered" + suffix, [w, full](benchmark::State& s) { engine(s, *w, full, false); });
            reg("plain" + suffix, [w, full](benchmark::State& s) { plain(s, *w, full); });
        }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [unit, world] : worlds) delete world;
    return 0;
}
