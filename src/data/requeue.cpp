#include "requeue.h"

#include "app_db.h"
#include "schema.h"

#include <QElapsedTimer>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <stdexcept>
#include <vector>

namespace {

// A transaction of the worker ends after this many rows, this time, or once
// its commit would write this many pages into the log, whichever comes
// first: the event loop's connection waits at most for one commit when it
// writes meanwhile. Late in a large unit a row costs a page of the outbox's
// index, so the pages end most of them.
constexpr int kSlice = 5000;
constexpr qint64 kSliceMs = 40;
constexpr qint64 kSlicePages = 2048;

// Pages the worker writes into the log before it copies them back into the
// file, which waits for the disk to take them: as many as a transaction
// writes at most, so that a commit on the event loop, which waits for the
// disk too, never finds much more of the worker's to be written before its
// own pages.
constexpr qint64 kCopyBackPages = kSlicePages;
// Copies in a row, one before each transaction, while the commit after a
// copy does not start the log again from its beginning.
constexpr int kStartTries = 4;

// The worker's connection waits for the write lock in steps of this many
// milliseconds, up to the store's limit.
constexpr int kBusyStepMs = 1;
constexpr int kBusyLimitMs = 5000;

// Between two transactions: a connection waiting for the write lock (the
// event loop's, say) gets it, and ends its transaction, before the next one
// begins. SQLite's busy wait asks again within some milliseconds; this
// waits up to its limit.
void letOthersWrite(const std::atomic<bool>& stop) {
    for (int i = 0; i < 5000 && AppDb::writersWaiting() + AppDb::writing() > 0 && !stop.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void checkStop(const std::atomic<bool>& stop) {
    if (stop.load()) throw std::runtime_error("Queueing the data for the server was stopped.");
}

// The worker's connection and its transactions. A transaction's body ends
// early when another connection waits to write, and before its commit has
// too many pages to write (as many per step as the one before wrote). The
// worker copies the log back into the file itself, outside its
// transactions, just before one; the event loop's connection does not copy
// it while the worker writes (see SyncService), so none of its commits
// waits for the worker's pages to be copied.
class Worker {
public:
    explicit Worker(const QString& path) : db_(AppDb::openCopy(path)) {
        // The store's page cache and more: the outbox's index, which every
        // row changes at a random place, stays in memory.
        db_->execScript(QStringLiteral("PRAGMA cache_size = -262144; PRAGMA synchronous = NORMAL"));
        // The log's length after each commit of this connection. A hook of
        // its own also ends SQLite's copying back at commits.
        sqlite3_wal_hook(
            db_->handle(),
            [](void* self, sqlite3*, const char*, int frames) {
                static_cast<Worker*>(self)->logFrames_ = frames;
                return SQLITE_OK;
            },
            this);
        sqlite3_busy_handler(
            db_->handle(),
            [](void*, int tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kBusyStepMs));
                return tries * kBusyStepMs < kBusyLimitMs ? 1 : 0;
            },
            nullptr);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    AppDb& db() { return *db_; }

    // Runs body in one transaction; body does steps until over() says the
    // transaction should end, and returns the steps done.
    template <class F>
    qint64 slice(F&& body) {
        if (written_ >= kCopyBackPages || missedStarts_ > 0) copyBack();
        const bool startDue = startDue_;
        startDue_ = false;
        const qint64 steps = db_->tx([&] {
            lock_.start();
            return body();
        });
        // The first commit after a whole copy starts the log again, unless
        // another connection was reading it just then: the log is copied
        // again before the next transaction, a few times at most.
        if (startDue && logFrames_ > framesCopied_)
            missedStarts_ = missedStarts_ < kStartTries ? missedStarts_ + 1 : 0;
        else if (startDue)
            missedStarts_ = 0;
        int pages = 0, highest = 0;
        sqlite3_db_status(db_->handle(), SQLITE_DBSTATUS_CACHE_WRITE, &pages, &highest, 1);
        if (steps > 0) pagesPerStep_ = double(pages) / double(steps);
        written_ += pages;
        return steps;
    }
    // Whether a transaction that has done n steps should end now.
    bool over(qint64 n) const {
        return n >= kSlice || lock_.elapsed() >= kSliceMs || double(n) * pagesPerStep_ >= kSlicePages ||
               AppDb::writersWaiting() > 0;
    }
    // Copies back the whole log without waiting for any other connection,
    // just before a transaction and after the others' transactions, so that
    // the transaction can start the log again from its beginning rather
    // than make the file longer.
    void copyBack() {
        written_ = 0;
        for (int i = 0; i < 3; ++i) {
            int frames = 0, copied = 0;
            if (sqlite3_wal_checkpoint_v2(db_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied) !=
                SQLITE_OK)
                return;
            if (copied >= frames) {
                startDue_ = frames > 0;
                framesCopied_ = frames;
                return;
            }
        }
    }

private:
    std::unique_ptr<AppDb> db_;
    QElapsedTimer lock_;  // since the transaction got the lock
    double pagesPerStep_ = 0;
    qint64 written_ = 0;      // pages written into the log since it was copied back
    int logFrames_ = 0;       // the log's length after the last commit
    int framesCopied_ = 0;    // its length when it was last copied back whole
    bool startDue_ = false;   // the next commit may start the log again
    int missedStarts_ = 0;    // copies in a row after which it did not
};

}  // namespace

void requeueEveryRow(const QString& path, const std::function<void(qint64 done, qint64 total)>& progress,
                     const std::atomic<bool>& stop) {
    Worker worker(path);
    AppDb* const db = &worker.db();
    // Every old entry to remove and every row to queue: one step each.
    qint64 total = db->intOf(QStringLiteral("SELECT COUNT(*) FROM sync_outbox"));
    for (const Tbl& t : tables()) total += db->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + t.name);
    qint64 done = 0;
    if (progress) progress(done, total);
    const auto stepsDone = [&](qint64 n) {
        done += n;
        // Rows added meanwhile may take it past the count made first.
        total = std::max(total, done);
        if (progress) progress(done, total);
        letOthersWrite(stop);
    };

