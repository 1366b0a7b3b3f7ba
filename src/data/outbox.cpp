#include "outbox.h"

#include "pulled_keys.h"
#include "pulled_rows.h"
#include "requeue.h"
#include "schema.h"

#include <QHash>
#include <QRegularExpression>
#include <atomic>
#include <stdexcept>

namespace {

// One upsert per table: a new id is inserted; an existing row takes every
// column of the pulled one only when the pulled updated_at is later. Table
// and column names come from the catalogue only.
QString upsertSql(const Tbl& t) {
    const QStringList cols = t.allColNames();
    QStringList marks, sets;
    for (const QString& c : cols) {
        marks << QStringLiteral("?");
        if (c != QLatin1String("id")) sets << c + QStringLiteral(" = excluded.") + c;
    }
    return QStringLiteral("INSERT INTO ") + t.name + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
           QStringLiteral(") ON CONFLICT (id) DO UPDATE SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE excluded.updated_at > ") + t.name + QStringLiteral(".updated_at");
}

const QHash<QString, QString>& upserts() {
    static const QHash<QString, QString> sql = [] {
        QHash<QString, QString> h;
        for (const Tbl& t : tables()) h.insert(t.name, upsertSql(t));
        return h;
    }();
    return sql;
}

// Queues this PC's row again when it is newer than the pulled one, as the
// change triggers would: the server then holds an older edit (it keeps
// the values last pushed), and the next push brings it and every other PC
// to the newest. A tie queues nothing, so no row goes back and forth.
QString requeueSql(const Tbl& t) {
    return QStringLiteral("INSERT INTO sync_outbox (table_name, row_id) SELECT ?, id FROM ") + t.name +
           QStringLiteral(" WHERE id = ? AND updated_at > ? ON CONFLICT (table_name, row_id) DO UPDATE SET rev = rev + 1");
}

const QHash<QString, QString>& requeues() {
    static const QHash<QString, QString> sql = [] {
        QHash<QString, QString> h;
        for (const Tbl& t : tables()) h.insert(t.name, requeueSql(t));
        return h;
    }();
    return sql;
}

// A counter as stored: decimal digits, 0 when absent.
qint64 storedCounter(AppDb& db, const QString& key) {
    const auto value = db.setting(key);
    if (!value) return 0;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const qint64 n = value->toLongLong(&ok);
    if (!ok || !digits.match(*value).hasMatch())
        throw std::runtime_error(("The counter " + key + " holds no number: " + *value).toStdString());
    return n;
}

void raiseCounter(AppDb& db, const QString& key, qint64 found) {
    if (storedCounter(db, key) < found) db.setSetting(key, QString::number(found));
}

QString escapeLike(QString s) {
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    s.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return s;
}

}  // namespace

QList<OutboxEntry> SyncStore::pending() {
    QList<OutboxEntry> out;
    const Rows queued = db_.query(QStringLiteral("SELECT * FROM sync_outbox ORDER BY seq LIMIT ?"), {kPushBatch});
    out.reserve(queued.size());
    for (const Row& q : queued) {
        OutboxEntry e;
        e.seq = q.integer(QStringLiteral("seq"));
        e.rev = q.integer(QStringLiteral("rev"));
        e.table = q.text(QStringLiteral("table_name"));
        e.row = db_.get(e.table, q.text(QStringLiteral("row_id")));
        out.append(std::move(e));
    }
    return out;
}

void SyncStore::ack(const QList<OutboxEntry>& entries) {
    db_.tx([&] {
        for (const OutboxEntry& e : entries)
            db_.exec(QStringLiteral("DELETE FROM sync_outbox WHERE seq = ? AND rev = ?"), {e.seq, e.rev});
    });
}

