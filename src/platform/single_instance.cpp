/*
 * Tells the first copy of a program from later ones by a file lock, and lets a later copy bring
 * the first one's window forward. The copy whose flock succeeds may listen on a local socket
 * beside the lock file; a later copy connects there and sends a line with class, title and token.
 * The server looks for that pair among its own top-level windows, raises the match, answers with
 * one line and hangs up. Lock and socket paths come from the same folder and name, so both copies
 * must build their mutex from equal values.
 */
#include "single_instance.h"

#include "window_activation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const classProperty = "loomdeskWindowClass";

// One request line: class, title and activation token, separated by tabs;
// one answer line: "1" or "0".
QByteArray request(const QString& className, const QString& title, const QString& activation) {
    QStringList fields{className, title, activation};
    // Tab and line end separate fields and requests, so one left inside a title would shift the
    // token into the wrong field or cut the request short.
    for (QString& f : fields) f.remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    return (fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
}

}  // namespace

// ---- NamedMutex

std::unique_ptr<NamedMutex> NamedMutex::create(const QString& name, const QString& folder) {
    QString dir = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                   : folder;
    std::unique_ptr<NamedMutex> m(new NamedMutex(name, dir));
    // A slash in the name would lead out of the folder. The pointer returned is set on this path
    // too; callers tell the outcome from state(), still failed here.
    if (dir.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) return m;
    const QByteArray path = QFile::encodeName(m->lockPath());
    // O_CLOEXEC keeps programs started from this one from inheriting the descriptor and holding
    // the lock after this process has ended.
    m->fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m->fd_ < 0) return m;
    // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of waiting for its holder
    // to end.
    if (::flock(m->fd_, LOCK_EX | LOCK_NB) == 0) {
        m->state_ = State::created;
    } else if (errno == EWOULDBLOCK) {
        m->state_ = State::alreadyExists;
    }
    return m;
}

NamedMutex::~NamedMutex() {
    // Closing the descriptor gives up the lock, so the first copy must keep this object for as
    // long as it is to count as running.
    if (fd_ >= 0) ::close(fd_);
}

QString NamedMutex::lockPath() const { return folder_ + QLatin1Char('/') + name_ + QStringLiteral(".lock"); }

QString NamedMutex::socketPath() const { return folder_ + QLatin1Char('/') + name_ + QStringLiteral(".sock"); }

// ---- windows

void setWindowClass(QWidget* window, const QString& className) {
    window->setProperty(classProperty, className);
}

QString windowClass(const QWidget* window) { return window->property(classProperty).toString(); }

QWidget* findWindow(const QString& className, const QString& title) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isWindow() && windowClass(w) == className && w->windowTitle() == title) return w;
    return nullptr;
}

void restoreAndRaise(QWidget* window, const QString& activation) { activateForUser(window, activation); }

// ---- WindowFinderServer

WindowFinderServer::WindowFinderServer(QObject* parent) : QObject(parent) {}

WindowFinderServer::~WindowFinderServer() = default;

bool WindowFinderServer::listen(const NamedMutex& mutex) {
    if (mutex.state() != NamedMutex::State::created) return false;
    delete server_;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that ended without cleaning up: holding
    // the mutex proves nobody listens on it any more.
    QLocalServer::removeServer(mutex.socketPath());
    if (!server_->listen(mutex.socketPath())) return false;
    connect(server_, &QLocalServer::newConnection, this, &WindowFinderServer::serve);
    return true;
}

void WindowFinderServer::serve() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // readyRead may come with half a line; the rest is awaited, but more than 4096 bytes
            // without a line end drop the connection.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 4096) socket->abort();
                return;
            }
            QString line = QString::fromUtf8(socket->readLine(4096));
            if (line.endsWith(QLatin1Char('\n'))) line.chop(1);
            // One request per connection.
            QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
            const QStringList fields = line.split(QLatin1Char('\t'));
            // value(2) is empty when the request has just two fields: the token may be missing,
            // class and title may not.
            const QString activation = fields.value(2);
            QWidget* window = fields.size() < 2 ? nullptr : findWindow(fields[0], fields[1]);
            if (window) restoreAndRaise(window, activation);
            socket->write(window ? "1\n" : "0\n");
            socket->flush();
            socket->disconnectFromServer();
            if (window) emit raised(window, activation);
        });
    }
}

FindResult findAndRaiseRunning(const NamedMutex& mutex, const QString& className,
                               const QString& title, int timeoutMs, const QString& activation) {
    QLocalSocket socket;
    socket.connectToServer(mutex.socketPath());
    if (!socket.waitForConnected(timeoutMs)) return FindResult::noAnswer;
    socket.write(request(className, title, activation));
    if (!socket.waitForBytesWritten(timeoutMs)) return FindResult::noAnswer;
    while (!socket.canReadLine()) {
        // Each wait has the whole limit to itself, so connecting, writing and reading add up.
        if (!socket.waitForReadyRead(timeoutMs)) return FindResult::noAnswer;
    }
    return socket.readLine().trimmed() == "1" ? FindResult::raised : FindResult::notFound;
}
