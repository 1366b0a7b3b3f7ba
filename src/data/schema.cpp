// Statements made from the table catalogue: column and table definitions,
// their indexes, the views, the local tables and the triggers.
#include "schema.h"

#include "balances.h"
#include "document_kinds.h"

#include <QHash>
#include <QSet>

namespace {

// Dates and timestamps are stored as TEXT, so SQLite compares and sorts them as strings. Their
// cases break to the shared return at the end, which also gives the function a value after the
// switch.
QString sqlType(T type) {
    switch (type) {
    case T::integer: return QStringLiteral("INTEGER");
    case T::qty: return QStringLiteral("REAL");
    case T::text:
    case T::date:
    case T::ts: break;
    }
    return QStringLiteral("TEXT");
}

// Serves twice in allCols(): as the one table that gets no unit_id column, and as the table every
// other unit_id refers to.
const QString kUnits = QStringLiteral("units");

// One CREATE INDEX for a key written "exprs" or "exprs WHERE cond".
QString indexDdl(const QString& prefix, const QString& table, qsizetype n, const QString& key) {
    const KeyParts k = keyParts(key);
    // The name holds the key's place in its list, counted from 1: the second unique key of a table
    // t is uq_t_2. missingObjects() looks indexes up by name alone, so a new key belongs at the
    // end of its list; put first, it would take a name that existing files already hold. An uq_
    // index is a plain index too, so SQLite does not refuse duplicates through it.
    QString sql = QStringLiteral("CREATE INDEX ") + prefix + table + QLatin1Char('_') + QString::number(n) +
                  QStringLiteral(" ON ") + table + QStringLiteral(" (") + k.exprs + QLatin1Char(')');
    if (!k.cond.isEmpty()) sql += QStringLiteral(" WHERE ") + k.cond;
    return sql;
}

// All three leave out void rows. v_unbalanced lists a source only while its sides differ: debits
// of 500 against credits of 450 give a diff of 50. schema_check.cpp takes the word after the first
// " FROM " as the table a view reads, so keep that name between single blanks.
QStringList views() {
    return {
        QStringLiteral("CREATE VIEW v_stock AS SELECT unit_id, stock, location_id, material_id, color_id, "
                       "variant_id, ROUND(SUM(qty), 3) AS qty, SUM(value) AS value FROM stock_moves "
                       "WHERE is_void = 0 "
                       "GROUP BY unit_id, stock, location_id, material_id, color_id, variant_id"),
        QStringLiteral("CREATE VIEW v_party_balance AS SELECT unit_id, account_code, party_id, "
                       "SUM(debit) - SUM(credit) AS balance FROM journal_lines "
                       "WHERE is_void = 0 AND party_id IS NOT NULL "
                       "GROUP BY unit_id, account_code, party_id"),
        QStringLiteral("CREATE VIEW v_unbalanced AS SELECT unit_id, source_id, "
                       "SUM(debit) - SUM(credit) AS diff FROM journal_lines WHERE is_void = 0 "
                       "GROUP BY unit_id, source_id HAVING SUM(debit) <> SUM(credit)"),
    };
}

// The UNIQUE pair in sync_outbox is what the ON CONFLICT clause of the capture triggers needs to
// work. AUTOINCREMENT keeps seq from reusing a number after its row is deleted. The column names
// are written out again in schema_check.cpp, so change both together.
QStringList localTables() {
    return {
        QStringLiteral("CREATE TABLE local_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE held_bills (id TEXT PRIMARY KEY, title TEXT NOT NULL, data TEXT NOT NULL, "
                       "created_at TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE sync_outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT NULL, "
                       "row_id TEXT NOT NULL, rev INTEGER NOT NULL DEFAULT 1, UNIQUE (table_name, row_id))"),
    };
}

// Queues the written row for the sync server unless pulled rows are being
// applied; a row already queued keeps its place and counts one more change.
// Table names come from the catalogue, never from outside.
QString captureTrigger(const QString& table, const QString& event) {
    // For units and INSERT this makes sync_units_insert, AFTER INSERT ON units. The first write of
    // a row queues it with rev 1; a second write before it leaves the outbox makes rev 2 under the
    // same seq. Only the presence of the sync_applying key counts, whatever its value, so the key
    // must be removed to start queueing again.
    return QStringLiteral("CREATE TRIGGER sync_%1_%2 AFTER %3 ON %1 "
                          "WHEN NOT EXISTS (SELECT 1 FROM local_settings WHERE key = 'sync_applying') "
                          "BEGIN INSERT INTO sync_outbox (table_name, row_id) VALUES ('%1', NEW.id) "
                          "ON CONFLICT (table_name, row_id) DO UPDATE SET rev = rev + 1; END")
        .arg(table, event.toLower(), event);
}

// ABORT undoes the DELETE statement but leaves the earlier work of its transaction standing. Since
// synced rows cannot be deleted, the outbox needs no delete event.
QString noDeleteTrigger(const QString& table) {
    return QStringLiteral("CREATE TRIGGER nodelete_%1 BEFORE DELETE ON %1 "
                          "BEGIN SELECT RAISE(ABORT, 'Delete is not allowed: use is_void or is_active'); END")
        .arg(table);
}

// SQLite creates a trigger only on a table that exists, so both kinds come after the tables.
// missingObjects() hands out its statements in this same order.
QStringList buildDdl() {
    QStringList all;
    for (const Tbl& t : tables()) all += t.ddl();
    all += views();
    all += localTables();
    for (const Tbl& t : tables()) {
        all << captureTrigger(t.name, QStringLiteral("INSERT"));
        all << captureTrigger(t.name, QStringLiteral("UPDATE"));
    }
    for (const Tbl& t : tables()) all << noDeleteTrigger(t.name);
    return all;
}

}  // namespace

