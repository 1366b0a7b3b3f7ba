/*
 * Keeps the local database and the sync server in step. A run sends the outbox batch by batch
 * until nothing is pending, then pulls pages from the stored cursor until the server has no more,
 * and tells its waiters the result. connect() fetches a token and has a worker thread queue the
 * rows before the connection is stored, while join() gathers the server's data in memory and
 * applies it at the end. The members running_, queueing_, holds_ and heldBack_ decide whether a
 * requested sync starts, joins a run or waits. They are touched on the event loop; the worker
 * reports back through posted calls.
 */
#include "sync_service.h"

#include "clock.h"
#include "requeue.h"
#include "schema.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

// One push and pull from start to end. The network callbacks share ownership of it, so it stays
// alive after running_ has moved on.
struct SyncService::Run {
    std::vector<Done> waiters;
    // Set once a pulled page changed something and never cleared; finishBody() calls onPulled_
    // only then.
    bool changed = false;
    quint64 generation = 0;  // of the data the run began on
};

// The queueing of every row for a new server, on its worker thread.
struct SyncService::Queueing {
    // Must be joined before this object goes, as destroying a joinable std::thread ends the
    // program. queueEnded() and the destructor do that.
    std::thread worker;
    std::atomic<bool> stop{false};
    std::exception_ptr error;                 // set by the worker before it ends
    qint64 done = 0, total = 0;               // as last reported, on the event loop
    std::vector<std::function<void()>> idle;  // waiting for the end
};

namespace {

// While the worker queues every row, it alone copies the log back into the
// file (requeue.cpp): a commit of the store's connection would otherwise
// copy thousands of the worker's pages and wait for the disk, with the
// window frozen. Afterwards the store's commits copy it as SQLite does by
// default, past 1000 pages.
void copyLogAfterCommits(AppDb& db, bool on) {
    // A value of 0 switches the automatic copying off for this connection only. Each path that
    // ends the queueing has to switch it on again, or the log would go on growing.
    if (db.handle()) sqlite3_wal_autocheckpoint(db.handle(), on ? 1000 : 0);
}

}  // namespace

// What a join has learned so far. It is held in memory until the last page is here, so a join that
// breaks off halfway leaves the database as it was.
struct SyncService::Joining {
    QString base;
    QString token;
    QString unitId;
    QString deviceCode;
    QString deviceId;
    QList<PulledRow> rows;
    qint64 cursor = 0;
};

namespace {

const QString kServerUrl = QStringLiteral("server_url");
// Its presence is what connected() tests, so removing this one setting disconnects the PC while
// the server address remains.
const QString kServerToken = QStringLiteral("server_token");
const QString kLastSync = QStringLiteral("last_sync");

[[noreturn]] void shapeError(const char* what) { throw std::runtime_error(what); }

// toObject() gives an empty object for a value of another type, so the look-up does no harm before
// the type is tested. An empty text is accepted.
QString textMember(const QJsonValue& answer, const QString& key) {
    const QJsonValue v = answer.toObject().value(key);
    if (!answer.isObject() || !v.isString())
        throw std::runtime_error(("The answer has no text " + key + ".").toStdString());
    return v.toString();
}

// The sentence a failed sync keeps for its listeners.
QString failureText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const AppError& a) {
        // An AppError already holds a sentence for the user and is passed on unchanged. A
        // runtime_error saying x, by contrast, becomes "Sync failed: x".
        return a.message();
    } catch (const std::exception& x) {
        return QStringLiteral("Sync failed: ") + QString::fromStdString(x.what());
    } catch (...) {
        return QStringLiteral("Sync failed: unknown error");
    }
}

// One page of a pull answer.
struct Page {
    QList<PulledRow> rows;
    // Stays empty when the answer has no integer cursor. That is an error only where cursorOf()
    // asks for it: pullStep() accepts a last page without rows and cursor, joinPull() does not.
    std::optional<qint64> cursor;
    // Kept undecoded because a join makes no use of it; pullStep() checks that it is a text.
    QJsonValue time;
    bool more = false;
};

