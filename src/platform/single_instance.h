#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QWidget;

// A per-user named lock that lives as long as the process: the first copy
// of the program takes it, later copies find it taken. It is a lock file
// held with flock in the user's runtime folder, so it is released by the
// system when the process ends, however it ends.
class NamedMutex {
public:
    enum class State { created, alreadyExists, failed };

    // Takes the lock `name` in `folder` (the user's runtime folder when
    // empty). `failed` when the lock file cannot be made at all.
    static std::unique_ptr<NamedMutex> create(const QString& name, const QString& folder = {});
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    State state() const { return state_; }
    const QString& name() const { return name_; }
    // The folder that holds the lock, and so the copies' local socket.
    const QString& folder() const { return folder_; }
    QString lockPath() const;
    QString socketPath() const;

private:
    NamedMutex(QString name, QString folder) : name_(std::move(name)), folder_(std::move(folder)) {}
    QString name_;
    QString folder_;
    int fd_ = -1;
    State state_ = State::failed;
};

// Window classes: the class a top-level window was created with, so that a
// window can be found by its class and title.
void setWindowClass(QWidget* window, const QString& className);
QString windowClass(const QWidget* window);
// The visible or hidden top-level window of this process with that class
// and title, or nullptr.
QWidget* findWindow(const QString& className, const QString& title);
// Restores the window when it is minimised, brings it to the front and
// gives it the focus (see activateForUser).
void restoreAndRaise(QWidget* window, const QString& activation = {});

// Serves the window look-ups of later copies on the first copy's local
// socket: a request names a class and a title, and the desktop's token of
// the user's start of the later copy; a window found is restored if
// minimised, brought to the front and given the focus, and the answer says
// whether one was found.
class WindowFinderServer : public QObject {
    Q_OBJECT
public:
    explicit WindowFinderServer(QObject* parent = nullptr);
    ~WindowFinderServer() override;
    // Listens on the socket of the mutex; only the copy that created the
    // mutex may do so. False when the socket cannot be opened.
    bool listen(const NamedMutex& mutex);

signals:
    // A later copy asked for this window, which has been brought forward,
    // with the token it was started with (empty when none).
    void raised(QWidget* window, const QString& activation);

private:
    void serve();
    QLocalServer* server_ = nullptr;
};

// What a later copy got from the first one.
enum class FindResult { raised, notFound, noAnswer };

// A later copy's look-up: asks the copy holding the mutex for the window of
// that class and title, and to bring it forward and give it the focus on
// the strength of `activation` (the later copy's launchActivation()).
// `noAnswer` when the first copy does not listen yet (it has not made its
// window) or did not answer within the time.
FindResult findAndRaiseRunning(const NamedMutex& mutex, const QString& className,
                               const QString& title, int timeoutMs = 3000,
                               const QString& activation = {});
