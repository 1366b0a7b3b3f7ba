/*
 * Exercises CUPS printing against a private scheduler, and once against a socket that nobody
 * serves. PrivateCups writes its own configuration, starts cupsd in a temporary folder and points
 * libcups at its socket. A job then goes from CupsPrintService through the scheduler to the
 * capture backend, which leaves it as a file in the out folder, where the tests wait for it and
 * compare it with the PDF they sent. start() has to succeed before addPrinter() or lpadmin() is
 * called, since both talk to the socket it sets up.
 */
#include "core/pdf/receipt.h"
#include "core/print/cups_print_service.h"
#include "data/app_error.h"

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

// A private CUPS scheduler on a Unix socket in a temporary folder, with a
// "capture" backend that copies each job's file unchanged to the path of
// its device URI.
class PrivateCups {
public:
    // Returns false with the reason in why when a tool is missing, cupsd does not start or its
    // socket never appears. The tests turn that into a skip.
    bool start(QString* why) {
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")) ||
            !QFileInfo::exists(QStringLiteral("/usr/sbin/lpadmin"))) {
            *why = QStringLiteral("cupsd or lpadmin is not installed (cups-daemon, cups-client)");
            return false;
        }
        const QString d = dir.path();
        // QTemporaryDir opens its folder to the owner alone. The backend may run as the lp user,
        // who must be able to pass through this folder to reach out.
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
        // write() opens files but makes no folders, so the tree has to exist first. Making
        // bin/backend also makes the bin that holds the daemon link.
        for (const char* sub : {"state", "cache", "spool", "tmp", "log", "out", "bin/backend"})
            QDir(d).mkpath(QString::fromUtf8(sub));
        // Qt's permission flags take one hex digit each for owner, user, group and other, so
        // 0x7777 lets the lp user create files here too.
        QFile::setPermissions(d + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
        sock = d + QStringLiteral("/cups.sock");
        out = d + QStringLiteral("/out");
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                             "  </Limit>\n</Policy>\n")
                  .arg(sock));
        // ServerBin sends cupsd to this folder's bin for backend/capture, and the other %1 paths
        // keep its state, queue and logs in the temporary folder. The single arg() call fills
        // every %1.
        write(QStringLiteral("cups-files.conf"),
              QStringLiteral("ServerRoot %1\nStateDir %1/state\nCacheDir %1/cache\nRequestRoot %1/spool\n"
                             "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\nDataDir /usr/share/cups\nServerBin %1/bin\n"
                             "Printcap %1/printcap\nSystemGroup root\nUser lp\nGroup lp\n")
                  .arg(d));
        // CUPS calls a backend without arguments to list devices. For a job, the sixth argument
        // names the file, and if it is absent the data comes on standard input. A URI of
        // capture:/x/out/a.pdf loses its prefix and gives /x/out/a.pdf. The copy grows as
        // a.pdf.part and is renamed last, so whoever sees the target sees a complete file.
        write(QStringLiteral("bin/backend/capture"),
              QStringLiteral("#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
                             "out=\"${DEVICE_URI#capture:}\"\n"
                             "if [ -n \"$6\" ]; then cp \"$6\" \"$out.part\"; else cat > \"$out.part\"; fi\n"
                             "mv \"$out.part\" \"$out\"\n"));
        QFile::setPermissions(d + QStringLiteral("/bin/backend/capture"), QFileDevice::Permissions(0x7555));
        // The scheduler starts every child through its cups-exec helper.
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), d + QStringLiteral("/bin/daemon"));
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        // With -f cupsd stays in the foreground, so this QProcess holds the scheduler itself and
        // the destructor can stop it.
        daemon.start(QStringLiteral("/usr/sbin/cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                      QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        if (!daemon.waitForStarted()) {
            *why = QStringLiteral("cupsd did not start: ") + daemon.errorString();
            return false;
        }
        // A started process is not yet a listening one; the socket file is the sign of that. If it
        // never comes, the merged output of cupsd becomes the reason.
        if (!waitFor([&] { return QFileInfo::exists(sock); })) {
            *why = QStringLiteral("cupsd gave no socket: ") + QString::fromUtf8(daemon.readAll());
            return false;
        }
        // libcups keeps the server name per thread, so calls on the test's thread go to this
        // socket until the destructor resets it.
        cupsSetServer(sock.toUtf8().constData());
        return true;
    }

    // No model is named, so the queue is raw and no filter alters the PDF on its way to the
    // backend. -E has to follow -p: there it enables the queue and lets it accept jobs, while
    // before it the option asks for encryption.
    bool addPrinter(const QString& name, const QString& info, const QString& file) {
        return lpadmin({QStringLiteral("-p"), name, QStringLiteral("-D"), info, QStringLiteral("-v"),
                        QStringLiteral("capture:") + file, QStringLiteral("-E")});
    }
    bool lpadmin(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("/usr/sbin/lpadmin"), QStringList{QStringLiteral("-h"), sock} + args);
        return p.waitForFinished(30000) && p.exitCode() == 0;
    }

    // Waits (without measuring anything) until the condition holds, for at
    // most a generous while.
    static bool waitFor(const std::function<bool()>& ready) {
        // 600 rounds of 50 ms make about 30 seconds. The check after the loop catches a condition
        // that came true during the last sleep.
        for (int i = 0; i < 600; ++i) {
            if (ready()) return true;
            QThread::msleep(50);
        }
        return ready();
    }

    ~PrivateCups() {
        // A null server brings back the default one, so later tests do not look for a socket that
        // is gone.
        cupsSetServer(nullptr);
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            if (!daemon.waitForFinished(10000)) daemon.kill();
        }
    }

    // Declared before daemon and so destroyed after it: the folder goes only once the process
    // object has ended.
    QTemporaryDir dir;
    QProcess daemon;
    QString sock;
    QString out;

