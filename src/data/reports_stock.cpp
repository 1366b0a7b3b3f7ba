// Stock in hand, the goods look-up, the history of one stock bucket, the
// party balances and the look-up of the documents that moves and journal
// lines point at.
#include "reports.h"

#include "app_db.h"
#include "app_error.h"
#include "numbers.h"
#include "schema.h"

#include <QSet>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }

// Bound ids per statement when reading source documents.
constexpr qsizetype kChunk = 500;

QString placeholders(qsizetype n) {
    QString s;
    s.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i) s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}


// One stock bucket of goods: its key and its sums.
struct Bucket {
    QByteArray location, color, variant;
    bool hasColor = false;
    double qty = 0;
    qint64 value = 0;
};

// The places of the stock buckets by their keys: an open-addressed table
// of each key's hash and place, the keys themselves kept end to end in one
// block, so that a look-up touches little memory.
class BucketIndex {
public:
    // The place of the key's bucket, and whether the key is new (its place
    // is then the number of keys seen before it).
    std::pair<quint32, bool> find(std::string_view key) {
        if ((size_t(count_) + 1) * 2 > slots_.size()) grow();
        const auto hash = quint32(std::hash<std::string_view>{}(key));
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.place == 0) {
                slot = {hash, count_ + 1};
                starts_.push_back(keys_.size());
                keys_.append(key);
                return {count_++, true};
            }
            if (slot.hash == hash && keyAt(slot.place - 1) == key) return {slot.place - 1, false};
        }
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 place = 0;  // the bucket's place plus one; 0 = empty
    };

    std::string_view keyAt(quint32 place) const {
        const size_t end = place + 1 < starts_.size() ? starts_[place + 1] : keys_.size();
        return std::string_view(keys_).substr(starts_[place], end - starts_[place]);
    }

    void grow() {
        std::vector<Slot> bigger(std::max<size_t>(slots_.size() * 2, 1 << 16));
        const size_t mask = bigger.size() - 1;
        for (const Slot& slot : slots_) {
            if (slot.place == 0) continue;
            size_t i = slot.hash & mask;
            while (bigger[i].place != 0) i = (i + 1) & mask;
            bigger[i] = slot;
        }
        slots_ = std::move(bigger);
    }

    std::vector<Slot> slots_;
    std::string keys_;
    std::vector<size_t> starts_;
    quint32 count_ = 0;
};

QByteArray columnBytes(sqlite3_stmt* st, int i) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

void appendJsonString(QByteArray& out, const QByteArray& s) {
    out += '"';
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += QByteArray("\\u00") + QByteArray::number(c, 16).rightJustified(2, '0');
        } else {
            out += ch;
        }
    }
    out += '"';
}

