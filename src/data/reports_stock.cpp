// Stock in hand, the goods look-up, the history of one stock bucket, the
// party balances and the look-up of the documents that moves and journal
// lines point at.
#include "reports.h"

#include "accounts.h"
#include "app_db.h"
#include "app_error.h"
#include "balances.h"
#include "numbers.h"
#include "schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }

// Bound ids per statement when reading source documents.
constexpr qsizetype kChunk = 500;
// Documents of one table from which they may be read by their dates.
constexpr qsizetype kByDates = 200;

QString placeholders(qsizetype n) {
    QString s;
    s.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i) s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

}  // namespace

Rows Reports::goodsStock(const QString& stock, const std::optional<QString>& categoryId,
                         const std::optional<QString>& locationId) {
    // The buckets of one stock kind are one range of the totals' key, and
    // they drive the look-ups of their names (CROSS JOIN: with statistics
    // the planner would start from the small master tables and search the
    // totals once per location, size and category). Rows
    // of equal names and size order come in the order of the view's groups
    // (location, colour with none first, variant).
    QString sql = QStringLiteral(
        "SELECT st.variant_id, st.location_id, l.name AS location, i.name AS item, g.name AS category, "
        "i.segment, s.name AS size, c.name AS color, ROUND(st.qty_milli / 1000.0, 3) AS qty, st.value "
        "FROM stock_totals st "
        "CROSS JOIN locations l ON l.id = st.location_id "
        "CROSS JOIN variants v ON v.id = st.variant_id CROSS JOIN items i ON i.id = v.item_id "
        "CROSS JOIN categories g ON g.id = i.category_id CROSS JOIN sizes s ON s.id = v.size_id "
        "CROSS JOIN colors c ON c.id = v.color_id "
        "WHERE st.unit_id = ? AND st.stock = ? AND st.qty_milli <> 0");
    Args args{unit(), stock};
    if (locationId) {
        sql += QStringLiteral(" AND st.location_id = ?");
        args << *locationId;
    }
    if (categoryId) {
        sql += QStringLiteral(" AND i.category_id = ?");
        args << *categoryId;
    }
    sql += QStringLiteral(" ORDER BY i.name, s.sort_order, c.name, l.name, st.location_id, st.color_id, "
                          "st.variant_id");
    return _q(sql, args);
}

void Reports::goodsBuckets(const QString& stock, const std::optional<QString>& locationId,
                           const std::function<void(const Cells&)>& each) {
    // One range of the totals' key, as goodsStock reads it.
    QString sql = QStringLiteral("SELECT variant_id, location_id, color_id, qty_milli, value FROM stock_totals "
                                 "WHERE unit_id = ? AND stock = ? AND qty_milli <> 0");
    Args args{unit(), stock};
    if (locationId) {
        sql += QStringLiteral(" AND location_id = ?");
        args << *locationId;
    }
    db_.each(sql, args, each);
}

Rows Reports::materialStock() {
    // Buckets that still count a live move; ties come in the view's order.
    return _q(QStringLiteral(
                  "SELECT st.location_id, NULLIF(st.color_id, '') AS color_id, st.material_id, "
                  "mat.name AS material, c.name AS color, mat.uom, mat.min_qty, ROUND(st.qty_milli / 1000.0, 3) AS qty, st.value, "
                  "CASE WHEN ROUND(st.qty_milli / 1000.0, 3) <= mat.min_qty THEN 1 ELSE 0 END AS is_low "
                  "FROM stock_totals st CROSS JOIN materials mat ON mat.id = st.material_id "
                  "LEFT JOIN colors c ON c.id = st.color_id "
                  "WHERE st.unit_id = ? AND st.stock = 'material' AND st.moves > 0 "
                  "ORDER BY mat.name, c.name, st.location_id, st.material_id, st.color_id"),
              {unit()});
}

