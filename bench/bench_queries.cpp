// The shared report queries and the engine's stock reads on five years of a
// busy workshop, each beside the same query on a one-month unit of the same
// shape (same masters, same daily volumes), and the build of the balance
// tables from each unit's history. Both units are generated on the first
// run and kept in LOOMDESK_BENCH_DIR (default /tmp/loomdesk-bench); this
// program opens copies of them in LOOMDESK_BENCH_WORK (large_unit.h).
// LOOMDESK_BENCH_SCALE (default 1) makes smaller units for a quick look. A
// summary of the figures, their ratios and the goals follows the table.
#include "data/app_db.h"
#include "data/factory.h"
#include "data/reports.h"
#include "support/best_times.h"
#include "support/large_unit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Unit {
    std::string label;
    std::unique_ptr<AppDb> db;
    std::unique_ptr<Reports> reports;
    std::unique_ptr<Factory> factory;
    QString customer, barcode, outlet, godam, material;
    QString stocked;  // a variant with ready pieces at the outlet
};

Unit openUnit(const std::string& label, const largeunit::Shape& shape) {
    Unit u;
    u.label = label;
    u.db = AppDb::open(largeunit::workingCopy(shape), AppDb::Balances::later);
    if (u.db->needsBalances()) {
        QElapsedTimer t;
        t.start();
        u.db->buildBalances();
        std::fprintf(stderr, "%s: built the balance tables from history in %.1f s\n", label.c_str(),
                     t.elapsed() / 1000.0);
    }
    u.reports = std::make_unique<Reports>(*u.db);
    u.factory = std::make_unique<Factory>(*u.db);
    AppDb& db = *u.db;
    u.customer = db.scalar("SELECT id FROM customers WHERE name = ?", {largeunit::customerName(1)}).toString();
    u.outlet = db.scalar("SELECT id FROM locations WHERE name = ?", {largeunit::outletName(0)}).toString();
    u.material = db.scalar("SELECT id FROM materials WHERE name = ?", {largeunit::materialName(1)}).toString();
    u.godam = db.godamId();
    // A variant from the middle of the catalogue; the masters, and so the
    // barcodes, are the same in both units.
    u.barcode = db.scalar("SELECT barcode FROM variants ORDER BY barcode LIMIT 1 OFFSET "
                          "(SELECT COUNT(*) / 2 FROM variants)")
                    .toString();
    u.stocked = db.scalar("SELECT variant_id FROM stock_totals WHERE stock = 'ready' AND location_id = ?1 "
                          "AND qty_milli > 0 ORDER BY variant_id LIMIT 1 OFFSET "
                          "(SELECT COUNT(*) / 2 FROM stock_totals WHERE stock = 'ready' AND location_id = ?1 "
                          "AND qty_milli > 0)",
                          {u.outlet})
                    .toString();
    return u;
}

const QString kLast = largeunit::iso(largeunit::lastDay());
const QString kDay = largeunit::iso(largeunit::lastDay().addDays(-10));
const QString kYearStart = largeunit::iso(largeunit::lastDay().addYears(-1).addDays(1));
const QString kFiveYearsStart = largeunit::iso(largeunit::lastDay().addYears(-5).addDays(1));

struct Query {
    std::string name;
    std::function<size_t(Reports&, const Unit&)> run;
    double goalMs;         // every figure of the large unit
    double goalRatio = 0;  // large over month, where it has one
};

