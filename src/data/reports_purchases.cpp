// The purchase and stock lists of the report catalogue.
#include "reports.h"

#include "accounts.h"

namespace {

// Signs a purchase for netting: a return counts as minus, any other kind as plus. It reads d.kind,
// so a query using it must give purchases the alias d.
const QString kFactor = QStringLiteral("CASE d.kind WHEN 'return' THEN -1 ELSE 1 END");
// Starts with WHERE and holds three positional placeholders, so it goes after the last join and
// before GROUP BY or ORDER BY, with the arguments bound as unit, first day, last day. Both days
// are included.
const QString kPeriod =
    QStringLiteral(" WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? AND d.is_void = 0");

}  // namespace

// The LEFT JOIN keeps purchases without a supplier, shown as Cash Market. The d.* columns still
// carry the unsigned total; only amount is negative for a return.
Rows Reports::purchaseList(const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT d.*, COALESCE(k.name, 'Cash Market') AS party, ") + kFactor +
                  QStringLiteral(" * d.total AS amount, CASE d.kind WHEN 'credit' THEN 'Credit' WHEN 'cash' THEN 'Cash' "
                                 "ELSE 'Return' END AS kind_name "
                                 "FROM purchases d LEFT JOIN suppliers k ON k.id = d.supplier_id") +
                  kPeriod + QStringLiteral(" ORDER BY d.doc_date, d.created_at"),
              {db_.unitId(), from, to});
}

// Groups by the shown name, so all purchases without a supplier share one row. Credit 500, cash
// 200 and a return of 100 give ret 100 and net 600.
Rows Reports::purchasesBySupplier(const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT COALESCE(k.name, 'Cash Market') AS label, "
                             "SUM(CASE d.kind WHEN 'credit' THEN d.total ELSE 0 END) AS credit, "
                             "SUM(CASE d.kind WHEN 'cash' THEN d.total ELSE 0 END) AS cash, "
                             "SUM(CASE d.kind WHEN 'return' THEN d.total ELSE 0 END) AS ret, "
                             "SUM(") + kFactor + QStringLiteral(" * d.total) AS net "
                             "FROM purchases d LEFT JOIN suppliers k ON k.id = d.supplier_id") +
                  kPeriod + QStringLiteral(" GROUP BY label ORDER BY label"),
              {db_.unitId(), from, to});
}

// Sums the lines, each signed by the kind of its document: 10.5 bought and 2.25 returned leave
// 8.25. ROUND clears the residue of adding fractions, and the LEFT JOIN keeps lines without a
// color.
Rows Reports::purchasesByMaterial(const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT m.name AS material, c.name AS color, m.uom, "
                             "ROUND(SUM(") + kFactor + QStringLiteral(" * l.qty), 3) AS qty, SUM(") + kFactor +
                  QStringLiteral(" * l.amount) AS amount "
                                 "FROM purchases d JOIN purchase_lines l ON l.doc_id = d.id "
                                 "JOIN materials m ON m.id = l.material_id LEFT JOIN colors c ON c.id = l.color_id") +
                  kPeriod + QStringLiteral(" GROUP BY m.id, m.name, c.name, m.uom ORDER BY lower(m.name), c.name"),
              {db_.unitId(), from, to});
}

// Adds up every live payable line to the given day inclusive, with no start date. HAVING drops
// settled suppliers; an overpaid one stays with a negative balance and sorts last: credit 900 less
// debit 1000 is -100.
Rows Reports::supplierBalances(const QString& date) {
    return _q(QStringLiteral("SELECT k.name, k.phone, SUM(j.credit) - SUM(j.debit) AS balance "
                             "FROM journal_lines j JOIN suppliers k ON k.id = j.party_id "
                             "WHERE j.unit_id = ? AND j.account_code = ? AND j.doc_date <= ? AND j.is_void = 0 "
                             "GROUP BY k.id, k.name, k.phone HAVING SUM(j.credit) <> SUM(j.debit) "
                             "ORDER BY balance DESC"),
              {db_.unitId(), QString(account::kPayable), date});
}

// Gives one row per transferred line. Locations are joined twice, since each document names two of
// them, and created_at keeps documents of the same day in order before items and sizes are sorted.
Rows Reports::transferLines(const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT d.doc_date, d.doc_no, fa.name AS from_name, tb.name AS to_name, i.name AS item, "
                             "c.name AS color, s.name AS size, l.qty "
                             "FROM transfers d JOIN transfer_lines l ON l.doc_id = d.id "
                             "JOIN locations fa ON fa.id = d.from_location_id JOIN locations tb ON tb.id = d.to_location_id "
                             "JOIN variants v ON v.id = l.variant_id JOIN items i ON i.id = v.item_id "
                             "JOIN colors c ON c.id = v.color_id JOIN sizes s ON s.id = v.size_id "
                             "WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? AND d.is_void = 0 "
                             "ORDER BY d.doc_date, d.created_at, lower(i.name), s.sort_order"),
              {db_.unitId(), from, to});
}
