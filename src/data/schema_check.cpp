/*
 * Compares the schema stored in a database file with the one the catalogue would create. Missing
 * tables and columns come back as names, which incompleteFileText() turns into a message, while
 * missing indexes, views and triggers come back as statements the caller can run. Nothing here
 * changes the file itself. The wanted objects are read out of the text of sqliteDdl(), so the
 * wording of those statements matters here, and an object is matched by name and type, not by its
 * SQL.
 */
#include "schema_check.h"

#include "schema.h"

#include <QHash>
#include <QPair>
#include <QSet>

namespace {

// The local tables of a new database with their columns (the balance
// tables are checked and made by the store itself, balances.h).
const QList<QPair<QString, QStringList>>& localTables() {
    // Written out by hand because tables() does not hold these tables; it must follow the CREATE
    // TABLE statements in schema.cpp.
    static const QList<QPair<QString, QStringList>> local{
        {QStringLiteral("local_settings"), {QStringLiteral("key"), QStringLiteral("value")}},
        {QStringLiteral("held_bills"),
         {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("data"), QStringLiteral("created_at")}},
        {QStringLiteral("sync_outbox"),
         {QStringLiteral("seq"), QStringLiteral("table_name"), QStringLiteral("row_id"), QStringLiteral("rev")}},
    };
    return local;
}

// One index, view or trigger of a new database.
struct Wanted {
    QString type;
    QString name;
    QString table;  // the table it sits on or reads
    QString sql;
};

// The word after `prefix` in the statement, up to a blank.
QString wordAfter(const QString& statement, const QString& prefix) {
    // Takes the first match: " ON " in "CREATE INDEX ix_t_1 ON t (a)" gives "t". Without a later
    // blank, the length -1 makes mid() return the rest of the text.
    const qsizetype at = statement.indexOf(prefix);
    if (at < 0) return QString();
    const qsizetype from = at + prefix.size();
    const qsizetype end = statement.indexOf(u' ', from);
    return statement.mid(from, end < 0 ? -1 : end - from);
}

const QList<Wanted>& wanted() {
    static const QList<Wanted> all = [] {
        QList<Wanted> w;
        // A statement that starts like none of these is skipped, as CREATE TABLE is;
        // missingTables() covers those. In a trigger the first " ON " stands before its table,
        // ahead of the one in ON CONFLICT.
        const struct {
            const char* type;
            QString create, on;
        } kinds[] = {
            {"index", QStringLiteral("CREATE INDEX "), QStringLiteral(" ON ")},
            {"view", QStringLiteral("CREATE VIEW "), QStringLiteral(" FROM ")},
            {"trigger", QStringLiteral("CREATE TRIGGER "), QStringLiteral(" ON ")},
        };
        for (const QString& statement : sqliteDdl())
            for (const auto& k : kinds)
                if (statement.startsWith(k.create))
                    w << Wanted{QString::fromLatin1(k.type), wordAfter(statement, k.create),
                                wordAfter(statement, k.on), statement};
        return w;
    }();
    return all;
}

}  // namespace

QStringList missingTables(AppDb& db) {
    QHash<QString, QSet<QString>> present;  // table -> its columns
    for (const Row& r : db.query(QStringLiteral(
             "SELECT m.name AS t, c.name AS c FROM sqlite_master m, pragma_table_info(m.name) c "
             "WHERE m.type = 'table'")))
        present[r.text(QStringLiteral("t"))].insert(r.text(QStringLiteral("c")));
    QStringList missing;
    auto check = [&](const QString& table, const QStringList& columns) {
        const auto it = present.constFind(table);
        if (it == present.constEnd()) {
            // A lacking table is listed once by its name, without its columns.
            missing << table;
            return;
        }
        for (const QString& c : columns)
            if (!it->contains(c)) missing << table + QLatin1Char('.') + c;
    };
    for (const Tbl& t : tables()) check(t.name, t.allColNames());
    for (const auto& [name, columns] : localTables()) check(name, columns);
    return missing;
}

QString incompleteFileText(const QStringList& missing) {
    return QStringLiteral("The data file is incomplete (missing: ") + missing.join(QStringLiteral(", ")) +
           QStringLiteral("). Restore a backup.");
}

QStringList missingObjects(AppDb& db) {
    QHash<QString, QString> have;  // name -> type
    for (const Row& r : db.query(QStringLiteral("SELECT type, name FROM sqlite_master")))
        have.insert(r.text(QStringLiteral("name")), r.text(QStringLiteral("type")));
    QStringList statements;
    for (const Wanted& w : wanted()) {
        // An absent name gives an empty type, which equals no wanted one, so the object counts as
        // lacking.
        if (have.value(w.name) == w.type) continue;
        // A file without the table is taken as it is.
        if (have.value(w.table) != QLatin1String("table")) continue;
        // Reached only when the table is there, since CREATE INDEX and CREATE TRIGGER would fail
        // without it.
        statements << w.sql;
    }
    return statements;
}
