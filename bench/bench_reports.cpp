// The reports over five years of a busy workshop, each figure beside the same
// figure over one month of the same shape (same masters, same daily volumes),
// in one run. A figure is named in the JSON as it is below ("Print/cash_book/
// year"); the one-month unit's figure has "/month" after the name.
//
// Reports: `Report/<key>/year` and `Report/<key>/five` build each report of
// the catalogue as its screen builds it (its default choice, the busiest
// party where it needs one) for the current year and for the whole five
// years, on the file as a shop's is under the store's statistics policy
// (AppDb::gatherStatistics, given by largeunit::workingCopy); the same with "/bare" run without any planner
// statistics. `Report/stock_moves/day` is Stock In / Out for one day.
//
// Prints: `Print/<key>/year` lays out and writes the PDF of a report over the
// last twelve months (as the report view prints it, without sending it), for
// every report of the catalogue; `Gap/print` is the longest event-loop gap
// while the year's cash book is printed from its view (the pages laid out
// beside the loop, its progress dialog shown): the figure's time is the
// whole print from the view, its counter max_gap_ms the longest gap, which
// the summary shows against the goal.
//
// The generated units (bench/support/large_unit) are only read: the program
// opens copies of them in LOOMDESK_BENCH_WORK. The five-year unit must exist
// in LOOMDESK_BENCH_DIR (default /tmp/loomdesk-bench); this program does not
// generate it. Run with QT_QPA_PLATFORM=offscreen (set when unset).
#include "core/app.h"
#include "core/registry.h"
#include "core/pdf/background_layout.h"
#include "core/pdf/fonts.h"
#include "core/pdf/paper.h"
#include "core/pdf/report_print.h"
#include "core/print/print_service.h"
#include "data/clock.h"
#include "features/reports/report_catalogue.h"
#include "features/reports/report_view.h"
#include "support/best_times.h"
#include "support/large_unit.h"
#include "support/loop_watch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

const QDate kLast = largeunit::lastDay();
FixedClock theClock(QDateTime(kLast, QTime(12, 0), Qt::UTC));

// One unit with its App and a shown window.
struct Unit {
    std::string label;
    std::unique_ptr<App> app;
    std::unique_ptr<QWidget> root;
    bool statistics = true;  // what the file holds now
};

Unit openUnit(const std::string& label, const largeunit::Shape& shape) {
    Unit u;
    u.label = label;
    const QString path = largeunit::workingCopy(shape, QStringLiteral("reports-"));
    u.app = std::make_unique<App>(AppDb::open(path), QString());
    AppDb& db = u.app->db();
    db.setUserId(db.scalar(QStringLiteral("SELECT id FROM users WHERE username = 'admin'")).toString());
    u.root = std::make_unique<QWidget>();
    u.app->attachTo(u.root.get());
    u.root->resize(1280, 720);
    u.root->show();
    QApplication::processEvents();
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

// What one figure measures and its goal on the five-year unit (0: a figure
// shown beside the others, without a goal of its own). With a counter named,
// the summary shows that counter (in ms) instead of the time.
struct Figure {
    std::string name;
    std::function<void(benchmark::State&, Unit&)> run;
    double goalMs;
    std::string counter = {};
};

// The best times, and the largest value of every counter of each figure.
class Summary : public BestTimes {
public:
    std::map<std::string, double> counters;  // "<figure>#<counter>"
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            for (const auto& [name, c] : r.counters) {
                double& v = counters[r.run_name.function_name + "#" + name];
                v = std::max(v, double(c));
            }
        }
        BestTimes::ReportRuns(runs);
    }
    // The figure's value: its counter when it names one, else its time.
    const double* value(const Figure& f, const std::string& name) const {
        if (f.counter.empty()) {
            const auto it = ms.find(name);
            return it == ms.end() ? nullptr : &it->second;
        }
        const auto it = counters.find(name + "#" + f.counter);
        return it == counters.end() ? nullptr : &it->second;
    }
};

// The last twelve months up to the units' last day.
RepArgs yearArgs(Unit& u, const Rep& rep) {
    RepArgs a;
    a.from = largeunit::iso(kLast.addYears(-1).addDays(1));
    a.to = largeunit::iso(kLast);
    if (!rep.choices.isEmpty()) a.choice = rep.choices.first().first;
    if (rep.partyRequired && rep.partyTable) {
        // The catalogue's own literal table name: the party with the first name.
        a.party = u.app->db()
                      .scalar(QStringLiteral("SELECT id FROM ") + *rep.partyTable +
                              QStringLiteral(" ORDER BY name LIMIT 1"))
                      .toString();
    }
    return a;
}

