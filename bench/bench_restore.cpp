// Restoring a backup of the five-year unit and of the one-month unit in the
// same run, as the restore flow does it: the check that describes the file
// for the question (Backup::inspect beside the event loop), then the whole
// restore of a PC with a unit (checks, safety copy, the copy of the pages
// and the swap), the same on a PC without a unit (no safety copy) and the
// check alone, so that the copy's own time is the second less twice the
// third. Each against plain SQLite's online backup of the same file into a
// new one (what the sqlite3 shell's .backup does).
// While the check and the restore run a timer ticks every 5 ms on the event
// loop; the longest gap between two ticks is the window's longest freeze
// (goal: under 100 ms): max_gap_ms of each restore, and Gap/inspect/<unit>
// for the check alone. Goal for the copy: under 3 times plain SQLite. Last, a backup
// made before the balance tables existed (the generated file itself), which
// the restore gives them on its worker thread before the swap.
#include "support/large_unit.h"
#include "support/loop_watch.h"

#include "data/app_db.h"
#include "data/backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

struct Unit {
    QString name;
    QString source;  // a copy of the generated unit, never written here
    QString backup;  // its backup, made once per run
    QString older;   // the generated file, as a backup without the balance tables
    double plainSeconds = 0;
    double checkSeconds = 0;
};

QTemporaryDir* work = nullptr;
QHash<QString, Unit*> units;
QHash<QString, double> inspectGaps;  // by unit
QHash<QString, double> restoreGaps;  // the longest of a unit's restores

// What plain SQLite does for `sqlite3 <from> ".backup <to>"`.
void plainBackup(const QString& from, const QString& to) {
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open(to.toUtf8().constData(), &dst) != SQLITE_OK)
        throw std::runtime_error("plain backup: open failed");
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE) throw std::runtime_error("plain backup: copy failed");
    sqlite3_backup_finish(b);
    sqlite3_close(dst);
    sqlite3_close(src);
}

