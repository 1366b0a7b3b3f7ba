// The master list of a large unit: opening the items list of 40,000 rows
// (read, shown texts, table drawn) and filtering it per keystroke. Plain
// SQLite reading the same rows gives the ratio. (The dashboard is measured
// over five years of documents in bench_screens.) Run with
// QT_QPA_PLATFORM=offscreen.
//
// The unit is built before any benchmark runs. Under callgrind, start with
// --instr-atstart=no: instrumentation begins once the unit exists, so
// instruction counts (--toggle-collect=*BM_MasterListOpen* and so on) cover
// the measured work only.
#include "core/app.h"
#include "data/auth.h"
#include "features/masters/master_list_page.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define LOOMDESK_START_INSTRUMENTATION() CALLGRIND_START_INSTRUMENTATION
#else
#define LOOMDESK_START_INSTRUMENTATION() ((void)0)
#endif

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

namespace {

struct LargeUnit {
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    QWidget root;

    explicit LargeUnit(int items) {
        app = std::make_unique<App>(AppDb::open(dir.filePath("large.db")), dir.filePath("backups"));
        AppDb& db = app->db();
        db.createUnit("Large Unit", std::nullopt, std::nullopt);
        app->auth().createFirstAdmin("admin", "Administrator", "admin123");
        app->auth().login("admin", "admin123");
        const char* kinds[] = {"Shirt", "Trouser", "Kurta", "Shalwar", "Waistcoat", "Polo",
                               "Jacket", "Kameez", "Frock", "Tracksuit"};
        const char* segments[] = {"gents", "ladies", "children", "unisex"};
        db.tx([&] {
            QStringList categories;
            for (int c = 0; c < 20; ++c)
                categories << db.insert("categories", Row{{"name", QStringLiteral("Category %1").arg(c)}});
            const QString cloth = db.insert("materials", Row{{"name", "Cloth"}, {"uom", "meter"}});
            for (int i = 0; i < items; ++i) {
                const QString id = db.insert(
                    "items", Row{{"name", QStringLiteral("%1 Style %2").arg(kinds[i % 10]).arg(i)},
                                 {"category_id", categories[i % 20]},
                                 {"segment", segments[i % 4]},
                                 {"cutting_rate", qint64(2500 + i % 700)},
                                 {"stitching_rate", qint64(4000 + i % 900)},
                                 {"wholesale_price", qint64(150000 + i)},
                                 {"retail_price", qint64(199900 + i)},
                                 {"is_active", qint64(i % 50 == 0 ? 0 : 1)}});
                if (i % 2 == 0)
                    db.insert("recipe_lines", Row{{"item_id", id}, {"material_id", cloth}, {"stage", "cutting"},
                                                  {"qty_per_pc", 1.25}});
            }
        });
        db.gatherStatistics(true);  // the statistics a shop's file holds
        app->attachTo(&root);
        root.resize(1280, 720);
        root.show();
    }
};

// The statement of the items list's rows.
const char* const kListSql =
    "SELECT id, name, is_active, category_id, segment, cutting_rate, stitching_rate, wholesale_price, "
    "retail_price FROM items WHERE is_active = 1 ORDER BY lower(name)";

// Made in main and dropped there, while the application still exists.
std::unique_ptr<LargeUnit> theUnit;

LargeUnit& unit() {
    if (!theUnit) theUnit = std::make_unique<LargeUnit>(40000);
    return *theUnit;
}

void BM_MasterListOpen(benchmark::State& state) {
    LargeUnit& u = unit();
    for (auto _ : state) {
        auto* page = new MasterListPage(*u.app, masterDef("items"), &u.root);
        page->resize(1280, 720);
        page->show();
        QPixmap frame = page->grab();
        benchmark::DoNotOptimize(frame);
        delete page;
    }
}
BENCHMARK(BM_MasterListOpen)->Unit(benchmark::kMillisecond);

void runKeystrokes(benchmark::State& state, const QStringList& states) {
    LargeUnit& u = unit();
    MasterListPage page(*u.app, masterDef("items"), &u.root);
    page.resize(1280, 720);
    page.show();
    QApplication::processEvents();
    qsizetype next = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        page.searchInput()->setText(states[next]);
        next = (next + 1) % states.size();
        QPixmap frame = page.view()->grab();
        benchmark::DoNotOptimize(frame);
        shown += page.view()->model()->rowCount();
    }
    state.counters["rows_shown_avg"] = benchmark::Counter(double(shown) / double(state.iterations()));
}

void BM_MasterListKeystroke_Typing(benchmark::State& state) {
    // "kurta style 12" letter by letter, then cleared.
    const QString typed = QStringLiteral("kurta style 12");
    QStringList states;
    for (qsizetype n = 1; n <= typed.size(); ++n) states << typed.left(n);
    states << QString();
    runKeystrokes(state, states);
}
BENCHMARK(BM_MasterListKeystroke_Typing)->Unit(benchmark::kMillisecond);

void BM_MasterListKeystroke_Broad(benchmark::State& state) {
    // "s" matches nearly every row; clearing shows them all again.
    runKeystrokes(state, {QStringLiteral("s"), QString()});
}
BENCHMARK(BM_MasterListKeystroke_Broad)->Unit(benchmark::kMillisecond);

// The list's reading alone (rows, look-up names, shown texts), without
// widgets: what of the opening belongs to the database.
void BM_MasterListRead(benchmark::State& state) {
    LargeUnit& u = unit();
    MasterList list(u.app->db(), masterDef("items"));
    for (auto _ : state) {
        list.read(false);
        benchmark::DoNotOptimize(list.rows());
    }
}
BENCHMARK(BM_MasterListRead)->Unit(benchmark::kMillisecond);

// The same statement through the store's query, rows as Row values.
void BM_StoreQueryItemRows(benchmark::State& state) {
    LargeUnit& u = unit();
    for (auto _ : state)
        benchmark::DoNotOptimize(u.app->db().query(kListSql));
}
BENCHMARK(BM_StoreQueryItemRows)->Unit(benchmark::kMillisecond);

// Plain SQLite stepping through the rows and columns the list reads, for
// the ratio.
void BM_PlainSqliteItemRows(benchmark::State& state) {
    LargeUnit& u = unit();
    sqlite3* h = u.app->db().handle();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, kListSql, -1, &st, nullptr);
        qint64 n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int cols = sqlite3_column_count(st);
            for (int c = 0; c < cols; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++n;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainSqliteItemRows)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    unit();
    LOOMDESK_START_INSTRUMENTATION();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theUnit.reset();
    return 0;
}
