// The sales and recovery lists of the report catalogue, and the counted
// pieces of the daybook.
#include "reports.h"

#include "accounts.h"
#include "balances.h"

QString Reports::_when(const QString& groupBy) {
    return groupBy == QLatin1String("month") ? QStringLiteral("substr(d.doc_date, 1, 7)")
                                             : QStringLiteral("d.doc_date");
}

namespace {

// Returns listed alone keep their own sign; otherwise they count against
// the sales.
QString saleSign(const QString& kind) {
    return kind == QLatin1String("return") ? QString() : QStringLiteral("CASE d.kind WHEN 'return' THEN -1 ELSE 1 END * ");
}
QString saleKindFilter(const QString& kind) {
    return kind == QLatin1String("all") ? QString() : QStringLiteral(" AND d.kind = ?");
}

}  // namespace

Rows Reports::salesItems(const QString& kind, const QString& from, const QString& to) {
    // Whole months from the item month rows; the days at the ends from the
    // lines of the sales of those days, added to the months or taken away
    // from them. Only lines that count in the month rows count here too.
    const balances::Period p = balances::period(from, to);
    const bool one = kind != QLatin1String("all");
    const QString sign = one ? QString() : QStringLiteral("CASE kind WHEN 'return' THEN -1 ELSE 1 END * ");
    // ?1 the unit, ?2 the kind (or NULL for every kind), ?3 and ?4 the
    // months; the days of the start in [?5, ?6] with the sign ?7, of the end
    // in [?8, ?9] with the sign ?10.
    const QString byKind = one ? QStringLiteral(" AND kind = ?2") : QString();
    auto days = [&](const char* a, const char* b, const char* s) {
        return QStringLiteral(" UNION ALL SELECT l.variant_id, l.rate - l.discount, ") + QLatin1String(s) +
               QStringLiteral(" * ") + sign + QStringLiteral("l.qty, ") + QLatin1String(s) + QStringLiteral(" * ") +
               sign + QStringLiteral("l.amount, ") + QLatin1String(s) + QStringLiteral(" * l.cost, ") +
               QLatin1String(s) +
               QStringLiteral(" FROM (SELECT id, kind FROM sales WHERE unit_id = ?1 AND doc_date >= ") +
               QLatin1String(a) + QStringLiteral(" AND doc_date <= ") + QLatin1String(b) +
               QStringLiteral(" AND is_void = 0") + byKind +
               QStringLiteral(") d CROSS JOIN sale_lines l ON l.doc_id = d.id WHERE ") +
               balances::counted(QStringLiteral("sale_lines"), QStringLiteral("l"));
    };
    const QString parts = QStringLiteral("SELECT variant_id, rate, ") + sign + QStringLiteral("qty AS qty, ") + sign +
                          QStringLiteral("amount AS amount, cost, lines FROM sale_item_months WHERE unit_id = ?1 "
                                         "AND month >= ?3 AND month <= ?4") +
                          byKind + days("?5", "?6", "?7") + days("?8", "?9", "?10");
    // The groups drive the look-ups of the names (CROSS JOIN: with or
    // without statistics), the variants and items through the covering
    // indexes of their names; a group whose lines were all taken away is
    // none.
    return _q(QStringLiteral("SELECT i.name AS item, c.name AS color, s.name AS size, g.rate, g.qty, g.amount, "
                             "g.profit FROM (SELECT variant_id, rate, SUM(qty) AS qty, SUM(amount) AS amount, "
                             "SUM(amount) - SUM(cost) AS profit FROM (") +
                  parts +
                  QStringLiteral(") GROUP BY variant_id, rate HAVING SUM(lines) > 0) g "
                                 "CROSS JOIN variants v INDEXED BY names_of_variants ON v.id = g.variant_id "
                                 "CROSS JOIN items i INDEXED BY names_of_items ON i.id = v.item_id "
                                 "CROSS JOIN colors c ON c.id = v.color_id "
                                 "CROSS JOIN sizes s ON s.id = v.size_id "
                                 "ORDER BY lower(i.name), lower(c.name), s.sort_order"),
              {db_.unitId(), one ? QVariant(kind) : QVariant(), p.monthsFrom, p.monthsTo, p.firstFrom, p.firstTo,
               p.firstSign, p.lastFrom, p.lastTo, p.lastSign});
}

qint64 Reports::saleDiscounts(const QString& kind, const QString& from, const QString& to) {
    const QString f = saleSign(kind);
    const QString byKind = saleKindFilter(kind);
    Args args{db_.unitId(), from, to};
    if (!byKind.isEmpty()) args << kind;
    return db_.intOf(QStringLiteral("SELECT SUM(") + f +
                         QStringLiteral("d.discount) FROM sales d WHERE d.unit_id = ? AND d.doc_date >= ? "
                                        "AND d.doc_date <= ? AND d.is_void = 0") + byKind,
                     args);
}

