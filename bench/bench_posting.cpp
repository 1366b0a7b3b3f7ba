// Posting speed: 10,000 material purchases of 10 lines and 10,000 cuttings of
// 5 lines into a unit that already holds a year of documents, against plain
// SQLite running the same statements (as traced from one posting of each
// kind, prepared once and bound) on a copy of the same database. Run once
// with synchronous = FULL, as the store opens its file, and once with it off.
#include "data/app_db.h"
#include "data/clock.h"
#include "data/factory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>



namespace {

// Documents per run; LOOMDESK_BENCH_DOCS sets fewer for a quick look.
constexpr int kTraced = 100;

int docs() {
    const int n = qEnvironmentVariableIntValue("LOOMDESK_BENCH_DOCS");
    return n > 0 ? n : 10000;
}
const QString kDate = QStringLiteral("2025-01-15");

// ---------------------------------------------------------------- the unit

struct Masters {
    QString godam, shop, supplier, worker, tailor;
    QStringList materials;        // plain
    QStringList colorMaterials;   // kept by colour
    QStringList colors, sizes, items;
    QList<QStringList> variantsOfItem;  // per item
};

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
            for (int s = 0; s < m.sizes.size(); ++s)
                for (int c = 0; c < 4; ++c)
                    vs << db.insert("variants", {{"item_id", item}, {"size_id", m.sizes[s]},
                                                 {"color_id", m.colors[(i + c) % m.colors.size()]}});
            m.variantsOfItem << vs;
            auto recipe = [&](const QString& material, double q, const QVariant& size, const QString& stage) {
                db.insert("recipe_lines", {{"item_id", item}, {"material_id", material}, {"size_id", size},
                                           {"color_id", QVariant()}, {"qty_per_pc", q}, {"stage", stage}});
            };
            recipe(m.materials[i % m.materials.size()], 1.25, QVariant(), "cutting");
            recipe(m.materials[i % m.materials.size()], 1.5, m.sizes.last(), "cutting");
            recipe(m.colorMaterials[i % m.colorMaterials.size()], 0.4, QVariant(), "cutting");
            recipe(m.materials[(i + 7) % m.materials.size()], 0.05, QVariant(), "stitching");
        }
    });
    return m;
}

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

QList<WorkLine> cuttingLines(const Masters& m, int n) {
    const QStringList& vs = m.variantsOfItem[n % m.variantsOfItem.size()];
    QList<WorkLine> lines;
    for (int k = 0; k < 5; ++k) lines << WorkLine{.variantId = vs[(n + k * 3) % vs.size()], .qty = 6 + k};
    return lines;
}

