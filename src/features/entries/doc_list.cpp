/*
 * Reads one kind's documents for a period and keeps them in memory, so that searching, hiding void
 * rows and summing need no further query. A read runs the list query, then each part's statement
 * once if there are rows, and writes the grouped values into the rows by document id.
 * DocList::append takes the rows in and fills arrays parallel to them: void flags, money and
 * quantity values. DocList::shown gives places, which are indexes into those rows, and counted and
 * totals work on such places. Places mean nothing once the list has been cleared.
 */
#include "doc_list.h"

#include "core/format.h"
#include "data/app_db.h"
#include "data/schema.h"

#include <QHash>
#include <QThreadPool>
#include <algorithm>
#include <stdexcept>

// --- the rows, without a window ------------------------------------------

QString docSearchKey(const QString& typed) { return typed.trimmed().toLower(); }

// Keeps the year, the month and both dashes of the ISO date and sets the day: 2024-03-17 becomes
// 2024-03-01.
QString monthStart() { return today().left(8) + QStringLiteral("01"); }

QString periodStart(AppDb& db, const DocConfig& config) {
    if (config.module != QLatin1String("OPENING")) return monthStart();
    // The table name is joined into the statement because SQL cannot bind an identifier as an
    // argument, so only a name the catalogue knows gets through.
    if (!findTable(config.table))
        throw std::logic_error("periodStart: not a table of the catalogue: " + config.table.toStdString());
    // Every row of the table counts, void or not; for opening stock every
    // adjustment, whatever its reason.
    const QVariant first =
        db.scalar(QStringLiteral("SELECT MIN(doc_date) FROM ") + config.table +
                      QStringLiteral(" WHERE unit_id = (SELECT value FROM local_settings WHERE key = 'unit_id')"));
    // MIN over no rows still gives one row holding NULL, which stands here for a table without
    // documents.
    return first.isNull() ? monthStart() : first.toString();
}

QString docListSql(const DocConfig& config) {
    static const QString all = QStringLiteral("SELECT d.*");
    const Tbl* table = findTable(config.table);
    // Only a query that begins with exactly this text can be narrowed; any other, or one on a
    // table the catalogue lacks, is used whole.
    if (!config.listSql.startsWith(all) || !table) return config.listSql;
    // These four are needed whatever the kind shows: the parts and fullRow match on id, fullRow
    // reads doc_date again, and append takes is_void.
    QStringList keys{QStringLiteral("id"), QStringLiteral("doc_no"), QStringLiteral("doc_date"),
                     QStringLiteral("is_void")};
    for (const DocCol& c : config.columns) keys << c.key;
    QStringList picked;
    for (const QString& key : keys) {
        // A column the query works out itself keeps its own expression.
        const QString column = QStringLiteral("d.") + key;
        const bool ownExpression = wordAt(config.listSql, QStringLiteral("AS ") + key) >= 0;
        // A key the table lacks is left to the query's own expressions, and one named twice, such
        // as doc_no here and among the kind's columns, is picked once.
        if (table->hasColumn(key) && !ownExpression && !picked.contains(column)) picked << column;
    }
    // What follows "SELECT d.*" stays as it was: the computed columns, FROM and the closing period
    // condition.
    return QStringLiteral("SELECT ") + picked.join(QStringLiteral(", ")) + config.listSql.mid(all.size());
}

