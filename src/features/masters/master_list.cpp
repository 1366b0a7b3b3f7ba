#include "master_list.h"

#include "data/schema.h"

namespace {

// The catalogue's table of a master, refusing anything else before its name
// reaches SQL text.
const Tbl& tableOf(const QString& key) {
    const Tbl* t = findMaster(key) ? findTable(key) : nullptr;
    if (!t) throw AppError("Unknown form: " + key);
    return *t;
}

}  // namespace

MasterList::MasterList(AppDb& db, const MasterDef& def) : db_(db), def_(catalogued(def)) {
    for (const FieldDef& f : def_.fields)
        if (f.inList) listFields_.append(&f);
}

void MasterList::read(bool showInactive) {
    const Tbl& table = tableOf(def_.key);
    QHash<QString, LookupNames> names;  // field key -> id -> name
    for (const FieldDef* f : listFields_) {
        if (f->kind != F::lookup || !f->lookupTable) continue;
        const Tbl& other = tableOf(*f->lookupTable);
        LookupNames& map = names[f->key];
        for (const Row& r : db_.query("SELECT id, name FROM " + other.name))
            map.insert(r.text(QStringLiteral("id")), r.text(QStringLiteral("name")));
    }
    // Only the columns the list shows: the edit form reads its row again.
    QStringList columns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("is_active")};
    for (const FieldDef* f : listFields_)
        if (!columns.contains(f->key) && table.hasColumn(f->key)) columns << f->key;
    QString sql = "SELECT " + columns.join(QStringLiteral(", ")) + " FROM " + table.name;
    if (!showInactive) sql += QStringLiteral(" WHERE is_active = 1");
    sql += table.name == QLatin1String("sizes") ? QStringLiteral(" ORDER BY sort_order, lower(name)")
                                                : QStringLiteral(" ORDER BY lower(name)");
    rows_ = db_.query(sql);

    QSet<QString> recipes;
    if (def_.key == QLatin1String("items"))
        for (const Row& r : db_.query("SELECT DISTINCT item_id FROM recipe_lines WHERE is_active = 1"))
            recipes.insert(r.text(QStringLiteral("item_id")));

    const int n = int(rows_.size());
    shown_.clear();
    lower_.clear();
    active_.clear();
    active_.reserve(n);
    recipe_ = QBitArray(n);
    static const LookupNames none;
    // The statement gives its columns in the order asked for, so each value
    // is taken by its place rather than looked up by name in every row.
    static const QVariant missing;
    auto valueAt = [](const Row& r, qsizetype place) -> const QVariant& {
        return place >= 0 && place < r.size() ? r.values()[place] : missing;
    };
    for (const FieldDef* f : listFields_) {
        const auto it = names.constFind(f->key);
        const LookupNames& fieldNames = it == names.cend() ? none : *it;
        const qsizetype place = columns.indexOf(f->key);
        QStringList texts, lowered;
        texts.reserve(n);
        lowered.reserve(n);
        for (const Row& r : rows_) {
            QString t = shownText(*f, valueAt(r, place), fieldNames);
            lowered.append(t.toLower());
            texts.append(std::move(t));
        }
        shown_.append(std::move(texts));
        lower_.append(std::move(lowered));
    }
    for (int i = 0; i < n; ++i) {
        active_.append(valueAt(rows_[i], 2).toLongLong() == 1);
        if (!recipes.isEmpty() && recipes.contains(valueAt(rows_[i], 0).toString())) recipe_.setBit(i);
    }
}

QString MasterList::searchKey(const QString& typed) { return typed.trimmed().toLower(); }

QList<int> MasterList::matches(const QString& key) const {
    QList<int> out;
    out.reserve(rows_.size());
    const int n = int(rows_.size());
    if (key.isEmpty()) {
        for (int i = 0; i < n; ++i) out.append(i);
        return out;
    }
    for (int i = 0; i < n; ++i)
        for (const QStringList& column : lower_)
            if (column[i].contains(key)) {
                out.append(i);
                break;
            }
    return out;
}

QString MasterList::emptyText(const QString& key) const {
    if (!key.isEmpty()) return QStringLiteral("Nothing matches your search.");
    return "No " + def_.title.toLower() + " yet.";
}
