// The figures of one business day and the pieces and wages per worker.
#include "reports.h"

#include "accounts.h"
#include "balances.h"

#include <QHash>

namespace {

// Sums per kind of one document table for one day, read in one statement.
QHash<QString, Row> byKind(const Rows& rows) {
    QHash<QString, Row> out;
    for (const Row& r : rows) out.insert(r.text(QStringLiteral("kind")), r);
    return out;
}

qint64 figure(const QHash<QString, Row>& sums, const char* kind, const QString& column) {
    return sums.value(QString::fromLatin1(kind)).integer(column);
}

}  // namespace

Rows Reports::work(const QString& stage, const QString& from, const QString& to) {
    return _q(QStringLiteral("SELECT s.id AS staff_id, s.name AS worker, SUM(pl.qty) AS pcs, "
                             "SUM(pl.wages) AS wages "
                             "FROM production_docs pd JOIN production_lines pl ON pl.doc_id = pd.id "
                             "JOIN staff s ON s.id = pd.staff_id "
                             "WHERE pd.unit_id = ? AND pd.stage = ? AND pd.doc_date >= ? AND pd.doc_date <= ? "
                             "AND pd.is_void = 0 "
                             "GROUP BY s.id, s.name ORDER BY s.name, s.id"),
              {unit(), stage, from, to});
}

Row Reports::daybook(const QString& day) {
    const QString u = unit();

    // The day's cash is one row of the day totals; a day without cash
    // lines has none.
    const Rows cash = _q(QStringLiteral("SELECT debit AS cash_in, credit AS cash_out FROM journal_day_totals "
                                        "WHERE unit_id = ? AND account_code = ? AND doc_date = ?"),
                         {u, QString(account::kCash), day});
    const qint64 cashIn = cash.isEmpty() ? 0 : cash.first().integer(QStringLiteral("cash_in"));
    const qint64 cashOut = cash.isEmpty() ? 0 : cash.first().integer(QStringLiteral("cash_out"));

    qint64 cutPcs = 0, cutWages = 0, stitchPcs = 0, stitchWages = 0;
    for (const Row& r : work(QStringLiteral("cutting"), day, day)) {
        cutPcs += r.integer(QStringLiteral("pcs"));
        cutWages += r.integer(QStringLiteral("wages"));
    }
    for (const Row& r : work(QStringLiteral("stitching"), day, day)) {
        stitchPcs += r.integer(QStringLiteral("pcs"));
        stitchWages += r.integer(QStringLiteral("wages"));
    }

    // One statement per document table, grouped by kind; each reads one day
    // of the table's (unit_id, doc_date) or (unit_id, kind, doc_date) index.
    const auto purchases = byKind(_q(QStringLiteral("SELECT kind, SUM(total) AS total FROM purchases "
                                                    "WHERE unit_id = ? AND doc_date = ? AND is_void = 0 "
                                                    "GROUP BY kind"),
                                     {u, day}));
    const auto sales = byKind(_q(QStringLiteral("SELECT kind, SUM(total) AS total FROM sales "
                                                "WHERE unit_id = ? AND doc_date = ? AND is_void = 0 "
                                                "GROUP BY kind"),
                                 {u, day}));
    const auto payments = byKind(
        _q(QStringLiteral("SELECT kind, SUM(amount) AS amount, SUM(advance_deducted) AS advance_deducted "
                          "FROM payments WHERE unit_id = ? "
                          "AND kind IN ('customer_receipt', 'supplier_payment', 'staff_advance', "
                          "'wages_payment', 'expense', 'owner_capital', 'owner_drawing') "
                          "AND doc_date = ? AND is_void = 0 GROUP BY kind"),
           {u, day}));

    // Month rows up to the day, with the days of its month around the day
    // added or taken away.
    const QString cashAccount = account::kCash;
    const qint64 cashOpening = _net(cashAccount, cashAccount, balances::before(day));

    const QString total = QStringLiteral("total");
    const QString amount = QStringLiteral("amount");
    Row out;
    out.set(QStringLiteral("cutting_pcs"), cutPcs);
    out.set(QStringLiteral("cutting_wages"), cutWages);
    out.set(QStringLiteral("stitching_pcs"), stitchPcs);
    out.set(QStringLiteral("stitching_wages"), stitchWages);
    out.set(QStringLiteral("purchase_credit"), figure(purchases, "credit", total));
    out.set(QStringLiteral("purchase_cash"), figure(purchases, "cash", total));
    out.set(QStringLiteral("purchase_return"), figure(purchases, "return", total));
    out.set(QStringLiteral("credit_sale"), figure(sales, "credit", total));
    out.set(QStringLiteral("sale_return"), figure(sales, "return", total));
    out.set(QStringLiteral("pos_sale"), figure(sales, "pos", total));
    out.set(QStringLiteral("recovery"), figure(payments, "customer_receipt", amount));
    out.set(QStringLiteral("supplier_payment"), figure(payments, "supplier_payment", amount));
    out.set(QStringLiteral("advance_paid"), figure(payments, "staff_advance", amount));
    out.set(QStringLiteral("wages_paid"), figure(payments, "wages_payment", amount));
    out.set(QStringLiteral("advance_deducted"),
            figure(payments, "wages_payment", QStringLiteral("advance_deducted")));
    out.set(QStringLiteral("expenses"), figure(payments, "expense", amount));
    out.set(QStringLiteral("owner_capital"), figure(payments, "owner_capital", amount));
    out.set(QStringLiteral("owner_drawing"), figure(payments, "owner_drawing", amount));
    out.set(QStringLiteral("cash_opening"), cashOpening);
    out.set(QStringLiteral("cash_in"), cashIn);
    out.set(QStringLiteral("cash_out"), cashOut);
    // The closing balance is the opening and the day's movement: the same
    // sum as reading every line up to the day, without a second pass.
    out.set(QStringLiteral("cash_closing"), cashOpening + cashIn - cashOut);
    return out;
}