QString Col::ddl() const {
    // A column qty of type T::qty that is not nullable and has the default 0 becomes "qty REAL NOT
    // NULL DEFAULT 0". The default and the check go in as written, so a text default must bring
    // its own quotes.
    QStringList parts{name, sqlType(type)};
    if (!nullable) parts << QStringLiteral("NOT NULL");
    if (def) parts << QStringLiteral("DEFAULT ") + *def;
    if (references) parts << QStringLiteral("REFERENCES ") + *references + QStringLiteral("(id)");
    if (check) parts << QStringLiteral("CHECK (") + *check + QStringLiteral(")");
    // Tests the shape, not the calendar: '2024-02-31' passes and '2024-2-3' does not. NULL passes
    // here, since NOT NULL alone decides whether the column may be empty.
    if (type == T::date)
        parts << QStringLiteral("CHECK (%1 IS NULL OR %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')")
                     .arg(name);
    return parts.join(QLatin1Char(' '));
}

QList<Col> Tbl::allCols() const {
    QList<Col> all;
    // Five is the number of common columns added around the table's own; units uses four of them.
    all.reserve(cols.size() + 5);
    // The braces follow the field order of Col: name, type, nullable, default, references, check.
    // workedOut is left at false.
    all << Col{QStringLiteral("id"), T::text, false, {}, {}, {}};
    if (name != kUnits) all << Col{QStringLiteral("unit_id"), T::text, false, {}, kUnits, {}};
    all += cols;
    all << Col{QStringLiteral("created_at"), T::ts, false, {}, {}, {}};
    all << Col{QStringLiteral("updated_at"), T::ts, false, {}, {}, {}};
    all << Col{QStringLiteral("created_by"), T::text, true, {}, {}, {}};
    return all;
}

QStringList Tbl::allColNames() const {
    QStringList names;
    for (const Col& c : allCols()) names << c.name;
    return names;
}

bool Tbl::hasColumn(const QString& column) const {
    // Answers without building the list of allCols(), so a common column added there must be added
    // here as well.
    if (column == QLatin1String("id") || column == QLatin1String("created_at") ||
        column == QLatin1String("updated_at") || column == QLatin1String("created_by"))
        return true;
    if (column == QLatin1String("unit_id")) return name != kUnits;
    for (const Col& c : cols)
        if (c.name == column) return true;
    return false;
}

QStringList Tbl::ddl() const {
    QStringList lines;
    for (const Col& c : allCols()) lines << c.ddl();
    // SQLite takes table constraints only after the last column, so the key and the checks are
    // appended once all columns are in.
    lines << QStringLiteral("PRIMARY KEY (id)");
    for (const QString& c : checks) lines << QStringLiteral("CHECK (") + c + QStringLiteral(")");

    // The table's own statement must stay first, because the indexes after it can only be made on
    // an existing table.
    QStringList out{QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (\n  ") +
                    lines.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)")};
    for (qsizetype i = 0; i < unique.size(); ++i) out << indexDdl(QStringLiteral("uq_"), name, i + 1, unique[i]);
    for (qsizetype i = 0; i < indexes.size(); ++i) out << indexDdl(QStringLiteral("ix_"), name, i + 1, indexes[i]);
    return out;
}

const Tbl* findTable(const QString& name) {
    // The map is built at the first call and holds pointers into the list tables() returns, so
    // that list must stay unchanged afterwards. Names match by exact case.
    static const QHash<QString, const Tbl*> byName = [] {
        QHash<QString, const Tbl*> h;
        for (const Tbl& t : tables()) h.insert(t.name, &t);
        return h;
    }();
    return byName.value(name, nullptr);
}

const QStringList& sqliteDdl() {
    static const QStringList all = buildDdl();
    return all;
}

const QStringList& localTableNames() {
    static const QStringList names{QStringLiteral("local_settings"), QStringLiteral("held_bills"),
                                   QStringLiteral("sync_outbox"),    balances::kJournalDays,
                                   balances::kJournalMonths,         balances::kStock,
                                   balances::kStockMonths,           balances::kSales};
    return names;
}

bool isDocumentTable(const QString& name) {
    for (const DocKind& k : docKinds())
        if (k.table == name) return true;
    return false;
}

// "a, lower(b) WHERE c = 1" is cut at 11 into "a, lower(b)" and "c = 1"; the 7 skips " WHERE "
// with its blanks. The search is case-sensitive, so a lower-case "where" would stay in the
// expressions.
KeyParts keyParts(const QString& key) {
    const qsizetype at = key.indexOf(QLatin1String(" WHERE "));
    if (at < 0) return {key.trimmed(), QString()};
    return {key.left(at).trimmed(), key.mid(at + 7).trimmed()};
}

qsizetype wordAt(const QString& sql, const QString& word) {
    auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    // A hit inside a longer name is passed over and the search goes on one character later: for
    // qty in "min_qty + qty" the hit at 4 follows an underscore, so the result is 10.
    for (qsizetype at = sql.indexOf(word); at >= 0; at = sql.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        if ((at == 0 || !inWord(sql[at - 1])) && (end == sql.size() || !inWord(sql[end]))) return at;
    }
    return -1;
}
