// AppDb::insert against plain SQLite doing the same work: 100,000 colours in
// one transaction, with the change-capture triggers on, each insert followed
// by the unique-name check.
#include "data/app_db.h"
#include "data/clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Writes the same colour rows twice, through AppDb::insert and through prepared statements on the
// raw handle, each into its own new database file. Every iteration sets up both files with
// freshDb, times runAppDb and runPlain with secondsOf, and then counts the outbox rows to prove
// that both sides did the full work. The summed times leave the benchmark through two globals,
// from which main prints the ratio at the end.
constexpr int kRows = 100000;

// Finds another row with the same unit and the same name regardless of case, so no result means
// the name is unique. ?1 stands twice but is bound once.
const char* kUniqueCheck =
    "SELECT 1 FROM colors WHERE id <> ?1 AND (unit_id, lower(name)) = "
    "(SELECT unit_id, lower(name) FROM colors WHERE id = ?1) LIMIT 1";

// The settings must be in place before the timed run: runPlain reads unit_id back. The unit
// inserted here also reaches the outbox, which is why the later check expects kRows + 1.
std::unique_ptr<AppDb> freshDb(const QTemporaryDir& dir, const char* name) {
    auto db = AppDb::open(dir.filePath(name));
    db->tx([&] {
        const QString unit = db->insert("units", Row{{"name", "Bench"}});
        db->setSetting("unit_id", unit);
        db->setSetting("device_code", "A");
        db->setSetting("device_id", newId());
    });
    return db;
}

// Pads the number to six digits, so 42 gives "Colour 000042" and no two rows share a name.
QString colorName(int i) { return QStringLiteral("Colour %1").arg(i, 6, 10, QLatin1Char('0')); }

double secondsOf(const std::function<void()>& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void runAppDb(AppDb& db) {
    db.tx([&] {
        for (int i = 0; i < kRows; ++i) db.insert("colors", Row{{"name", colorName(i)}});
    });
}

void check(sqlite3* h, int rc, int want) {
    if (rc != want) throw std::runtime_error(sqlite3_errmsg(h));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which it must, because u is gone when this
// returns.
void bindText(sqlite3_stmt* st, int at, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, at, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// The same rows as AppDb::insert writes, columns in the same order.
void runPlain(AppDb& db) {
    // Borrows the connection AppDb opened, so it must not be closed here.
    sqlite3* h = db.handle();
    const QString unit = *db.setting("unit_id");
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* uq = nullptr;
    check(h, sqlite3_prepare_v2(h,
                                "INSERT INTO colors (id, unit_id, created_at, updated_at, created_by, name) "
                                "VALUES (?, ?, ?, ?, ?, ?)",
                                -1, &ins, nullptr),
          SQLITE_OK);
    check(h, sqlite3_prepare_v2(h, kUniqueCheck, -1, &uq, nullptr), SQLITE_OK);
    // Takes the write lock at once and keeps all rows in one transaction, as runAppDb does with
    // tx.
    check(h, sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < kRows; ++i) {
        const QString id = newId();
        const QString now = nowTs();
        bindText(ins, 1, id);
        bindText(ins, 2, unit);
        bindText(ins, 3, now);
        bindText(ins, 4, now);
        sqlite3_bind_null(ins, 5);
        bindText(ins, 6, colorName(i));
        check(h, sqlite3_step(ins), SQLITE_DONE);
        // A stepped statement has to be reset before new values can be bound to it in the next
        // round.
        sqlite3_reset(ins);
        bindText(uq, 1, id);
        // SQLITE_DONE means no duplicate was found; a returned row would throw.
        check(h, sqlite3_step(uq), SQLITE_DONE);
        sqlite3_reset(uq);
    }
    check(h, sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_finalize(ins);
    sqlite3_finalize(uq);
}

double gAppDb = 0, gPlain = 0;

void BM_InsertAgainstPlainSqlite(benchmark::State& state) {
    // Only the two runs count here. The time the library reports itself also includes making the
    // files and counting the outbox.
    double wrapped = 0, plain = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        auto a = freshDb(dir, "wrapped.db");
        auto p = freshDb(dir, "plain.db");
        // Alternate the order so neither side always runs on a warmer cache.
        if (state.iterations() % 2 == 0) {
            wrapped += secondsOf([&] { runAppDb(*a); });
            plain += secondsOf([&] { runPlain(*p); });
        } else {
            plain += secondsOf([&] { runPlain(*p); });
            wrapped += secondsOf([&] { runAppDb(*a); });
        }
        if (a->intOf("SELECT COUNT(*) FROM sync_outbox") != kRows + 1 ||
            p->intOf("SELECT COUNT(*) FROM sync_outbox") != kRows + 1)
            state.SkipWithError("rows missing from the outbox");
    }
    const double n = double(state.iterations());
    state.counters["appdb_s"] = wrapped / n;
    state.counters["plain_s"] = plain / n;
    state.counters["ratio"] = wrapped / plain;
    // With 4 s in total over 4 iterations this is 4 / 4 / 100000 * 1e6 = 10 microseconds a row.
    state.counters["appdb_us_per_row"] = wrapped / n / kRows * 1e6;
    gAppDb = wrapped;
    gPlain = plain;
}
BENCHMARK(BM_InsertAgainstPlainSqlite)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // gPlain stays 0 when a filter leaves the benchmark out, and then there is no ratio to print.
    // A missed goal does not change the exit code.
    if (gPlain > 0) std::printf("AppDb::insert / plain SQLite = %.2f (goal: at most 1.50)\n", gAppDb / gPlain);
    return 0;
}