// The goods buckets of one stock as a JSON array of [location_id,
// variant_id, qty, value], in the order of the view's groups (location,
// colour, variant; no colour first). Each bucket's moves are added in rowid
// order, as SQLite's SUM adds them, so the sums come out the same.
QByteArray bucketSums(sqlite3* db, const QString& unit, const QString& stock,
                      const std::optional<QString>& locationId) {
    const QByteArray sql = locationId
        ? QByteArrayLiteral("SELECT location_id, color_id, variant_id, qty, value FROM stock_moves "
                            "WHERE unit_id = ? AND stock = ? AND location_id = ? AND is_void = 0 "
                            "ORDER BY unit_id, stock, material_id, color_id, rowid")
        : QByteArrayLiteral("SELECT location_id, color_id, variant_id, qty, value FROM stock_moves "
                            "WHERE unit_id = ? AND stock = ? AND is_void = 0 "
                            "ORDER BY unit_id, stock, material_id, color_id, rowid");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(st, sqlite3_finalize);
    const QByteArray u = unit.toUtf8(), s = stock.toUtf8(), l = locationId.value_or(QString()).toUtf8();
    sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, s.constData(), int(s.size()), SQLITE_STATIC);
    if (locationId) sqlite3_bind_text(st, 3, l.constData(), int(l.size()), SQLITE_STATIC);

    std::vector<Bucket> buckets;
    std::vector<double> qtys;
    std::vector<qint64> values;
    BucketIndex at;
    std::string key;
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
        const bool hasColor = sqlite3_column_type(st, 1) != SQLITE_NULL;
        key.clear();
        for (int i : {0, 1, 2}) {
            key.append(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), size_t(sqlite3_column_bytes(st, i)));
            key += '\0';
        }
        key += hasColor ? '1' : '0';
        const auto [place, added] = at.find(key);
        if (added) {
            Bucket b;
            b.location = columnBytes(st, 0);
            b.color = columnBytes(st, 1);
            b.variant = columnBytes(st, 2);
            b.hasColor = hasColor;
            buckets.push_back(std::move(b));
            qtys.push_back(0);
            values.push_back(0);
        }
        // The sums sit apart from the keys: the loop touches little memory.
        qtys[place] += sqlite3_column_double(st, 3);
        if (__builtin_add_overflow(values[place], qint64(sqlite3_column_int64(st, 4)), &values[place]))
            throw DbError(SQLITE_ERROR, QStringLiteral("integer overflow"));
    }
    for (size_t i = 0; i < buckets.size(); ++i) {
        buckets[i].qty = qtys[i];
        buckets[i].value = values[i];
    }

    std::sort(buckets.begin(), buckets.end(), [](const Bucket& a, const Bucket& b) {
        if (a.location != b.location) return a.location < b.location;
        if (a.hasColor != b.hasColor) return !a.hasColor;
        if (a.color != b.color) return a.color < b.color;
        return a.variant < b.variant;
    });
    QByteArray out("[");
    out.reserve(qsizetype(buckets.size()) * 120 + 2);
    char number[40];
    for (const Bucket& b : buckets) {
        if (out.size() > 1) out += ',';
        out += '[';
        appendJsonString(out, b.location);
        out += ',';
        appendJsonString(out, b.variant);
        std::snprintf(number, sizeof number, ",%.17g,", b.qty);
        out += number;
        out += QByteArray::number(b.value);
        out += ']';
    }
    out += ']';
    return out;
}
}  // namespace

Rows Reports::goodsStock(const QString& stock, const std::optional<QString>& categoryId,
                         const std::optional<QString>& locationId) {
    // The buckets are summed here rather than by the view's GROUP BY: that
    // sorts every move of the stock (most of the table) before it adds them
    // up. The moves are read in rowid order within each bucket, the order
    // the view adds them in, so the sums are the same; SQLite then rounds
    // them, joins the names and sorts the few buckets.
    const QByteArray json = bucketSums(db_.handle(), unit(), stock, locationId);
    QString sql = QStringLiteral(
        "SELECT st.variant_id, st.location_id, l.name AS location, i.name AS item, g.name AS category, "
        "i.segment, s.name AS size, c.name AS color, st.qty, st.value "
        "FROM (SELECT b.value ->> 0 AS location_id, b.value ->> 1 AS variant_id, "
        "ROUND(b.value ->> 2, 3) AS qty, b.value ->> 3 AS value FROM json_each(?) b) st "
        "JOIN locations l ON l.id = st.location_id "
        "JOIN variants v ON v.id = st.variant_id JOIN items i ON i.id = v.item_id "
        "JOIN categories g ON g.id = i.category_id JOIN sizes s ON s.id = v.size_id "
        "JOIN colors c ON c.id = v.color_id "
        "WHERE st.qty <> 0");
    Args args{QString::fromUtf8(json)};
    if (categoryId) {
        sql += QStringLiteral(" AND i.category_id = ?");
        args << *categoryId;
    }
    sql += QStringLiteral(" ORDER BY i.name, s.sort_order, c.name, l.name");
    return _q(sql, args);
}