// A print service that keeps nothing: the figures end with the bytes.
class NoPrinter : public PrintService {
public:
    bool canListPrinters() const override { return true; }
    QList<PrinterInfo> printers() override { return {}; }
    void printTo(const PrinterInfo&, const QByteArray&, const QString&, PrintFormat) override {}
    void printWithDialog(QWidget*, const QByteArray&, const QString&, PrintFormat) override {}
    std::optional<PrinterInfo> choosePrinter(QWidget*) override { return std::nullopt; }
};

// ---- reports ----------------------------------------------------------------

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

std::vector<Figure> reportBuildFigures(AppDb& db) {
    std::vector<Figure> list;
    for (const ReportFigure& f : reportFigures(db))
        list.push_back({f.name, [f](benchmark::State& s, Unit& u) { runReport(s, u, f); }, f.goalMs});
    return list;
}

// ---- prints -----------------------------------------------------------------

void printOf(benchmark::State& state, Unit& u, const QString& key) {
    useStatistics(u, true);
    const Rep& rep = reportOf(key);
    const RepData data = rep.build(*u.app, yearArgs(u, rep));
    qint64 rows = 0;
    for (const RepSection& s : data.sections) rows += s.rows.size();
    const Row unit = printing::_unit(u.app->db());
    const auto fonts = printing::_theme();
    QByteArray pdf;
    for (auto _ : state) {
        pdf = printing::reportLayout(unit, fonts, rep.title, QStringLiteral("the last twelve months"), data,
                                     largeunit::iso(kLast));
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["rows"] = double(rows);
    state.counters["kB"] = double(pdf.size()) / 1024.0;
}

// The year's cash book printed from its view, the event loop watched.
void printGap(benchmark::State& state, Unit& u) {
    static NoPrinter printer;
    u.app->registry().setPrintService(&printer);
    const Rep& rep = reportOf(QStringLiteral("cash_book"));
    const RepArgs a = yearArgs(u, rep);
    auto view = std::make_unique<ReportView>(*u.app, rep, false, a.choice, a.from, a.to, u.root.get());
    view->resize(1280, 720);
    view->show();
    QApplication::processEvents();
    double maxGap = 0;
    for (auto _ : state) {
        LoopWatch watch;
        const bool printed = view->print();
        watch.end();
        if (!printed) state.SkipWithError("the print failed");
        maxGap = std::max(maxGap, watch.maxGapMs());
    }
    state.counters["max_gap_ms"] = maxGap;
    view.reset();
    u.app->registry().setPrintService(nullptr);
}

std::vector<Figure> printFigures() {
    std::vector<Figure> list;
    for (const Rep& rep : reports()) {
        const QString key = rep.key;
        list.push_back({"Print/" + key.toStdString() + "/year",
                        [key](benchmark::State& s, Unit& u) { printOf(s, u, key); },
                        key == QLatin1String("cash_book") ? 1500.0 : 0.0});
    }
    list.push_back({"Gap/print", printGap, 100, "max_gap_ms"});
    return list;
}

// ---- all figures --------------------------------------------------------------

// Made in main and dropped there, while the application still exists.
std::unique_ptr<Unit> fiveYears, oneMonth;

// Once the units are open: the reports' arguments read the five-year unit.
const std::vector<Figure>& figures() {
    static const std::vector<Figure> list = [] {
        std::vector<Figure> all = reportBuildFigures(fiveYears->app->db());
        for (Figure& f : printFigures()) all.push_back(std::move(f));
        return all;
    }();
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!largeunit::fiveYearsGenerated()) return 2;
    setClock(&theClock);
    fiveYears = std::make_unique<Unit>(openUnit("large", largeunit::fiveYears()));
    oneMonth = std::make_unique<Unit>(openUnit("month", largeunit::oneMonth()));
    for (const Figure& f : figures())
        for (Unit* u : {fiveYears.get(), oneMonth.get()}) {
            const std::string name = u == fiveYears.get() ? f.name : f.name + "/month";
            benchmark::RegisterBenchmark(name.c_str(), [&f, u](benchmark::State& state) { f.run(state, *u); })
                ->Unit(benchmark::kMillisecond);
        }

    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-44s %10s %10s %8s  %s\n", "figure", "large ms", "month ms", "ratio", "goal");
    for (const Figure& f : figures()) {
        const double* l = reporter.value(f, f.name);
        const double* m = reporter.value(f, f.name + "/month");
        if (!l || !m) continue;
        const std::string goal = f.goalMs > 0 ? "< " + std::to_string(int(f.goalMs)) + " ms " +
                                                    (*l < f.goalMs ? "met" : "MISSED")
                                              : "(beside the others)";
        const std::string name = f.counter.empty() ? f.name : f.name + " (" + f.counter + ")";
        std::printf("%-44s %10.2f %10.2f %8.2f  %s\n", name.c_str(), *l, *m, *m > 0 ? *l / *m : 0.0,
                    goal.c_str());
    }
    benchmark::Shutdown();
    fiveYears.reset();
    oneMonth.reset();
    setClock(nullptr);
    return 0;
}
