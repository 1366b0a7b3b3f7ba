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

// Rows per transaction at most, and the time one may take: the event
// loop's connection waits at most for one of them when it writes meanwhile.
// Late in a large unit a row costs a page of the outbox's index, so the
// time ends most of them.
constexpr int kSlice = 5000;
constexpr qint64 kSliceMs = 40;

// Between two transactions: a connection waiting for the write lock (the
// event loop's, say) gets it before the next one begins. SQLite's busy
// wait asks again within some milliseconds; this waits up to its limit.
void letOthersWrite(const std::atomic<bool>& stop) {
    for (int i = 0; i < 5000 && AppDb::writersWaiting() > 0 && !stop.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A transaction's slice ends early when another connection waits to write.
bool sliceOver(const QElapsedTimer& slice, qint64 n) {
    return n >= kSlice || slice.elapsed() >= kSliceMs || AppDb::writersWaiting() > 0;
}

void checkStop(const std::atomic<bool>& stop) {
    if (stop.load()) throw std::runtime_error("Queueing the data for the server was stopped.");
}

}  // namespace

void requeueEveryRow(const QString& path, const std::function<void(qint64 done, qint64 total)>& progress,
                     const std::atomic<bool>& stop) {
    std::unique_ptr<AppDb> db = AppDb::openCopy(path);
    // The store's page cache. Commits need not wait for the disk: the
    // connection is stored afterwards by the event loop's connection, whose
    // commit waits for the log with everything before it.
    db->execScript(QStringLiteral("PRAGMA cache_size = -65536; PRAGMA synchronous = NORMAL"));
    // Every old entry to remove and every row to queue: one step each.
    qint64 total = db->intOf(QStringLiteral("SELECT COUNT(*) FROM sync_outbox"));
    for (const Tbl& t : tables()) total += db->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + t.name);
    qint64 done = 0;
    if (progress) progress(done, total);

    // The entries queued until now go, oldest first, a slice at a time (one
    // DELETE of them all would hold the lock for seconds on a large unit);
    // entries the triggers add from now on stay, and keep their rows'
    // places.
    const qint64 before = db->intOf(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM sync_outbox"));
    const QString nextStep = QStringLiteral("SELECT MAX(seq) FROM (SELECT seq FROM sync_outbox WHERE seq > ? AND "
                                            "seq <= ? ORDER BY seq LIMIT 64)");
    for (qint64 from = 0; from < before;) {
        checkStop(stop);
        QElapsedTimer slice;
        slice.start();
        const qint64 removed = db->tx([&] {
            qint64 n = 0;
            // At least one step, whoever waits.
            do {
                const QVariant to = db->scalar(nextStep, {from, before});
                if (to.isNull()) {
                    from = before;
                    break;
                }
                n += db->exec(QStringLiteral("DELETE FROM sync_outbox WHERE seq > ? AND seq <= ?"), {from, to});
                from = to.toLongLong();
            } while (!sliceOver(slice, n));
            return n;
        });
        done += removed;
        total = std::max(total, done);
        if (progress) progress(done, total);
        letOthersWrite(stop);
    }

    // Each table's order is read first, as row numbers, and then queued in
    // short transactions: no read stays open across them, so the log is
    // copied back into the file as it fills. Rows are never deleted, so the
    // numbers name the same rows throughout; a row written meanwhile is
    // already queued by the triggers and keeps that place.
    std::vector<qint64> order;
    for (const Tbl& t : tables()) {
        order.clear();
        db->each(QStringLiteral("SELECT rowid FROM ") + t.name + QStringLiteral(" ORDER BY created_at, id"), {},
                 [&](const AppDb::Cells& row) {
                     if (order.size() % kSlice == 0) checkStop(stop);
                     order.push_back(row.integer(0));
                 });
        const QString insert = QStringLiteral("INSERT INTO sync_outbox (table_name, row_id) SELECT ?, id FROM ") +
                               t.name +
                               QStringLiteral(" WHERE rowid = ? ON CONFLICT (table_name, row_id) DO NOTHING");
        size_t at = 0;
        while (at < order.size()) {
            checkStop(stop);
            const size_t from = at;
            QElapsedTimer slice;
            slice.start();
            db->tx([&] {
                const size_t last = std::min(order.size(), from + kSlice);
                while (at < last) {
                    db->exec(insert, {t.name, order[at]});
                    ++at;
                    if (at % 64 == 0 && sliceOver(slice, qint64(at - from))) break;
                }
            });
            done += qint64(at - from);
            // Rows added meanwhile may take it past the count made first.
            total = std::max(total, done);
            if (progress) progress(done, total);
            letOthersWrite(stop);
        }
    }
    // What is left in the log goes into the file here rather than at the
    // event loop's next write.
    sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