// Checks the whole page before the caller stores any of it: one bad row, or a column holding a
// list or an object, throws and discards the page.
Page readPage(const QJsonValue& answer) {
    if (!answer.isObject()) shapeError("The pull answer is not an object.");
    const QJsonObject o = answer.toObject();
    const QJsonValue rows = o.value(QStringLiteral("rows"));
    if (!rows.isArray()) shapeError("The pull answer has no list of rows.");
    Page page;
    for (const QJsonValue& item : rows.toArray()) {
        const QJsonObject obj = item.toObject();
        const QJsonValue table = obj.value(QStringLiteral("table"));
        const QJsonValue row = obj.value(QStringLiteral("row"));
        if (!item.isObject() || !table.isString() || !row.isObject())
            shapeError("A pulled row is not an object with a table and a row.");
        PulledRow p;
        p.table = table.toString();
        const QJsonObject values = row.toObject();
        for (auto it = values.begin(); it != values.end(); ++it) p.row.set(it.key(), columnOfJson(it.value()));
        page.rows.append(std::move(p));
    }
    const QVariant cursor = o.value(QStringLiteral("cursor")).toVariant();
    if (cursor.typeId() == QMetaType::LongLong) page.cursor = cursor.toLongLong();
    page.time = o.value(QStringLiteral("time"));
    // Only a literal true counts, so a missing member or a 1 ends the pull.
    page.more = o.value(QStringLiteral("more")) == QJsonValue(true);
    return page;
}

qint64 cursorOf(const Page& page) {
    if (!page.cursor) shapeError("The pull answer has no integer cursor.");
    return *page.cursor;
}

// A page that says more rows wait must carry rows and move the cursor on;
// otherwise the same page would be asked for again and again.
void checkProgress(const Page& page, qint64 since) {
    // With since at 40, a page that announces more must have rows and a cursor of at least 41.
    // Without the announcement nothing is checked, as no further request follows.
    if (page.more && (page.rows.isEmpty() || cursorOf(page) <= since))
        shapeError("The server said more rows were waiting but sent none.");
}

QByteArray pullPath(qint64 since) {
    return QByteArray("/api/sync/pull?since=") + QByteArray::number(since) + QByteArray("&limit=") +
           QByteArray::number(SyncService::kPullLimit);
}

// {"table": ..., "row": {...}} with the columns in the table's order.
QByteArray rowObject(const OutboxEntry& e) {
    const Tbl* t = findTable(e.table);
    if (!t) throw std::runtime_error(("No synced table is named " + e.table + ".").toStdString());
    OrderedJson row;
    // The names come from the table's definition and not from the queued row, so the rows of one
    // table list the same columns in the same order.
    for (const QString& c : t->allColNames()) row.add(c, jsonOfColumn(e.row.value(c)));
    OrderedJson obj;
    obj.add(QStringLiteral("table"), t->name);
    obj.addRaw(QStringLiteral("row"), row.encode());
    return obj.encode();
}

// Keeps the member in the request even when nothing is stored, as a JSON null.
QJsonValue settingOrNull(AppDb& db, const QString& key) {
    const auto v = db.setting(key);
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

}  // namespace

// Without a transport the client gets the real one on the network.
SyncService::SyncService(AppDb& db, std::function<void()> onPulled, std::shared_ptr<HttpTransport> transport,
                         QObject* parent)
    : QObject(parent),
      db_(db),
      store_(db),
      onPulled_(std::move(onPulled)),
      client_(db, transport ? std::move(transport) : std::make_shared<QtHttpTransport>()) {}

SyncService::~SyncService() {
    // The worker's connections are its own; it stops at its next
    // transaction and the half-queued outbox is queued anew at the next
    // connect (the connection was not stored).
    if (queueing_) {
        // Set before the join; otherwise closing would wait until the worker had gone through all
        // the rows.
        queueing_->stop = true;
        if (queueing_->worker.joinable()) queueing_->worker.join();
        copyLogAfterCommits(db_, true);
    }
}

std::pair<qint64, qint64> SyncService::queued() const {
    return queueing_ ? std::make_pair(queueing_->done, queueing_->total) : std::make_pair(qint64(0), qint64(0));
}

QString SyncService::replacedText() {
    return QStringLiteral("A backup was restored while this sync waited for the server, so nothing it received was "
                          "used. The next sync starts again.");
}

QString SyncService::noDataText() {
    return QStringLiteral(
        "The server has no data for this unit yet. Press \"Sync Now\" on the first PC, then use a new code.");
}

bool SyncService::connected() { return db_.setting(kServerToken).has_value(); }
std::optional<QString> SyncService::lastSync() { return db_.setting(kLastSync); }
std::optional<QString> SyncService::server() { return db_.setting(kServerUrl); }

