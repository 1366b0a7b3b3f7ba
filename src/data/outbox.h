#pragma once
#include "app_db.h"

#include <QList>
#include <QString>
#include <functional>

// One queued change: the outbox position, the number of changes since the
// row was queued, and the row as it is now.
struct OutboxEntry {
    qint64 seq = 0;
    qint64 rev = 0;
    QString table;
    Row row;
};

// One row sent by the sync server.
struct PulledRow {
    QString table;
    Row row;  // column name -> value; columns the table lacks are ignored
};

// The database side of synchronisation: reads the outbox that the change
// triggers fill, removes what the server took, applies pulled rows, raises
// this PC's counters to the numbers found in the data and queues every row
// again for a new server. Every write runs in one transaction of AppDb::tx.
class SyncStore {
public:
    static constexpr int kPushBatch = 500;

    explicit SyncStore(AppDb& db) : db_(db) {}

    // At most kPushBatch entries, oldest first, each with its row read now.
    QList<OutboxEntry> pending();
    // Removes each entry whose row has not changed since pending() read it.
    void ack(const QList<OutboxEntry>& entries);
    // Checks every row (PulledRowCheck: bounds; PulledKeyCheck: the unique
    // keys) and upserts it (a newer updated_at wins, a tie keeps the local
    // row) with foreign keys off and the change triggers silenced; a local
    // row newer than the pulled one is queued again. Stores the cursor and
    // returns whether any local row was inserted or changed. One bad row
    // fails the whole page.
    // `first` runs first inside the same transaction. Must be called
    // outside a transaction.
    bool applyPulled(const QList<PulledRow>& rows, qint64 cursor, const std::function<void()>& first = {});
    // Raises the document counters and seq_barcode to the highest numbers
    // of this PC's device code found in the data; never lowers them.
    void fixCounters();
    // Queues every row of every synced table once, parents first, and
    // resets the pull cursor to "0". Runs requeueEveryRow on the calling
    // thread, so must be called outside a transaction.
    void requeueAll();
    qint64 pendingCount();

private:
    AppDb& db_;
};
