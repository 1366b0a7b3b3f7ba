// What the store counts of the rows written on its connection: changes per
// table, and for the tables a reader follows, which rows (by rowid) changed.
#include "app_db.h"

#include <sqlite3.h>
#include <cstring>

// Keeps one rule for a followed table: rowids[i] belongs to change number firstKept + i, counted
// from 0, so firstKept + rowids.size() equals count once the call ends.
void AppDb::onRowChange(void* self, int op, const char*, const char* table, qint64 rowid) {
    auto& all = static_cast<AppDb*>(self)->tableChanges_;
    const QByteArray name = QByteArray::fromRawData(table, qsizetype(std::strlen(table)));
    auto it = all.find(name);
    // The look-up borrows SQLite's text without copying it; the stored key must be a copy that
    // outlives this call.
    if (it == all.end()) it = all.insert(QByteArray(table), TableChanges{});
    TableChanges& t = *it;
    if (t.followed) {
        if (op == SQLITE_DELETE) t.lastDelete = t.count;
        t.rowids.append(rowid);
        // Only the latest are kept, dropped in halves.
        if (t.rowids.size() >= 2 * kKeptRowChanges) {
            t.rowids.remove(0, t.rowids.size() - kKeptRowChanges);
            // This change is not counted yet, hence the + 1. If kKeptRowChanges were 2, the append
            // at count 3 would make four rowids: two stay and firstKept becomes 3 + 1 - 2 = 2.
            t.firstKept = t.count + 1 - kKeptRowChanges;
        }
    }
    ++t.count;
}

qint64 AppDb::changesTo(std::initializer_list<const char*> tables) const {
    qint64 n = 0;
    for (const char* t : tables) {
        const auto it = tableChanges_.constFind(QByteArray::fromRawData(t, qsizetype(std::strlen(t))));
        if (it != tableChanges_.constEnd()) n += it->count;
    }
    return n;
}

void AppDb::followRows(std::initializer_list<const char*> tables) {
    for (const char* name : tables) {
        TableChanges& t = tableChanges_[QByteArray(name)];
        if (t.followed) continue;
        t.followed = true;
        // Changes counted before following began have no rowids, so changedRows cannot answer for
        // them.
        t.firstKept = t.count;
        t.rowids.clear();
    }
}

std::optional<QList<qint64>> AppDb::changedRows(const char* table, qint64 since) const {
    const auto it = tableChanges_.constFind(QByteArray::fromRawData(table, qsizetype(std::strlen(table))));
    if (it == tableChanges_.constEnd()) {
        if (since == 0) return QList<qint64>{};
        return std::nullopt;
    }
    const TableChanges& t = *it;
    if (since == t.count) return QList<qint64>{};
    // A delete numbered since or later gives no list, even when its rowid is kept.
    if (!t.followed || since < t.firstKept || since > t.count || t.lastDelete >= since) return std::nullopt;
    // With firstKept 2 and count 4, since 3 skips one rowid and returns the last. A row written
    // twice appears twice.
    return t.rowids.mid(since - t.firstKept);
}