void SyncService::start() {
    try {
        // A second start() keeps the existing timer and merely asks for a sync.
        if (!timer_) {
            timer_ = new QTimer(this);
            timer_->setInterval(kIntervalSeconds * 1000);
            QObject::connect(timer_, &QTimer::timeout, this, [this] { trySync(); });
            timer_->start();
        }
        trySync();
    } catch (...) {
    }
}

// The caller learns that the sync is over, not how it went; a failed run leaves its sentence in
// error_ and emits changed().
void SyncService::trySync(std::function<void()> done) {
    try {
        sync([done = std::move(done)](std::exception_ptr) {
            if (done) done();
        });
    } catch (...) {
        if (done) done();
    }
}

// The tests run in this order: rows being queued, no connection, a hold, and last a start or a
// join. Calls made during a run share it, so three of them give one run with three waiters and the
// same result for each.
void SyncService::sync(Done done) {
    if (queueing_) {
        // The connection is stored once every row is queued; the sync runs
        // then.
        heldBack_.push_back(std::move(done));
        return;
    }
    bool isConnected = false;
    try {
        isConnected = connected();
    } catch (...) {
        if (done) done(std::current_exception());
        return;
    }
    // Without a connection there is nothing to do, which is reported as success, so the timer
    // raises no error on a PC that works alone.
    if (!isConnected) {
        if (done) done(nullptr);
        return;
    }
    // An empty done is held back as well, because it still stands for a sync that has to start.
    if (!running_ && holds_ > 0) {
        // Starts once the data is the data to sync again.
        heldBack_.push_back(std::move(done));
        return;
    }
    if (!running_) {
        running_ = std::make_shared<Run>();
        auto run = running_;
        // One turn of the loop first, so that running() is already set when
        // the listeners hear of the start.
        QTimer::singleShot(0, this, [this, run] {
            // Read when the run really begins, so a replacement of the data during that one turn
            // of the loop does not make the run drop itself.
            run->generation = db_.generation();
            emit changed();
            try {
                pushStep(run);
            } catch (...) {
                finishRun(run, std::current_exception());
            }
        });
    }
    // The start above waits for the event loop, so the first caller is on the list before the run
    // can end.
    if (done) running_->waiters.push_back(std::move(done));
}

// Sends one batch, and the answer calls this again until pending() is empty; only then does the
// pull begin. A failure ends the run without pulling.
void SyncService::pushStep(const std::shared_ptr<Run>& run) {
    const QList<OutboxEntry> batch = store_.pending();
    if (batch.isEmpty()) {
        pullStep(run);
        return;
    }
    // The list is put together as text, since passing the rows through QJsonObject would sort
    // their columns.
    QByteArray rows("[");
    for (qsizetype i = 0; i < batch.size(); ++i) {
        if (i) rows += ',';
        rows += rowObject(batch[i]);
    }
    rows += ']';
    OrderedJson body;
    body.addRaw(QStringLiteral("rows"), rows);
    QPointer<SyncService> self(this);
    client_.call("POST", QStringLiteral("/api/sync/push"), std::nullopt, body.encode(), std::nullopt,
                 [self, run, batch](std::exception_ptr error, const QJsonValue&) {
                     // The service may be gone when the answer arrives, hence the guarded pointer.
                     // The generation is tested before anything is stored, so that rows of
                     // replaced data are not acknowledged in the data that took their place.
                     if (!self || self->dropIfReplaced(run)) return;
                     try {
                         if (error) std::rethrow_exception(error);
                         // Acknowledges the batch that was sent, captured by the callback, and not
                         // whatever is pending by now; rows may have been queued while the request
                         // was under way.
                         self->store_.ack(batch);
                         self->pushStep(run);
                     } catch (...) {
                         self->finishRun(run, std::current_exception());
                     }
                 });
}

void SyncService::pullStep(const std::shared_ptr<Run>& run) {
    // Read anew for each page. The loop moves on because applyPulled() was given the previous
    // page's cursor together with its rows.
    const qint64 since = cursor();
    QPointer<SyncService> self(this);
    client_.call("GET", QString::fromLatin1(pullPath(since)), std::nullopt, std::nullopt, std::nullopt,
                 [self, run, since](std::exception_ptr error, const QJsonValue& answer) {
                     if (!self || self->dropIfReplaced(run)) return;
                     try {
                         if (error) std::rethrow_exception(error);
                         const Page page = readPage(answer);
                         // Shape, time member and progress are checked before the page is applied,
                         // so a malformed answer leaves both the data and the cursor alone.
                         if (!page.time.isString()) shapeError("The pull answer has no text time.");
                         checkProgress(page, since);
                         // A page without rows is not applied, and its cursor is not looked at.
                         if (!page.rows.isEmpty() && self->store_.applyPulled(page.rows, cursorOf(page)))
                             run->changed = true;
                         self->checkClock(page.time.toString());
                         if (page.more)
                             self->pullStep(run);
                         else
                             self->finishBody(run);
                     } catch (...) {
                         self->finishRun(run, std::current_exception());
                     }
                 });
}

