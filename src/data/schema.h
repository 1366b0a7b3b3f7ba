#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The schema of the unit's database, written down once as data. The
// statements of a new database, the store's unique-key check and the sync
// service's export and import are all made from it.

enum class T { text, integer, qty, date, ts };

struct Col {
    QString name;
    T type = T::text;
    bool nullable = true;
    std::optional<QString> def;         // SQL literal, e.g. 0 or 'godam'
    std::optional<QString> references;  // table whose id the column holds
    std::optional<QString> check;       // SQL expression over the column
    // A cost the engine works out rather than an amount typed: it takes the
    // worked-out bound (limits::kMaxWorkedOut), as the kept totals do.
    bool workedOut = false;

    QString ddl() const;
};

struct Tbl {
    QString name;
    QList<Col> cols;        // the table's own columns, in order
    QStringList unique;     // unique keys: "a, lower(b) WHERE cond"
    QStringList indexes;    // plain indexes, same form
    QStringList checks;     // table CHECK expressions

    // id, unit_id (not for units), own columns, created_at, updated_at, created_by
    QList<Col> allCols() const;
    QStringList allColNames() const;
    bool hasColumn(const QString& column) const;
    // CREATE TABLE, then one CREATE INDEX per unique key, then per index.
    QStringList ddl() const;
};

// A unique key or index as written in a table ("a, lower(b) WHERE cond"):
// its key expressions and the condition of the rows it holds for (empty
// when it holds for every row).
struct KeyParts {
    QString exprs;
    QString cond;
};
KeyParts keyParts(const QString& key);
// Where `word` first stands whole in an SQL text (no letter, digit or
// underscore on either side), or -1.
qsizetype wordAt(const QString& sql, const QString& word);

// The 35 synced tables in creation order (parents before children).
const QList<Tbl>& tables();
// The synced table of that name, or nullptr.
const Tbl* findTable(const QString& name);
// Every statement of a new database, in order. The balance tables and their
// triggers (balances.h) follow them, made by the store.
const QStringList& sqliteDdl();
// The local tables: this PC's own, never synchronised and never queued:
// local_settings, held_bills, sync_outbox and the three balance tables.
const QStringList& localTableNames();
// True for the names of the document tables whose rows stock moves and
// journal lines point at (their `source`).
bool isDocumentTable(const QString& name);
