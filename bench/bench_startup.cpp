// Time from starting loomdesk to its first painted frame, against a unit's
// existing database. The host reports the frame on standard error when
// LOOMDESK_TRACE is set. Goal: under one second.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QString hostProgram;
QTemporaryDir* home = nullptr;

QProcessEnvironment hostEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home->filePath("home"));
    env.insert("XDG_DATA_HOME", home->filePath("home/.local/share"));
    env.insert("XDG_CONFIG_HOME", home->filePath("home/.config"));
    env.insert("XDG_RUNTIME_DIR", home->filePath("run"));
    env.insert("LOOMDESK_TRACE", "1");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

// Starts the host, waits for its first frame and ends it. False when no
// frame came within the time.
bool startToFirstFrame() {
    QProcess p;
    p.setProcessEnvironment(hostEnvironment());
    p.start(hostProgram, {});
    QByteArray err;
    const QDeadlineTimer deadline(60000);
    bool framed = false;
    while (!framed && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        err += p.readAllStandardError();
        framed = err.contains("loomdesk: first frame");
    }
    p.kill();
    p.waitForFinished(10000);
    if (!framed) std::fprintf(stderr, "no first frame:\n%s\n", err.constData());
    return framed;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = startToFirstFrame();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!ok) {
            state.SkipWithError("loomdesk showed no frame");
            break;
        }
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
    QTemporaryDir dir;
    home = &dir;
    QDir().mkpath(dir.filePath("run"));
    QFile::setPermissions(dir.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The first start makes the database; the measured ones open it.
    if (!startToFirstFrame()) return 1;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
