// Posting speed: 10,000 material purchases of 10 lines and 10,000 cuttings of
// 5 lines into a unit that already holds a year of documents, against plain
// SQLite running the same statements (as traced from one posting of each
// kind, prepared once and bound) on a copy of the same database, and
// against the same engine on a copy whose balance tables have lost their
// triggers (what the triggers cost). Run once with synchronous = FULL, as
// the store opens its file, and once with it off.
#include "data/app_db.h"
#include "data/clock.h"
#include "data/factory.h"
#include "support/replay.h"
#include "support/untriggered.h"

#include <QCoreApplication>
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

// Documents per run; LOOMDESK_BENCH_DOCS sets fewer for a quick look.
constexpr int kTraced = 100;

// Unset, unreadable, zero and negative values all fall back to 10,000.
int docs() {
    const int n = qEnvironmentVariableIntValue("LOOMDESK_BENCH_DOCS");
    return n > 0 ? n : 10000;
}
// Later than the generated year, whose last day is 2024-12-26 (360 days from 2024-01-02), so the
// measured documents follow all the earlier ones in date.
const QString kDate = QStringLiteral("2025-01-15");

// ---------------------------------------------------------------- the unit

struct Masters {
    // Ids of the rows the documents refer to. The line builders index the lists by document
    // number, so their order decides which rows a document uses, and variantsOfItem[i] belongs to
    // items[i].
    QString godam, shop, supplier, worker, tailor;
    QStringList materials;        // plain
    QStringList colorMaterials;   // kept by colour
    QStringList colors, sizes, items;
    QList<QStringList> variantsOfItem;  // per item
};

// Fills an empty database with the rows the documents need. The unit is created first, because the
// Admin role and the godam are read back right after it. The other inserts share one transaction,
// which saves a commit for each row.
Masters buildMasters(AppDb& db) {
    Masters m;
    db.createUnit(QStringLiteral("Bench Unit"), std::nullopt, std::nullopt);
    db.tx([&] {
        const QString admin = db.scalar(QStringLiteral("SELECT id FROM roles WHERE name = 'Admin'")).toString();
        const QString user = db.insert(QStringLiteral("users"), {{"username", "bench"}, {"full_name", "Bench"},
                                                                 {"password_hash", "-"}, {"role_id", admin}});
        db.setUserId(user);
        m.godam = db.godamId();
        m.shop = db.insert("locations", {{"name", "Shop"}, {"kind", "outlet"}});
        m.supplier = db.insert("suppliers", {{"name", "Mills"}});
        m.worker = db.insert("staff", {{"name", "Cutter"}, {"kind", "worker"}});
        m.tailor = db.insert("staff", {{"name", "Tailor"}, {"kind", "worker"}});
        const QString cat = db.insert("categories", {{"name", "General"}});
        for (int i = 0; i < 20; ++i) m.colors << db.insert("colors", {{"name", QStringLiteral("Color %1").arg(i)}});
        for (int i = 0; i < 5; ++i)
            m.sizes << db.insert("sizes", {{"name", QStringLiteral("S%1").arg(i)}, {"sort_order", i}});
        for (int i = 0; i < 40; ++i)
            m.materials << db.insert("materials", {{"name", QStringLiteral("Cloth %1").arg(i)}, {"uom", "meter"}});
        for (int i = 0; i < 10; ++i)
            m.colorMaterials << db.insert("materials", {{"name", QStringLiteral("Lining %1").arg(i)},
                                                        {"uom", "meter"}, {"has_color", 1}});
        for (int i = 0; i < 100; ++i) {
            const QString item = db.insert("items", {{"name", QStringLiteral("Item %1").arg(i)}, {"category_id", cat},
                                                     {"segment", "gents"}, {"cutting_rate", 20 + i % 7},
                                                     {"stitching_rate", 60 + i % 11}});
            m.items << item;
            QStringList vs;
            // 5 sizes by 4 colours give 20 variants an item, with size s and colour c at index s *
            // 4 + c. The colours start at the item's own number and wrap: item 18 gets colours 18,
            // 19, 0 and 1.
            for (int s = 0; s < m.sizes.size(); ++s)
                for (int c = 0; c < 4; ++c)
                    vs << db.insert("variants", {{"item_id", item}, {"size_id", m.sizes[s]},
                                                 {"color_id", m.colors[(i + c) % m.colors.size()]}});
            m.variantsOfItem << vs;
            // A null size leaves the line untied to a single size; the colour is null in all of
            // them.
            auto recipe = [&](const QString& material, double q, const QVariant& size, const QString& stage) {
                db.insert("recipe_lines", {{"item_id", item}, {"material_id", material}, {"size_id", size},
                                           {"color_id", QVariant()}, {"qty_per_pc", q}, {"stage", stage}});
            };
            recipe(m.materials[i % m.materials.size()], 1.25, QVariant(), "cutting");
            // A second line for the same cloth, tied to the last size: 1.5 a piece beside the
            // general 1.25.
            recipe(m.materials[i % m.materials.size()], 1.5, m.sizes.last(), "cutting");
            recipe(m.colorMaterials[i % m.colorMaterials.size()], 0.4, QVariant(), "cutting");
            // Shifted by 7 of the 40 cloths, so the stitching cloth always differs from the one
            // cut.
            recipe(m.materials[(i + 7) % m.materials.size()], 0.05, QVariant(), "stitching");
        }
    });
    return m;
}