Rows Reports::materialStock() {
    return _q(QStringLiteral(
                  "SELECT st.location_id, st.color_id, st.material_id, mat.name AS material, c.name AS color, "
                  "mat.uom, mat.min_qty, st.qty, st.value, "
                  "CASE WHEN st.qty <= mat.min_qty THEN 1 ELSE 0 END AS is_low "
                  "FROM v_stock st JOIN materials mat ON mat.id = st.material_id "
                  "LEFT JOIN colors c ON c.id = st.color_id "
                  "WHERE st.unit_id = ? AND st.stock = 'material' "
                  "ORDER BY mat.name, c.name"),
              {unit()});
}

Rows Reports::goods(const QString& locationId, const GoodsFilter& filter) {
    // The ready pieces of each variant are one search of the stock moves'
    // (variant_id, stock, location_id) index; a barcode is one search of
    // the variants' (unit_id, barcode) key.
    QString sql = QStringLiteral(
        "SELECT v.id, v.item_id, v.barcode, i.name AS item, s.name AS size, c.name AS color, "
        "i.wholesale_price, i.retail_price, v.is_active * i.is_active AS is_active, "
        "(SELECT TOTAL(sm.qty) FROM stock_moves sm WHERE sm.variant_id = v.id AND sm.stock = 'ready' "
        "AND sm.location_id = ? AND sm.is_void = 0 AND sm.source_id IS NOT ?) AS qty "
        "FROM variants v JOIN items i ON i.id = v.item_id JOIN sizes s ON s.id = v.size_id "
        "JOIN colors c ON c.id = v.color_id WHERE v.unit_id = ?");
    Args args{locationId, opt(filter.without), unit()};
    if (filter.barcode) {
        sql += QStringLiteral(" AND v.barcode = ?");
        args << *filter.barcode;
    }
    sql += QStringLiteral(" ORDER BY lower(i.name), lower(c.name), s.sort_order");
    return _q(sql, args);
}

Rows Reports::stockHistory(const QString& stock, const QString& locationId,
                           const std::optional<QString>& colorId, const std::optional<QString>& materialId,
                           const std::optional<QString>& variantId) {
    // Goods buckets are found by the (variant_id, stock, location_id)
    // index, material buckets by (unit_id, stock, material_id, color_id);
    // the unary + stops statistics steering those to the variant index.
    Rows moves;
    if (variantId) {
        moves = _q(QStringLiteral("SELECT * FROM stock_moves WHERE variant_id = ? AND stock = ? "
                                  "AND location_id = ? AND material_id IS ? AND color_id IS ? AND is_void = 0 "
                                  "ORDER BY doc_date, created_at, rowid"),
                   {*variantId, stock, locationId, opt(materialId), opt(colorId)});
    } else {
        moves = _q(QStringLiteral("SELECT * FROM stock_moves WHERE unit_id = ? AND stock = ? "
                                  "AND material_id IS ? AND color_id IS ? AND location_id = ? "
                                  "AND +variant_id IS NULL AND is_void = 0 "
                                  "ORDER BY doc_date, created_at, rowid"),
                   {unit(), stock, opt(materialId), opt(colorId), locationId});
    }

    const QHash<QString, Row> docs = sources(moves, {QStringLiteral("doc_no")});
    Rows out;
    out.reserve(moves.size());
    double balance = 0;
    for (Row r : moves) {
        r.set(QStringLiteral("doc_no"), docs.value(r.text(QStringLiteral("source_id"))).value(QStringLiteral("doc_no")));
        balance = q3(balance + r.real(QStringLiteral("qty")));
        r.set(QStringLiteral("balance"), balance);
        out << r;
    }
    std::reverse(out.begin(), out.end());  // newest first
    return out;
}