private:
    void write(const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
    }
};

QByteArray receiptBytes() {
    printing::ReceiptData d;
    d.unit = Row{{QStringLiteral("name"), QStringLiteral("Sunrise Stitching")}};
    d.sale = Row{{QStringLiteral("doc_no"), QStringLiteral("POS-A-00001")},
                 {QStringLiteral("doc_date"), QStringLiteral("2025-03-07")},
                 {QStringLiteral("total"), qint64(0)}};
    return printing::receiptLayout(d, std::nullopt);
}

// A file that cannot be opened gives empty bytes, so missing output fails the comparison with a
// PDF instead of needing a check of its own.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PrintCups, NoSchedulerMeansCannotListNotNone) {
    QTemporaryDir dir;
    // The folder is new and empty, so nothing listens at this path. An empty list would claim that
    // a scheduler answered and has no printers, hence the demand for an error.
    cupsSetServer(dir.filePath(QStringLiteral("no-such.sock")).toUtf8().constData());
    CupsPrintService cups;
    EXPECT_THROW(cups.printers(), AppError);
    // Nor can a job go anywhere: the error reaches the caller.
    EXPECT_THROW(cups.printTo(PrinterInfo{QStringLiteral("Counter"), QStringLiteral("Counter")}, receiptBytes(),
                              QStringLiteral("Receipt POS-A-00001"), PrintFormat::roll80),
                 AppError);
    cupsSetServer(nullptr);
}

TEST(PrintCups, ListsPrintersAndSendsTheBytesUnchanged) {
    PrivateCups cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << why.toStdString();
    CupsPrintService service;

    // A scheduler without printers: none, and no error.
    QList<PrinterInfo> none;
    ASSERT_NO_THROW(none = service.printers());
    EXPECT_TRUE(none.isEmpty());

    const QString target = cups.out + QStringLiteral("/counter.pdf");
    ASSERT_TRUE(cups.addPrinter(QStringLiteral("Counter"), QStringLiteral("Counter Printer"), target));
    const QList<PrinterInfo> listed = service.printers();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].id, QStringLiteral("Counter"));
    EXPECT_EQ(listed[0].name, QStringLiteral("Counter Printer"));
    EXPECT_TRUE(listed[0].available);

    // Job names are data: shell characters travel as the job's title only.
    const QString jobName = QStringLiteral("Receipt POS-A-00001; touch %1/owned").arg(cups.out);
    // Built once and kept, so that the later comparison is with the very bytes that were sent.
    const QByteArray pdf = receiptBytes();
    service.printTo(listed[0], pdf, jobName, PrintFormat::roll80);
    // The scheduler runs the backend in a process of its own, so the file can appear after printTo
    // has returned. On a timeout the scheduler's log explains the failure.
    ASSERT_TRUE(PrivateCups::waitFor([&] { return QFileInfo::exists(target); }))
        << readAll(cups.dir.filePath(QStringLiteral("log/error_log"))).toStdString();
    EXPECT_EQ(readAll(target), pdf);
    EXPECT_FALSE(QFileInfo::exists(cups.out + QStringLiteral("/owned")));
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished ones; a job
    // already delivered would be absent from the active list.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Counter", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(QString::fromUtf8(jobs[0].title), jobName);
    EXPECT_EQ(QString::fromUtf8(jobs[0].format), QStringLiteral("application/pdf"));
    cupsFreeJobs(n, jobs);

    // A printer that is not there is an error; nothing is written.
    try {
        // Identifier and name differ on purpose: the message has to carry the name a user knows,
        // "Old Thermal".
        service.printTo(PrinterInfo{QStringLiteral("Vanished"), QStringLiteral("Old Thermal")}, pdf, jobName,
                        PrintFormat::roll80);
        ADD_FAILURE() << "no error for a vanished printer";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Old Thermal"))) << e.message().toStdString();
    }
    EXPECT_EQ(QDir(cups.out).entryList(QDir::Files), QStringList{QStringLiteral("counter.pdf")});
}

TEST(PrintCups, ThePrintDialogHandsTheChosenPrinterTheSameBytes) {
    PrivateCups cups;
    QString why;
    if (!cups.start(&why)) GTEST_SKIP() << why.toStdString();
    const QString target = cups.out + QStringLiteral("/office.pdf");
    ASSERT_TRUE(cups.addPrinter(QStringLiteral("Office"), QStringLiteral("Office Laser"), target));
    // Makes Office the scheduler's default, as the test accepts the dialog without choosing a
    // printer in it.
    ASSERT_TRUE(cups.lpadmin({QStringLiteral("-d"), QStringLiteral("Office")}));

    CupsPrintService service;
    const QByteArray pdf = receiptBytes();
    QString title;
    // printWithDialog blocks until its dialog closes, so the timer is set beforehand and fires
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->printer()->docName();
        dialog->accept();
    });
    service.printWithDialog(nullptr, pdf, QStringLiteral("SAL-A-00003"), PrintFormat::a4);
    EXPECT_EQ(title, QStringLiteral("SAL-A-00003"));
    ASSERT_TRUE(PrivateCups::waitFor([&] { return QFileInfo::exists(target); }));
    EXPECT_EQ(readAll(target), pdf);

    // A cancelled dialog prints nothing and reports nothing.
    QFile::remove(target);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    service.printWithDialog(nullptr, pdf, QStringLiteral("SAL-A-00004"), PrintFormat::a4);
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Office", 0, CUPS_WHICHJOBS_ALL);
    // The one job is the accepted one from above; a cancelled dialog that still printed would make
    // it two.
    EXPECT_EQ(n, 1);
    cupsFreeJobs(n, jobs);
}
