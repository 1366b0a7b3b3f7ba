#include "requeue.h"

#include "app_db.h"
#include "schema.h"

#include <QStringList>
#include <stdexcept>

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
    std::unique_ptr<AppDb> writer = AppDb::openCopy(path);
    std::unique_ptr<AppDb> reader = AppDb::openReadOnly(path);
    // Entries queued before the snapshot go; those the triggers add later
    // stay, and keep their rows' places.
    const qint64 before = writer->intOf(QStringLiteral("SELECT COALESCE(MAX(seq), 0) FROM sync_outbox"));
    reader->execScript(QStringLiteral("BEGIN"));
    qint64 total = 0;
    for (const Tbl& t : tables()) total += reader->intOf(QStringLiteral("SELECT COUNT(*) FROM ") + t.name);
    qint64 done = 0;
    if (progress) progress(done, total);

    while (writer->tx([&] {
        return writer->exec(QStringLiteral("DELETE FROM sync_outbox WHERE seq IN (SELECT seq FROM sync_outbox "
                                           "WHERE seq <= ? ORDER BY seq LIMIT ?)"),
                            {before, kSlice});
    }) > 0)
        checkStop(stop);

    const QString insert = QStringLiteral("INSERT INTO sync_outbox (table_name, row_id) VALUES (?, ?) "
                                          "ON CONFLICT (table_name, row_id) DO NOTHING");
    QStringList ids;
    ids.reserve(kSlice);
    QString table;
    const auto flush = [&] {
        if (ids.isEmpty()) return;
        checkStop(stop);
        writer->tx([&] {
            for (const QString& id : ids) writer->exec(insert, {table, id});
        });
        done += ids.size();
        ids.clear();
        if (progress) progress(done, total);
    };
    for (const Tbl& t : tables()) {
        table = t.name;
        reader->each(QStringLiteral("SELECT id FROM ") + t.name + QStringLiteral(" ORDER BY created_at, id"), {},
                     [&](const AppDb::Cells& row) {
                         ids.append(QString::fromUtf8(row.text(0)));
                         if (ids.size() >= kSlice) flush();
                     });
        flush();
    }
    reader->execScript(QStringLiteral("COMMIT"));
}
