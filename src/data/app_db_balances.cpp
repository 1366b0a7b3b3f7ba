// The store's balance tables: whether a file lacks them (or holds another
// build's), and making and filling them from the rows.
#include "app_db.h"

#include "balance_fill.h"
#include "balances.h"
#include "heap.h"

#include <QHash>

bool AppDb::needsBalances() {
    // A file without the rows they sum has nothing to keep.
    auto marksFor = [](const QStringList& names) {
        QStringList marks(names.size(), QStringLiteral("?"));
        return marks.join(QStringLiteral(", "));
    };
    const QStringList& sources = balances::sources();
    if (intOf(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN (") +
                  marksFor(sources) + QLatin1Char(')'),
              Args(sources.cbegin(), sources.cend())) != sources.size())
        return false;
    const auto& wanted = balances::objects();
    QStringList wantedNames;
    for (const balances::Object& o : wanted) wantedNames << o.name;
    const QString marks = marksFor(wantedNames);
    const Args names(wantedNames.cbegin(), wantedNames.cend());
    QHash<QString, std::pair<QString, QString>> found;  // name -> type, sql
    for (const Row& r : query(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name IN (") + marks +
                                  QStringLiteral(")"),
                              names))
        found.insert(r.text(QStringLiteral("name")), {r.text(QStringLiteral("type")), r.text(QStringLiteral("sql"))});
    if (found.size() != wanted.size()) return true;
    for (const balances::Object& o : wanted) {
        const auto it = found.constFind(o.name);
        if (it == found.constEnd() || it->first != o.type || it->second != o.sql) return true;
    }
    return false;
}

void AppDb::buildBalances() {
    // What SQLite sorts for the build (the rows of each index it makes, the
    // journal's days into months) goes to temporary files, not memory, on
    // top of the sums the fill holds (balance_fill.h); in memory it is no
    // faster. The connection's own setting comes back after.
    const qint64 tempStore = intOf(QStringLiteral("PRAGMA temp_store"));
    execScript(QStringLiteral("PRAGMA temp_store = FILE"));
    struct Restore {
        AppDb& db;
        qint64 mode;
        ~Restore() {
            try {
                db.execScript(QStringLiteral("PRAGMA temp_store = ") + QString::number(mode));
            } catch (...) {
            }
        }
    } restore{*this, tempStore};
    tx([&] {
        // Triggers first: dropping a table also drops triggers on it, but
        // ours sit on the tables they sum (balances::sources). The names are
        // ours.
        for (const balances::Object& o : balances::objects())
            if (o.type == QLatin1String("trigger")) execScript(QStringLiteral("DROP TRIGGER IF EXISTS ") + o.name);
        for (const balances::Object& o : balances::objects())
            if (o.type == QLatin1String("index")) execScript(QStringLiteral("DROP INDEX IF EXISTS ") + o.name);
        for (const balances::Object& o : balances::objects())
            if (o.type == QLatin1String("table")) execScript(QStringLiteral("DROP TABLE IF EXISTS ") + o.name);
        // The indexes come after the fill, which needs none of them: no
        // plan of it can then read the rows through one (a look-up of the
        // table per row where one pass over the table would do).
        for (const balances::Object& o : balances::objects())
            if (o.type != QLatin1String("index")) execScript(o.sql);
        balances::fillFromHistory(*this);
        for (const balances::Object& o : balances::objects())
            if (o.type == QLatin1String("index")) execScript(o.sql);
    });
    // The fill held its groups of the whole history on the heap: what they
    // took goes back to the system now, not later or never.
    trimHeap();
    // The new tables are analysed (optimize does not see a table made in
    // this connection as one that lacks statistics), then every other table
    // that needs it.
    QStringList tables;
    for (const balances::Object& o : balances::objects())
        if (o.type == QLatin1String("table")) tables << o.name;
    gatherStatistics(true, tables);
}

void AppDb::ensureBalances() {
    if (needsBalances()) buildBalances();
}