Rows Reports::goods(const QString& locationId, const GoodsFilter& filter) {
    // The ready pieces of each variant at the location are one range of the
    // totals' key, less the moves of a document left out, read by their
    // source id; a barcode is one search of the variants' (unit_id,
    // barcode) key.
    const QString u = unit();
    QString sql = QStringLiteral(
        "SELECT v.id, v.item_id, v.barcode, i.name AS item, s.name AS size, c.name AS color, "
        "i.wholesale_price, i.retail_price, v.is_active * i.is_active AS is_active, "
        "(SELECT TOTAL(st.qty_milli) / 1000.0 FROM stock_totals st WHERE st.unit_id = ? AND st.stock = 'ready' "
        "AND st.variant_id = v.id AND st.location_id = ?)");
    Args args{u, locationId};
    if (filter.without) {
        sql += QStringLiteral(" - (SELECT TOTAL(sm.qty) FROM stock_moves sm WHERE sm.source_id = ? "
                              "AND sm.variant_id = v.id AND sm.stock = 'ready' AND sm.location_id = ? "
                              "AND sm.is_void = 0 AND (") +
               balances::counted(QStringLiteral("stock_moves"), QStringLiteral("sm")) + QStringLiteral("))");
        args << *filter.without << locationId;
    }
    sql += QStringLiteral(" AS qty FROM variants v JOIN items i ON i.id = v.item_id "
                          "JOIN sizes s ON s.id = v.size_id JOIN colors c ON c.id = v.color_id WHERE v.unit_id = ?");
    args << u;
    if (filter.barcode) {
        sql += QStringLiteral(" AND v.barcode = ?");
        args << *filter.barcode;
    }
    if (filter.variants) {
        sql += QStringLiteral(" AND v.id IN (SELECT value FROM json_each(?))");
        args << QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*filter.variants)).toJson(QJsonDocument::Compact));
    }
    // The variant's id orders rows of equal names, so that every read gives
    // one order.
    sql += QStringLiteral(" ORDER BY lower(i.name), lower(c.name), s.sort_order, v.id");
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