// Reached after the last page, so last_sync tells of complete runs and not of one that failed
// midway. An exception from here is caught in pullStep() and turns the run into a failed one.
void SyncService::finishBody(const std::shared_ptr<Run>& run) {
    store_.fixCounters();
    db_.tx([&] { db_.setSetting(kLastSync, nowTs()); });
    if (run->changed && onPulled_) onPulled_();
    finishRun(run, nullptr);
}

void SyncService::finishRun(const std::shared_ptr<Run>& run, std::exception_ptr error) {
    if (error) {
        error_ = failureText(error);
        // The waiters get the same sentence that error_ keeps, in place of the raw exception.
        error = std::make_exception_ptr(AppError(*error_));
    } else {
        error_.reset();
    }
    // Cleared before the signal and the waiters, because one of them may ask for the next sync.
    // That creates a new Run with a list of its own, so the list walked below does not change.
    if (running_ == run) running_.reset();
    emit changed();
    for (Done& w : run->waiters) {
        // A waiter that throws must not keep the others from hearing the result.
        try {
            w(error);
        } catch (...) {
        }
    }
}

// No stored cursor means pulling from the beginning. A damaged one throws instead of silently
// counting as 0, which would fetch everything again.
qint64 SyncService::cursor() {
    const auto stored = db_.setting(QStringLiteral("sync_cursor"));
    if (!stored) return 0;
    bool ok = false;
    const qint64 n = stored->toLongLong(&ok);
    if (!ok) throw std::runtime_error(("The stored sync cursor is not a number: " + *stored).toStdString());
    return n;
}

void SyncService::checkClock(const QString& serverTime) {
    const QDateTime server = QDateTime::fromString(serverTime, Qt::ISODateWithMs);
    if (!server.isValid())
        throw std::runtime_error(("The server time cannot be read: " + serverTime).toStdString());
    // The division cuts towards zero: 4 minutes 59 seconds is 299000 ms and gives 4, so no
    // warning, and 5 minutes 30 seconds behind gives -5 and reads as 5 minutes behind. A later
    // page with a smaller difference clears the warning.
    const qint64 minutes = (storeClock().now().toMSecsSinceEpoch() - server.toMSecsSinceEpoch()) / 60000;
    if (minutes >= 5 || minutes <= -5)
        clockWarning_ = QStringLiteral("The clock of this PC is ") + QString::number(minutes < 0 ? -minutes : minutes) +
                        QStringLiteral(" minutes ") +
                        (minutes > 0 ? QStringLiteral("ahead of") : QStringLiteral("behind")) +
                        QStringLiteral(" the server. Please correct the date and time.");
    else
        clockWarning_.reset();
}

// When this returns true the run has already been finished and its waiters told, so the caller has
// to return at once.
bool SyncService::dropIfReplaced(const std::shared_ptr<Run>& run) {
    if (db_.generation() == run->generation) return false;
    finishRun(run, std::make_exception_ptr(AppError(replacedText())));
    return true;
}

// Runs then as soon as neither queueing nor a run is going on, at once if that is the case now.
// After either wait the question is put again from the start, since the end of the queueing may
// start a run.
void SyncService::idle(std::function<void()> then) {
    if (queueing_) {
        QPointer<SyncService> self(this);
        queueing_->idle.push_back([self, then = std::move(then)]() mutable {
            if (self) self->idle(std::move(then));
        });
        return;
    }
    if (!running_) {
        then();
        return;
    }
    // Asked again when the run has ended: a waiter before this one may have
    // started the next run.
    QPointer<SyncService> self(this);
    // The result of the run is ignored; a failed run leaves the service just as quiet.
    running_->waiters.push_back([self, then = std::move(then)](std::exception_ptr) mutable {
        if (self) self->idle(std::move(then));
    });
}

