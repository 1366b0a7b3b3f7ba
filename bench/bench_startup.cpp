// Time from starting loomdesk to its first usable frame (the root view's
// first paint), against the database of a one-month unit and of a five-year
// unit (bench/support/large_unit, copies in LOOMDESK_BENCH_WORK), and against
// the five-year unit as a program before the balance tables left it, whose
// start builds them first behind "Preparing..." (its first frame, shown
// beside). The host and the application say both frames on standard error
// when LOOMDESK_TRACE is set. Goal: under one second, the five-year unit
// within a little of the one-month unit.
#include "data/app_db.h"
#include "data/balances.h"
#include "support/best_times.h"
#include "support/large_unit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

QString hostProgram;

// A home of its own for each unit: the host finds its database in the
// application-data folder under it.
struct Home {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    QString database;  // the file the host opens
    QString unitFile;  // the unit it is linked to
    bool beforeTables = false;
};

QProcessEnvironment hostEnvironment(const Home& h) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", h.dir->filePath("home"));
    env.insert("XDG_DATA_HOME", h.dir->filePath("home/.local/share"));
    env.insert("XDG_CONFIG_HOME", h.dir->filePath("home/.config"));
    env.insert("XDG_RUNTIME_DIR", h.dir->filePath("run"));
    env.insert("LOOMDESK_TRACE", "1");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

const char* const kFirstFrame = "loomdesk: first frame";
const char* const kUsableFrame = "loomdesk: first usable frame";

// Starts the host, waits for the line of that frame and ends it. False when
// no frame came within the time.
bool startToFirstFrame(const Home& h, const char* frame = kUsableFrame) {
    QProcess p;
    p.setProcessEnvironment(hostEnvironment(h));
    p.start(hostProgram, {});
    QByteArray err;
    const QDeadlineTimer deadline(600000);
    bool framed = false;
    while (!framed && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        err += p.readAllStandardError();
        framed = err.contains(frame);
    }
    p.kill();
    p.waitForFinished(10000);
    if (!framed) std::fprintf(stderr, "no first frame:\n%s\n", err.constData());
    return framed;
}

void removeWithJournals(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

// A home whose database is the unit's file. The first start makes the
// folders and an empty database, which the unit's file then replaces.
Home homeFor(const QString& unitFile, bool beforeTables) {
    Home h;
    QDir().mkpath(h.dir->filePath("run"));
    QFile::setPermissions(h.dir->filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!startToFirstFrame(h, kFirstFrame)) throw std::runtime_error("the host did not start");
    QDirIterator it(h.dir->filePath("home"), {"VelmoraLoomdesk.db"}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    if (!it.hasNext()) throw std::runtime_error("the host made no database");
    h.database = it.next();
    removeWithJournals(h.database);
    if (!QFile::link(unitFile, h.database)) throw std::runtime_error("could not link the unit");
    h.unitFile = unitFile;
    h.beforeTables = beforeTables;
    return h;
}

// The copy stays as a program before the balance tables left it: a start
// that was ended while it built them left uncommitted pages in the log,
// which opening it here rolls back (outside the time measured), and one that
// finished is undone.
void keepBeforeTables(const Home& h) {
    sqlite3* db = nullptr;
    sqlite3_open(h.unitFile.toUtf8().constData(), &db);
    QString drop;
    for (const balances::Object& o : balances::objects())
        drop += "DROP " + o.type.toUpper() + " IF EXISTS " + o.name + "; ";
    sqlite3_exec(db, drop.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void startBench(benchmark::State& state, const Home* h, const char* frame) {
    for (auto _ : state) {
        state.PauseTiming();
        if (h->beforeTables) keepBeforeTables(*h);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const bool ok = startToFirstFrame(*h, frame);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!ok) {
            state.SkipWithError("loomdesk showed no frame");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // <build>/bench/bench_startup -> <build>/bin/loomdesk, unless named.
    hostProgram = qEnvironmentVariable(
        "LOOMDESK_HOST", QDir(QCoreApplication::applicationDirPath()).filePath("../bin/loomdesk"));
    if (!QFileInfo(hostProgram).isExecutable()) {
        std::fprintf(stderr, "no loomdesk at %s\n", qPrintable(hostProgram));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // The units' copies with their balance tables, and one of the five-year
    // unit without them.
    const QString month = largeunit::workingCopy(largeunit::oneMonth());
    const QString large = largeunit::workingCopy(largeunit::fiveYears());
    const QString old = largeunit::workingCopy(largeunit::fiveYears(), QStringLiteral("before-tables-"));
    for (const QString& path : {month, large}) {
        auto db = AppDb::open(path);  // builds them when missing
        db->close();
    }
    static const Home homes[] = {homeFor(month, false), homeFor(large, false), homeFor(old, true)};
    struct Run {
        const char* name;
        int home;
        const char* frame;
        int iterations;
    };
    // Building the tables of five years takes long: fewer runs of it.
    static const Run runs[] = {{"StartToFirstFrame/month", 0, kUsableFrame, 10},
                               {"StartToFirstFrame/large", 1, kUsableFrame, 10},
                               {"StartToFirstFrame/large-before-tables", 2, kUsableFrame, 2},
                               {"StartToPreparing/large-before-tables", 2, kFirstFrame, 5}};
    for (const Run& r : runs)
        benchmark::RegisterBenchmark(r.name, [&r](benchmark::State& s) { startBench(s, &homes[r.home], r.frame); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(r.iterations);

    BestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto m = reporter.ms.find("StartToFirstFrame/month");
    if (m != reporter.ms.end())
        for (const char* name : {"StartToFirstFrame/large", "StartToFirstFrame/large-before-tables",
                                 "StartToPreparing/large-before-tables"}) {
            const auto l = reporter.ms.find(name);
            if (l == reporter.ms.end()) continue;
            std::printf("%-40s %8.1f ms, one-month unit %8.1f ms, ratio %.2f (goal < 1000 ms)\n", name, l->second,
                        m->second, l->second / m->second);
        }
    benchmark::Shutdown();
    return 0;
}