// A year of a busy workshop: opening stock of every material bucket, then
// purchases, cuttings, stitchings and transfers day by day.
void postYear(AppDb& db, Factory& f, const Masters& m) {
    db.execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    db.tx([&] {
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
        db.tx([&] {
            for (int k = 0; k < 8; ++k) {
                const int n = day * 8 + k;
                f.purchase({.date = date, .kind = n % 5 == 0 ? "cash" : "credit", .lines = purchaseLines(m, n),
                            .supplierId = m.supplier});
                const QList<WorkLine> cut = cuttingLines(m, n);
                f.cutting({.date = date, .staffId = m.worker, .lines = cut});
                QList<WorkLine> stitch;
                for (const WorkLine& l : cut) stitch << WorkLine{.variantId = l.variantId, .qty = l.qty - 2};
                f.stitching({.date = date, .staffId = m.tailor, .lines = stitch});
                if (k % 2 == 0)
                    f.transfer({.from = m.godam, .to = m.shop, .pieces = {{cut[0].variantId, 2}, {cut[1].variantId, 1}},
                                .date = date});
            }
        });
    }
    db.execScript(QStringLiteral("PRAGMA synchronous = FULL"));
}

// ---------------------------------------------------------------- tracing

struct Param {
    enum Kind { null, integer, real, text } kind = null;
    qint64 i = 0;
    double d = 0;
    QByteArray t;
};

struct Statement {
    QByteArray sql;  // as prepared, with ? marks
    QList<Param> params;
};

// Recovers the bound values of a statement from its SQL with the marks and
// the same SQL with the values written in.
QList<Param> paramsOf(const QByteArray& sql, const QByteArray& expanded) {
    QList<Param> out;
    qsizetype i = 0, j = 0;
    char quote = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
            ++i, ++j;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            ++i, ++j;
            continue;
        }
        if (c != '?') {
            ++i, ++j;
            continue;
        }
        ++i;
        Param p;
        if (expanded.mid(j, 4) == "NULL") {
            j += 4;
        } else if (expanded[j] == '\'') {
            p.kind = Param::text;
            ++j;
            for (;;) {
                if (expanded[j] == '\'') {
                    if (j + 1 < expanded.size() && expanded[j + 1] == '\'') {
                        p.t += '\'';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                p.t += expanded[j++];
            }
        } else {
            qsizetype k = j;
            while (k < expanded.size() && QByteArray("+-0123456789.eE").contains(expanded[k])) ++k;
            const QByteArray num = expanded.mid(j, k - j);
            if (num.contains('.') || num.contains('e') || num.contains('E')) {
                p.kind = Param::real;
                p.d = num.toDouble();
            } else {
                p.kind = Param::integer;
                p.i = num.toLongLong();
            }
            j = k;
        }
        out << p;
    }
    return out;
}

struct TraceLog {
    QList<Statement> statements;
    std::map<sqlite3_stmt*, qsizetype> running;  // statement -> its entry
    QList<qint64> nanos;                         // per entry
};

int onTrace(unsigned type, void* ctx, void* p, void* x) {
    auto* log = static_cast<TraceLog*>(ctx);
    if (type == SQLITE_TRACE_PROFILE) {
        const auto it = log->running.find(static_cast<sqlite3_stmt*>(p));
        if (it != log->running.end()) log->nanos[it->second] += *static_cast<qint64*>(x);
        return 0;
    }
    if (type != SQLITE_TRACE_STMT) return 0;
    const char* text = static_cast<const char*>(x);
    if (text && text[0] == '-' && text[1] == '-') return 0;  // a trigger's own statements
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    char* expanded = sqlite3_expanded_sql(stmt);
    const QByteArray sql = sqlite3_sql(stmt);
    log->running[stmt] = log->statements.size();
    log->statements.append({sql, paramsOf(sql, expanded)});
    log->nanos.append(0);
    sqlite3_free(expanded);
    return 0;
}

// The statements of one posting, with the slowest few printed.
template <class F>
QList<Statement> trace(AppDb& db, const char* what, F&& post) {
    TraceLog log;
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, onTrace, &log);
    post();
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    QList<qsizetype> order;
    for (qsizetype i = 0; i < log.nanos.size(); ++i) order << i;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return log.nanos[a] > log.nanos[b]; });
    if (!what) return log.statements;
    std::fprintf(stderr, "slowest statements of one %s:\n", what);
    for (qsizetype k = 0; k < std::min<qsizetype>(4, order.size()); ++k)
        std::fprintf(stderr, "  %8.1f us  %s\n", log.nanos[order[k]] / 1000.0,
                     log.statements[order[k]].sql.left(150).constData());
    return log.statements;
}