// The n-th purchase: seven plain materials, then three kept by colour, picked by a running number
// so that no material comes twice in one document. Purchase 4 starts at i = 40, which wraps to
// materials 0 to 6, then takes linings 7 to 9 in colours 7 to 9. The choice repeats every 4
// purchases.
QList<PurchaseLine> purchaseLines(const Masters& m, int n) {
    QList<PurchaseLine> lines;
    for (int k = 0; k < 10; ++k) {
        const int i = n * 10 + k;
        if (k < 7)
            lines << PurchaseLine{m.materials[i % m.materials.size()], std::nullopt, 25.5 + k, 350 + k};
        else
            lines << PurchaseLine{m.colorMaterials[i % m.colorMaterials.size()], m.colors[i % m.colors.size()], 12,
                                  410};
    }
    return lines;
}

// The n-th cutting stays within one item. Steps of 3 through its 20 variants keep the five lines
// distinct: cutting 0 takes variants 0, 3, 6, 9 and 12 with 6 to 10 pieces, 40 in all.
QList<WorkLine> cuttingLines(const Masters& m, int n) {
    // The item repeats every 100 documents and the variants every 20, so the whole pattern has a
    // period of 100, the same as kTraced. A smaller kTraced would trace only some of the items.
    const QStringList& vs = m.variantsOfItem[n % m.variantsOfItem.size()];
    QList<WorkLine> lines;
    for (int k = 0; k < 5; ++k) lines << WorkLine{.variantId = vs[(n + k * 3) % vs.size()], .qty = 6 + k};
    return lines;
}

// A year of a busy workshop: opening stock of every material bucket, then
// purchases, cuttings, stitchings and transfers day by day.
void postYear(AppDb& db, Factory& f, const Masters& m) {
    // Speeds up the filling, where a power cut would only cost a file that can be made again.
    // SQLite refuses to change this setting inside a transaction, so both switches stand outside
    // db.tx.
    db.execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    db.tx([&] {
        // One bucket for each plain material and one for each material and colour: 40 + 10 x 20 =
        // 240 openings. The values work out at 300 a unit for plain and 400 for coloured stock.
        for (const QString& mat : m.materials)
            f.adjustStock({.stock = "material", .location = m.godam, .material = mat, .qty = 1e6, .value = 300000000,
                           .reason = "opening", .date = "2024-01-01"});
        for (const QString& mat : m.colorMaterials)
            for (const QString& c : m.colors)
                f.adjustStock({.stock = "material", .location = m.godam, .material = mat, .color = c, .qty = 1e6,
                               .value = 400000000, .reason = "opening", .date = "2024-01-01"});
    });
    const QDate start(2024, 1, 2);
    for (int day = 0; day < 360; ++day) {
        const QString date = start.addDays(day).toString(Qt::ISODate);
        // One transaction a day, so 360 commits cover the 8 rounds of documents on each day.
        db.tx([&] {
            for (int k = 0; k < 8; ++k) {
                // Counts on across the days, 0 to 2879, so the items and materials keep rotating
                // instead of starting again each morning.
                const int n = day * 8 + k;
                // Every fifth purchase is in cash, the others on credit.
                f.purchase({.date = date, .kind = n % 5 == 0 ? "cash" : "credit", .lines = purchaseLines(m, n),
                            .supplierId = m.supplier});
                const QList<WorkLine> cut = cuttingLines(m, n);
                f.cutting({.date = date, .staffId = m.worker, .lines = cut});
                QList<WorkLine> stitch;
                // Two fewer than were cut, so 6 to 10 cut become 4 to 8 stitched. The stitching
                // has to follow its cutting, whose pieces it uses, and some cut pieces are always
                // left over.
                for (const WorkLine& l : cut) stitch << WorkLine{.variantId = l.variantId, .qty = l.qty - 2};
                f.stitching({.date = date, .staffId = m.tailor, .lines = stitch});
                // Every other round sends 2 and 1 pieces of the first two variants to the shop.
                // The stitching just above made 4 and 5 of them, so the transfer must come after
                // it.
                if (k % 2 == 0)
                    f.transfer({.from = m.godam, .to = m.shop, .pieces = {{cut[0].variantId, 2}, {cut[1].variantId, 1}},
                                .date = date});
            }
        });
    }
    db.execScript(QStringLiteral("PRAGMA synchronous = FULL"));
}