bool SyncStore::applyPulled(const QList<PulledRow>& rows, qint64 cursor, const std::function<void()>& first) {
    // The pragma has no effect inside a transaction, so it goes around it.
    db_.setForeignKeys(false);
    bool changed = false;
    try {
        db_.tx([&] {
            if (first) first();
            // This PC's unit, or the one a join has just stored.
            const auto unit = db_.setting(QStringLiteral("unit_id"));
            if (!unit) throw AppError(QStringLiteral("Please set up the unit first."));
            db_.setSetting(QStringLiteral("sync_applying"), QStringLiteral("1"));
            PulledRowCheck check(db_, *unit);
            PulledKeyCheck keys(db_);
            const auto store = [&](const Tbl& t, const PulledRow& p, const Args& values) {
                if (db_.exec(upserts().value(t.name), values) > 0)
                    changed = true;
                else
                    db_.exec(requeues().value(t.name), {t.name, p.row.value(QStringLiteral("id")),
                                                        p.row.value(QStringLiteral("updated_at"))});
            };
            // A row whose key another row holds waits for the rest of the
            // page, which may free the key (the other row renamed, or its
            // document voided, further on).
            struct Held {
                const Tbl* t;
                const PulledRow* p;
                Args values;
            };
            QList<Held> held;
            for (const PulledRow& p : rows) {
                const Tbl* t = findTable(p.table);
                if (!t) throw std::runtime_error(("No synced table is named " + p.table + ".").toStdString());
                Args values = check.values(*t, p.row);
                if (keys.clashes(*t, values))
                    held.append(Held{t, &p, std::move(values)});
                else
                    store(*t, p, values);
            }
            while (!held.isEmpty()) {
                QList<Held> still;
                for (Held& h : held) {
                    if (keys.clashes(*h.t, h.values))
                        still.append(std::move(h));
                    else
                        store(*h.t, *h.p, h.values);
                }
                if (still.size() == held.size()) keys.refuse(*still.first().t, still.first().values);
                held = std::move(still);
            }
            db_.setSetting(QStringLiteral("sync_cursor"), QString::number(cursor));
            db_.removeSetting(QStringLiteral("sync_applying"));
        });
    } catch (const PulledKeyClash& clash) {
        // Rolled back: whether the other row was here before the page tells
        // which sentence fits.
        try {
            db_.setForeignKeys(true);
        } catch (...) {
        }
        throw AppError(clash.sentence(db_));
    } catch (...) {
        // The first error is the one to report; foreign keys go back on
        // whenever the connection allows it.
        try {
            db_.setForeignKeys(true);
        } catch (...) {
        }
        throw;
    }
    db_.setForeignKeys(true);
    return changed;
}

void SyncStore::fixCounters() {
    db_.tx([&] {
        const auto code = db_.setting(QStringLiteral("device_code"));
        if (!code) throw std::runtime_error("This PC has no device code.");
        // Prefix, hyphen, this PC's code, hyphen, running number: the number
        // starts at character length(code) + 6.
        const Args args{qint64(code->size() + 6), QStringLiteral("___-") + escapeLike(*code) + QStringLiteral("-%")};
        for (const Tbl& t : tables()) {
            if (!t.hasColumn(QStringLiteral("doc_no")) || t.name == QLatin1String("journal_lines")) continue;
            const Rows found = db_.query(QStringLiteral("SELECT substr(doc_no, 1, 3) AS p, "
                                                        "MAX(CAST(substr(doc_no, ?) AS INTEGER)) AS n FROM ") +
                                             t.name +
                                             QStringLiteral(" WHERE doc_no LIKE ? ESCAPE '\\' GROUP BY p"),
                                         args);
            for (const Row& r : found)
                raiseCounter(db_, QStringLiteral("seq_") + r.text(QStringLiteral("p")), r.integer(QStringLiteral("n")));
        }
        const qint64 barcode = db_.intOf(QStringLiteral("SELECT MAX(CAST(substr(barcode, 4) AS INTEGER)) FROM variants "
                                                        "WHERE length(barcode) = 9 AND barcode GLOB ?"),
                                         {db_.barcodePrefix() + QStringLiteral("[0-9][0-9][0-9][0-9][0-9][0-9]")});
        raiseCounter(db_, QStringLiteral("seq_barcode"), barcode);
    });
}

void SyncStore::requeueAll() {
    if (db_.txDepth() > 0) throw std::logic_error("Every row is queued again outside a transaction.");
    const std::atomic<bool> never{false};
    requeueEveryRow(db_.path(), {}, never);
    db_.tx([&] { db_.setSetting(QStringLiteral("sync_cursor"), QStringLiteral("0")); });
}

qint64 SyncStore::pendingCount() { return db_.intOf(QStringLiteral("SELECT COUNT(*) FROM sync_outbox")); }
