// The production, wages and material-use lists of the report catalogue.
#include "reports.h"

#include "accounts.h"

namespace {

// This unit's cutting and stitching documents of the period, void ones left out.
const QString kWorkInPeriod = QStringLiteral(
    " WHERE d.unit_id = ? AND d.stage IN ('cutting', 'stitching') AND d.doc_date >= ? AND d.doc_date <= ? "
    "AND d.is_void = 0 ");

}  // namespace

// Lines are credited to the worker on their document, since production lines reach staff through
// d.staff_id. Grouping by st.id keeps two workers of the same name on separate rows. The inner
// joins leave out a worker with no such line in the period, so nobody appears with zeros.
Rows Reports::workSummary(const QString& from, const QString& to) {
    // kWorkInPeriod admits two stages alone, so wages equals cut_wages plus stitch_wages: a
    // cutting line of 500 and a stitching line of 800 give 1300. That condition names the alias d
    // and takes unit, From and To in this order, so a query using it must keep both.
    return _q(QStringLiteral("SELECT st.name AS worker, "
                             "SUM(CASE d.stage WHEN 'cutting' THEN l.qty ELSE 0 END) AS cut, "
                             "SUM(CASE d.stage WHEN 'cutting' THEN l.wages ELSE 0 END) AS cut_wages, "
                             "SUM(CASE d.stage WHEN 'stitching' THEN l.qty ELSE 0 END) AS stitch, "
                             "SUM(CASE d.stage WHEN 'stitching' THEN l.wages ELSE 0 END) AS stitch_wages, "
                             "SUM(l.wages) AS wages "
                             "FROM production_docs d JOIN production_lines l ON l.doc_id = d.id "
                             "JOIN staff st ON st.id = d.staff_id") +
                  kWorkInPeriod + QStringLiteral(
                             "GROUP BY st.id, st.name ORDER BY lower(st.name)"),
              {db_.unitId(), from, to});
}

// Gives one row per production line, unsummed. The stage is the caller's, so this query states its
// own conditions instead of using kWorkInPeriod. Both dates are inclusive.
Rows Reports::workDetail(const QString& stage, const std::optional<QString>& staffId, const QString& from,
                         const QString& to) {
    // Without a staffId this binds as NULL, which makes "? IS NULL" true and lets every worker
    // through. It is passed twice because each plain ? is a parameter of its own.
    const QVariant staff = staffId ? QVariant(*staffId) : QVariant();
    // Bundles of 5 with 12 pieces each read "5 x 12", and a line without bundles gets an empty
    // text. Within a date, the creation times keep documents and their lines in order of entry.
    return _q(QStringLiteral("SELECT d.doc_date, d.doc_no, st.name AS worker, i.name AS item, c.name AS color, "
                             "s.name AS size, l.qty, l.rate, l.wages, "
                             "CASE WHEN l.bundles IS NULL THEN '' ELSE l.bundles || ' x ' || l.pcs_per_bundle END "
                             "AS bundle "
                             "FROM production_docs d JOIN production_lines l ON l.doc_id = d.id "
                             "JOIN staff st ON st.id = d.staff_id JOIN variants v ON v.id = l.variant_id "
                             "JOIN items i ON i.id = v.item_id JOIN colors c ON c.id = v.color_id "
                             "JOIN sizes s ON s.id = v.size_id "
                             "WHERE d.unit_id = ? AND d.stage = ? AND d.doc_date >= ? AND d.doc_date <= ? "
                             "AND d.is_void = 0 AND (? IS NULL OR d.staff_id = ?) "
                             "ORDER BY d.doc_date, d.created_at, l.created_at"),
              {db_.unitId(), stage, from, to, staff, staff});
}

