// The sales and recovery reports: item wise sale, sale summary, recovery,
// receivables and the customer ledger.
#include "report_catalogue.h"

#include "core/app.h"
#include "core/format.h"

namespace rep {

namespace {

DocCol col(const char* key, const char* label, C kind) {
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

// Heading of the first column in the grouped reports; a missing choice and any key but month or
// customer, such as day, give Date.
QString groupHeading(const std::optional<QString>& choice) {
    if (choice == QStringLiteral("month")) return QStringLiteral("Month");
    if (choice == QStringLiteral("customer")) return QStringLiteral("Customer");
    return QStringLiteral("Date");
}

}  // namespace

// Sums sale lines per variant and net rate, so one variant sold at 100 and at 90 takes two rows.
// Both end dates are included and void documents are left out.
RepData salesItems(App& app, const RepArgs& a) {
    const QString choice = a.choice.value_or(QStringLiteral("all"));
    const bool returns = choice == QLatin1String("return");
    // This factor goes before the summed columns so that returns count against sales: 5 sold and 2
    // returned at one rate give a quantity of 3. For returns alone it is empty, and the figures
    // keep their stored sign.
    const QString f = returns ? QString() : QStringLiteral("CASE d.kind WHEN 'return' THEN -1 ELSE 1 END * ");
    const QString kind = choice == QLatin1String("all") ? QString() : QStringLiteral(" AND d.kind = ?");
    Args args{app.db().unitId(), a.from, a.to};
    // The choice is bound as the last value because the kind condition ends the WHERE clause in
    // both queries below; for "all" neither the condition nor the value is added.
    if (!kind.isEmpty()) args << choice;

    const Rows rows = app.db().query(
        QStringLiteral("SELECT i.name AS item, c.name AS color, s.name AS size, l.rate - l.discount AS rate, "
                       "SUM(") + f + QStringLiteral("l.qty) AS qty, SUM(") + f +
            QStringLiteral("l.amount) AS amount, SUM(") + f +
            QStringLiteral("l.amount) - SUM(l.cost) AS profit "
                           "FROM sales d JOIN sale_lines l ON l.doc_id = d.id "
                           "JOIN variants v ON v.id = l.variant_id JOIN items i ON i.id = v.item_id "
                           "JOIN colors c ON c.id = v.color_id JOIN sizes s ON s.id = v.size_id "
                           "WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? AND d.is_void = 0") +
            kind +
            QStringLiteral(" GROUP BY v.id, i.name, c.name, s.name, s.sort_order, l.rate - l.discount "
                           "ORDER BY lower(i.name), lower(c.name), s.sort_order"),
        args);
    // Bill discounts belong to the document, so they are summed without joining the lines; in the
    // joined query a discount of 50 on a bill of three lines would count as 150.
    const qint64 discounts = app.db().intOf(
        QStringLiteral("SELECT SUM(") + f +
            QStringLiteral("d.discount) FROM sales d WHERE d.unit_id = ? AND d.doc_date >= ? "
                           "AND d.doc_date <= ? AND d.is_void = 0") + kind,
        args);

    QList<DocCol> cols{col("item", "Item", C::text), col("color", "Color", C::text), col("size", "Size", C::text),
                       col("qty", "Qty", C::qty),    col("rate", "Rate", C::rate),   col("amount", "Amount", C::money)};
    if (!returns) cols << col("profit", "Profit", C::money);
    LabelValues extra;
    if (discounts != 0) {
        qint64 amount = 0;
        // The net figure starts from the rows already shown: amounts of 600 and 400 with discounts
        // of 50 give 950.
        for (const Row& r : rows) amount += r.integer(QStringLiteral("amount"));
        extra << qMakePair(QStringLiteral("Bill discounts"), QStringLiteral("-") + money(discounts));
        extra << qMakePair(QStringLiteral("Net sale"), QStringLiteral("Rs ") + money(amount - discounts));
    }
    return RepData::one(cols, rows, extra);
}

RepData salesSummary(App& app, const RepArgs& a) {
    const std::optional<QString> choice = a.choice.value_or(QStringLiteral("day"));
    // Sales without a customer survive the LEFT JOIN with a null name, which COALESCE turns into
    // one shared label; other choices take their label expression from _when.
    const QString label = choice == QStringLiteral("customer") ? QStringLiteral("COALESCE(k.name, 'POS / Cash Counter')")
                                                               : _when(choice);
    // Returns have a column of their own and are also taken off the net: credit 1000, pos 500 and
    // returns 200 give 1300.
    const Rows rows = app.db().query(
        QStringLiteral("SELECT ") + label +
            QStringLiteral(" AS label, COUNT(*) AS bills, "
                           "SUM(CASE d.kind WHEN 'credit' THEN d.total ELSE 0 END) AS credit, "
                           "SUM(CASE d.kind WHEN 'pos' THEN d.total ELSE 0 END) AS pos, "
                           "SUM(CASE d.kind WHEN 'return' THEN d.total ELSE 0 END) AS ret, "
                           "SUM(CASE d.kind WHEN 'return' THEN -d.total ELSE d.total END) AS net, "
                           "SUM(CASE d.kind WHEN 'return' THEN -d.total ELSE d.total END) - SUM(d.cost) AS profit "
                           "FROM sales d LEFT JOIN customers k ON k.id = d.customer_id "
                           "WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? AND d.is_void = 0 "
                           "GROUP BY label ORDER BY label"),
        {app.db().unitId(), a.from, a.to});
    const QList<DocCol> cols{
        {QStringLiteral("label"), groupHeading(choice), C::text}, col("bills", "Bills", C::qty),
        col("credit", "Credit Sale", C::money), col("pos", "POS Sale", C::money), col("ret", "Returns", C::money),
        col("net", "Net Sale", C::money),       col("profit", "Gross Profit", C::money)};
    return RepData::one(cols, _named(rows, choice));
}

RepData recoveries(App& app, const RepArgs& a) {
    const std::optional<QString> choice = a.choice.value_or(QStringLiteral("list"));
    // Without a picked customer this stays a null value, which makes the last condition of the
    // query true for each row; it is bound twice because that condition has two placeholders.
    const QVariant party = a.party ? QVariant(*a.party) : QVariant();
    const Args args{app.db().unitId(), a.from, a.to, party, party};
    // Shared by the list and the grouped query, so both cover the same receipts and take the same
    // args in the same order.
    const QString from = QStringLiteral(
        " FROM payments d JOIN customers k ON k.id = d.customer_id "
        "WHERE d.unit_id = ? AND d.kind = 'customer_receipt' AND d.doc_date >= ? AND d.doc_date <= ? "
        "AND d.is_void = 0 AND (? IS NULL OR d.customer_id = ?)");
    if (choice == QStringLiteral("list")) {
        const Rows rows = app.db().query(
            QStringLiteral("SELECT d.*, k.name AS party, CASE d.account_code WHEN '1000' THEN 'Cash' ELSE 'Bank' END "
                           "AS via") + from + QStringLiteral(" ORDER BY d.doc_date, d.created_at"),
            args);
        return RepData::one({col("doc_date", "Date", C::date), col("doc_no", "No", C::text),
                             col("party", "Customer", C::text), col("via", "Cash / Bank", C::text),
                             col("notes", "Notes", C::text), col("amount", "Amount", C::money)},
                            rows);
    }
    const QString label = choice == QStringLiteral("customer") ? QStringLiteral("k.name") : _when(choice);
    // Cash and bank test for the codes 1000 and 1010 while amount sums each receipt, so Total
    // equals their sum as long as receipts use these two accounts.
    const Rows rows = app.db().query(
        QStringLiteral("SELECT ") + label +
            QStringLiteral(" AS label, COUNT(*) AS entries, SUM(d.amount) AS amount, "
                           "SUM(CASE d.account_code WHEN '1000' THEN d.amount ELSE 0 END) AS cash, "
                           "SUM(CASE d.account_code WHEN '1010' THEN d.amount ELSE 0 END) AS bank") +
            from + QStringLiteral(" GROUP BY label ORDER BY label"),
        args);
    return RepData::one({{QStringLiteral("label"), groupHeading(choice), C::text}, col("entries", "Entries", C::qty),
                         col("cash", "Cash", C::money), col("bank", "Bank", C::money),
                         col("amount", "Total", C::money)},
                        _named(rows, choice));
}

// Gives balances as of the end date; a.from plays no part. Debits of 5000 and credits of 3000 give
// 2000. A customer at zero is left out, while a negative balance stays and sorts after the
// positive ones.
RepData receivables(App& app, const RepArgs& a) {
    // The end date is bound first and second because the two subqueries stand before the journal's
    // conditions in the text; moving them means reordering the values.
    const Rows rows = app.db().query(
        QStringLiteral(
            "SELECT k.name, k.phone, b.balance, "
            "(SELECT MAX(s.doc_date) FROM sales s WHERE s.customer_id = k.id AND s.kind = 'credit' "
            "AND s.is_void = 0 AND s.doc_date <= ?) AS s, "
            "(SELECT MAX(p.doc_date) FROM payments p WHERE p.customer_id = k.id AND p.is_void = 0 "
            "AND p.doc_date <= ?) AS p "
            "FROM (SELECT party_id, SUM(debit) - SUM(credit) AS balance FROM journal_lines "
            "WHERE unit_id = ? AND account_code = '1100' AND doc_date <= ? AND is_void = 0 "
            "GROUP BY party_id) b JOIN customers k ON k.id = b.party_id "
            "WHERE b.balance <> 0 ORDER BY b.balance DESC"),
        {a.to, a.to, app.db().unitId(), a.to});
    Rows out;
    // Each row is copied so that the display texts can be added to it. Both dates become text
    // columns, since a customer without a bill or payment shows a dash or Never instead.
    for (Row r : rows) {
        r.set(QStringLiteral("last_sale"), r.isNull(QStringLiteral("s")) ? QStringLiteral("-") : showDate(r.value(QStringLiteral("s"))));
        r.set(QStringLiteral("last_paid"), r.isNull(QStringLiteral("p")) ? QStringLiteral("Never") : showDate(r.value(QStringLiteral("p"))));
        out << r;
    }
    return RepData::one({col("name", "Customer", C::text), col("phone", "Phone", C::text),
                         col("last_sale", "Last Bill", C::text), col("last_paid", "Last Payment", C::text),
                         col("balance", "Balance", C::money)},
                        out);
}

// Uses the same account that receivables takes its balances from.
RepData customerLedger(App& app, const RepArgs& a) { return _ledger(app, a, QStringLiteral("1100")); }

}  // namespace rep
