/*
 * Checks a database's ledgers against one another with SQL, and takes pictures of its contents
 * that can be compared. brokenInvariants runs its groups of checks one after another, each adding
 * sentences to one shared list, so a single call reports breaks of several rules. The balance
 * tables are checked through a list of query pairs, one reading what a table holds and one working
 * it out again from the live rows. snapshot turns counts, counters and sums into keyed texts,
 * which diff then compares key by key.
 */
#include "invariants.h"

#include "data/balances.h"
#include "data/schema.h"

namespace {

// The condition under which a row of that table counts in the balance
// tables (balances::counted): a row outside the engine's bounds, which an
// older version may have stored, counts nowhere.
QString counts(const char* table) { return QLatin1Char('(') + balances::counted(QString::fromLatin1(table), QString()) + QLatin1Char(')'); }

// One balance table against the GROUP BY of the live rows it sums.
struct BalanceCheck {
    QString table;
    // A GROUP BY gives no row for a group without rows, so an all-zero bucket has to be left out
    // here or it would be reported. A bucket with 0 lines but a sum other than 0 stays in and is
    // reported.
    QString kept;     // the table's rows, leaving out empty buckets that hold nothing
    // Must give as many columns as kept, in the same order: EXCEPT compares them by position, not
    // by name.
    QString grouped;  // the same columns summed from the live rows
};

// The moves that are not transfers per kind of stock, month (or every
// month together) and bucket less its location: the thousandths in and out.
QString monthsOfStock(const QString& month) {
    // month is an SQL expression placed in the text, not a bound value; the constant '' puts all
    // months into one group. Each move is rounded to thousandths before it is summed, so moves of
    // 1.5, 2 and -0.25 give 3500 in and 250 out. Missing ids become '' because the table's side is
    // compared with empty texts, and NULL would not match those.
    return QStringLiteral("SELECT unit_id, stock, ") + month +
           QStringLiteral(", coalesce(material_id, ''), coalesce(color_id, ''), coalesce(variant_id, ''), "
                          "SUM(CASE WHEN q > 0 THEN q ELSE 0 END), SUM(CASE WHEN q < 0 THEN -q ELSE 0 END), COUNT(*) "
                          "FROM (SELECT *, CAST(round(qty * 1000) AS INTEGER) AS q FROM stock_moves "
                          "WHERE is_void = 0 AND source <> 'transfers' AND ") +
           counts("stock_moves") + QStringLiteral(") GROUP BY 1, 2, 3, 4, 5, 6");
}

// The sale_totals query stacks lines and payments with UNION ALL, zeros filling the columns the
// other side has, instead of joining them: a bill of 2 lines and 3 payments sums to 2 and 3, where
// a join of the two would count 6 of each. Its LEFT JOIN keeps lines whose sale is missing, under
// an empty unit and date. stock_month_totals comes twice, since its rows with an empty month hold
// the sum over all months and need a grouping of their own.
QList<BalanceCheck> balanceChecks() {
    return {
        {QStringLiteral("journal_day_totals"),
         QStringLiteral("SELECT unit_id, account_code, doc_date, debit, credit, lines FROM journal_day_totals "
                        "WHERE NOT (lines = 0 AND debit = 0 AND credit = 0)"),
         QStringLiteral("SELECT unit_id, account_code, doc_date, SUM(debit), SUM(credit), COUNT(*) FROM journal_lines "
                        "WHERE is_void = 0 AND ") +
             counts("journal_lines") + QStringLiteral(" GROUP BY 1, 2, 3")},
        {QStringLiteral("journal_month_totals"),
         QStringLiteral("SELECT unit_id, account_code, month, debit, credit, lines FROM journal_month_totals "
                        "WHERE NOT (lines = 0 AND debit = 0 AND credit = 0)"),
         QStringLiteral("SELECT unit_id, account_code, substr(doc_date, 1, 7), SUM(debit), SUM(credit), COUNT(*) "
                        "FROM journal_lines WHERE is_void = 0 AND ") +
             counts("journal_lines") + QStringLiteral(" GROUP BY 1, 2, 3")},
        {QStringLiteral("stock_totals"),
         QStringLiteral("SELECT unit_id, stock, variant_id, location_id, material_id, color_id, qty_milli, value, moves "
                        "FROM stock_totals WHERE NOT (moves = 0 AND qty_milli = 0 AND value = 0)"),
         QStringLiteral("SELECT unit_id, stock, coalesce(variant_id, ''), location_id, coalesce(material_id, ''), "
                        "coalesce(color_id, ''), CAST(round(SUM(qty) * 1000) AS INTEGER), SUM(value), COUNT(*) "
                        "FROM stock_moves WHERE is_void = 0 AND ") +
             counts("stock_moves") + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6")},
        {QStringLiteral("stock_month_totals"),
         QStringLiteral("SELECT unit_id, stock, month, material_id, color_id, variant_id, in_milli, out_milli, moves "
                        "FROM stock_month_totals WHERE month <> '' AND NOT (moves = 0 AND in_milli = 0 AND out_milli = 0)"),
         monthsOfStock(QStringLiteral("substr(doc_date, 1, 7)"))},
        {QStringLiteral("stock_month_totals"),
         QStringLiteral("SELECT unit_id, stock, month, material_id, color_id, variant_id, in_milli, out_milli, moves "
                        "FROM stock_month_totals WHERE month = '' "
                        "AND NOT (moves = 0 AND in_milli = 0 AND out_milli = 0)"),
         monthsOfStock(QStringLiteral("''"))},
        {QStringLiteral("sale_totals"),
         QStringLiteral("SELECT unit_id, doc_date, doc_id, lines, qty, payments, cash, other FROM sale_totals "
                        "WHERE NOT (lines = 0 AND qty = 0 AND payments = 0 AND cash = 0 AND other = 0)"),
         QStringLiteral("SELECT coalesce(h.unit_id, ''), coalesce(h.doc_date, ''), r.doc_id, SUM(r.lines), SUM(r.qty), "
                        "SUM(r.payments), SUM(r.cash), SUM(r.other) FROM ("
                        "SELECT doc_id, 1 AS lines, qty, 0 AS payments, 0 AS cash, 0 AS other FROM sale_lines WHERE ") +
             counts("sale_lines") +
             QStringLiteral(" UNION ALL "
                            "SELECT doc_id, 0, 0, 1, CASE WHEN method = 'cash' THEN amount ELSE 0 END, "
                            "CASE WHEN method <> 'cash' THEN amount ELSE 0 END FROM sale_payments WHERE ") +
             counts("sale_payments") + QStringLiteral(") r LEFT JOIN sales h ON h.id = r.doc_id GROUP BY 1, 2, 3")},
        {QStringLiteral("sale_item_months"),
         QStringLiteral("SELECT unit_id, month, kind, variant_id, rate, qty, amount, cost, lines FROM sale_item_months "
                        "WHERE NOT (lines = 0 AND qty = 0 AND amount = 0 AND cost = 0)"),
         balances::saleItemsGrouped()},
    };
}

// NULL is spelled out, so that a message tells it from an empty text.
QString rowText(const Row& r) {
    QStringList parts;
    for (const auto& e : r.entries()) parts << (e.second.isNull() ? QStringLiteral("NULL") : e.second.toString());
    return parts.join(QLatin1Char(' '));
}

// Each balance table equals the sums of the live rows, both ways: no row of
// the table that the rows do not give, no sum of the rows that the table
// lacks. A bucket whose rows are all gone counts 0 and holds 0.
void checkBalances(AppDb& db, QStringList& broken) {
    for (const BalanceCheck& c : balanceChecks()) {
        // Asked first, because the queries below would fail on a missing table and end the whole
        // check instead of adding a sentence.
        if (db.intOf(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                     {c.table}) == 0) {
            broken << QStringLiteral("no table %1").arg(c.table);
            continue;
        }
        // A bucket with a wrong figure shows up in both directions: if the table holds 5 where the
        // rows give 7, this query returns the row with 5 and the next one the row with 7. LIMIT
        // keeps a widely broken table to five sentences each way.
        for (const Row& r : db.query(c.kept + QStringLiteral(" EXCEPT ") + c.grouped + QStringLiteral(" LIMIT 5")))
            broken << QStringLiteral("%1 holds %2, which the live rows do not give").arg(c.table, rowText(r));
        for (const Row& r : db.query(c.grouped + QStringLiteral(" EXCEPT ") + c.kept + QStringLiteral(" LIMIT 5")))
            broken << QStringLiteral("%1 lacks %2 of the live rows").arg(c.table, rowText(r));
    }
}

}  // namespace

// An empty database passes, as the sums fall back to 0 and the other queries find no rows. The
// bucket query rounds each quantity to three decimals before it is tested, so a floating-point
// remainder such as 0.0000001 counts as an empty bucket, and a value still left in it is reported.
QStringList brokenInvariants(AppDb& db) {
    QStringList broken;
    for (const Row& r : db.query(QStringLiteral("SELECT source_id, diff FROM v_unbalanced")))
        broken << QStringLiteral("unbalanced journal of %1: %2")
                      .arg(r.text(QStringLiteral("source_id")))
                      .arg(r.integer(QStringLiteral("diff")));

    // Each stock account with the text that stock_moves.stock holds for the goods it values.
    const QList<QPair<QString, QString>> accounts{{QStringLiteral("1200"), QStringLiteral("material")},
                                                  {QStringLiteral("1210"), QStringLiteral("wip")},
                                                  {QStringLiteral("1220"), QStringLiteral("ready")}};
    for (const auto& [account, stock] : accounts) {
        // Debits less credits over the whole database, not per unit. Stock coming in is a debit
        // and stock going out a credit, so the balance has to equal the signed values of the moves
        // exactly; 500 in and 200 out leave 300 on both sides.
        const qint64 books = db.intOf(QStringLiteral("SELECT COALESCE(SUM(debit) - SUM(credit), 0) FROM "
                                                     "journal_lines WHERE is_void = 0 AND account_code = ? AND ") +
                                          counts("journal_lines"),
                                      {account});
        const qint64 moves = db.intOf(QStringLiteral("SELECT COALESCE(SUM(value), 0) FROM stock_moves "
                                                     "WHERE is_void = 0 AND stock = ? AND ") +
                                          counts("stock_moves"),
                                      {stock});
        if (books != moves)
            broken << QStringLiteral("account %1 holds %2 but the %3 moves are worth %4")
                          .arg(account)
                          .arg(books)
                          .arg(stock)
                          .arg(moves);
    }

    // The buckets as v_stock sums them, of the rows that count.
    for (const Row& r : db.query(
             QStringLiteral("SELECT * FROM (SELECT stock, location_id, material_id, color_id, variant_id, "
                            "ROUND(SUM(qty), 3) AS qty, SUM(value) AS value FROM stock_moves WHERE is_void = 0 AND ") +
             counts("stock_moves") +
             QStringLiteral(" GROUP BY unit_id, stock, location_id, material_id, color_id, variant_id) "
                            "WHERE qty < 0 OR value < 0 OR (qty = 0 AND value <> 0)")))
        broken << QStringLiteral("bucket %1 %2 %3 at %4 holds %5 worth %6")
                      .arg(r.text(QStringLiteral("stock")),
                           r.text(QStringLiteral("material_id")) + r.text(QStringLiteral("variant_id")),
                           r.text(QStringLiteral("color_id")), r.text(QStringLiteral("location_id")))
                      .arg(r.real(QStringLiteral("qty")))
                      .arg(r.integer(QStringLiteral("value")));

    checkBalances(db, broken);
    return broken;
}

DbSnapshot snapshot(AppDb& db) {
    DbSnapshot s;
    QStringList names;
    for (const Tbl& t : tables()) names << t.name;
    names += localTableNames();
    // A table name cannot be a bound parameter, so it is joined into the text; that holds only
    // while the names come from the program's own lists.
    for (const QString& name : names)  // names from the catalogue
        s.values.insert(QStringLiteral("rows ") + name,
                        QString::number(db.intOf(QStringLiteral("SELECT COUNT(*) FROM ") + name)));
    // In LIKE a bare underscore stands for any one character; escaped, the pattern takes keys that
    // start with "seq_" and not one such as "sequence".
    for (const Row& r : db.query(QStringLiteral(
             "SELECT key, value FROM local_settings WHERE key LIKE 'seq\\_%' ESCAPE '\\'")))
        s.values.insert(r.text(QStringLiteral("key")), r.text(QStringLiteral("value")));
    // A SELECT of scalar subqueries without a FROM gives exactly one row, so the result can be
    // dereferenced even on empty tables. TOTAL gives 0 for no rows where SUM gives NULL. sv counts
    // the voided moves, which shows a move being voided although the number of rows stays the
    // same.
    const Row sums = *db.first(QStringLiteral(
        "SELECT (SELECT TOTAL(qty) FROM stock_moves) AS q, (SELECT TOTAL(value) FROM stock_moves) AS v, "
        "(SELECT TOTAL(debit) FROM journal_lines) AS d, (SELECT COALESCE(MAX(rev), 0) FROM sync_outbox) AS r, "
        "(SELECT COALESCE(SUM(is_void), 0) FROM stock_moves) AS sv"));
    // The "sum " and "rows " prefixes keep these entries apart from the counters, which go in
    // under their own keys.
    for (const auto& e : sums.entries()) s.values.insert(QStringLiteral("sum ") + e.first, e.second.toString());
    return s;
}

QString diff(const DbSnapshot& before, const DbSnapshot& after) {
    QStringList out;
    // Keys of both sides are gathered, those of before first, so an entry that exists on one side
    // only is listed with "(none)" for the other. A changed count reads like "rows sales: 3 -> 4".
    QStringList keys = before.values.keys();
    for (const QString& k : after.values.keys())
        if (!keys.contains(k)) keys << k;
    for (const QString& k : keys)
        if (before.values.value(k) != after.values.value(k))
            out << k + QStringLiteral(": ") + before.values.value(k, QStringLiteral("(none)")) +
                       QStringLiteral(" -> ") + after.values.value(k, QStringLiteral("(none)"));
    return out.join(QLatin1Char('\n'));
}
