#include "master_list.h"

#include "data/schema.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The catalogue's table of a master, refusing anything else before its name
// reaches SQL text.
const Tbl& tableOf(const QString& key) {
    const Tbl* t = findMaster(key) ? findTable(key) : nullptr;
    if (!t) throw AppError("Unknown form: " + key);
    return *t;
}

// The text as QString::toLower gives it. Plain ASCII text (nearly every
// name) is lowered here without the per-letter Unicode look-ups, and a text
// with no capital letter is shared rather than copied.
QString lowered(const QString& text) {
    const qsizetype n = text.size();
    const QChar* in = text.constData();
    bool capital = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        if (c >= 0x80) return text.toLower();
        if (c >= u'A' && c <= u'Z') capital = true;
    }
    if (!capital) return text;
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        o[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return out;
}

// A money text holds only digits, commas, a point and a minus sign, so a
// search with any other character cannot be found in it.
bool couldBeMoney(const QString& key) {
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u',' || u == u'.' || u == u'-')) return false;
    }
    return true;
}

bool isCoded(F kind) { return kind == F::lookup || kind == F::choice || kind == F::flag; }

// The order of SQLite's "ORDER BY lower(name)": its lower() changes only the
// ASCII letters, and texts compare byte by byte in UTF-8, which is the order
// of the code points; a missing name comes first.
//
// Each name becomes a sort key in one shared buffer: its UTF-16 units with
// the ASCII capitals lowered, ranked into code point order and written
// high byte first, so that memcmp gives the order.
struct NameKey {
    bool missing;
    qsizetype offset;  // in the buffer, in bytes
    qsizetype size;    // in bytes
    int row;
};

char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// UTF-16 puts the surrogates of the code points above U+FFFF before
// U+E000..U+FFFF; in UTF-8 (and code point) order they come after.
char16_t ranked(char16_t c) {
    return c >= 0xD800 && c < 0xE000 ? char16_t(c + 0x2000) : c >= 0xE000 ? char16_t(c - 0x800) : c;
}

// Sorts the rows by lower() of their column at namePlace, as the statement's
// ORDER BY would: SQLite's sorter spills a large list to a temporary file,
// which costs more than sorting the rows here. Rows of equal names keep the
// order they were read in.
void sortByLowerName(Rows& rows, qsizetype namePlace) {
    const int n = int(rows.size());
    auto nameOf = [&](int i) -> const QVariant* {
        const QVariantList& v = rows[i].values();
        return namePlace < v.size() && !v[namePlace].isNull() ? &v[namePlace] : nullptr;
    };
    std::vector<NameKey> keys;
    keys.reserve(size_t(n));
    std::vector<unsigned char> buffer;
    for (int i = 0; i < n; ++i) {
        const QVariant* value = nameOf(i);
        if (!value) {
            keys.push_back({true, 0, 0, i});
            continue;
        }
        const QString name = value->toString();
        const qsizetype offset = qsizetype(buffer.size());
        buffer.resize(buffer.size() + size_t(name.size()) * 2);
        unsigned char* out = buffer.data() + offset;
        for (const QChar c : name) {
            const char16_t r = ranked(lowerAscii(c.unicode()));
            *out++ = static_cast<unsigned char>(r >> 8);
            *out++ = static_cast<unsigned char>(r & 0xFF);
        }
        keys.push_back({false, offset, name.size() * 2, i});
    }
    const unsigned char* base = buffer.data();
    std::stable_sort(keys.begin(), keys.end(), [base](const NameKey& a, const NameKey& b) {
        if (a.missing || b.missing) return a.missing && !b.missing;
        const int c = std::memcmp(base + a.offset, base + b.offset, size_t(std::min(a.size, b.size)));
        return c != 0 ? c < 0 : a.size < b.size;
    });
    Rows sorted;
    sorted.reserve(n);
    for (const NameKey& k : keys) sorted.append(std::move(rows[k.row]));
    rows = std::move(sorted);
}

}  // namespace

MasterList::MasterList(AppDb& db, const MasterDef& def) : db_(db), def_(catalogued(def)) {
    for (const FieldDef& f : def_.fields)
        if (f.inList) listFields_.append(&f);
}

