#include "requeue.h"

#include "app_db.h"
#include "schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Rows per transaction: the event loop's connection waits at most for one
// of them when it writes meanwhile.
constexpr int kSlice = 10000;

void checkStop(const std::atomic<bool>& stop) {
    if (stop.load()) throw std::runtime_error("Queueing the data for the server was stopped.");
}

}  // namespace

void requeueEveryRow(const QString& path, const std::function<void(qint64 done, qint64 total)>& progress,
                     const std::atomic<bool>& stop) {
    std::unique_ptr<AppDb> db = AppDb::openCopy(path);
    // Entries queued before now go; those the triggers add from now on stay,
    // and keep their rows' places.
    const qint64 before = db->intOf(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM sync_outbox"));
    qint64 total = 0;
    for (const Tbl& t : tables()) total += db->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + t.name);
    qint64 done = 0;
    if (progress) progress(done, total);

    while (db->tx([&] {
        return db->exec(QStringLiteral("DELETE FROM sync_outbox WHERE seq IN (SELECT seq FROM sync_outbox "
                                       "WHERE seq <= ? ORDER BY seq LIMIT ?)"),
                        {before, kSlice});
    }) > 0)
        checkStop(stop);

    // Each table's order is read first, as row numbers, and then queued in
    // short transactions: no read stays open across them, so the log is
    // copied back into the file as it fills. Rows are never deleted, so the
    // numbers name the same rows throughout; a row written meanwhile is
    // already queued by the triggers and keeps that place.
    std::vector<qint64> order;
    for (const Tbl& t : tables()) {
        order.clear();
        db->each(QStringLiteral("SELECT rowid FROM ") + t.name + QStringLiteral(" ORDER BY created_at, id"), {},
                 [&](const AppDb::Cells& row) { order.push_back(row.integer(0)); });
        const QString insert = QStringLiteral("INSERT INTO sync_outbox (table_name, row_id) SELECT ?, id FROM ") +
                               t.name +
                               QStringLiteral(" WHERE rowid = ? ON CONFLICT (table_name, row_id) DO NOTHING");
        for (size_t at = 0; at < order.size(); at += kSlice) {
            checkStop(stop);
            const size_t end = std::min(order.size(), at + kSlice);
            db->tx([&] {
                for (size_t i = at; i < end; ++i) db->exec(insert, {t.name, order[i]});
            });
            done += qint64(end - at);
            // Rows added meanwhile may take it past the count made first.
            total = std::max(total, done);
            if (progress) progress(done, total);
        }
    }
    // What is left in the log goes into the file here rather than at the
    // event loop's next write.
    sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
