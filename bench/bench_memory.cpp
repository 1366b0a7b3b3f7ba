// Resident memory of the program over five years of a busy workshop beside
// one month of the same shape, in one run: idle (signed in, the home shell
// shown with its dashboard, as the program's root view shows it), with
// Stock in Hand and a year's counter bills open, and after both pages have
// closed. The goal: after closing, within 30 % of idle.
//
// The units are read from copies in LOOMDESK_BENCH_WORK (see bench_screens);
// the five-year unit must exist in LOOMDESK_BENCH_DIR. Each unit is measured
// in a process of its own (the program runs itself once per unit), so that
// one unit's heap does not count in the other's figures; "closed" is read
// a second and a half after the pages closed (the memory is given back a second
// after). Run with
// QT_QPA_PLATFORM=offscreen (set when unset).
#include "core/app.h"
#include "data/app_db.h"
#include "data/clock.h"
#include "features/entries/doc_list_page.h"
#include "features/home/home_shell.h"
#include "features/stock/stock_page.h"
#include "main/root_view.h"
#include "support/large_unit.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <string>
#include <memory>

namespace {

const QDate kLast = largeunit::lastDay();

// The resident set of this process in MB, from /proc: all of it, and its
// anonymous part (the heap and the stacks, without the mapped code and
// fonts).
struct Resident {
    double all = 0, heap = 0;
};
Resident resident() {
    Resident r;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return r;
    auto mb = [](const QByteArray& line) { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble() / 1024.0; };
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) r.all = mb(line);
        if (line.startsWith("RssAnon:")) r.heap = mb(line);
    }
    return r;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Measures one unit in this process and prints idle, open and closed in MB,
// all of the resident set and then its anonymous part.
int measure(const largeunit::Shape& shape) {
    FixedClock clock(QDateTime(kLast, QTime(12, 0), Qt::UTC));
    setClock(&clock);
    Resident idle, open, closed;
    {
        App app(AppDb::open(largeunit::workingCopy(shape, QStringLiteral("screens-"))), QString());
        app.db().setUserId(app.db().scalar(QStringLiteral("SELECT id FROM users WHERE username = 'admin'")).toString());
        LoomdeskApp root(app, appPages());
        app.attachTo(&root);
        root.resize(1280, 720);
        root.show();
        settle();
        if (!qobject_cast<HomeShell*>(root.page())) {
            std::fprintf(stderr, "the root view did not show the home shell\n");
            return 1;
        }
        root.grab();
        settle();
        idle = resident();
        {
            auto stock = std::make_unique<StockPage>(app, &root);
            stock->resize(1280, 720);
            stock->show();
            settle();
            auto bills = std::make_unique<DocListPage>(app, docConfig(QStringLiteral("pos_sales")), &root);
            bills->resize(1280, 720);
            bills->show();
            bills->setPeriod(largeunit::iso(kLast.addYears(-1).addDays(1)), largeunit::iso(kLast));
            // The list reads the rest of the year in slices.
            while (bills->loading()) QCoreApplication::processEvents();
            bills->grab();
            settle();
            open = resident();
        }
        // What closed pages held is given back a second after.
        QEventLoop wait;
        QTimer::singleShot(1500, &wait, &QEventLoop::quit);
        wait.exec();
        settle();
        closed = resident();
    }
    setClock(nullptr);
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f\n", idle.all, open.all, closed.all, idle.heap, open.heap, closed.heap);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--unit"))
        return measure(args[2] == QStringLiteral("large") ? largeunit::fiveYears() : largeunit::oneMonth());

    if (!largeunit::fiveYearsGenerated()) return 2;
    // The copies are made, and opened once (which builds their balance
    // tables when they lack them), here: no unit's figures count that.
    for (const largeunit::Shape& shape : {largeunit::fiveYears(), largeunit::oneMonth()})
        AppDb::open(largeunit::workingCopy(shape, QStringLiteral("screens-")))->close();
    std::printf("%-12s %10s %10s %10s %12s  %s\n", "unit", "idle MB", "open MB", "closed MB", "closed/idle", "goal");
    for (const char* unit : {"large", "month"}) {
        QProcess self;
        self.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        self.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--unit"), QString::fromLatin1(unit)});
        if (!self.waitForFinished(600000) || self.exitCode() != 0) {
            std::fprintf(stderr, "measuring the %s unit failed\n", unit);
            return 1;
        }
        const QList<QByteArray> mb = self.readAllStandardOutput().trimmed().split(' ');
        if (mb.size() != 6) return 1;
        for (int part = 0; part < 2; ++part) {
            const double idle = mb[3 * part].toDouble(), open = mb[3 * part + 1].toDouble(),
                         closed = mb[3 * part + 2].toDouble();
            const std::string name = std::string(unit) + (part ? " heap" : "");
            std::printf("%-12s %10.1f %10.1f %10.1f %12.2f  %s\n", name.c_str(), idle, open, closed, closed / idle,
                        part ? "(beside it: the anonymous part)"
                             : (closed <= idle * 1.3 ? "< 1.30 met" : "< 1.30 MISSED"));
        }
    }
    return 0;
}