// Plain SQLite: the traced statements, each text prepared once, then bound
// and run per document, the postings taken in turn. Ids that a posting made
// are replaced by new ones at every run.
class Replay {
public:
    Replay(const QString& path, bool syncFull, const QList<QList<Statement>>& logs) : logs_(logs) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA journal_mode = WAL");
        exec(syncFull ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
        exec("PRAGMA busy_timeout = 5000");
        static const QRegularExpression insertWithId(QStringLiteral("^INSERT INTO \\w+ \\(id,"));
        for (const QList<Statement>& log : logs_) {
            QList<sqlite3_stmt*> stmts;
            QSet<QByteArray> made;
            for (const Statement& st : log) {
                sqlite3_stmt*& prepared = cache_[st.sql];
                if (!prepared &&
                    sqlite3_prepare_v3(db_, st.sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
                        SQLITE_OK)
                    throw std::runtime_error(sqlite3_errmsg(db_));
                stmts << prepared;
                if (insertWithId.match(QString::fromUtf8(st.sql)).hasMatch() && !st.params.isEmpty())
                    made.insert(st.params[0].t);
            }
            stmts_ << stmts;
            made_ << made;
        }
    }
    ~Replay() {
        for (auto* st : std::as_const(cache_)) sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    void run(qsizetype n) {
        const qsizetype which = n % logs_.size();
        const QList<Statement>& log = logs_[which];
        QHash<QByteArray, QByteArray> fresh;
        for (const QByteArray& id : made_[which]) fresh.insert(id, newId().toUtf8());
        for (qsizetype i = 0; i < log.size(); ++i) {
            sqlite3_stmt* st = stmts_[which][i];
            const QList<Param>& ps = log[i].params;
            for (int k = 0; k < ps.size(); ++k) {
                const Param& p = ps[k];
                switch (p.kind) {
                    case Param::null: sqlite3_bind_null(st, k + 1); break;
                    case Param::integer: sqlite3_bind_int64(st, k + 1, p.i); break;
                    case Param::real: sqlite3_bind_double(st, k + 1, p.d); break;
                    case Param::text: {
                        const auto f = fresh.constFind(p.t);
                        const QByteArray& v = f != fresh.cend() ? *f : p.t;
                        sqlite3_bind_text(st, k + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                        break;
                    }
                }
            }
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
            sqlite3_reset(st);
        }
    }
    double statementsPerDoc() const {
        qsizetype n = 0;
        for (const auto& log : logs_) n += log.size();
        return double(n) / double(logs_.size());
    }

private:
    void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    sqlite3* db_ = nullptr;
    QList<QList<Statement>> logs_;
    QHash<QByteArray, sqlite3_stmt*> cache_;
    QList<QList<sqlite3_stmt*>> stmts_;
    QList<QSet<QByteArray>> made_;
};

// ---------------------------------------------------------------- runs

struct World {
    QTemporaryDir dir;
    QString yearFile;
    Masters masters;
    // Traces of the first kTraced postings of each kind; the engine's
    // documents repeat their buckets with that period.
    QList<QList<Statement>> purchaseLogs, cuttingLogs;
};

World* world = nullptr;

QString copyOfYear(const QString& name) {
    const QString path = world->dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(world->yearFile, path)) throw std::runtime_error("copy");
    return path;
}

// The masters of a year file, in the order they were made.
Masters loadMasters(AppDb& db) {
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
    m.materials = ids("SELECT id FROM materials WHERE has_color = 0 ORDER BY rowid");
    m.colorMaterials = ids("SELECT id FROM materials WHERE has_color = 1 ORDER BY rowid");
    m.colors = ids("SELECT id FROM colors ORDER BY rowid");
    m.sizes = ids("SELECT id FROM sizes ORDER BY rowid");
    m.items = ids("SELECT id FROM items ORDER BY rowid");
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
    if (kept.isEmpty() || !QFile::copy(kept, world->yearFile)) {
        auto db = AppDb::open(world->yearFile);
        Factory f(*db);
        postYear(*db, f, buildMasters(*db));
        db->execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db->close();
        if (!kept.isEmpty()) QFile::copy(world->yearFile, kept);
    }
    {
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
    db->setUserId(db->scalar("SELECT id FROM users").toString());
    Factory f(*db);
    const Masters& m = world->masters;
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

struct Engine {
    std::unique_ptr<AppDb> db;
    std::unique_ptr<Factory> f;
};

Engine openEngine(const QString& name, bool syncFull) {
    Engine e;
    e.db = AppDb::open(copyOfYear(name));
    if (!syncFull) e.db->execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    e.db->setUserId(e.db->scalar("SELECT id FROM users").toString());
    e.f = std::make_unique<Factory>(*e.db);
    return e;
}

void postPurchases(benchmark::State& state, bool syncFull) {
    Engine e = openEngine(QStringLiteral("engine-purchase.db"), syncFull);
    int n = 0;
    for (auto _ : state)
        e.f->purchase({.date = kDate, .kind = "credit", .lines = purchaseLines(world->masters, n++),
                       .supplierId = world->masters.supplier});
    state.SetItemsProcessed(state.iterations());
}

void postCuttings(benchmark::State& state, bool syncFull) {
    Engine e = openEngine(QStringLiteral("engine-cutting.db"), syncFull);
    int n = 0;
    for (auto _ : state)
        e.f->cutting({.date = kDate, .staffId = world->masters.worker, .lines = cuttingLines(world->masters, n++)});
    state.SetItemsProcessed(state.iterations());
}

void replay(benchmark::State& state, bool syncFull, const QList<QList<Statement>>& logs) {
    Replay r(copyOfYear(QStringLiteral("plain.db")), syncFull, logs);
    qsizetype n = 0;
    for (auto _ : state) r.run(n++);
    state.SetItemsProcessed(state.iterations());
    state.counters["statements"] = r.statementsPerDoc();
}

// Prints the ratio of each engine run to the plain run of the same kind.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            times_[name.substr(0, name.find("/iterations"))] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);  // seconds
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* sync : {"FULL", "OFF"})
            for (const char* kind : {"purchase", "cutting"}) {
                const std::string suffix = std::string(kind) + "/sync:" + sync;
                const auto e = times_.find("engine/" + suffix), p = times_.find("plain/" + suffix);
                if (e == times_.end() || p == times_.end()) continue;
                std::printf("%-22s engine %.0f docs/s, plain %.0f docs/s, ratio %.2fx\n", suffix.c_str(),
                            1 / e->second, 1 / p->second, e->second / p->second);
            }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    prepareWorld();
    for (bool full : {true, false}) {
        const std::string sync = full ? "sync:FULL" : "sync:OFF";
        auto reg = [&](const std::string& name, auto fn) {
            benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(docs())->Unit(benchmark::kMicrosecond)->UseRealTime();
        };
        reg("engine/purchase/" + sync, [full](benchmark::State& s) { postPurchases(s, full); });
        reg("plain/purchase/" + sync, [full](benchmark::State& s) { replay(s, full, world->purchaseLogs); });
        reg("engine/cutting/" + sync, [full](benchmark::State& s) { postCuttings(s, full); });
        reg("plain/cutting/" + sync, [full](benchmark::State& s) { replay(s, full, world->cuttingLogs); });
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete world;
    return 0;
}
