// Counter speed: counter bills of 3 to 6 lines paid in cash, by card or split,
// posted into a generated unit that already holds a year of business
// (bench/support/large_unit), against plain SQLite running the same
// statements (traced from postings of the engine, each text prepared once,
// then bound per bill) on a copy of the same database. Run once with
// synchronous = FULL, as the store opens its file, and once with it off.
//
// LOOMDESK_BENCH_BILLS sets the bills per run (default 100,000) and
// LOOMDESK_BENCH_DAYS the days of the generated unit (default 365).
#include "data/app_db.h"
#include "data/clock.h"
#include "data/factory.h"
#include "support/large_unit.h"

#include <QCoreApplication>
#include <QDate>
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

// The bound values of a statement, read from its SQL with the marks against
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
        if (c == '\'' || c == '"') quote = c;
        if (c != '?') {
            ++i, ++j;
            continue;
        }
        ++i;
        while (i < sql.size() && sql[i] >= '0' && sql[i] <= '9') ++i;  // ?NNN
        Param p;
        if (expanded.mid(j, 4) == "NULL") {
            j += 4;
        } else if (expanded[j] == '\'') {
            p.kind = Param::text;
            for (++j;; ++j) {
                if (expanded[j] != '\'') {
                    p.t += expanded[j];
                } else if (j + 1 < expanded.size() && expanded[j + 1] == '\'') {
                    p.t += '\'';
                    ++j;
                } else {
                    ++j;
                    break;
                }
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
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    if (type == SQLITE_TRACE_PROFILE) {
        const auto it = log->running.find(stmt);
        if (it != log->running.end()) log->nanos[it->second] += *static_cast<qint64*>(x);
        return 0;
    }
    const char* text = static_cast<const char*>(x);
    if (text && text[0] == '-' && text[1] == '-') return 0;  // a trigger's own statements
    char* expanded = sqlite3_expanded_sql(stmt);
    const QByteArray sql = sqlite3_sql(stmt);
    log->running[stmt] = log->statements.size();
    log->statements.append({sql, paramsOf(sql, expanded)});
    log->nanos.append(0);
    sqlite3_free(expanded);
    return 0;
}

// The statements of one posting; with `show`, the slowest few are printed.
template <class F>
QList<Statement> trace(AppDb& db, bool show, F&& post) {
    TraceLog log;
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, onTrace, &log);
    post();
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    if (show) {
        QList<qsizetype> order;
        for (qsizetype i = 0; i < log.nanos.size(); ++i) order << i;
        std::sort(order.begin(), order.end(), [&](auto a, auto b) { return log.nanos[a] > log.nanos[b]; });
        std::fprintf(stderr, "%lld statements; the slowest:\n", (long long)log.statements.size());
        for (qsizetype k = 0; k < std::min<qsizetype>(5, order.size()); ++k)
            std::fprintf(stderr, "  %8.1f us  %s\n", log.nanos[order[k]] / 1000.0,
                         log.statements[order[k]].sql.left(160).constData());
    }
    return log.statements;
}

// Plain SQLite running the traced statements of one bill after another; the
// ids a bill made are replaced by new ones at every run.
class Replay {
public:
    Replay(const QString& path, bool syncFull, const QList<QList<Statement>>& logs) : logs_(logs) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        for (const char* sql : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA busy_timeout = 5000",
                                syncFull ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF"})
            sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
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
    double statementsPerBill() const {
        qsizetype n = 0;
        for (const auto& log : logs_) n += log.size();
        return double(n) / double(logs_.size());
    }

private:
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
    QList<QList<Statement>> logs;  // the traced bills
};

World* world = nullptr;

QString copyOfYear(const QString& name) {
    const QString path = world->dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(world->yearFile, path)) throw std::runtime_error("copy");
    return path;
}

void prepareWorld() {
    world = new World;
    const QString generated =
        largeunit::ensure(largeunit::Shape{.days = envInt("LOOMDESK_BENCH_DAYS", 365), .scale = 1.0});
    world->yearFile = world->dir.filePath(QStringLiteral("year.db"));
    if (!QFile::copy(generated, world->yearFile)) throw std::runtime_error("copy");
    {
        auto db = AppDb::open(world->yearFile);
        Factory f(*db);
        world->masters = prepareCounter(*db, f);
        db->execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        std::fprintf(stderr, "unit: %lld sales, %lld stock moves, %lld journal lines; %lld variants on sale\n",
                     db->intOf("SELECT COUNT(*) FROM sales"), db->intOf("SELECT COUNT(*) FROM stock_moves"),
                     db->intOf("SELECT COUNT(*) FROM journal_lines"), qint64(world->masters.variants.size()));
        db->close();
    }
    // Bills traced on a scratch copy.
    auto db = AppDb::open(copyOfYear(QStringLiteral("scratch.db")));
    db->setUserId(db->scalar("SELECT id FROM users WHERE username = 'admin'").toString());
    Factory f(*db);
    for (int n = 0; n < kTraced; ++n)
        world->logs << trace(*db, n == kTraced - 1, [&] { f.posSale(billOf(world->masters, n, kDate)); });
    db->close();
}

void engine(benchmark::State& state, bool syncFull) {
    auto db = AppDb::open(copyOfYear(QStringLiteral("engine.db")));
    if (!syncFull) db->execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    db->setUserId(db->scalar("SELECT id FROM users WHERE username = 'admin'").toString());
    Factory f(*db);
    qint64 n = 0;
    for (auto _ : state) f.posSale(billOf(world->masters, n++ % kTraced, kDate));
    state.SetItemsProcessed(state.iterations());
}

void plain(benchmark::State& state, bool syncFull) {
    Replay r(copyOfYear(QStringLiteral("plain.db")), syncFull, world->logs);
    qsizetype n = 0;
    for (auto _ : state) r.run(n++);
    state.SetItemsProcessed(state.iterations());
    state.counters["statements"] = r.statementsPerBill();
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
        for (const char* sync : {"FULL", "OFF"}) {
            const std::string suffix = std::string("pos/sync:") + sync;
            const auto e = times_.find("engine/" + suffix), p = times_.find("plain/" + suffix);
            if (e == times_.end() || p == times_.end()) continue;
            std::printf("%-14s engine %.0f bills/s, plain %.0f bills/s, ratio %.2fx\n", suffix.c_str(),
                        1e6 / e->second, 1e6 / p->second, e->second / p->second);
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
    const int bills = envInt("LOOMDESK_BENCH_BILLS", 100000);
    for (bool full : {true, false}) {
        const std::string sync = full ? "sync:FULL" : "sync:OFF";
        auto reg = [&](const std::string& name, auto fn) {
            benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(bills)->Unit(benchmark::kMicrosecond)->UseRealTime();
        };
        reg("engine/pos/" + sync, [full](benchmark::State& s) { engine(s, full); });
        reg("plain/pos/" + sync, [full](benchmark::State& s) { plain(s, full); });
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete world;
    return 0;
}