void MasterList::read(bool showInactive) {
    const Tbl& table = tableOf(def_.key);
    // Only the columns the list shows: the edit form reads its row again.
    QStringList columns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("is_active")};
    for (const FieldDef* f : listFields_)
        if (!columns.contains(f->key) && table.hasColumn(f->key)) columns << f->key;

    std::vector<Column> listColumns;
    listColumns.reserve(listFields_.size());
    for (const FieldDef* f : listFields_) {
        Column c;
        c.field = f;
        // The statement gives its columns in the order asked for, so each
        // value is taken by its place rather than looked up by name.
        c.place = columns.indexOf(f->key);
        c.coded = isCoded(f->kind);
        if (f->kind == F::lookup && f->lookupTable) {
            const Tbl& other = tableOf(*f->lookupTable);
            for (const Row& r : db_.query("SELECT id, name FROM " + other.name))
                c.names.insert(r.text(QStringLiteral("id")), r.text(QStringLiteral("name")));
        }
        listColumns.push_back(std::move(c));
    }

    QString sql = "SELECT " + columns.join(QStringLiteral(", ")) + " FROM " + table.name;
    if (!showInactive) sql += QStringLiteral(" WHERE is_active = 1");
    // Sizes (a short list) are ordered by the statement; the others by
    // lower(name) once read.
    const bool sizes = table.name == QLatin1String("sizes");
    if (sizes) sql += QStringLiteral(" ORDER BY sort_order, lower(name)");
    Rows rows = db_.query(sql);
    if (!sizes) sortByLowerName(rows, 1);

    QSet<QString> recipes;
    if (def_.key == QLatin1String("items"))
        for (const Row& r : db_.query("SELECT DISTINCT item_id FROM recipe_lines WHERE is_active = 1"))
            recipes.insert(r.text(QStringLiteral("item_id")));

    // Nothing is replaced until every read has succeeded.
    rows_ = std::move(rows);
    columns_ = std::move(listColumns);
    const int n = int(rows_.size());
    active_ = QBitArray(n);
    recipe_ = QBitArray(n);
    for (int i = 0; i < n; ++i) {
        const QVariantList& v = rows_[i].values();
        if (v.size() > 2 && v[2].toLongLong() == 1) active_.setBit(i);
        if (!recipes.isEmpty() && !v.isEmpty() && recipes.contains(v[0].toString())) recipe_.setBit(i);
    }
}

const QVariant& MasterList::valueAt(int i, const Column& column) const {
    static const QVariant missing;
    const QVariantList& v = rows_[i].values();
    return column.place >= 0 && column.place < v.size() ? v[column.place] : missing;
}

QString MasterList::shown(int i, int c) const {
    const Column& column = columns_[size_t(c)];
    return shownText(*column.field, valueAt(i, column), column.names);
}

void MasterList::makeSearchable(const Column& column) const {
    if (column.searchable) return;
    const int n = int(rows_.size());
    if (column.coded) {
        // A look-up's or an option's text follows from the stored text alone
        // (or its absence), so each distinct value is turned into text once.
        // A flag's text follows from its number: it is made for every row,
        // which costs little.
        const bool byValue = column.field->kind != F::flag;
        QHash<QString, int> seen;  // stored value or shown text -> its number
        int nullCode = -1;
        auto codeOf = [&](const QString& key, const QVariant& value) {
            auto it = seen.constFind(key);
            if (it != seen.cend()) return *it;
            const int code = int(column.distinct.size());
            column.distinct.append(lowered(shownText(*column.field, value, column.names)));
            seen.insert(key, code);
            return code;
        };
        column.code.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QVariant& value = valueAt(i, column);
            int code;
            if (!byValue) {
                code = codeOf(shownText(*column.field, value, column.names), value);
            } else if (value.isNull()) {
                if (nullCode < 0) {
                    nullCode = int(column.distinct.size());
                    column.distinct.append(lowered(shownText(*column.field, value, column.names)));
                }
                code = nullCode;
            } else {
                code = codeOf(value.toString(), value);
            }
            column.code.append(code);
        }
    } else {
        column.lower.reserve(n);
        for (int i = 0; i < n; ++i)
            column.lower.append(lowered(shownText(*column.field, valueAt(i, column), column.names)));
    }
    column.searchable = true;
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
    // The columns that may hold the key; for a coded column, which of its
    // texts do.
    struct Probe {
        const Column* column;
        QBitArray hits;
    };
    QList<Probe> probes;
    const bool numeric = couldBeMoney(key);
    for (const Column& c : columns_) {
        if (c.field->kind == F::money && !numeric) continue;
        makeSearchable(c);
        Probe p{&c, {}};
        if (c.coded) {
            p.hits = QBitArray(c.distinct.size());
            for (qsizetype j = 0; j < c.distinct.size(); ++j)
                if (c.distinct[j].contains(key)) p.hits.setBit(j);
            if (p.hits.count(true) == 0) continue;
        }
        probes.append(std::move(p));
    }
    for (int i = 0; i < n; ++i)
        for (const Probe& p : probes)
            if (p.column->coded ? p.hits.testBit(p.column->code[i]) : p.column->lower[i].contains(key)) {
                out.append(i);
                break;
            }
    return out;
}

QString MasterList::emptyText(const QString& key) const {
    if (!key.isEmpty()) return QStringLiteral("Nothing matches your search.");
    return "No " + def_.title.toLower() + " yet.";
}
