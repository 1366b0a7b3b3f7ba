/*
 * Finds the local row that already holds a unique key of a row pulled from the server, and words
 * what the user can do about it. On first use the unique keys of all tables are turned into
 * queries, which are then run in order with the pulled values until one gives another row's id.
 * The caller can ask for a plain yes or no, or have the clash thrown with two ready sentences, one
 * for each place where it can be solved. Pulled values must be in the order of Tbl::allCols,
 * because columns are addressed by position throughout.
 */
#include "pulled_keys.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace {

// One unique key, as a query for the local row that already holds it.
struct Key {
    // ?1 = the pulled id, ?2 = its updated_at, ?3 ... = the columns the key
    // and its condition name. Gives the other row's id only when the upsert
    // would write the pulled row: its id is new here or its updated_at is
    // later than the local one's.
    QString sql;
    QList<int> params;  // places in Tbl::allCols of ?3 ...
    QList<int> shown;   // the key's columns users read (unit_id left out), in the key's order
    QString verb;       // what the shop does to one of the two rows
    int example = -1;   // the column whose value, with `suffix`, is the suggestion
    QString suffix;
};

// What is prepared once per table. A position stays -1 when the column is missing, and otherOf
// uses id and updatedAt unchecked, so a table with keys must have both columns.
struct Keys {
    QList<Col> cols;  // Tbl::allCols
    int id = -1;
    int updatedAt = -1;
    QList<Key> keys;
};

// None for a key that no screen can free: the row keeps it as it came.
std::optional<Key> keyOf(const Tbl& t, const QList<Col>& cols, const QString& key) {
    // A key comes apart into its column expressions and an optional condition, which is empty for
    // a key that covers all rows.
    const auto [exprs, cond] = keyParts(key);

    Key k;
    QStringList marks;
    QList<std::pair<qsizetype, int>> inKey;
    for (int i = 0; i < cols.size(); ++i) {
        const qsizetype place = wordAt(exprs, cols[i].name);
        // A column named only in the condition is bound as well, since the condition is also
        // tested on the pulled values, but it is not shown to users.
        if (place < 0 && wordAt(cond, cols[i].name) < 0) continue;
        k.params << i;
        // The size is read after the append, so the first column becomes "?3 AS name". The alias
        // lets the key's expressions run unchanged on the pulled values.
        marks << QLatin1Char('?') + QString::number(k.params.size() + 2) + QStringLiteral(" AS ") + cols[i].name;
        if (place >= 0 && cols[i].name != QLatin1String("unit_id")) inKey << std::make_pair(place, i);
    }
    // Columns were collected in table order. Sorting by their place in the key gives the order in
    // which the phrase names them.
    std::sort(inKey.begin(), inKey.end());
    for (const auto& p : inKey) k.shown << p.second;

    const QString where = cond.isEmpty() ? QString() : QStringLiteral(" AND (") + cond + QLatin1Char(')');
    // For the key "name" with the condition "is_active = 1", the name of each other active row is
    // compared with a one-row SELECT of ?3 AS name and ?4 AS is_active. If the pulled row fails
    // the condition, that SELECT is empty and yields NULL, so nothing matches. A NULL in the key
    // does not match either, just as a unique index lets NULLs repeat.
    k.sql = QStringLiteral("SELECT id FROM ") + t.name + QStringLiteral(" WHERE id <> ?1") + where +
            QStringLiteral(" AND (") + exprs + QStringLiteral(") = (SELECT ") + exprs + QStringLiteral(" FROM (SELECT ") +
            marks.join(QStringLiteral(", ")) + QLatin1Char(')') +
            (cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond) +
            QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM ") + t.name +
            QStringLiteral(" WHERE id = ?1 AND updated_at >= ?2) LIMIT 1");

    const auto column = [&](const QString& name) {
        for (const int i : k.shown)
            if (cols[i].name == name) return i;
        return -1;
    };
    // The name is tried before the conditions, so a key on the name of active rows advises
    // renaming and not removing. Each failed try leaves example at -1, which later means no
    // suggestion. "Shirt" becomes "Shirt 2", while a user name takes the 2 without a space.
    if ((k.example = column(QStringLiteral("name"))) >= 0) {
        k.verb = QStringLiteral("Rename");
        k.suffix = QStringLiteral(" 2");
    } else if ((k.example = column(QStringLiteral("username"))) >= 0) {
        k.verb = QStringLiteral("Give another user name to");
        k.suffix = QStringLiteral("2");
    } else if (cond.contains(QLatin1String("closed_at IS NULL"))) {
        // Must come before the is_void test: a key limited to open shifts that are not void names
        // both conditions, and closing is the advice wanted there.
        k.verb = QStringLiteral("Close");
    } else if (cond.contains(QLatin1String("is_void = 0"))) {
        k.verb = QStringLiteral("Void");
    } else if (cond.contains(QLatin1String("is_active = 1"))) {
        k.verb = QStringLiteral("Remove");
    } else {
        return std::nullopt;
    }
    return k;
}