// ---------------------------------------------------------------- tracing

using replay::Replay;
using replay::Statement;

// The statements of one posting, with the slowest few printed when `what`
// names it.
QList<Statement> trace(AppDb& db, const char* what, const std::function<void()>& post) {
    const replay::TraceLog log = replay::trace(db, post);
    // The whole list is returned either way; a null `what` only leaves out the printing.
    if (!what) return log.statements;
    std::fprintf(stderr, "slowest statements of one %s:\n", what);
    replay::printSlowest(log, 4, 150);
    return log.statements;
}

// ---------------------------------------------------------------- runs

struct World {
    // Holds the year file and the copies, and deletes them when the World is destroyed.
    QTemporaryDir dir;
    QString yearFile;
    Masters masters;
    // Traces of the first kTraced postings of each kind; the engine's
    // documents repeat their buckets with that period.
    QList<QList<Statement>> purchaseLogs, cuttingLogs;
};

// Set by prepareWorld before any benchmark runs, read by all of them, and deleted at the end of
// main.
World* world = nullptr;

// Gives a run its own copy of the year, so that documents posted by one run do not weigh on the
// next. Only the main database file is copied, which is why the write-ahead log must have been
// emptied into it beforehand.
QString copyOfYear(const QString& name) {
    const QString path = world->dir.filePath(name);
    // QFile::copy does not overwrite, and several runs use the same name, such as plain.db.
    QFile::remove(path);
    if (!QFile::copy(world->yearFile, path)) throw std::runtime_error("copy");
    return path;
}

// The masters of a year file, in the order they were made.
Masters loadMasters(AppDb& db) {
    // Ids are found by name or flag, because a kept year file comes without the Masters that built
    // it. Sorting by rowid brings back the insertion order that the line builders count on.
    Masters m;
    auto ids = [&](const QString& sql, const Args& args = {}) {
        QStringList out;
        for (const Row& r : db.query(sql, args)) out << r.text("id");
        return out;
    };
    m.godam = db.godamId();
    m.shop = db.scalar("SELECT id FROM locations WHERE name = 'Shop'").toString();
    m.supplier = db.scalar("SELECT id FROM suppliers").toString();
    m.worker = db.scalar("SELECT id FROM staff WHERE name = 'Cutter'").toString();
    m.tailor = db.scalar("SELECT id FROM staff WHERE name = 'Tailor'").toString();
    // The plain materials were inserted without has_color, so this relies on 0 being the stored
    // default.
    m.materials = ids("SELECT id FROM materials WHERE has_color = 0 ORDER BY rowid");
    m.colorMaterials = ids("SELECT id FROM materials WHERE has_color = 1 ORDER BY rowid");
    m.colors = ids("SELECT id FROM colors ORDER BY rowid");
    m.sizes = ids("SELECT id FROM sizes ORDER BY rowid");
    m.items = ids("SELECT id FROM items ORDER BY rowid");
    // Walks the items in their own order, which keeps the two lists in step.
    for (const QString& item : m.items)
        m.variantsOfItem << ids("SELECT id FROM variants WHERE item_id = ? ORDER BY rowid", {item});
    return m;
}