// Sets pieces cut and stitched of one variant side by side. Both count work dated in the period,
// so their difference is not the stock still to be stitched: pieces cut earlier may be stitched
// now.
Rows Reports::productionItems(const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT i.name AS item, c.name AS color, s.name AS size, "
                             "SUM(CASE d.stage WHEN 'cutting' THEN l.qty ELSE 0 END) AS cut, "
                             "SUM(CASE d.stage WHEN 'stitching' THEN l.qty ELSE 0 END) AS stitch, "
                             "SUM(l.wages) AS wages "
                             "FROM production_docs d JOIN production_lines l ON l.doc_id = d.id "
                             "JOIN variants v ON v.id = l.variant_id JOIN items i ON i.id = v.item_id "
                             "JOIN colors c ON c.id = v.color_id JOIN sizes s ON s.id = v.size_id") +
                  kWorkInPeriod + QStringLiteral(
                             "GROUP BY v.id, i.name, c.name, s.name, s.sort_order "
                             "ORDER BY lower(i.name), lower(c.name), s.sort_order"),
              {db_.unitId(), from, to});
}

// On the wages due account, opening + earned - debited = closing, provided source is never NULL:
// 200 + 1000 - 700 = 500. An opening_balances line counts as opening even when dated inside the
// period, and is kept out of earned and debited to avoid counting it twice. The join has no lower
// date limit because opening, closing and advance need the earlier lines. COALESCE turns a sum
// with no matching line into 0.
Rows Reports::wagesSheet(const QString& from, const QString& to) {
    // ?1 is the From date, ?2 the To date, ?3 the unit, ?4 the wages due
    // and ?5 the advances account.
    return _q(QStringLiteral(
                  "SELECT st.name AS name, "
                  "COALESCE(SUM(CASE WHEN j.account_code = ?4 AND (j.doc_date < ?1 OR j.source = 'opening_balances') "
                  "THEN j.credit - j.debit END), 0) AS opening, "
                  "COALESCE(SUM(CASE WHEN j.account_code = ?4 AND j.doc_date >= ?1 AND j.source <> 'opening_balances' "
                  "THEN j.credit END), 0) AS earned, "
                  "COALESCE(SUM(CASE WHEN j.account_code = ?5 AND j.doc_date >= ?1 AND j.source = 'payments' "
                  "THEN j.credit END), 0) AS cut, "
                  "COALESCE(SUM(CASE WHEN j.account_code = ?4 AND j.doc_date >= ?1 AND j.source <> 'opening_balances' "
                  "THEN j.debit END), 0) AS debited, "
                  "COALESCE(SUM(CASE WHEN j.account_code = ?4 THEN j.credit - j.debit END), 0) AS closing, "
                  "COALESCE(SUM(CASE WHEN j.account_code = ?5 THEN j.debit - j.credit END), 0) AS advance "
                  "FROM staff st JOIN journal_lines j ON j.party_id = st.id AND j.account_code IN (?5, ?4) "
                  "AND j.doc_date <= ?2 AND j.is_void = 0 "
                  "WHERE st.unit_id = ?3 GROUP BY st.id, st.name ORDER BY lower(st.name)"),
              {from, to, db_.unitId(), QString(account::kWagesDue), QString(account::kAdvances)});
}

// The LEFT JOIN keeps materials used without a colour; they form their own row, which SQLite sorts
// before the named colours. Grouping is by the colour's name, so colours of one material that
// share a name are added together.
Rows Reports::materialUsed(const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT m.name AS material, c.name AS color, m.uom, SUM(l.recipe_qty) AS recipe, "
                             "SUM(l.used_qty) AS used, SUM(l.value) AS value "
                             "FROM production_docs d JOIN production_materials l ON l.doc_id = d.id "
                             "JOIN materials m ON m.id = l.material_id LEFT JOIN colors c ON c.id = l.color_id") +
                  kWorkInPeriod + QStringLiteral(
                             "GROUP BY m.id, m.name, c.name, m.uom ORDER BY lower(m.name), c.name"),
              {db_.unitId(), from, to});
}