namespace {

// The place of each row by its id, found from the UTF-8 bytes of an id as
// a part's statement hands them over: an open-addressing table of the ids'
// hashes (a year of bills is tens of thousands of look-ups).
class IdPlaces {
public:
    IdPlaces(const Rows& rows, qsizetype idPlace) {
        // The size is a power of two and at least twice the number of rows: 20 rows go from 16
        // over 32 to 64 slots. So there are always empty slots, and these are what ends the
        // probing loops.
        size_t size = 16;
        while (size < size_t(rows.size()) * 2) size <<= 1;
        slots_.assign(size, Slot{});
        // With a power of two, masking gives the remainder without a division, and it wraps a
        // probe from the last slot to the first.
        mask_ = size - 1;
        ids_.reserve(rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            ids_ << rows[r].values()[idPlace].toString();
            const quint64 h = hashOf(ids_.last());
            size_t at = h & mask_;
            while (slots_[at].place >= 0) at = (at + 1) & mask_;
            slots_[at] = Slot{h, qsizetype(r)};
        }
    }
    // -1 for an id that no row has.
    qsizetype operator()(QByteArrayView id) const {
        const quint64 h = hashOf(id);
        // Probing starts where the constructor started for this hash and stops at the first empty
        // slot. The hash is compared before the text, so most other ids cost no string comparison.
        for (size_t at = h & mask_; slots_[at].place >= 0; at = (at + 1) & mask_)
            if (slots_[at].hash == h && same(ids_[slots_[at].place], id)) return slots_[at].place;
        return -1;
    }

private:
    struct Slot {
        quint64 hash = 0;
        qsizetype place = -1;
    };
    // FNV-1a over the UTF-8 bytes; an id of ASCII alone is hashed straight
    // from its characters.
    static quint64 hashOf(QByteArrayView bytes) {
        quint64 h = 14695981039346656037ULL;
        for (char c : bytes) h = (h ^ uchar(c)) * 1099511628211ULL;
        return h;
    }
    // Must give the same value as the overload for bytes: rows are entered with this one and
    // looked up with the other. At the first character beyond ASCII the work so far is dropped and
    // the whole id is hashed as UTF-8.
    static quint64 hashOf(const QString& id) {
        quint64 h = 14695981039346656037ULL;
        for (QChar c : id) {
            if (c.unicode() > 127) return hashOf(QByteArrayView(id.toUtf8()));
            h = (h ^ c.unicode()) * 1099511628211ULL;
        }
        return h;
    }
    // Equal lengths allow a comparison character by character without decoding. An id beyond ASCII
    // has more UTF-8 bytes than characters and takes the decoding path below.
    static bool same(const QString& id, QByteArrayView bytes) {
        if (id.size() == bytes.size()) {
            bool ascii = true;
            for (qsizetype i = 0; i < id.size() && ascii; ++i) {
                if (id[i].unicode() > 127) ascii = false;
                else if (id[i].unicode() != uchar(bytes[i])) return false;
            }
            if (ascii) return true;
        }
        return id == QString::fromUtf8(bytes);
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    // The ids by place, kept to tell apart two ids that have the same hash.
    QStringList ids_;
};

// The ORDER BY is appended here, so the statement passed in must end with its period condition. It
// may sort by created_at even when that column is not selected, as the name refers to the table.
Rows readRows(AppDb& db, const DocConfig& config, const QString& sql, const QString& from, const QString& to) {
    Rows rows = db.query(sql + QStringLiteral(" ORDER BY d.doc_date DESC, d.created_at DESC"), {from, to});
    if (config.listParts.isEmpty() || rows.isEmpty()) return rows;

    // The rows of one query share their column names: the parts' columns sit
    // at one place in every row. Each listed document by its id.
    const QStringList names = rows.first().keys();
    const qsizetype n = rows.size();
    // The list query has to select id, since the constructor below reads it from every row at this
    // place.
    const qsizetype idPlace = names.indexOf(QStringLiteral("id"));
    const IdPlaces placeOf(rows, idPlace);

    for (const DocListPart& part : config.listParts) {
        QList<qsizetype> places;
        // The list query already holds a column for each of these; setAt later overwrites its
        // default in place.
        for (const auto& column : part.columns) places << names.indexOf(column.first);
        if (part.names) {
            // Each document's names by the order of its lines; the distinct
            // ones in the order of their first line.
            QHash<qsizetype, QList<QPair<qint64, QString>>> lines;
            db.each(part.sql, {from, to}, [&](const AppDb::Cells& cells) {
                // A line whose document is not among the listed rows is skipped, as it has no row
                // to go to.
                const qsizetype doc = placeOf(cells.text(0));
                if (doc >= 0) lines[doc].append({cells.integer(1), cells.value(2).toString()});
            });
            for (auto it = lines.begin(); it != lines.end(); ++it) {
                // The statement need not sort its lines: (3, Tea), (1, Milk), (5, Milk) ends as
                // "Milk, Tea".
                std::stable_sort(it->begin(), it->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                QStringList distinct;
                for (const auto& [line, name] : *it)
                    if (!distinct.contains(name)) distinct << name;
                rows[it.key()].setAt(places[0], distinct.join(QStringLiteral(", ")));
            }
            continue;
        }
        // SQL's SUM: nulls are skipped; whole numbers give a whole number,
        // else the sum of the values as reals, in row order.
        struct Sum {
            // Without a single non-null value, any stays false and the row keeps the list query's
            // default. Values 2, null and 3 give the whole number 5; 2 and 1.5 give the real 3.5.
            bool any = false, real = false;
            qint64 whole = 0;
            double all = 0;
        };
        const qsizetype cols = part.columns.size();
        // One flat array, row after row: with three columns, column 1 of row 2 is at 2 * 3 + 1 =
        // 7.
        std::vector<Sum> sums(size_t(n * cols));
        db.each(part.sql, {from, to}, [&](const AppDb::Cells& cells) {
            const qsizetype doc = placeOf(cells.text(0));
            if (doc < 0) return;
            for (qsizetype c = 0; c < cols; ++c) {
                // Cell 0 is the document's id, so the part's columns start at cell 1.
                const QVariant x = cells.value(int(c + 1));
                if (x.isNull()) continue;
                Sum& s = sums[size_t(doc * cols + c)];
                s.any = true;
                if (x.typeId() == QMetaType::Double) s.real = true;
                else s.whole += x.toLongLong();
                s.all += x.toDouble();
            }
        });
        for (qsizetype r = 0; r < n; ++r)
            for (qsizetype c = 0; c < cols; ++c) {
                const Sum& s = sums[size_t(r * cols + c)];
                if (s.any) rows[r].setAt(places[c], s.real ? QVariant(s.all) : QVariant(s.whole));
            }
    }
    return rows;
}

}  // namespace

Rows readDocRows(AppDb& db, const DocConfig& config, const QString& from, const QString& to) {
    return readRows(db, config, config.listSql, from, to);
}

Rows readDocListRows(AppDb& db, const DocConfig& config, const QString& from, const QString& to) {
    return readRows(db, config, docListSql(config), from, to);
}

// The summed columns must go as well as their values: append sets them up anew when it starts from
// an empty list, and would otherwise add them twice.
void DocList::clear() {
    rows_.clear();
    names_.reset();
    void_.clear();
    money_.clear();
    qty_.clear();
    search_.clear();
    searchable_ = false;
    all_.clear();
    shown_.clear();
}

void DocList::clearLater() {
    // Nothing but the rows' own values is shared with what stays, and their
    // counts are atomic: the worker frees them alone.
    struct Kept {
        Rows rows;
        RowSearch search;
        QList<int> all, shown;
    };
    // The bulky members are moved out first, so the clear() that follows has little left to free
    // on this thread.
    auto kept = std::make_shared<Kept>(Kept{std::move(rows_), std::move(search_), std::move(all_), std::move(shown_)});
    clear();
    // The closure takes over the one reference, so the rows are freed by the reset on the worker.
    QThreadPool::globalInstance()->start([kept = std::move(kept)]() mutable { kept.reset(); });
}

// The query selects by date, not by id, so the row's whole day is read and searched. A document
// that now has another date is not found either.
Row DocList::fullRow(AppDb& db, const Row& kept) const {
    const QString id = kept.text(QStringLiteral("id"));
    const QString day = kept.text(QStringLiteral("doc_date"));
    for (const Row& r : readDocRows(db, config_, day, day))
        if (r.text(QStringLiteral("id")) == id) return r;
    return kept;
}

void DocList::read(AppDb& db, const QString& from, const QString& to, bool allColumns) {
    // The query comes before clear(), so an exception from it leaves the old rows in place.
    Rows rows = readRows(db, config_, allColumns ? config_.listSql : listSql_, from, to);
    clear();
    append(std::move(rows));
}

qsizetype DocList::readOlder(AppDb& db, const QString& from, const QString& to) {
    Rows rows = readRows(db, config_, listSql_, from, to);
    // Counted before the rows are moved away.
    const qsizetype n = rows.size();
    append(std::move(rows));
    return n;
}

void DocList::append(Rows more) {
    if (more.isEmpty()) return;
    // The place of the first new row; the loops below start there, so a further slice does not
    // recompute the values of earlier rows.
    const qsizetype first = rows_.size();
    // The rows of one read share their names; a later read's rows of the
    // same columns are given the names of the first.
    if (!names_) names_ = std::make_shared<const QStringList>(more.first().keys());
    // Rows are rebuilt on the shared names only if the whole batch has the same columns in the
    // same order; otherwise they keep their own.
    bool same = more.first().keys() == *names_;
    for (qsizetype i = 1; i < more.size() && same; ++i) same = more[i].sharesNamesWith(more.first());
    for (Row& r : more) rows_.append(same ? Row(names_, r.values()) : std::move(r));
    more.clear();

    const qsizetype n = rows_.size();
    const QStringList& names = *names_;
    const Row& shape = rows_.first();
    // Reads by place where the row shares the first row's names, and looks the column up by name
    // where it does not.
    auto valueAt = [&](qsizetype i, const QString& key, qsizetype place) {
        return place >= 0 && rows_[i].sharesNamesWith(shape) ? rows_[i].values()[place] : rows_[i].value(key);
    };
    const QString isVoid = QStringLiteral("is_void");
    const qsizetype voidPlace = names.indexOf(isVoid);
    void_.resize(size_t(n));
    for (qsizetype i = first; i < n; ++i) void_[size_t(i)] = valueAt(i, isVoid, voidPlace).toLongLong() != 0 ? 1 : 0;
    const QList<DocCol>& cols = config_.columns;
    // Made once, in the order of the kind's columns; totals relies on that order to pair them up
    // again.
    if (first == 0)
        for (qsizetype c = 0; c < cols.size(); ++c) {
            if (cols[c].kind == C::money) money_.append(qMakePair(c, std::vector<qint64>()));
            else if (cols[c].kind == C::qty) qty_.append(qMakePair(c, std::vector<double>()));
        }
    for (auto& [c, v] : money_) {
        const qsizetype place = names.indexOf(cols[c].key);
        v.resize(size_t(n));
        for (qsizetype i = first; i < n; ++i) v[size_t(i)] = DocCol::paisaOf(valueAt(i, cols[c].key, place));
    }
    for (auto& [c, v] : qty_) {
        const qsizetype place = names.indexOf(cols[c].key);
        v.resize(size_t(n));
        for (qsizetype i = first; i < n; ++i) v[size_t(i)] = DocCol::qtyOf(valueAt(i, cols[c].key, place));
    }
    all_.resize(n);
    for (qsizetype i = first; i < n; ++i) all_[i] = int(i);
    // Before the first search there is nothing to extend: prepareSearch will index all rows kept
    // by then.
    if (searchable_) search_.add(rows_, first);
}

void DocList::prepareSearch() {
    if (searchable_) return;
    // The search looks at what the table shows: every list column.
    search_.index(rows_, config_.columns);
    searchable_ = true;
}

// The returned list is a member that the next call overwrites, so a caller who needs it longer
// must copy it. An empty key does not build the search texts.
const QList<int>& DocList::shown(const QString& key, bool showVoid) {
    if (!key.isEmpty()) prepareSearch();
    const QList<int>& found = key.isEmpty() ? all_ : search_.matches(key);
    if (showVoid) {
        shown_ = found;
        return shown_;
    }
    shown_.clear();
    shown_.reserve(found.size());
    for (int i : found)
        if (!void_[size_t(i)]) shown_ << i;
    return shown_;
}

int DocList::counted(const QList<int>& places) const {
    int n = 0;
    for (int i : places)
        if (!void_[size_t(i)]) ++n;
    return n;
}

TotalItems DocList::totals(const QList<int>& places) const {
    const QList<DocCol>& cols = config_.columns;
    TotalItems t{qMakePair(QStringLiteral("Entries"), QString::number(counted(places)))};
    // m and q advance with each money and quantity column passed, which keeps them on the matching
    // entries of money_ and qty_.
    qsizetype m = 0, q = 0;
    for (qsizetype c = 0; c < cols.size(); ++c) {
        if (cols[c].kind == C::money) {
            // Money is summed as whole paisa, so no rounding error builds up.
            qint64 sum = 0;
            for (int i : places)
                if (!void_[size_t(i)]) sum += money_[m].second[size_t(i)];
            ++m;
            t << qMakePair(cols[c].label, ::money(sum));
        } else if (cols[c].kind == C::qty) {
            double sum = 0;
            for (int i : places)
                if (!void_[size_t(i)]) sum += qty_[q].second[size_t(i)];
            ++q;
            // Quantity sums are rounded to three decimals before they are shown.
            t << qMakePair(cols[c].label, qtyTotal(sum));
        }
    }
    return t;
}

DocListView readDocList(AppDb& db, const DocConfig& config, const QString& from, const QString& to,
                        const QString& searchKey, bool showVoid) {
    DocList list(config);
    // Every column is read here, so the rows handed out are complete and not just what the list
    // shows.
    list.read(db, from, to, true);
    DocListView v;
    const QList<int> places = list.shown(searchKey, showVoid);
    for (int i : places) {
        const Row& row = list.rows()[i];
        v.rows << row;
        QStringList texts;
        for (const DocCol& c : config.columns) texts << c.show(row);
        v.cells << texts;
    }
    v.counted = list.counted(places);
    v.totals = list.totals(places);
    return v;
}