QHash<QString, Row> Reports::sources(const Rows& rows, const QStringList& columns) {
    // Ids per table, each id once, tables in the order first met.
    QStringList tables;
    QHash<QString, QStringList> ids;
    QSet<QString> seen;
    for (const Row& r : rows) {
        if (r.isNull(QStringLiteral("source"))) continue;  // a ledger's opening row
        const QString table = r.text(QStringLiteral("source"));
        const QString id = r.text(QStringLiteral("source_id"));
        if (!isDocumentTable(table) || !findTable(table))
            throw AppError(QStringLiteral("An entry points to an unknown document table (") + table +
                           QStringLiteral(")."));
        if (!ids.contains(table)) tables << table;
        if (seen.contains(table + QLatin1Char('\n') + id)) continue;
        seen.insert(table + QLatin1Char('\n') + id);
        ids[table] << id;
    }

    QString select = QStringLiteral("*");
    if (!columns.isEmpty()) {
        select = QStringLiteral("id");
        for (const QString& c : columns) {
            for (const QString& t : tables)
                if (!findTable(t)->hasColumn(c))
                    throw AppError(QStringLiteral("Unknown column ") + c + QStringLiteral(" of ") + t +
                                   QStringLiteral("."));
            if (c != QLatin1String("id")) select += QStringLiteral(", ") + c;
        }
    }

    QHash<QString, Row> out;
    for (const QString& table : tables) {
        const QStringList& wanted = ids[table];
        qsizetype found = 0;
        for (qsizetype at = 0; at < wanted.size(); at += kChunk) {
            const QStringList chunk = wanted.mid(at, kChunk);
            Args args;
            for (const QString& id : chunk) args << id;
            // The table name was checked against the catalogue above.
            for (const Row& doc : _q(QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + table +
                                         QStringLiteral(" WHERE id IN (") + placeholders(chunk.size()) +
                                         QStringLiteral(")"),
                                     args)) {
                out.insert(doc.text(QStringLiteral("id")), doc);
                ++found;
            }
        }
        if (found < wanted.size())
            throw AppError(QStringLiteral("Record not found (") + table + QStringLiteral(")."));
    }
    return out;
}

// The parties drive the balance queries (CROSS JOIN keeps that order): each
// party's lines are one search of the journal's (party_id, account_code)
// index, and lines without a party, most of the journal, are never read.
Rows Reports::payables() {
    return _q(QStringLiteral("SELECT s.id, s.name, s.phone, SUM(j.credit) - SUM(j.debit) AS balance "
                             "FROM suppliers s CROSS JOIN journal_lines j ON j.party_id = s.id "
                             "WHERE j.account_code = '2000' AND j.is_void = 0 "
                             "GROUP BY s.id, s.name, s.phone HAVING SUM(j.credit) <> SUM(j.debit) "
                             "ORDER BY balance DESC, s.name"));
}

Rows Reports::receivables() {
    return _q(QStringLiteral("SELECT c.id, c.name, c.phone, SUM(j.debit) - SUM(j.credit) AS balance "
                             "FROM customers c CROSS JOIN journal_lines j ON j.party_id = c.id "
                             "WHERE j.account_code = '1100' AND j.is_void = 0 "
                             "GROUP BY c.id, c.name, c.phone HAVING SUM(j.debit) <> SUM(j.credit) "
                             "ORDER BY balance DESC, c.name"));
}

Rows Reports::staffBalances() {
    Rows rows = _q(QStringLiteral(
        "SELECT s.id, s.name, s.is_active, "
        "(SELECT COALESCE(SUM(j.credit) - SUM(j.debit), 0) FROM journal_lines j "
        "WHERE j.party_id = s.id AND j.account_code = '2100' AND j.is_void = 0) AS wages_due, "
        "(SELECT COALESCE(SUM(j.debit) - SUM(j.credit), 0) FROM journal_lines j "
        "WHERE j.party_id = s.id AND j.account_code = '1300' AND j.is_void = 0) AS advance "
        "FROM staff s ORDER BY s.name, s.id"));
    for (Row& r : rows)
        r.set(QStringLiteral("net_due"), r.integer(QStringLiteral("wages_due")) - r.integer(QStringLiteral("advance")));
    return rows;
}
