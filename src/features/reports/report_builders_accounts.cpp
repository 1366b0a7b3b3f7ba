// The accounts reports: cash book, payments made, expense summary and the
// three statements.
#include "report_catalogue.h"

#include "core/app.h"
#include "core/format.h"
#include "data/accounts.h"
#include "data/reports.h"

namespace rep {

namespace {

DocCol col(const char* key, const char* label, C kind) {
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

// The list is built on the first call and then shared by the sections of the profit and loss and
// the balance sheet.
const QList<DocCol>& accountCols() {
    static const QList<DocCol> cols{col("name", "Account", C::text), col("amount", "Amount", C::money)};
    return cols;
}

// Adds whole paisa, so no rounding creeps in; no rows give 0.
qint64 total(const Rows& rows) {
    qint64 sum = 0;
    for (const Row& r : rows) sum += r.integer(QStringLiteral("amount"));
    return sum;
}

RepSection section(const char* title, Rows rows) {
    return RepSection{QString::fromUtf8(title), accountCols(), std::move(rows), true};
}

// Only exact zeros are dropped. Negative amounts stay, and the sum of the rows does not change.
Rows nonZero(const Rows& rows) {
    Rows out;
    for (const Row& r : rows)
        if (r.integer(QStringLiteral("amount")) != 0) out << r;
    return out;
}

QString rs(qint64 paisa) { return QStringLiteral("Rs ") + money(paisa); }

}  // namespace

// The choice is an account code, with cash as the default; the daybook passes the bank account
// here to open its flow.
RepData cashBook(App& app, const RepArgs& a) {
    return _ledger(app, a, a.choice.value_or(QString(account::kCash)), std::nullopt, false);
}

RepData payments(App& app, const RepArgs& a) {
    const QString choice = a.choice.value_or(QStringLiteral("all"));
    const Rows docs = app.reports().paymentsMade(choice, a.from, a.to);
    Rows rows;
    rows.reserve(docs.size());
    // Each row is taken by value because docs is const and three display fields are added to it.
    for (Row r : docs) {
        // The document type is read from the first three characters of the number, so the numbers
        // must keep that prefix.
        r.set(QStringLiteral("type"), typeLabel(r.text(QStringLiteral("doc_no")).left(3)));
        r.set(QStringLiteral("party"), _who(app, r));
        // Every account other than cash is shown as Bank.
        r.set(QStringLiteral("via"), r.text(QStringLiteral("account_code")) == account::kCash
                                         ? QStringLiteral("Cash")
                                         : QStringLiteral("Bank"));
        rows << r;
    }
    return RepData::one({col("doc_date", "Date", C::date), col("doc_no", "No", C::text), col("type", "Type", C::text),
                         col("party", "Name / Notes", C::text), col("via", "Cash / Bank", C::text),
                         col("amount", "Amount", C::money)},
                        rows);
}

RepData expenses(App& app, const RepArgs& a) {
    return RepData::one({col("label", "Expense Head", C::text), col("entries", "Entries", C::qty),
                         col("amount", "Amount", C::money)},
                        app.reports().expenseHeads(a.from, a.to));
}

RepData trialBalance(App& app, const RepArgs& a) {
    // Only the end of the range is passed on, so the start has no effect here.
    return RepData::one({col("code", "Code", C::text), col("name", "Account", C::text),
                         col("debit", "Debit", C::money), col("credit", "Credit", C::money)},
                        app.reports().trialBalance(a.to));
}

// Expense accounts are split three ways: cost of sales gets its own section, the general expenses
// account is left out, and the rest go under Expenses.
RepData profitLoss(App& app, const RepArgs& a) {
    const ProfitLoss p = app.reports().profitLoss(a.from, a.to);
    Rows cost, other;
    for (const Row& r : p.expenses) {
        const QString code = r.text(QStringLiteral("code"));
        if (code == account::kCostOfSales)
            cost << r;
        else if (code != account::kExpenses)
            other << r;
    }
    // The expense heads stand in for the account left out above; keeping both would list the same
    // spending twice. Their label is stored as name to fit the shared columns.
    for (const Row& h : app.reports().expenseHeads(a.from, a.to))
        other << Row{{QStringLiteral("name"), h.value(QStringLiteral("label"))},
                     {QStringLiteral("amount"), h.value(QStringLiteral("amount"))}};
    RepData d;
    d.sections << section("Sales", p.income) << section("Cost of Goods Sold", cost) << section("Expenses", other);
    // Gross profit is worked out from the rows: sales of 1000 less a cost of 600 gives 400. The
    // net figure below comes ready from the report.
    d.extra << qMakePair(QStringLiteral("Gross Profit"), rs(total(p.income) - total(cost)));
    d.extra << qMakePair(p.profit >= 0 ? QStringLiteral("Net Profit") : QStringLiteral("Net Loss"),
                         rs(p.profit < 0 ? -p.profit : p.profit));
    return d;
}

RepData balanceSheet(App& app, const RepArgs& a) {
    const BalanceSheet b = app.reports().balanceSheet(a.to);
    RepData d;
    // Accounts with a zero balance are hidden, while the totals below come from the report and not
    // from the filtered rows.
    d.sections << section("Assets", nonZero(b.assets)) << section("Liabilities", nonZero(b.liabilities))
               << section("Owner Equity", nonZero(b.equity));
    d.extra << qMakePair(QStringLiteral("Total Assets"), rs(b.totalAssets));
    d.extra << qMakePair(QStringLiteral("Liabilities + Equity"), rs(b.totalLiabilitiesEquity));
    return d;
}

}  // namespace rep
