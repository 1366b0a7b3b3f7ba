// The sales and recovery reports: item wise sale, sale summary, recovery,
// receivables and the customer ledger.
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

// An empty choice equals neither word, so it gets the Date heading, as do day and other values.
QString groupHeading(const std::optional<QString>& choice) {
    if (choice == QStringLiteral("month")) return QStringLiteral("Month");
    if (choice == QStringLiteral("customer")) return QStringLiteral("Customer");
    return QStringLiteral("Date");
}

}  // namespace

RepData salesItems(App& app, const RepArgs& a) {
    const QString choice = a.choice.value_or(QStringLiteral("all"));
    // Returns have no profit column, so the column list below depends on this.
    const bool returns = choice == QLatin1String("return");
    const Rows rows = app.reports().salesItems(choice, a.from, a.to);
    // Bill discounts are read apart from the item rows, and the item amounts are shown before they
    // are taken off.
    const qint64 discounts = app.reports().saleDiscounts(choice, a.from, a.to);

    QList<DocCol> cols{col("item", "Item", C::text), col("color", "Color", C::text), col("size", "Size", C::text),
                       col("qty", "Qty", C::qty),    col("rate", "Rate", C::rate),   col("amount", "Amount", C::money)};
    if (!returns) cols << col("profit", "Profit", C::money);
    LabelValues extra;
    // The extra lines appear only when there is a discount. Item amounts of 5000 and 3000 with
    // discounts of 500 give a net sale of 7500; without a discount the table stands alone.
    if (discounts != 0) {
        qint64 amount = 0;
        for (const Row& r : rows) amount += r.integer(QStringLiteral("amount"));
        extra << qMakePair(QStringLiteral("Bill discounts"), QStringLiteral("-") + money(discounts));
        extra << qMakePair(QStringLiteral("Net sale"), QStringLiteral("Rs ") + money(amount - discounts));
    }
    return RepData::one(cols, rows, extra);
}

RepData salesSummary(App& app, const RepArgs& a) {
    // The default makes sure a value is present, so reading it with * below is valid. It is kept
    // as an optional because the same variable goes to groupHeading.
    const std::optional<QString> choice = a.choice.value_or(QStringLiteral("day"));
    const Rows rows = app.reports().salesSummary(*choice, a.from, a.to);
    // The key of the first column stays label for every grouping; only its heading changes, to
    // Date, Month or Customer.
    const QList<DocCol> cols{
        {QStringLiteral("label"), groupHeading(choice), C::text}, col("bills", "Bills", C::qty),
        col("credit", "Credit Sale", C::money), col("pos", "POS Sale", C::money), col("ret", "Returns", C::money),
        col("net", "Net Sale", C::money),       col("profit", "Gross Profit", C::money)};
    return RepData::one(cols, _named(rows, choice));
}

// There are two table shapes: list gives one row per document, and other choices give grouped
// totals split into cash and bank. Both pass the party on, so a chosen customer narrows either
// one.
RepData recoveries(App& app, const RepArgs& a) {
    const std::optional<QString> choice = a.choice.value_or(QStringLiteral("list"));
    if (choice == QStringLiteral("list")) {
        const Rows rows = app.reports().recoveryList(a.party, a.from, a.to);
        return RepData::one({col("doc_date", "Date", C::date), col("doc_no", "No", C::text),
                             col("party", "Customer", C::text), col("via", "Cash / Bank", C::text),
                             col("notes", "Notes", C::text), col("amount", "Amount", C::money)},
                            rows);
    }
    // Reached only when the choice is not list, so the heading function sees just the grouping
    // words.
    const Rows rows = app.reports().recoveryTotals(*choice, a.party, a.from, a.to);
    return RepData::one({{QStringLiteral("label"), groupHeading(choice), C::text}, col("entries", "Entries", C::qty),
                         col("cash", "Cash", C::money), col("bank", "Bank", C::money),
                         col("amount", "Total", C::money)},
                        _named(rows, choice));
}

RepData receivables(App& app, const RepArgs& a) {
    // Balances are taken up to the end of the range; its start is not used.
    const Rows rows = app.reports().customerBalances(a.to);
    Rows out;
    for (Row r : rows) {
        // A null date is turned into a word before showDate is called. That is why both date
        // columns are declared as text: they mix formatted dates with a dash or Never.
        r.set(QStringLiteral("last_sale"), r.isNull(QStringLiteral("s")) ? QStringLiteral("-") : showDate(r.value(QStringLiteral("s"))));
        r.set(QStringLiteral("last_paid"), r.isNull(QStringLiteral("p")) ? QStringLiteral("Never") : showDate(r.value(QStringLiteral("p"))));
        out << r;
    }
    return RepData::one({col("name", "Customer", C::text), col("phone", "Phone", C::text),
                         col("last_sale", "Last Bill", C::text), col("last_paid", "Last Payment", C::text),
                         col("balance", "Balance", C::money)},
                        out);
}

// The ledger work is shared with the cash book and the supplier ledger; only the account differs
// here, and the remaining arguments keep their defaults.
RepData customerLedger(App& app, const RepArgs& a) { return _ledger(app, a, account::kReceivable); }

}  // namespace rep
