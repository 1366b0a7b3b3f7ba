#pragma once
#include "app_db.h"
#include "outbox.h"
#include "sync_client.h"

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTimer;

// Shares the unit's data with the other PCs through the unit's sync server:
// pushes the outbox, pulls what changed elsewhere, keeps this PC's counters
// ahead of the data and its clock checked against the server's; connects,
// joins and disconnects this PC and manages the unit's PCs on the server.
// Everything runs on the event loop but the queueing of every row when a PC
// with a unit connects, which runs on a worker thread over connections of
// its own; an operation that talks to the server completes later through
// its callback, which gets the error (an AppError with its sentence, or
// another exception) or nullptr. changed() tells the listeners that
// running(), queueing(), error(), clockWarning(), lastSync() or connected()
// may have moved; queueProgress() tells how far the queueing has come.
class SyncService : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalSeconds = 60;
    static constexpr int kPullLimit = 2000;
    using Done = std::function<void(std::exception_ptr error)>;

    // onPulled runs after a sync whose pulled rows changed local data. A
    // null transport means the real one on QNetworkAccessManager.
    SyncService(AppDb& db, std::function<void()> onPulled, std::shared_ptr<HttpTransport> transport = {},
                QObject* parent = nullptr);
    ~SyncService() override;

    // Makes the 60-second timer once, then starts one attempt without
    // waiting for it. Never throws.
    void start();
    // One sync; every error is dropped (the run keeps it in error()).
    void trySync(std::function<void()> done = {});
    // One sync, or the one already running; without a connection it
    // completes at once. Fails with an AppError carrying error().
    void sync(Done done = {});
    // Waits for the sync in flight (ignoring its failure), then starts the
    // action, which calls `finished` once its work has ended (at once or
    // later). No sync runs in between: one asked for meanwhile starts when
    // the action has finished. The action's error reaches done unchanged.
    using Action = std::function<void(Done finished)>;
    void paused(Action action, Done done);
    // Connects this PC, which has a unit, to a server with its key, queues
    // every row again and runs the first sync. Needs SYSTEM edit. The rows
    // are queued off the event loop; the connection is stored once they all
    // are, and a sync asked for meanwhile waits for that.
    void connect(const QString& address, const QString& serverKey, Done done);
    // Joins this PC without a unit to the unit of the one-time code: the
    // unit's rows, the unit and the connection are stored together.
    void join(const QString& address, const QString& code, Done done);
    // Forgets the token; the address, the outbox and the cursor stay.
    // Needs SYSTEM edit.
    void disconnect(Done done);
    // The unit's PCs as the server lists them.
    void devices(std::function<void(std::exception_ptr, const QJsonArray&)> done);
    // Blocks (false) or allows (true) a PC. Needs SYSTEM edit.
    void setDeviceActive(const QString& id, bool active, Done done);
    // Syncs, then asks the server for a one-time join code. Needs SYSTEM edit.
    void newPcCode(std::function<void(std::exception_ptr, const QString&)> done);

    static QString cleanUrl(const QString& address) { return SyncClient::cleanUrl(address); }

    bool connected();
    std::optional<QString> lastSync();
    std::optional<QString> server();
    bool running() const { return running_ != nullptr; }
    // True while an action of paused() holds syncs back.
    bool held() const { return holds_ > 0; }
    // True while a connect queues every row; queued() is how many of how
    // many are queued so far.
    bool queueing() const { return queueing_ != nullptr; }
    std::pair<qint64, qint64> queued() const;
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& clockWarning() const { return clockWarning_; }
    SyncStore& store() { return store_; }

    static QString noDataText();
    // The error of a run whose data a restore replaced while it waited for
    // the server: nothing it received was applied.
    static QString replacedText();

signals:
    void changed();
    void queueProgress(qint64 done, qint64 total);

private:
    struct Run;
    struct Joining;
    struct Queueing;
    void queueAll(const QString& base, const QString& token, Done done);
    void queueEnded(const std::shared_ptr<Queueing>& q, const QString& base, const QString& token, Done done);
    void startHeld();
    void pushStep(const std::shared_ptr<Run>& run);
    void pullStep(const std::shared_ptr<Run>& run);
    void finishBody(const std::shared_ptr<Run>& run);
    void finishRun(const std::shared_ptr<Run>& run, std::exception_ptr error);
    void idle(std::function<void()> then);
    void release();
    // True (and the run ended) when a restore replaced the data since the
    // run began.
    bool dropIfReplaced(const std::shared_ptr<Run>& run);
    void checkClock(const QString& serverTime);
    void joinPull(const std::shared_ptr<Joining>& j, qint64 since, Done done);
    void joinApply(const std::shared_ptr<Joining>& j);
    qint64 cursor();

    AppDb& db_;
    SyncStore store_;
    std::function<void()> onPulled_;
    QTimer* timer_ = nullptr;
    std::shared_ptr<Run> running_;
    std::shared_ptr<Queueing> queueing_;
    int holds_ = 0;
    std::vector<Done> heldBack_;  // syncs asked for while held
    std::optional<QString> error_;
    std::optional<QString> clockWarning_;
    SyncClient client_;
};
