// The production and wages reports: worker wise work, work detail, item wise
// production, the wages sheet and the worker ledger.
#include "report_catalogue.h"

#include "core/app.h"

namespace rep {

namespace {

// The keys used below repeat the aliases of the queries, or "paid", which the wages sheet sets
// itself. A renamed alias has to be renamed in the column list as well.
DocCol col(const char* key, const char* label, C kind) {
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

}  // namespace

// One row per worker, with the lines split by stage through CASE sums. The WHERE clause admits
// just the two stages that have columns, so Total Wages equals cutting plus stitching wages: 1200
// and 800 give 2000. A further stage in that list would break this sum unless it got columns of
// its own. Grouping by id keeps two workers of the same name apart.
RepData workSummary(App& app, const RepArgs& a) {
    const Rows rows = app.db().query(
        QStringLiteral("SELECT st.name AS worker, "
                       "SUM(CASE d.stage WHEN 'cutting' THEN l.qty ELSE 0 END) AS cut, "
                       "SUM(CASE d.stage WHEN 'cutting' THEN l.wages ELSE 0 END) AS cut_wages, "
                       "SUM(CASE d.stage WHEN 'stitching' THEN l.qty ELSE 0 END) AS stitch, "
                       "SUM(CASE d.stage WHEN 'stitching' THEN l.wages ELSE 0 END) AS stitch_wages, "
                       "SUM(l.wages) AS wages "
                       "FROM production_docs d JOIN production_lines l ON l.doc_id = d.id "
                       "JOIN staff st ON st.id = d.staff_id "
                       "WHERE d.unit_id = ? AND d.stage IN ('cutting', 'stitching') AND d.doc_date >= ? "
                       "AND d.doc_date <= ? AND d.is_void = 0 "
                       "GROUP BY st.id, st.name ORDER BY lower(st.name)"),
        {app.db().unitId(), a.from, a.to});
    return RepData::one({col("worker", "Worker", C::text), col("cut", "Cutting Pcs", C::qty),
                         col("cut_wages", "Cutting Wages", C::money), col("stitch", "Stitching Pcs", C::qty),
                         col("stitch_wages", "Stitching Wages", C::money), col("wages", "Total Wages", C::money)},
                        rows);
}

RepData workDetail(App& app, const RepArgs& a) {
    const QString stage = a.choice.value_or(QStringLiteral("cutting"));
    // The party is a staff member in this report. When none is given the variant stays null, which
    // switches the worker filter off in the query.
    const QVariant party = a.party ? QVariant(*a.party) : QVariant();
    // The bundle text joins two numbers, so 4 bundles of 12 read "4 x 12", and a line without
    // bundles gets an empty text. Rows are single production lines without any summing, ordered by
    // document and then by the time the line was created.
    const Rows rows = app.db().query(
        QStringLiteral("SELECT d.doc_date, d.doc_no, st.name AS worker, i.name AS item, c.name AS color, "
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
        {app.db().unitId(), stage, a.from, a.to, party, party});
    QList<DocCol> cols{col("doc_date", "Date", C::date), col("doc_no", "No", C::text),
                       col("worker", "Worker", C::text), col("item", "Item", C::text),
                       col("color", "Color", C::text),   col("size", "Size", C::text)};
    // The query always delivers the bundle text, but the column is shown for stitching only. It
    // has to be added here, before the figures, to stand between Size and Pcs.
    if (stage == QLatin1String("stitching")) cols << col("bundle", "Bundles", C::text);
    cols << col("qty", "Pcs", C::qty) << col("rate", "Rate", C::rate) << col("wages", "Wages", C::money);
    return RepData::one(cols, rows);
}

RepData productionItems(App& app, const RepArgs& a) {
    // Grouping is by variant, so a row is one item in one color and size. A piece that was cut and
    // later stitched in the period counts once in each quantity column, so the two should not be
    // added up, while the wages cover both stages. Sizes follow their sort_order and not the
    // alphabet.
    const Rows rows = app.db().query(
        QStringLiteral("SELECT i.name AS item, c.name AS color, s.name AS size, "
                       "SUM(CASE d.stage WHEN 'cutting' THEN l.qty ELSE 0 END) AS cut, "
                       "SUM(CASE d.stage WHEN 'stitching' THEN l.qty ELSE 0 END) AS stitch, "
                       "SUM(l.wages) AS wages "
                       "FROM production_docs d JOIN production_lines l ON l.doc_id = d.id "
                       "JOIN variants v ON v.id = l.variant_id JOIN items i ON i.id = v.item_id "
                       "JOIN colors c ON c.id = v.color_id JOIN sizes s ON s.id = v.size_id "
                       "WHERE d.unit_id = ? AND d.stage IN ('cutting', 'stitching') AND d.doc_date >= ? "
                       "AND d.doc_date <= ? AND d.is_void = 0 "
                       "GROUP BY v.id, i.name, c.name, s.name, s.sort_order "
                       "ORDER BY lower(i.name), lower(c.name), s.sort_order"),
        {app.db().unitId(), a.from, a.to});
    return RepData::one({col("item", "Item", C::text), col("color", "Color", C::text), col("size", "Size", C::text),
                         col("cut", "Cut Pcs", C::qty), col("stitch", "Stitched Pcs", C::qty),
                         col("wages", "Wages", C::money)},
                        rows);
}

RepData wagesSheet(App& app, const RepArgs& a) {
    // ?1 is the From date, ?2 the To date.
    const Rows all = app.db().query(
        QStringLiteral(
            "SELECT st.name AS name, "
            "COALESCE(SUM(CASE WHEN j.account_code = '2100' AND (j.doc_date < ?1 OR j.source = 'opening_balances') "
            "THEN j.credit - j.debit END), 0) AS opening, "
            "COALESCE(SUM(CASE WHEN j.account_code = '2100' AND j.doc_date >= ?1 AND j.source <> 'opening_balances' "
            "THEN j.credit END), 0) AS earned, "
            "COALESCE(SUM(CASE WHEN j.account_code = '1300' AND j.doc_date >= ?1 AND j.source = 'payments' "
            "THEN j.credit END), 0) AS cut, "
            "COALESCE(SUM(CASE WHEN j.account_code = '2100' AND j.doc_date >= ?1 AND j.source <> 'opening_balances' "
            "THEN j.debit END), 0) AS debited, "
            "COALESCE(SUM(CASE WHEN j.account_code = '2100' THEN j.credit - j.debit END), 0) AS closing, "
            "COALESCE(SUM(CASE WHEN j.account_code = '1300' THEN j.debit - j.credit END), 0) AS advance "
            "FROM staff st JOIN journal_lines j ON j.party_id = st.id AND j.account_code IN ('1300', '2100') "
            "AND j.doc_date <= ?2 AND j.is_void = 0 "
            "WHERE st.unit_id = ?3 GROUP BY st.id, st.name ORDER BY lower(st.name)"),
        {a.from, a.to, app.db().unitId()});
    Rows rows;
    // The debits on account 2100 include the part that was held back against advances. That part
    // is read from the payment credits on 1300 and taken off here, leaving what was really paid.
    // With opening 500, earned 3000, debited 2500 and cut 400, paid is 2100, and 500 + 3000 - 400
    // - 2100 gives the closing 1000.
    for (Row r : all) {
        const qint64 paid = r.integer(QStringLiteral("debited")) - r.integer(QStringLiteral("cut"));
        // The debited sum was a helper for the line above and is no column of the report.
        r.remove(QStringLiteral("debited"));
        r.set(QStringLiteral("paid"), paid);
        bool any = false;
        // A person is listed if at least one figure is not zero. Testing closing alone would hide
        // someone who earned 3000 and was paid 3000 in the period. The loop must come after "paid"
        // is set, as it reads that key too.
        for (const char* k : {"opening", "earned", "paid", "closing", "advance", "cut"})
            any = any || r.integer(QString::fromUtf8(k)) != 0;
        if (any) rows << r;
    }
    return RepData::one({col("name", "Name", C::text), col("opening", "Old Balance", C::money),
                         col("earned", "Earned", C::money), col("cut", "Advance Cut", C::money),
                         col("paid", "Paid", C::money), col("closing", "Wages Due", C::money),
                         col("advance", "Advance Left", C::money)},
                        rows);
}

RepData workerLedger(App& app, const RepArgs& a) {
    // Two accounts are passed, the same pair that the wages sheet reads: 2100 for wages and 1300
    // for advances.
    return _ledger(app, a, QStringLiteral("2100"), QStringLiteral("1300"));
}

}  // namespace rep