    // The entries queued until now go; entries the triggers add from now on
    // stay, and keep their rows' places.
    const qint64 before = db->intOf(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM sync_outbox"));

    // Each table's order is read first, as row numbers, and then queued in
    // short transactions: no read stays open across them, so the log is
    // copied back as it fills. Rows are never deleted, so the numbers name
    // the same rows throughout. A row the triggers queued meanwhile keeps
    // that place; one changed meanwhile while its entry was older takes its
    // place in the order like the others.
    // A row's old entry goes in the same transaction as its new one comes:
    // both are the same place of the outbox's index, one page written for
    // the two. The old entries were queued in about the order of the rows,
    // so those of a transaction lie together in the outbox.
    std::vector<qint64> order;
    for (const Tbl& t : tables()) {
        order.clear();
        db->each(QStringLiteral("SELECT rowid FROM ") + t.name + QStringLiteral(" ORDER BY created_at, id"), {},
                 [&](const AppDb::Cells& row) {
                     if (order.size() % kSlice == 0) checkStop(stop);
                     order.push_back(row.integer(0));
                 });
        const QString removeOld = QStringLiteral("DELETE FROM sync_outbox WHERE table_name = ?1 AND row_id = "
                                                 "(SELECT id FROM ") +
                                  t.name + QStringLiteral(" WHERE rowid = ?2) AND seq <= ?3");
        const QString insert = QStringLiteral("INSERT INTO sync_outbox (table_name, row_id) SELECT ?, id FROM ") +
                               t.name +
                               QStringLiteral(" WHERE rowid = ? ON CONFLICT (table_name, row_id) DO NOTHING");
        size_t at = 0;
        while (at < order.size()) {
            checkStop(stop);
            const size_t from = at;
            qint64 removed = 0;
            worker.slice([&] {
                const size_t last = std::min(order.size(), from + kSlice);
                while (at < last) {
                    removed += db->exec(removeOld, {t.name, order[at], before});
                    db->exec(insert, {t.name, order[at]});
                    ++at;
                    if (at % 64 == 0 && worker.over(qint64(at - from))) break;
                }
                return qint64(at - from);
            });
            stepsDone(removed + qint64(at - from));
        }
    }

    // Old entries of no row go too, oldest first, a slice at a time.
    const QString nextStep = QStringLiteral("SELECT MAX(seq) FROM (SELECT seq FROM sync_outbox WHERE seq > ? AND "
                                            "seq <= ? ORDER BY seq LIMIT 64)");
    for (qint64 from = 0; from < before;) {
        checkStop(stop);
        qint64 removed = 0;
        worker.slice([&] {
            // At least one step, whoever waits.
            do {
                const QVariant to = db->scalar(nextStep, {from, before});
                if (to.isNull()) {
                    from = before;
                    break;
                }
                removed += db->exec(QStringLiteral("DELETE FROM sync_outbox WHERE seq > ? AND seq <= ?"), {from, to});
                from = to.toLongLong();
            } while (!worker.over(removed));
            return removed;
        });
        stepsDone(removed);
    }
    // What is left in the log goes into the file here rather than at the
    // event loop's next write.
    worker.copyBack();
}