const std::vector<Query>& queries() {
    static const std::vector<Query> list{
        {"Daybook", [](Reports& r, const Unit&) { return size_t(r.daybook(kDay).size()); }, 2, 2},
        {"ProfitLossYear",
         [](Reports& r, const Unit&) {
             const ProfitLoss pl = r.profitLoss(kYearStart, kLast);
             return size_t(pl.income.size() + pl.expenses.size());
         },
         2, 2},
        {"TrialBalanceToday", [](Reports& r, const Unit&) { return size_t(r.trialBalance(kLast).size()); }, 5},
        {"BalanceSheetToday",
         [](Reports& r, const Unit&) {
             const BalanceSheet bs = r.balanceSheet(kLast);
             return size_t(bs.assets.size() + bs.equity.size() + bs.liabilities.size());
         },
         5},
        // the cash book of one day: its opening and the day's lines
        {"CashBookDay",
         [](Reports& r, const Unit&) { return size_t(r.ledger(QStringLiteral("1000"), std::nullopt, kDay, kDay).size()); },
         100},
        {"PartyLedgerFiveYears",
         [](Reports& r, const Unit& u) {
             return size_t(r.ledger(QStringLiteral("1100"), u.customer, kFiveYearsStart, kLast).size());
         },
         100},
        // what Stock in Hand reads of the store: every ready bucket, whose
        // names the page holds itself
        {"StockInHandAllVariants",
         [](Reports& r, const Unit&) {
             size_t n = 0;
             r.goodsBuckets(QStringLiteral("ready"), std::nullopt, [&n](const AppDb::Cells&) { ++n; });
             return n;
         },
         100},
        // the Stock Report's read: the same buckets with their names, in
        // its order (a report's goal)
        {"StockReportGoods",
         [](Reports& r, const Unit&) { return size_t(r.goodsStock(QStringLiteral("ready")).size()); }, 300},
        {"MaterialStock", [](Reports& r, const Unit&) { return size_t(r.materialStock().size()); }, 100},
        {"GoodsByBarcode",
         [](Reports& r, const Unit& u) {
             return size_t(r.goods(u.outlet, GoodsFilter{.barcode = u.barcode}).size());
         },
         100, 1.5},
        {"StockHistoryOfBucket",
         [](Reports& r, const Unit& u) {
             return size_t(
                 r.stockHistory(QStringLiteral("material"), u.godam, std::nullopt, u.material, std::nullopt).size());
         },
         100},
        // the engine's read of one material bucket, as every issue of
        // material to production does, and of one goods bucket, as every
        // sale does
        {"MaterialStockRead",
         [](Reports&, const Unit& u) {
             const auto [qty, value] = u.factory->stockOf(
                 StockKey{.location = u.godam, .material = u.material, .stock = QStringLiteral("material")});
             return size_t(qty > 0 ? 1 : 0) + size_t(value > 0 ? 1 : 0);
         },
         100, 1.5},
        {"GoodsStockRead",
         [](Reports&, const Unit& u) {
             const auto [qty, value] = u.factory->stockOf(
                 StockKey{.location = u.outlet, .stock = QStringLiteral("ready"), .variant = u.stocked});
             return size_t(qty > 0 ? 1 : 0) + size_t(value > 0 ? 1 : 0);
         },
         100, 1.5},
        // the value of a returned piece of a variant in stock
        {"UnitCost", [](Reports&, const Unit& u) { return size_t(u.factory->_unitCost(u.stocked) > 0); }, 100, 1.5},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const double scale = qEnvironmentVariableIsSet("LOOMDESK_BENCH_SCALE")
                             ? qEnvironmentVariable("LOOMDESK_BENCH_SCALE").toDouble()
                             : 1.0;
    if (!(scale > 0)) {
        std::fprintf(stderr, "LOOMDESK_BENCH_SCALE must be a number above 0\n");
        return 2;
    }

    static Unit large = openUnit("large", largeunit::fiveYears(scale));
    static Unit month = openUnit("month", largeunit::oneMonth(scale));
    for (const Query& q : queries())
        for (Unit* u : {&large, &month})
            benchmark::RegisterBenchmark((q.name + "/" + u->label).c_str(),
                                         [&q, u](benchmark::State& state) {
                                             size_t rows = 0;
                                             for (auto _ : state) {
                                                 rows = q.run(*u->reports, *u);
                                                 benchmark::DoNotOptimize(rows);
                                             }
                                             state.counters["rows"] = double(rows);
                                         })
                ->Unit(benchmark::kMillisecond);

    // The balance tables built again from the whole history, in one
    // transaction, as for a file made before they existed.
    for (Unit* u : {&large, &month})
        benchmark::RegisterBenchmark(("BuildFromHistory/" + u->label).c_str(),
                                     [u](benchmark::State& state) {
                                         for (auto _ : state) u->db->buildBalances();
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);

    BestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-24s %10s %10s %8s  %s\n", "query", "large ms", "month ms", "ratio", "goal");
    bool allMet = true;
    int shown = 0;
    for (const Query& q : queries()) {
        const auto l = reporter.ms.find(q.name + "/large");
        const auto m = reporter.ms.find(q.name + "/month");
        if (l == reporter.ms.end() || m == reporter.ms.end()) continue;
        const double ratio = m->second > 0 ? l->second / m->second : 0;
        bool met = l->second < q.goalMs;
        char goal[64];
        if (q.goalRatio > 0) {
            met = met && ratio <= q.goalRatio;
            std::snprintf(goal, sizeof goal, "< %g ms, ratio <= %g", q.goalMs, q.goalRatio);
        } else {
            std::snprintf(goal, sizeof goal, "< %g ms", q.goalMs);
        }
        allMet = allMet && met;
        ++shown;
        std::printf("%-24s %10.3f %10.3f %8.2f  %s %s\n", q.name.c_str(), l->second, m->second, ratio,
                    goal, met ? "met" : "MISSED");
    }
    const auto build = reporter.ms.find("BuildFromHistory/large");
    const auto buildMonth = reporter.ms.find("BuildFromHistory/month");
    if (build != reporter.ms.end() && buildMonth != reporter.ms.end()) {
        const bool met = build->second < 15000;
        allMet = allMet && met;
        ++shown;
        std::printf("%-24s %10.0f %10.0f %8.1f  < 15000 ms %s\n", "BuildFromHistory", build->second,
                    buildMonth->second, build->second / buildMonth->second, met ? "met" : "MISSED");
    }
    if (shown > 0) std::printf("%s\n", allMet ? "every goal met" : "some goals missed");
    benchmark::Shutdown();
    return 0;
}