QHash<QString, Row> Reports::sources(const Rows& rows, const QStringList& columns, Missing missing) {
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

    // The columns read of each table (names from the catalogue).
    QHash<QString, QString> selects;
    for (const QString& t : tables) {
        QString select = columns.isEmpty() ? QStringLiteral("*") : QStringLiteral("id");
        for (const QString& c : columns) {
            if (!findTable(t)->hasColumn(c)) {
                if (missing == Missing::skip) continue;
                throw AppError(QStringLiteral("Unknown column ") + c + QStringLiteral(" of ") + t +
                               QStringLiteral("."));
            }
            if (c != QLatin1String("id")) select += QStringLiteral(", ") + c;
        }
        selects.insert(t, select);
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
            for (const Row& doc : _q(QStringLiteral("SELECT ") + selects.value(table) + QStringLiteral(" FROM ") + table +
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

void Reports::eachDocument(const QString& table, const QList<QByteArray>& ids, const QString& from,
                           const QString& to, const QStringList& columns, Missing missing,
                           const std::function<void(const Cells&, qsizetype)>& fn) {
    if (!isDocumentTable(table) || !findTable(table))
        throw AppError(QStringLiteral("An entry points to an unknown document table (") + table +
                       QStringLiteral(")."));
    const Tbl* info = findTable(table);
    QString select = QStringLiteral("SELECT id");
    for (const QString& c : columns) {
        if (c == QLatin1String("id") || info->hasColumn(c)) {
            select += QStringLiteral(", ") + c;
        } else if (missing == Missing::skip) {
            select += QStringLiteral(", NULL");
        } else {
            throw AppError(QStringLiteral("Unknown column ") + c + QStringLiteral(" of ") + table +
                           QStringLiteral("."));
        }
    }
    // The table name was checked against the catalogue above.
    select += QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ");

    // Each entry is found by a hash of its id (a number held in the table,
    // not a text beside it), the entries of one hash chained from the last
    // one; an entry is handed on when its own id matches.
    const size_t seed = QHashSeed::globalSeed();
    QHash<size_t, qsizetype> last;
    last.reserve(ids.size());
    QList<qsizetype> before(ids.size(), -1);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto it = last.find(qHash(QByteArrayView(ids[i]), seed));
        if (it == last.end()) {
            last.insert(qHash(QByteArrayView(ids[i]), seed), i);
        } else {
            before[i] = *it;
            *it = i;
        }
    }
    QList<bool> taken(ids.size(), false);
    qsizetype left = ids.size();
    const auto take = [&](const Cells& c) {
        const QByteArrayView id = c.text(0);
        const auto it = last.constFind(qHash(id, seed));
        if (it == last.cend()) return;
        for (qsizetype i = *it; i >= 0; i = before[i]) {
            const QByteArray& mine = ids[i];
            if (taken[i] || mine.size() != id.size() ||
                std::memcmp(mine.constData(), id.data(), size_t(id.size())) != 0)
                continue;
            fn(c, i);
            taken[i] = true;
            --left;
        }
    };

    // Hundreds of documents that are a good part of their period's are one
    // range of the (unit_id, doc_date) index, read in order, rather than as
    // many searches by id (each of which costs some reads of the range).
    if (!from.isEmpty() && left >= kByDates && info->hasColumn(QStringLiteral("doc_date")) &&
        info->indexes.contains(QStringLiteral("unit_id, doc_date"))) {
        const QString range = QStringLiteral("unit_id = ? AND doc_date >= ? AND doc_date <= ?");
        const Args args{unit(), from, to};
        if (left * 4 >= db_.intOf(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + range, args))
            _each(select + range, args, take);
    }
    if (left > 0) {
        QList<QByteArray> rest;
        QSet<QByteArray> asked;
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (!taken[i] && !asked.contains(ids[i])) {
                asked.insert(ids[i]);
                rest << ids[i];
            }
        for (qsizetype at = 0; at < rest.size(); at += kChunk) {
            const qsizetype n = std::min(kChunk, rest.size() - at);
            Args args;
            args.reserve(n);
            for (qsizetype i = at; i < at + n; ++i) args << QString::fromUtf8(rest[i]);
            _each(select + QStringLiteral("id IN (") + placeholders(n) + QLatin1Char(')'), args, take);
        }
    }
    if (left > 0) throw AppError(QStringLiteral("Record not found (") + table + QStringLiteral(")."));
}

// The parties drive the balance queries (CROSS JOIN keeps that order): each
// party's lines are one search of the journal's (party_id, account_code)
// index, and lines without a party, most of the journal, are never read.
Rows Reports::payables() {
    return _q(QStringLiteral("SELECT s.id, s.name, s.phone, SUM(j.credit) - SUM(j.debit) AS balance "
                             "FROM suppliers s CROSS JOIN journal_lines j ON j.party_id = s.id "
                             "WHERE j.account_code = ? AND j.is_void = 0") +
              QStringLiteral(" AND (") + balances::counted(QStringLiteral("journal_lines"), QStringLiteral("j")) + QLatin1Char(')') +
              QStringLiteral(" GROUP BY s.id, s.name, s.phone HAVING SUM(j.credit) <> SUM(j.debit) "
                             "ORDER BY balance DESC, s.name"),
              {QString(account::kPayable)});
}

Rows Reports::receivables() {
    return _q(QStringLiteral("SELECT c.id, c.name, c.phone, SUM(j.debit) - SUM(j.credit) AS balance "
                             "FROM customers c CROSS JOIN journal_lines j ON j.party_id = c.id "
                             "WHERE j.account_code = ? AND j.is_void = 0") +
              QStringLiteral(" AND (") + balances::counted(QStringLiteral("journal_lines"), QStringLiteral("j")) + QLatin1Char(')') +
              QStringLiteral(" GROUP BY c.id, c.name, c.phone HAVING SUM(j.debit) <> SUM(j.credit) "
                             "ORDER BY balance DESC, c.name"),
              {QString(account::kReceivable)});
}

Rows Reports::staffBalances() {
    Rows rows = _q(QStringLiteral(
        "SELECT s.id, s.name, s.is_active, "
        "(SELECT COALESCE(SUM(j.credit) - SUM(j.debit), 0) FROM journal_lines j "
        "WHERE j.party_id = s.id AND j.account_code = ?1 AND j.is_void = 0") + QStringLiteral(" AND (") + balances::counted(QStringLiteral("journal_lines"), QStringLiteral("j")) + QLatin1Char(')') +
        QStringLiteral(") AS wages_due, "
        "(SELECT COALESCE(SUM(j.debit) - SUM(j.credit), 0) FROM journal_lines j "
        "WHERE j.party_id = s.id AND j.account_code = ?2 AND j.is_void = 0") + QStringLiteral(" AND (") + balances::counted(QStringLiteral("journal_lines"), QStringLiteral("j")) + QLatin1Char(')') +
        QStringLiteral(") AS advance FROM staff s ORDER BY s.name, s.id"),
        {QString(account::kWagesDue), QString(account::kAdvances)});
    for (Row& r : rows)
        r.set(QStringLiteral("net_due"), r.integer(QStringLiteral("wages_due")) - r.integer(QStringLiteral("advance")));
    return rows;
}
