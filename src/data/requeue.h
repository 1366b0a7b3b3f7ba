#pragma once
#include <QString>
#include <atomic>
#include <functional>

// Queues every row of every synced table for a new server: each table in
// the catalogue's order (parents first), its rows by created_at and id,
// and what the outbox held before goes (a row's old entry in the same
// transaction as its new one, entries of no row at the end). It works on a
// connection of its own in short transactions, so it can run on a worker
// thread while the event loop's connection goes on writing; an entry the
// change triggers add meanwhile keeps the place they gave it. Reports (rows
// queued, rows to queue) after each transaction; the total grows when rows
// added meanwhile are met. Stops with an error between two transactions
// once `stop` is set. The pull cursor is the caller's to reset.
void requeueEveryRow(const QString& path, const std::function<void(qint64 done, qint64 total)>& progress,
                     const std::atomic<bool>& stop);
