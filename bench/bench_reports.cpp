// The reports over five years of a busy workshop, each figure beside the
// same report over one month of the same shape, in one run.
//
// Report/<key>/year and Report/<key>/five: each report of the catalogue
// built as its screen builds it (its default choice, the busiest party
// where it needs one) for the current year and for the whole five years,
// on the file as a shop's is under the store's statistics policy
// (AppDb::gatherStatistics); the same with /bare run without any planner
// statistics. Report/stock_moves/day is Stock In / Out for one day.
//
// The generated units are only read: the reports run over copies of them
// in LOOMDESK_BENCH_WORK. The five-year unit must exist in
// LOOMDESK_BENCH_DIR (default /tmp/loomdesk-bench); this program does not
// generate it. Run with QT_QPA_PLATFORM=offscreen (set when unset).
#include "core/app.h"
#include "data/clock.h"
#include "features/reports/report_catalogue.h"
#include "support/best_times.h"
#include "support/large_unit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const QDate kLast = largeunit::lastDay();
FixedClock theClock(QDateTime(kLast, QTime(12, 0), Qt::UTC));

// ---------------------------------------------------------------- units

// One unit with its App.
struct Unit {
    std::string label;
    std::unique_ptr<App> app;
    bool statistics = true;  // what the file holds now
};

Unit openUnit(const std::string& label, const largeunit::Shape& shape) {
    Unit u;
    u.label = label;
    const QString path = largeunit::workingCopy(shape, QStringLiteral("reports-"));
    u.app = std::make_unique<App>(AppDb::open(path), QString());
    AppDb& db = u.app->db();
    db.setUserId(db.scalar(QStringLiteral("SELECT id FROM users WHERE username = 'admin'")).toString());
    // The generator analysed every row; a shop's file holds what the
    // store's policy gathers.
    db.execScript(QStringLiteral("DELETE FROM sqlite_stat1"));
    db.gatherStatistics(true);
    db.execScript(QStringLiteral("ANALYZE sqlite_schema"));
    return u;
}

// The planner statistics of the policy, or none (kept aside, not lost).
void useStatistics(Unit& u, bool on) {
    if (u.statistics == on) return;
    AppDb& db = u.app->db();
    if (on) {
        db.execScript(QStringLiteral("INSERT INTO sqlite_stat1 SELECT * FROM temp.kept_stat1; "
                                     "DROP TABLE temp.kept_stat1"));
    } else {
        db.execScript(QStringLiteral("CREATE TEMP TABLE kept_stat1 AS SELECT * FROM sqlite_stat1; "
                                     "DELETE FROM sqlite_stat1"));
    }
    db.execScript(QStringLiteral("ANALYZE sqlite_schema"));  // the planner reads them again
    u.statistics = on;
}

// ---------------------------------------------------------------- Report/...

// One report build: the arguments of a period.
struct ReportFigure {
    std::string name;
    QString key;
    RepArgs args;
    bool statistics;
    double goalMs;
};

// The party with the most journal lines on the account.
std::optional<QString> busiest(AppDb& db, const char* account) {
    const QVariant id = db.scalar(QStringLiteral("SELECT party_id FROM journal_lines WHERE account_code = ? "
                                                 "AND party_id IS NOT NULL GROUP BY party_id "
                                                 "ORDER BY COUNT(*) DESC LIMIT 1"),
                                  {QString::fromLatin1(account)});
    return id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
}

std::vector<ReportFigure> reportFigures(AppDb& db) {
    const QString last = largeunit::iso(kLast);
    const QString year = largeunit::iso(QDate(kLast.year(), 1, 1));
    const QString five = QStringLiteral("2000-01-01");
    const QHash<QString, std::optional<QString>> parties{{QStringLiteral("customer_ledger"), busiest(db, "1100")},
                                                         {QStringLiteral("supplier_ledger"), busiest(db, "2000")},
                                                         {QStringLiteral("worker_ledger"), busiest(db, "2100")}};
    std::vector<ReportFigure> out;
    for (const bool statistics : {true, false}) {
        const std::string mode = statistics ? "" : "/bare";
        for (const Rep& r : reports()) {
            RepArgs args;
            if (!r.choices.isEmpty()) args.choice = r.choices.first().first;
            if (r.partyRequired) args.party = parties.value(r.key);
            const std::string key = r.key.toStdString();
            for (const auto& [period, from, goal] :
                 {std::tuple{"year", year, 300.0}, std::tuple{"five", five, 1000.0}}) {
                RepArgs a = args;
                a.from = r.dates == RepDates::range ? from : QString();
                a.to = last;
                out.push_back({"Report/" + key + "/" + period + mode, r.key, a, statistics, goal});
            }
        }
        RepArgs day{last, last, QStringLiteral("ready"), std::nullopt};
        out.push_back({"Report/stock_moves/day" + mode, QStringLiteral("stock_moves"), day, statistics, 50.0});
    }
    return out;
}

void runReport(benchmark::State& state, Unit& u, const ReportFigure& f) {
    useStatistics(u, f.statistics);
    const Rep& rep = reportOf(f.key);
    // Once before timing: the pages it reads come into the cache, as they
    // are for a report built a second time.
    rep.build(*u.app, f.args);
    qint64 rows = 0;
    for (auto _ : state) {
        const RepData d = rep.build(*u.app, f.args);
        rows = 0;
        for (const RepSection& s : d.sections) rows += s.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Made in main and dropped there, while the application still exists.
std::unique_ptr<Unit> fiveYears, oneMonth;
std::vector<ReportFigure> theReports;

void registerReports() {
    theReports = reportFigures(fiveYears->app->db());
    for (const ReportFigure& f : theReports)
        for (Unit* u : {fiveYears.get(), oneMonth.get()})
            benchmark::RegisterBenchmark((f.name + (u == oneMonth.get() ? "@month" : "")).c_str(),
                                         [&f, u](benchmark::State& state) { runReport(state, *u, f); })
                ->Unit(benchmark::kMillisecond);
}

// The five-year figure beside the one-month one, and its goal.
void printReports(const BestTimes& reporter) {
    std::printf("\n%-44s %10s %10s %8s  %s\n", "figure", "large ms", "month ms", "ratio", "goal");
    for (const ReportFigure& f : theReports) {
        const auto l = reporter.ms.find(f.name);
        const auto m = reporter.ms.find(f.name + "@month");
        if (l == reporter.ms.end() || m == reporter.ms.end()) continue;
        const std::string goal = "< " + std::to_string(int(f.goalMs)) + " ms " + (l->second < f.goalMs ? "met" : "MISSED");
        std::printf("%-44s %10.2f %10.2f %8.2f  %s\n", f.name.c_str(), l->second, m->second,
                    m->second > 0 ? l->second / m->second : 0.0, goal.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const QString large = QDir(largeunit::benchDir()).filePath(largeunit::fiveYears().fileName());
    if (!QFile::exists(large)) {
        std::fprintf(stderr, "%s is missing: generate it first (bench_queries)\n", qPrintable(large));
        return 2;
    }
    setClock(&theClock);
    fiveYears = std::make_unique<Unit>(openUnit("large", largeunit::fiveYears()));
    oneMonth = std::make_unique<Unit>(openUnit("month", largeunit::oneMonth()));

    registerReports();

    BestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printReports(reporter);

    benchmark::Shutdown();
    fiveYears.reset();
    oneMonth.reset();
    setClock(nullptr);
    return 0;
}