void SyncService::release() {
    if (holds_ > 0) --holds_;
    startHeld();
}

void SyncService::startHeld() {
    // Called at each point where one of the obstacles goes away; the syncs stay on the list until
    // no obstacle is left.
    if (holds_ > 0 || queueing_ || heldBack_.empty()) return;
    // The list is emptied before the loop because sync() may hold a request back again. If
    // connected, the first request starts a run and the others join it.
    std::vector<Done> waiting = std::move(heldBack_);
    heldBack_.clear();
    for (Done& w : waiting) sync(std::move(w));
}

// Holds are counted and not just switched on, so with two overlapping actions syncs wait until
// both have ended.
void SyncService::paused(Action action, Done done) {
    QPointer<SyncService> self(this);
    idle([self, action = std::move(action), done = std::move(done)]() mutable {
        if (!self) return;
        ++self->holds_;
        // Shared by the copies of finished. An action that reports its end and then throws would
        // otherwise lower the count twice and lift another action's hold.
        auto ended = std::make_shared<bool>(false);
        Done finished = [self, ended, done](std::exception_ptr error) {
            if (*ended) return;
            *ended = true;
            // The hold goes before the caller is told, so a sync requested from done is not held
            // back by this action.
            if (self) self->release();
            if (done) done(error);
        };
        try {
            action(finished);
        } catch (...) {
            finished(std::current_exception());
        }
    });
}

// Checks the right and the address at once, then waits for quiet, so that a run on a former
// connection ends first. Nothing is stored when the token arrives; that is left to queueEnded().
void SyncService::connect(const QString& address, const QString& serverKey, Done done) {
    QString base;
    try {
        db_.require(QStringLiteral("SYSTEM"), QStringLiteral("edit"));
        base = cleanUrl(address);
    } catch (...) {
        done(std::current_exception());
        return;
    }
    QPointer<SyncService> self(this);
    idle([self, base, key = serverKey.trimmed(), done] {
        if (!self) return;
        // This may run long after connect() has returned, so the outer catch no longer covers it.
        try {
            const auto unit = self->db_.setting(QStringLiteral("unit_id"));
            if (!unit) throw AppError(QStringLiteral("Please set up the unit first."));
            OrderedJson body;
            body.add(QStringLiteral("server_key"), key)
                .add(QStringLiteral("unit_id"), *unit)
                .add(QStringLiteral("device_id"), settingOrNull(self->db_, QStringLiteral("device_id")))
                .add(QStringLiteral("device_code"), settingOrNull(self->db_, QStringLiteral("device_code")))
                .add(QStringLiteral("pc_name"), QSysInfo::machineHostName())
                .add(QStringLiteral("schema"), 1);
            // The base is passed explicitly, which also keeps the stored token of a former server
            // out of the request.
            self->client_.call("POST", QStringLiteral("/api/connect"), base, body.encode(), std::nullopt,
                               [self, base, done](std::exception_ptr error, const QJsonValue& answer) {
                                   if (!self) return;
                                   try {
                                       if (error) std::rethrow_exception(error);
                                       const QString token = textMember(answer, QStringLiteral("token"));
                                       self->queueAll(base, token, done);
                                   } catch (...) {
                                       done(std::current_exception());
                                   }
                               });
        } catch (...) {
            done(std::current_exception());
        }
    });
}

void SyncService::queueAll(const QString& base, const QString& token, Done done) {
    auto q = std::make_shared<Queueing>();
    // Taken on the event loop; the worker gets the path and not the AppDb object.
    const QString path = db_.path();
    // Set before the thread starts. From here on sync() holds requests back and idle() waits, so
    // no push can run over a half-filled outbox.
    queueing_ = q;
    copyLogAfterCommits(db_, false);
    emit changed();
    // Posted events to this object are dropped when it goes; the destructor
    // joins the worker first.
    const auto work = [this, q, path, base, token, done] {
        try {
            requeueEveryRow(
                path,
                [this, q](qint64 n, qint64 total) {
                    // Posted to the event loop, where the two counts are read as well, so they
                    // need no lock.
                    QMetaObject::invokeMethod(
                        this,
                        [this, q, n, total] {
                            q->done = n;
                            q->total = total;
                            emit queueProgress(n, total);
                        },
                        Qt::QueuedConnection);
                },
                q->stop);
        } catch (...) {
            q->error = std::current_exception();
        }
        // Posted after success and failure alike, as queueEnded() is what lifts the block on
        // syncing.
        QMetaObject::invokeMethod(this, [this, q, base, token, done] { queueEnded(q, base, token, done); },
                                  Qt::QueuedConnection);
    };
    // A thread that cannot be started leaves nothing held; the caller hears
    // of it.
    try {
        q->worker = std::thread(work);
    } catch (...) {
        // Undoes the steps above before letting the syncs go, since startHeld() does nothing while
        // queueing_ is set. The exception then reaches done through the catch in connect().
        queueing_.reset();
        copyLogAfterCommits(db_, true);
        emit changed();
        startHeld();
        throw;
    }
}