// LOOMDESK_BENCH_YEAR names a file that keeps the generated year between
// runs; it is made when missing.
void prepareWorld() {
    world = new World;
    world->yearFile = world->dir.filePath(QStringLiteral("year.db"));
    const QString kept = qEnvironmentVariable("LOOMDESK_BENCH_YEAR");
    // The copy fails when the kept file does not exist yet, and then the year is generated. An
    // existing file is taken as it is: after changing how the year is built, delete it, or the old
    // data is measured.
    if (kept.isEmpty() || !QFile::copy(kept, world->yearFile)) {
        auto db = AppDb::open(world->yearFile);
        Factory f(*db);
        postYear(*db, f, buildMasters(*db));
        // Moves everything from the write-ahead log into year.db, so that a plain file copy holds
        // the complete year.
        db->execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db->close();
        if (!kept.isEmpty()) QFile::copy(world->yearFile, kept);
    }
    {
        // Opened again for both cases, generated or kept, so that the ids always come from the
        // file itself.
        auto db = AppDb::open(world->yearFile);
        world->masters = loadMasters(*db);
        std::fprintf(stderr, "year: %lld documents, %lld stock moves, %lld journal lines\n",
                     db->intOf("SELECT (SELECT COUNT(*) FROM purchases) + (SELECT COUNT(*) FROM production_docs) + "
                               "(SELECT COUNT(*) FROM transfers) + (SELECT COUNT(*) FROM adjustments)"),
                     db->intOf("SELECT COUNT(*) FROM stock_moves"), db->intOf("SELECT COUNT(*) FROM journal_lines"));
        db->close();
    }
    // One posting of each kind, traced on a scratch copy.
    const QString scratch = copyOfYear(QStringLiteral("scratch.db"));
    auto db = AppDb::open(scratch);
    // The user is set anew on each connection that posts; opening the file in the lines above did
    // not set one.
    db->setUserId(db->scalar("SELECT id FROM users").toString());
    Factory f(*db);
    const Masters& m = world->masters;
    // Numbers the documents from 0, as the engine runs do, so the n-th trace uses the same
    // materials and variants as the n-th measured document. Only the first of each kind is
    // printed.
    for (int n = 0; n < kTraced; ++n) {
        const bool show = n == 0;
        world->purchaseLogs << trace(*db, show ? "purchase" : nullptr, [&] {
            f.purchase({.date = kDate, .kind = "credit", .lines = purchaseLines(m, n), .supplierId = m.supplier});
        });
        world->cuttingLogs << trace(*db, show ? "cutting" : nullptr,
                                    [&] { f.cutting({.date = kDate, .staffId = m.worker, .lines = cuttingLines(m, n)}); });
    }
    std::fprintf(stderr, "statements per posting: purchase %lld, cutting %lld\n",
                 (long long)world->purchaseLogs[0].size(), (long long)world->cuttingLogs[0].size());
    db->close();
}

// The factory works on the database, so it is declared after it: members are destroyed in reverse
// order, and the factory goes first. Moving an Engine leaves both objects where they are on the
// heap, so the factory's link to the database holds.
struct Engine {
    std::unique_ptr<AppDb> db;
    std::unique_ptr<Factory> f;
};

// All preparation of an engine run. It is called before the timed loop, so copying, opening and
// dropping the triggers do not count.
Engine openEngine(const QString& name, bool syncFull, bool triggers) {
    Engine e;
    e.db = AppDb::open(copyOfYear(name));
    if (!triggers) dropBalanceTriggers(*e.db);
    // Only OFF needs a statement; FULL is what the store sets when it opens its file.
    if (!syncFull) e.db->execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    e.db->setUserId(e.db->scalar("SELECT id FROM users").toString());
    e.f = std::make_unique<Factory>(*e.db);
    return e;
}

// The document number grows up to docs() while the line builder wraps it round. Building the lines
// happens inside the loop and is part of the engine's time.
void postPurchases(benchmark::State& state, bool syncFull, bool triggers) {
    Engine e = openEngine(QStringLiteral("engine-purchase.db"), syncFull, triggers);
    int n = 0;
    for (auto _ : state)
        e.f->purchase({.date = kDate, .kind = "credit", .lines = purchaseLines(world->masters, n++),
                       .supplierId = world->masters.supplier});
    state.SetItemsProcessed(state.iterations());
}

