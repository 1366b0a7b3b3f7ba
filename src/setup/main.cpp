// The setup program and, built without its payload, the uninstaller.
//
// Command line: "/S" silent, "/NOLINKS" no links and no uninstall entry,
// "/D=<folder>" the program folder (for the uninstaller: its second stage).
// Exit codes: 0 done, 1 declined or the program still running, 2 failed.
#include "command_line.h"
#include "setup_run.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The payload archive, when one is linked in (see payload_blob.cpp); the
// uninstaller has none and both stay null.
extern "C" {
extern const char loomdesk_payload_begin[] __attribute__((weak));
extern const char loomdesk_payload_end[] __attribute__((weak));
}

namespace {

// A display that cannot be opened after all: the run failed.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::_Exit(exitFailed);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
    const SetupOptions options = parseCommandLine(arguments);

    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora Loomdesk Setup"));
    const bool boxes = !options.silent && haveDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (boxes) {
        const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
        app = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(previous);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    MessageBoxUi messageBoxes;
    ConsoleUi console;

    SetupRun run;
    run.folders = SetupFolders::fromSystem();
    run.ui = boxes ? static_cast<SetupUi*>(&messageBoxes) : &console;
    run.silent = options.silent;
    run.links = options.links;
    run.start = [](const QString& program, const QStringList& args, const QString& folder) {
        return QProcess::startDetached(program, args, folder);
    };

    const auto begin = reinterpret_cast<quintptr>(loomdesk_payload_begin);
    const auto end = reinterpret_cast<quintptr>(loomdesk_payload_end);
    if (begin && end > begin) {
        const QByteArrayView payload(loomdesk_payload_begin, qsizetype(end - begin));
        return runInstall(run, payload, options.folder ? *options.folder : run.folders.defaultInstallFolder());
    }
    return runUninstall(run, QCoreApplication::applicationFilePath(), options.folder);
}