void SyncService::queueEnded(const std::shared_ptr<Queueing>& q, const QString& base, const QString& token,
                             Done done) {
    // Posting this call was the worker's last step, so the wait is short. After the join its error
    // can be read without a lock.
    if (q->worker.joinable()) q->worker.join();
    copyLogAfterCommits(db_, true);
    std::exception_ptr error = q->error;
    if (!error) {
        try {
            // Address, token and cursor change in one transaction, so the new token is never
            // stored beside the cursor of another server. The 0 makes the first pull start from
            // the beginning. After an error this is skipped and a former connection stays as it
            // was.
            db_.tx([&] {
                db_.setSetting(kServerUrl, base);
                db_.setSetting(kServerToken, token);
                db_.setSetting(QStringLiteral("sync_cursor"), QStringLiteral("0"));
            });
        } catch (...) {
            error = std::current_exception();
        }
    }
    // Has to go before startHeld() and sync(), which would hold the requests back again while it
    // is set.
    queueing_.reset();
    std::vector<std::function<void()>> waiting = std::move(q->idle);
    emit changed();
    // The syncs asked for meanwhile start first; the connect's own joins
    // the same run, and whoever waited for quiet waits for that run too.
    startHeld();
    if (error)
        done(error);
    else
        sync(done);
    // Each of these calls idle() again, which finds the run just started and waits for its end.
    for (auto& w : waiting) w();
}

// Only for a PC without a unit. The token and the three identity texts are all checked before the
// first pull, so an incomplete answer ends the join early.
void SyncService::join(const QString& address, const QString& code, Done done) {
    auto j = std::make_shared<Joining>();
    try {
        if (db_.setting(QStringLiteral("unit_id"))) throw AppError(QStringLiteral("This PC already has a unit."));
        j->base = cleanUrl(address);
    } catch (...) {
        done(std::current_exception());
        return;
    }
    OrderedJson body;
    body.add(QStringLiteral("code"), code)
        .add(QStringLiteral("pc_name"), QSysInfo::machineHostName())
        .add(QStringLiteral("schema"), 1);
    QPointer<SyncService> self(this);
    client_.call("POST", QStringLiteral("/api/join"), j->base, body.encode(), std::nullopt,
                 [self, j, done](std::exception_ptr error, const QJsonValue& answer) {
                     if (!self) return;
                     try {
                         if (error) std::rethrow_exception(error);
                         j->token = textMember(answer, QStringLiteral("token"));
                         j->unitId = textMember(answer, QStringLiteral("unit_id"));
                         j->deviceCode = textMember(answer, QStringLiteral("device_code"));
                         j->deviceId = textMember(answer, QStringLiteral("device_id"));
                     } catch (...) {
                         done(std::current_exception());
                         return;
                     }
                     self->joinPull(j, 0, done);
                 });
}

void SyncService::joinPull(const std::shared_ptr<Joining>& j, qint64 since, Done done) {
    QPointer<SyncService> self(this);
    // Base and token come from the join in progress, as neither is stored yet. For the same reason
    // the cursor is handed on as an argument and not read from the settings.
    client_.call("GET", QString::fromLatin1(pullPath(since)), j->base, std::nullopt, j->token,
                 [self, j, since, done](std::exception_ptr error, const QJsonValue& answer) {
                     if (!self) return;
                     try {
                         if (error) std::rethrow_exception(error);
                         Page page = readPage(answer);
                         // Required even on the last page, unlike in pullStep(), because this
                         // value is stored together with the rows.
                         j->cursor = cursorOf(page);
                         checkProgress(page, since);
                         j->rows.append(std::move(page.rows));
                         if (page.more) {
                             self->joinPull(j, j->cursor, done);
                             // Leaves done for the last page; the next call carries it on.
                             return;
                         }
                         self->joinApply(j);
                     } catch (...) {
                         done(std::current_exception());
                         return;
                     }
                     // Stands outside the try block, so an exception from done itself does not
                     // lead to a second call of it.
                     done(nullptr);
                 });
}

