// The automatic backup of the five-year unit and of the one-month unit in
// the same run: the whole run of Backup::autoBackup on a PC with the unit
// (the copy, its check, the rename and the clean-up), against plain SQLite
// writing the same file with VACUUM INTO on one connection (what the
// sqlite3 shell's "VACUUM INTO" does).
// While the backup runs a timer ticks every 5 ms on the event loop; the
// longest gap between two ticks is the window's longest freeze (goal: under
// 100 ms).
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
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

struct Unit {
    QString name;
    QString source;  // the generated unit, never written
    double plainSeconds = 0;
};

QTemporaryDir* work = nullptr;

void removeDb(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".tmp"}) QFile::remove(path + QLatin1String(suffix));
}

// What plain SQLite does for `sqlite3 <from> "VACUUM INTO '<to>'"`.
void plainVacuumInto(const QString& from, const QString& to) {
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("plain copy: open failed");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(src, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error("plain copy: prepare failed");
    const QByteArray name = to.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(src);
    if (rc != SQLITE_DONE) throw std::runtime_error("plain copy: VACUUM INTO failed");
}

void BM_PlainVacuumInto(benchmark::State& state, Unit* u) {
    const QString to = QDir(work->path()).filePath(u->name + "-plain.db");
    for (auto _ : state) {
        removeDb(to);
        QElapsedTimer t;
        t.start();
        plainVacuumInto(u->source, to);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        u->plainSeconds = t.nsecsElapsed() / 1e9;
    }
    state.counters["MB"] = QFileInfo(to).size() / 1e6;
    removeDb(to);
}

// One automatic backup on a PC with this unit, to its end, with the event
// loop running and watched.
void BM_AutoBackup(benchmark::State& state, Unit* u) {
    for (auto _ : state) {
        state.PauseTiming();
        // This PC's open database: a copy of the generated file, since the
        // backup stamps it.
        const QString live = QDir(work->path()).filePath(u->name + "-live.db");
        removeDb(live);
        std::filesystem::copy_file(u->source.toStdString(), live.toStdString());
        auto db = AppDb::open(live);
        const QString folder = work->filePath(u->name + "-backups");
        QDir(folder).removeRecursively();
        Backup backup(*db, folder);
        state.ResumeTiming();

        LoopWatch watch([&] {
            if (!backup.copying()) QCoreApplication::exit();
        });
        backup.autoBackup();
        QCoreApplication::exec();
        watch.end();
        if (backup.error()) throw std::runtime_error(backup.error()->toStdString());

        state.SetIterationTime(watch.seconds());
        state.counters["max_gap_ms"] = watch.maxGapMs();
        // When it ended, as a share of the run: 1 is the end of the copy.
        state.counters["max_gap_at"] = watch.maxGapAt();
        state.counters["x_plain"] = watch.seconds() / u->plainSeconds;
        state.PauseTiming();
        db.reset();
        removeDb(live);
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}

Unit* prepare(const QString& name, const largeunit::Shape& shape) {
    auto* u = new Unit;
    u->name = name;
    u->source = QDir(largeunit::benchDir()).filePath(shape.fileName());
    if (!QFileInfo::exists(u->source)) {
        std::fprintf(stderr, "no %s yet; generating it\n", qPrintable(u->source));
        u->source = largeunit::ensure(shape);
    }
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
        const std::string n = name.toStdString();
        benchmark::RegisterBenchmark(("PlainVacuumInto/" + n).c_str(), BM_PlainVacuumInto, u)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AutoBackup/" + n).c_str(), BM_AutoBackup, u)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