void postCuttings(benchmark::State& state, bool syncFull, bool triggers) {
    Engine e = openEngine(QStringLiteral("engine-cutting.db"), syncFull, triggers);
    int n = 0;
    for (auto _ : state)
        e.f->cutting({.date = kDate, .staffId = world->masters.worker, .lines = cuttingLines(world->masters, n++)});
    state.SetItemsProcessed(state.iterations());
}

// Counterpart of the two engine runs: the same number of documents on a fresh copy of the same
// year, but from traced statements, with no factory involved.
void plain(benchmark::State& state, bool syncFull, const QList<QList<Statement>>& logs) {
    Replay r(copyOfYear(QStringLiteral("plain.db")), syncFull, logs);
    qsizetype n = 0;
    for (auto _ : state) r.run(n++);
    state.SetItemsProcessed(state.iterations());
    state.counters["statements"] = r.statementsPerRun();
}

// Prints the ratio of each engine run to the plain run of the same kind.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the usual console table and notes the time of each run for the ratios printed at the
    // end.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            // Cuts off what the library adds to the name:
            // engine/purchase/sync:FULL/iterations:10000/real_time becomes
            // engine/purchase/sync:FULL. A name without that part is kept whole.
            times_[name.substr(0, name.find("/iterations"))] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);  // seconds
        }
    }
    // Called by the library once all runs are done, so both sides of a ratio are known by then.
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* sync : {"FULL", "OFF"})
            for (const char* kind : {"purchase", "cutting"}) {
                // Has to match the names registered in main letter for letter, or the lookup finds
                // nothing and the line is silently left out.
                const std::string suffix = std::string(kind) + "/sync:" + sync;
                const auto e = times_.find("engine/" + suffix), p = times_.find("plain/" + suffix);
                const auto n = times_.find("untriggered/" + suffix);
                // A run can be missing, for instance when a filter on the command line excludes
                // it; its ratio is then not printed.
                if (e != times_.end() && p != times_.end())
                    std::printf("%-22s engine %.0f docs/s, plain %.0f docs/s, ratio %.2fx\n", suffix.c_str(),
                                1 / e->second, 1 / p->second, e->second / p->second);
                // A ratio above 1 is the cost of the triggers: 500 against 400 microseconds prints
                // 2000 and 2500 docs/s and 1.25x.
                if (e != times_.end() && n != times_.end())
                    std::printf("%-22s with the balance triggers %.0f docs/s, without %.0f docs/s, ratio %.2fx\n",
                                suffix.c_str(), 1 / e->second, 1 / n->second, e->second / n->second);
            }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Before the runs, because the registered functions read `world` when they are called.
    prepareWorld();
    for (bool full : {true, false}) {
        const std::string sync = full ? "sync:FULL" : "sync:OFF";
        auto reg = [&](const std::string& name, auto fn) {
            // A fixed count makes every run post equally many documents, so the databases being
            // compared grow alike; left alone, the library would choose a count for each. Real
            // time is used because waiting for the disk, which synchronous = FULL brings, does not
            // show in CPU time.
            benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(docs())->Unit(benchmark::kMicrosecond)->UseRealTime();
        };
        // `full` is captured by value, since the function runs long after this loop has ended.
        reg("engine/purchase/" + sync, [full](benchmark::State& s) { postPurchases(s, full, true); });
        reg("untriggered/purchase/" + sync, [full](benchmark::State& s) { postPurchases(s, full, false); });
        reg("plain/purchase/" + sync, [full](benchmark::State& s) { plain(s, full, world->purchaseLogs); });
        reg("engine/cutting/" + sync, [full](benchmark::State& s) { postCuttings(s, full, true); });
        reg("untriggered/cutting/" + sync, [full](benchmark::State& s) { postCuttings(s, full, false); });
        reg("plain/cutting/" + sync, [full](benchmark::State& s) { plain(s, full, world->cuttingLogs); });
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Also removes the temporary folder with the year and its copies.
    delete world;
    return 0;
}