// Built for the whole catalogue on the first call and not changed afterwards, so the returned
// reference stays valid.
const Keys& keysOf(const Tbl& t) {
    static const QHash<QString, Keys> all = [] {
        QHash<QString, Keys> h;
        for (const Tbl& table : tables()) {
            Keys keys;
            keys.cols = table.allCols();
            const QList<Col>& cols = keys.cols;
            for (int i = 0; i < cols.size(); ++i) {
                if (cols[i].name == QLatin1String("id")) keys.id = i;
                if (cols[i].name == QLatin1String("updated_at")) keys.updatedAt = i;
            }
            // Keys that keyOf turns down are left out, so a position in this list need not be the
            // position in table.unique.
            for (const QString& key : table.unique)
                if (std::optional<Key> k = keyOf(table, cols, key)) keys.keys << std::move(*k);
            // Tables without unique keys are stored too. The lookup below does not test for a miss
            // and relies on each catalogue table being here.
            h.insert(table.name, keys);
        }
        return h;
    }();
    return *all.find(t.name);
}

// A row of the table as users call it.
QString kindOf(const QString& table) {
    static const QHash<QString, QString> kinds{
        {QStringLiteral("accounts"), QStringLiteral("account")},
        {QStringLiteral("locations"), QStringLiteral("location")},
        {QStringLiteral("roles"), QStringLiteral("role")},
        {QStringLiteral("role_permissions"), QStringLiteral("permission")},
        {QStringLiteral("users"), QStringLiteral("user")},
        {QStringLiteral("suppliers"), QStringLiteral("supplier")},
        {QStringLiteral("customers"), QStringLiteral("customer")},
        {QStringLiteral("staff"), QStringLiteral("staff member")},
        {QStringLiteral("machines"), QStringLiteral("machine")},
        {QStringLiteral("colors"), QStringLiteral("color")},
        {QStringLiteral("sizes"), QStringLiteral("size")},
        {QStringLiteral("categories"), QStringLiteral("category")},
        {QStringLiteral("materials"), QStringLiteral("material")},
        {QStringLiteral("items"), QStringLiteral("item")},
        {QStringLiteral("variants"), QStringLiteral("variant")},
        {QStringLiteral("recipe_lines"), QStringLiteral("recipe line")},
        {QStringLiteral("production_docs"), QStringLiteral("production entry")},
        {QStringLiteral("purchases"), QStringLiteral("purchase")},
        {QStringLiteral("pos_shifts"), QStringLiteral("till shift")},
        {QStringLiteral("sales"), QStringLiteral("sale")},
        {QStringLiteral("expense_heads"), QStringLiteral("expense head")},
        {QStringLiteral("payments"), QStringLiteral("payment")},
        {QStringLiteral("salaries"), QStringLiteral("salary")},
        {QStringLiteral("opening_balances"), QStringLiteral("opening balance")},
        {QStringLiteral("adjustments"), QStringLiteral("stock adjustment")},
        {QStringLiteral("transfers"), QStringLiteral("transfer")},
    };
    // A table not listed is named after itself, with spaces for underscores.
    return kinds.value(table, QString(table).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

QString withArticle(const QString& noun) {
    // The u is left out on purpose, as "user" takes "a". The nouns are expected in lower case.
    return (QStringLiteral("aeio").contains(noun.left(1)) ? QStringLiteral("an ") : QStringLiteral("a ")) + noun;
}

QString plural(const QString& noun) {
    // "category" becomes "categories", while a y after a vowel only gets an s. The letter before
    // the y is read directly, so such a noun needs at least two letters.
    if (noun.endsWith(QLatin1Char('y')) && !QStringLiteral("aeiou").contains(noun.at(noun.size() - 2)))
        return noun.chopped(1) + QStringLiteral("ies");
    return noun + QLatin1Char('s');
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// What a referencing column holds, as users read it: the name of the row
// it points to, or the id when that row is not here.
QString shownRef(AppDb& db, const QString& table, const QVariant& id) {
    const Tbl* ref = findTable(table);
    // Tables outside the catalogue, or with neither a name nor a user name, fall back to the bare
    // id without a query.
    const QString column = !ref                                              ? QString()
                           : ref->hasColumn(QStringLiteral("name"))           ? QStringLiteral("name")
                           : ref->hasColumn(QStringLiteral("username"))       ? QStringLiteral("username")
                                                                              : QString();
    if (column.isEmpty()) return id.toString();
    const OptRow row = db.first(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + ref->name +
                                    QStringLiteral(" WHERE id = ?"),
                                {id});
    return row ? row->text(column) : id.toString();
}

// "named "Shirt"", "numbered "SAL-A-00012"" or "with the item "Shirt",
// the size "M" and the color "Red"".
QString keyPhrase(AppDb& db, const QList<Col>& cols, const Key& k, const Args& values) {
    // Parts that stand alone, such as the name or number, go in own and come first; the rest is
    // gathered in with and becomes a single "with ..." list.
    QStringList own, with;
    for (const int i : k.shown) {
        const Col& c = cols[i];
        const QVariant& v = values[i];
        if (v.isNull()) continue;
        if (c.name == QLatin1String("name"))
            own << QStringLiteral("named ") + quoted(v.toString());
        else if (c.name == QLatin1String("doc_no"))
            own << QStringLiteral("numbered ") + quoted(v.toString());
        else if (c.references)
            with << QStringLiteral("the ") + kindOf(*c.references) + QLatin1Char(' ') + quoted(shownRef(db, *c.references, v));
        else if (c.name == QLatin1String("username"))
            with << QStringLiteral("the user name ") + quoted(v.toString());
        else {
            QString label = QString(c.name).replace(QLatin1Char('_'), QLatin1Char(' '));
            // "parent_id" turns into "parent id" and then "parent".
            if (label.endsWith(QLatin1String(" id"))) label.chop(3);
            with << QStringLiteral("the ") + label + QLatin1Char(' ') + quoted(v.toString());
        }
    }
    if (!with.isEmpty()) {
        // Taking off the last part lets "and" stand before it: three parts give "a, b and c", a
        // single one stays as it is.
        QString list = with.takeLast();
        if (!with.isEmpty()) list = with.join(QStringLiteral(", ")) + QStringLiteral(" and ") + list;
        own << QStringLiteral("with ") + list;
    }
    return own.join(QLatin1Char(' '));
}

}  // namespace

// Returns the first other row found, in key order, and leaves in key the position of the key it
// holds. When none is found, key equals the number of keys and must not be used as an index.
std::optional<QString> PulledKeyCheck::otherOf(const Tbl& t, const Args& values, int& key) {
    const Keys& keys = keysOf(t);
    for (key = 0; key < keys.keys.size(); ++key) {
        const Key& k = keys.keys[key];
        Args args;
        args.reserve(k.params.size() + 2);
        // The order is fixed by the SQL from keyOf: ?1 is the id, ?2 the updated_at, and the key's
        // columns follow from ?3.
        args << values[keys.id] << values[keys.updatedAt];
        for (const int i : k.params) args << values[i];
        if (const OptRow other = db_.first(k.sql, args)) return other->text(QStringLiteral("id"));
    }
    return std::nullopt;
}

bool PulledKeyCheck::clashes(const Tbl& t, const Args& values) {
    int key = 0;
    return otherOf(t, values, key).has_value();
}

// Does not return: it throws PulledKeyClash, or a logic error when there is no clash. The search
// is run again here, so call it while the other row is still in the database.
void PulledKeyCheck::refuse(const Tbl& t, const Args& values) {
    int key = 0;
    const std::optional<QString> otherId = otherOf(t, values, key);
    if (!otherId) throw std::logic_error("A pulled row was refused that takes no other row's key.");
    const Keys& keys = keysOf(t);
    const QList<Col>& cols = keys.cols;
    const Key& k = keys.keys[key];
    const QString kind = kindOf(t.name);
    const QString phrase = keyPhrase(db_, cols, k, values);
    // The suggestion builds on the name of the row to rename.
    const auto example = [&](const QString& base) {
        return k.example < 0 ? QString() : QStringLiteral(" (for example ") + quoted(base + k.suffix) + QLatin1Char(')');
    };
    QString local, pulled;
    if (k.example >= 0) {
        pulled = values[k.example].toString();
        const QString column = cols[k.example].name;
        // The local name is read separately because two values that are equal under the key's
        // expression may still be spelled differently. The result is used without a test since
        // otherOf has just found this row.
        local = db_.first(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + t.name +
                              QStringLiteral(" WHERE id = ?"),
                          {*otherId})
                    ->text(column);
    }
    // For an item this gives: The server sent an item named "Shirt" that this PC already has as
    // another item, so the sync cannot go on. Rename the item on this PC (for example "Shirt 2")
    // and sync again. The second sentence builds its example on the pulled name, as it speaks of
    // rows on another PC.
    throw PulledKeyClash(
        t.name, *otherId,
        QStringLiteral("The server sent ") + withArticle(kind) + QLatin1Char(' ') + phrase +
            QStringLiteral(" that this PC already has as another ") + kind + QStringLiteral(", so the sync cannot go on. ") +
            k.verb + QStringLiteral(" the ") + kind + QStringLiteral(" on this PC") + example(local) +
            QStringLiteral(" and sync again."),
        QStringLiteral("The server sent two ") + plural(kind) + QLatin1Char(' ') + phrase +
            QStringLiteral(", so the sync cannot go on. ") + k.verb +
            QStringLiteral(" one of them on the PC that added it") + example(pulled) +
            QStringLiteral(" and sync again."));
}

// The base class copies the text before here is moved into its member, so what() gives the
// sentence for this PC.
PulledKeyClash::PulledKeyClash(QString table, QString otherId, QString here, QString fromServer)
    : std::runtime_error(here.toStdString()),
      table_(std::move(table)),
      otherId_(std::move(otherId)),
      here_(std::move(here)),
      fromServer_(std::move(fromServer)) {}

// Decided at the time of the call and not when thrown. If the other row is still in the table, the
// user can change it here; if it is gone, the advice is to change one of the two rows on the PC
// that added it. While a pull's own rows are still in the database, such a row counts as local.
QString PulledKeyClash::sentence(AppDb& db) const {
    const Tbl* t = findTable(table_);
    const bool here = t && db.first(QStringLiteral("SELECT 1 FROM ") + t->name + QStringLiteral(" WHERE id = ?"), {otherId_});
    return here ? here_ : fromServer_;
}