Rows Reports::salesSummary(const QString& groupBy, const QString& from, const QString& to) {
    const QString label = groupBy == QLatin1String("customer") ? QStringLiteral("COALESCE(k.name, 'POS / Cash Counter')")
                                                               : _when(groupBy);
    return _q(QStringLiteral("SELECT ") + label +
                  QStringLiteral(" AS label, COUNT(*) AS bills, "
                                 "SUM(CASE d.kind WHEN 'credit' THEN d.total ELSE 0 END) AS credit, "
                                 "SUM(CASE d.kind WHEN 'pos' THEN d.total ELSE 0 END) AS pos, "
                                 "SUM(CASE d.kind WHEN 'return' THEN d.total ELSE 0 END) AS ret, "
                                 "SUM(CASE d.kind WHEN 'return' THEN -d.total ELSE d.total END) AS net, "
                                 "SUM(CASE d.kind WHEN 'return' THEN -d.total ELSE d.total END) - SUM(d.cost) AS profit "
                                 "FROM sales d LEFT JOIN customers k ON k.id = d.customer_id "
                                 "WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? AND d.is_void = 0 "
                                 "GROUP BY label ORDER BY label"),
              {db_.unitId(), from, to});
}

namespace {

// The recoveries of the period, of one customer or of all: ?2 the unit,
// ?3 and ?4 the period, ?5 the customer or NULL.
const QString kRecoveries = QStringLiteral(
    " FROM payments d JOIN customers k ON k.id = d.customer_id "
    "WHERE d.unit_id = ?2 AND d.kind = 'customer_receipt' AND d.doc_date >= ?3 AND d.doc_date <= ?4 "
    "AND d.is_void = 0 AND (?5 IS NULL OR d.customer_id = ?5)");

}  // namespace

Rows Reports::recoveryList(const std::optional<QString>& customerId, const QString& from, const QString& to) {
    // ?1 is the cash account.
    return _q(QStringLiteral("SELECT d.*, k.name AS party, CASE d.account_code WHEN ?1 THEN 'Cash' ELSE 'Bank' END "
                             "AS via") + kRecoveries + QStringLiteral(" ORDER BY d.doc_date, d.created_at"),
              {QString(account::kCash), db_.unitId(), from, to, customerId ? QVariant(*customerId) : QVariant()});
}

Rows Reports::recoveryTotals(const QString& groupBy, const std::optional<QString>& customerId, const QString& from,
                             const QString& to) {
    const QString label = groupBy == QLatin1String("customer") ? QStringLiteral("k.name") : _when(groupBy);
    // ?1 is the cash account, ?6 the bank.
    return _q(QStringLiteral("SELECT ") + label +
                  QStringLiteral(" AS label, COUNT(*) AS entries, SUM(d.amount) AS amount, "
                                 "SUM(CASE d.account_code WHEN ?1 THEN d.amount ELSE 0 END) AS cash, "
                                 "SUM(CASE d.account_code WHEN ?6 THEN d.amount ELSE 0 END) AS bank") +
                  kRecoveries + QStringLiteral(" GROUP BY label ORDER BY label"),
              {QString(account::kCash), db_.unitId(), from, to, customerId ? QVariant(*customerId) : QVariant(),
               QString(account::kBank)});
}

Rows Reports::customerBalances(const QString& date) {
    return _q(QStringLiteral(
                  "SELECT k.name, k.phone, b.balance, "
                  "(SELECT MAX(s.doc_date) FROM sales s WHERE s.customer_id = k.id AND s.kind = 'credit' "
                  "AND s.is_void = 0 AND s.doc_date <= ?1) AS s, "
                  "(SELECT MAX(p.doc_date) FROM payments p WHERE p.customer_id = k.id AND p.is_void = 0 "
                  "AND p.doc_date <= ?1) AS p "
                  "FROM (SELECT party_id, SUM(debit) - SUM(credit) AS balance FROM journal_lines "
                  "WHERE unit_id = ?2 AND account_code = ?3 AND doc_date <= ?1 AND is_void = 0 "
                  "GROUP BY party_id) b JOIN customers k ON k.id = b.party_id "
                  "WHERE b.balance <> 0 ORDER BY b.balance DESC"),
              {date, db_.unitId(), QString(account::kReceivable)});
}

qint64 Reports::salePieces(const QString& kind, const QString& day) {
    return db_.intOf(QStringLiteral("SELECT SUM(l.qty) FROM sales d JOIN sale_lines l ON l.doc_id = d.id "
                                    "WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? "
                                    "AND d.is_void = 0 AND d.kind = ?"),
                     {db_.unitId(), day, day, kind});
}