void SyncService::joinApply(const std::shared_ptr<Joining>& j) {
    // Data without a single users row counts as no data, and nothing is written then.
    const bool hasUsers =
        std::any_of(j->rows.begin(), j->rows.end(), [](const PulledRow& p) { return p.table == QLatin1String("users"); });
    if (!hasUsers) throw AppError(noDataText());
    // The unit, the connection and last_sync are written from the callback handed to
    // applyPulled(), not in a separate step after it.
    store_.applyPulled(j->rows, j->cursor, [&] {
        // A second join that started before this one ended must not put a
        // second unit over the first.
        if (db_.setting(QStringLiteral("unit_id"))) throw AppError(QStringLiteral("This PC already has a unit."));
        db_.joinUnit(j->unitId, j->deviceCode, j->deviceId);
        db_.setSetting(kServerUrl, j->base);
        db_.setSetting(kServerToken, j->token);
        db_.setSetting(kLastSync, nowTs());
    });
}

void SyncService::disconnect(Done done) {
    try {
        db_.require(QStringLiteral("SYSTEM"), QStringLiteral("edit"));
    } catch (...) {
        done(std::current_exception());
        return;
    }
    QPointer<SyncService> self(this);
    // Waits for a run to end first, as its remaining requests still need the token.
    idle([self, done] {
        if (!self) return;
        try {
            self->db_.tx([&] { self->db_.removeSetting(kServerToken); });
        } catch (...) {
            done(std::current_exception());
            return;
        }
        // Both messages belong to the connection that has just ended and would otherwise stay on
        // display.
        self->clockWarning_.reset();
        self->error_.reset();
        emit self->changed();
        done(nullptr);
    });
}

void SyncService::devices(std::function<void(std::exception_ptr, const QJsonArray&)> done) {
    client_.call("GET", QStringLiteral("/api/devices"), std::nullopt, std::nullopt, std::nullopt,
                 [done](std::exception_ptr error, const QJsonValue& answer) {
                     try {
                         if (error) std::rethrow_exception(error);
                         if (!answer.isArray()) shapeError("The device answer is not a list.");
                         const QJsonArray list = answer.toArray();
                         // Each entry is checked here, so the receiver can treat the elements as
                         // objects without testing them.
                         for (const QJsonValue& d : list)
                             if (!d.isObject()) shapeError("A listed device is not an object.");
                         done(nullptr, list);
                     } catch (...) {
                         done(std::current_exception(), {});
                     }
                 });
}

// Reports only whether the server accepted the change; the content of its answer is not looked at.
void SyncService::setDeviceActive(const QString& id, bool active, Done done) {
    try {
        db_.require(QStringLiteral("SYSTEM"), QStringLiteral("edit"));
    } catch (...) {
        done(std::current_exception());
        return;
    }
    OrderedJson body;
    body.add(QStringLiteral("id"), id).add(QStringLiteral("active"), active);
    client_.call("POST", QStringLiteral("/api/devices/active"), std::nullopt, body.encode(), std::nullopt,
                 [done](std::exception_ptr error, const QJsonValue&) { done(error); });
}

void SyncService::newPcCode(std::function<void(std::exception_ptr, const QString&)> done) {
    try {
        db_.require(QStringLiteral("SYSTEM"), QStringLiteral("edit"));
    } catch (...) {
        done(std::current_exception(), {});
        return;
    }
    QPointer<SyncService> self(this);
    // The sync comes first so that this PC's rows are on the server before another PC can join
    // with the code. If it fails, no code is asked for and its error is passed on.
    sync([self, done](std::exception_ptr error) {
        if (!self) return;
        if (error) {
            done(error, {});
            return;
        }
        self->client_.call("POST", QStringLiteral("/api/devices/code"), std::nullopt, QByteArray("{}"), std::nullopt,
                           [done](std::exception_ptr e, const QJsonValue& answer) {
                               try {
                                   if (e) std::rethrow_exception(e);
                                   // An answer without a text member code throws inside the call's
                                   // argument, so done hears of it once, through the catch below.
                                   done(nullptr, textMember(answer, QStringLiteral("code")));
                               } catch (...) {
                                   done(std::current_exception(), {});
                               }
                           });
    });
}