void removeDb(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".restoring", ".restoring-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// The unit as this PC's open database: a fresh copy of the generated file.
QString livePc(const Unit& u) {
    const QString live = QDir(work->path()).filePath(u.name + "-live.db");
    removeDb(live);
    std::filesystem::copy_file(u.source.toStdString(), live.toStdString());
    return live;
}

struct Figures {
    double seconds = 0;
    double maxGapMs = 0;
};

// The flow's check, then the restore, to its end with the event loop
// running and watched.
Figures restoreWatched(Backup& backup, const QString& path) {
    bool ended = false;
    std::exception_ptr error;
    QEventLoop loop;
    LoopWatch watch;
    backup.inspect(path, [&](std::exception_ptr e, const BackupInfo&) {
        if (e) {
            error = e;
            ended = true;
            loop.quit();
            return;
        }
        backup.restore(path, [&](std::exception_ptr e2, std::optional<QString>) {
            error = e2;
            ended = true;
            loop.quit();
        });
    });
    if (!ended) loop.exec();
    watch.end();
    if (error) std::rethrow_exception(error);
    return {watch.seconds(), watch.maxGapMs()};
}

// The check alone beside the event loop, watched.
Figures inspectWatched(Backup& backup, const QString& path) {
    bool ended = false;
    std::exception_ptr error;
    QEventLoop loop;
    LoopWatch watch;
    backup.inspect(path, [&](std::exception_ptr e, const BackupInfo&) {
        error = e;
        ended = true;
        loop.quit();
    });
    if (!ended) loop.exec();
    watch.end();
    if (error) std::rethrow_exception(error);
    return {watch.seconds(), watch.maxGapMs()};
}

void BM_PlainSqliteBackup(benchmark::State& state, Unit* u) {
    const QString to = QDir(work->path()).filePath(u->name + "-plain.db");
    for (auto _ : state) {
        removeDb(to);
        QElapsedTimer t;
        t.start();
        plainBackup(u->backup, to);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        u->plainSeconds = t.nsecsElapsed() / 1e9;
    }
    removeDb(to);
    state.counters["MB"] = QFileInfo(u->backup).size() / 1e6;
}

void BM_CheckBackup(benchmark::State& state, Unit* u) {
    const QString live = QDir(work->path()).filePath(u->name + "-bare.db");
    removeDb(live);
    auto db = AppDb::open(live);
    Backup backup(*db, work->filePath("bare-backups"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        backup.inspect(u->backup);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        u->checkSeconds = t.nsecsElapsed() / 1e9;
    }
    db.reset();
    removeDb(live);
    state.counters["x_plain"] = u->checkSeconds / u->plainSeconds;
}

// The check of the restore flow on a PC with this unit, beside the loop.
void BM_InspectGap(benchmark::State& state, Unit* u) {
    const QString live = livePc(*u);
    auto db = AppDb::open(live);
    Backup backup(*db, work->filePath(u->name + "-backups"));
    for (auto _ : state) {
        const Figures f = inspectWatched(backup, u->backup);
        state.SetIterationTime(f.seconds);
        state.counters["max_gap_ms"] = f.maxGapMs;
        inspectGaps[u->name] = f.maxGapMs;
        // The second read of the file: the copy's share below takes the
        // check's time with the file in the cache, as the restore finds it.
        u->checkSeconds = std::min(u->checkSeconds, f.seconds);
    }
    db.reset();
    removeDb(live);
}

// A restore on a PC with this unit: checks, safety copy, copy, swap.
void BM_RestoreWithUnit(benchmark::State& state, Unit* u) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString live = livePc(*u);
        auto db = AppDb::open(live);
        db->setUserId(db->scalar("SELECT id FROM users WHERE username = 'admin'").toString());
        const QString folder = work->filePath(u->name + "-backups");
        QDir(folder).removeRecursively();
        Backup backup(*db, folder);
        state.ResumeTiming();
        const Figures f = restoreWatched(backup, u->backup);
        state.SetIterationTime(f.seconds);
        state.counters["max_gap_ms"] = f.maxGapMs;
        state.counters["x_plain"] = f.seconds / u->plainSeconds;
        restoreGaps[u->name] = std::max(restoreGaps.value(u->name), f.maxGapMs);
        state.PauseTiming();
        db.reset();
        removeDb(live);
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}

// A restore on a PC without a unit: checks, copy, swap. Less the check, it
// is the copy.
void BM_RestoreWithoutUnit(benchmark::State& state, Unit* u) {
    for (auto _ : state) {
        state.PauseTiming();
        const QString live = QDir(work->path()).filePath(u->name + "-new.db");
        removeDb(live);
        auto db = AppDb::open(live);
        Backup backup(*db, work->filePath("new-backups"));
        state.ResumeTiming();
        const bool older = state.range(0) == 1;
        const Figures f = restoreWatched(backup, older ? u->older : u->backup);
        state.SetIterationTime(f.seconds);
        state.counters["max_gap_ms"] = f.maxGapMs;
        // The flow's check and the restore's own check of the file.
        if (!older) state.counters["copy_x_plain"] = (f.seconds - 2 * u->checkSeconds) / u->plainSeconds;
        restoreGaps[u->name] = std::max(restoreGaps.value(u->name), f.maxGapMs);
        state.PauseTiming();
        db.reset();
        removeDb(live);
        state.ResumeTiming();
    }
}

Unit* prepare(const QString& name, const largeunit::Shape& shape) {
    auto* u = new Unit;
    u->name = name;
    if (!QFileInfo::exists(QDir(largeunit::benchDir()).filePath(shape.fileName())))
        std::fprintf(stderr, "no %s yet; generating it\n", qPrintable(shape.fileName()));
    // A copy of the generated unit with its balance tables, as this build
    // keeps every database: the restored backup then has them too.
    u->source = largeunit::workingCopy(shape);
    AppDb::open(u->source)->close();
    // The unit's backup, as Backup Now writes it: VACUUM INTO.
    u->backup = QDir(work->path()).filePath(name + "-backup.db");
    removeDb(u->backup);
    auto src = AppDb::openReadOnly(u->source);
    src->exec("VACUUM INTO ?", {u->backup});
    u->older = QDir(largeunit::benchDir()).filePath(shape.fileName());
    return u;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    work = &dir;
    const QList<QPair<QString, largeunit::Shape>> shapes{{"month", largeunit::oneMonth()},
                                                         {"fiveYears", largeunit::fiveYears()}};
    for (const auto& [name, shape] : shapes) {
        Unit* u = prepare(name, shape);
        units.insert(name, u);
        const std::string n = name.toStdString();
        benchmark::RegisterBenchmark(("PlainSqliteBackup/" + n).c_str(), BM_PlainSqliteBackup, u)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CheckBackup/" + n).c_str(), BM_CheckBackup, u)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Gap/inspect/" + n).c_str(), BM_InspectGap, u)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RestoreWithoutUnit/" + n).c_str(), BM_RestoreWithoutUnit, u)
            ->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RestoreWithUnit/" + n).c_str(), BM_RestoreWithUnit, u)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    for (const auto& [name, shape] : shapes)
        benchmark::RegisterBenchmark(("RestoreOlderBackup/" + name.toStdString()).c_str(), BM_RestoreWithoutUnit,
                                     units.value(name))
            ->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-26s %12s %12s  %s\n", "figure", "fiveYears", "month", "goal");
    const auto line = [](const char* name, const QHash<QString, double>& by) {
        if (!by.contains("fiveYears") || !by.contains("month")) return;
        std::printf("%-26s %9.1f ms %9.1f ms  < 100 ms %s\n", name, by.value("fiveYears"), by.value("month"),
                    by.value("fiveYears") < 100 ? "met" : "MISSED");
    };
    line("Gap/inspect (longest)", inspectGaps);
    line("Gap/restore (longest)", restoreGaps);
    benchmark::Shutdown();
    return 0;
}
