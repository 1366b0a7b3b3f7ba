// The loomdesk host: one running copy per user, the program's one window,
// the application module started in it, and the event loop.
#include "app_module.h"
#include "host_window.h"
#include "main/entry_api.h"
#include "platform/file_dialogs.h"
#include "platform/known_folders.h"
#include "platform/print_platform.h"
#include "platform/single_instance.h"
#include "platform/title_bar.h"
#include "platform/window_activation.h"
#include "platform/window_place.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char* const mutexName = "VelmoraLoomdeskHost";
const char* const windowClassName = "RUNNER_WIN32_WINDOW";
const char* const windowTitle = "Velmora Loomdesk";

// Set LOOMDESK_TRACE to have the host say on standard error when its first
// frame is painted and when another copy raised it (tests and benchmarks
// wait for these lines).
bool tracing() { return !qEnvironmentVariableIsEmpty("LOOMDESK_TRACE"); }

void trace(const QByteArray& line) {
    if (!tracing()) return;
    std::fprintf(stderr, "loomdesk: %s\n", line.constData());
    std::fflush(stderr);
}

// While the toolkit starts, a fatal error (no display, no platform plug-in)
// means the window cannot be made: exit code 1 rather than an abort.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::_Exit(1);
}

QByteArray describe(const HostWindow& window) {
    // Where the window's frame begins and how large its content is, in
    // device pixels.
    const QWindow* handle = window.windowHandle();
    const qreal ratio = handle ? handle->devicePixelRatio() : 1.0;
    const QPoint at = handle ? handle->framePosition() : window.pos();
    const QSize size = handle ? handle->size() : window.size();
    return QStringLiteral("first frame; title \"%1\"; class %2; frame at %3 %4; size %5 x %6")
        .arg(window.windowTitle(), windowClass(&window))
        .arg(qRound(at.x() * ratio))
        .arg(qRound(at.y() * ratio))
        .arg(qRound(size.width() * ratio))
        .arg(qRound(size.height() * ratio))
        .toUtf8();
}

}  // namespace

int main(int argc, char** argv) {
    // The application-data folder is <data location>/Velmora/loomdesk.
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("loomdesk"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0+1"));

    // Taken before the toolkit starts: on X11 it clears the startup id from
    // the environment as it connects.
    const QString activation = launchActivation();

    QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);

    // One running copy per user. A lock that cannot be made at all lets
    // this copy run as the first.
    const std::unique_ptr<NamedMutex> mutex = NamedMutex::create(QString::fromLatin1(mutexName));
    if (mutex->state() == NamedMutex::State::alreadyExists) {
        // The desktop's token of this start lets the first copy take the
        // focus for the user.
        const FindResult found = findAndRaiseRunning(*mutex, QString::fromLatin1(windowClassName),
                                                     QString::fromLatin1(windowTitle), 3000, activation);
        trace(found == FindResult::raised ? "another copy runs; its window was raised"
                                          : "another copy runs; no window of it was found");
        return 0;
    }

    // The program works in the user's documents, not in its own folder:
    // files saved where the dialogs start must outlive an update or an
    // uninstall of the program.
    if (!QDir::setCurrent(workingFolder(SystemKnownFolders())))
        std::fprintf(stderr, "loomdesk: cannot work in %s\n", qPrintable(workingFolder(SystemKnownFolders())));

    // The command line goes no further: the application reads none.
    auto* window = new HostWindow;
    if (!window->createScaled(QString::fromLatin1(windowTitle), QPoint(10, 10), QSize(1280, 720))) {
        delete window;
        return 1;
    }

    // Where the user left the window at the last start, else the default
    // place; inside the screen's available area either way, and kept as it
    // changes.
    WindowPlaceKeeper placeKeeper(window, WindowPlaceStore());
    const bool maximized = placeKeeper.place(QPoint(10, 10), QSize(1280, 720));

    // The title bar follows the desktop's light or dark setting.
    PortalAppearance appearance;
    followDesktopAppearance(window, &appearance);

    WindowFinderServer finder;
    if (mutex->state() == NamedMutex::State::created) {
        if (!finder.listen(*mutex))
            std::fprintf(stderr, "loomdesk: other copies cannot reach this one: %s\n",
                         qPrintable(mutex->socketPath()));
        QObject::connect(&finder, &WindowFinderServer::raised, [](QWidget*, const QString& activation) {
            if (!tracing()) return;
            // Once the activation has been through the event queue.
            QTimer::singleShot(100, [activation] {
                const QWidget* active = QApplication::activeWindow();
                trace(QStringLiteral("raised by another copy; activation \"%1\"; active window \"%2\"")
                          .arg(activation, active ? active->windowTitle() : QString())
                          .toUtf8());
            });
        });
    }

    QtFileDialogs fileDialogs;
    WindowPrintPlatform printing(window);
    AppModule module;
    HostServices services;
    services.window = window;
    services.fileDialogs = &fileDialogs;
    services.printing = &printing;
    if (!module.load(AppModule::pathBeside(QCoreApplication::applicationDirPath())) ||
        module.entry()(&services) != 0) {
        if (!module.error().isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(module.error()));
        std::fprintf(stderr, "Failed to create view controller.\n");
        delete window;
        return 1;
    }

    QObject::connect(window, &HostWindow::firstFrame, window, [window] { trace(describe(*window)); });
    window->reveal(maximized);

    app.exec();
    // The window and its pages go first; the application state, which the
    // module parented to the application object, after them.
    delete window;
    return 0;
}
