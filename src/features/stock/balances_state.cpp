/*
 * Holds the fixed setups of the three balances pages and turns report rows into what the pages and
 * the ledger show. A setup drives the rest: its key picks the query in balanceRows(), its columns
 * decide what balanceTotals() sums, and its payments become the buttons of rowButtons(). Amounts
 * stay whole paisa in qint64 until they are formatted, and the sign of a ledger balance turns into
 * "Dr" or "Cr" only in balanceText(). Nothing here keeps state apart from the setups, which are
 * built once.
 */
#include "balances_state.h"

#include "data/accounts.h"
#include "doc_types.h"

#include "core/format.h"
#include "data/reports.h"

#include <QDate>
#include <cstdlib>
#include <limits>

namespace {

// The order is part of the contract: balancesSetup() picks by place, 0 for workers, 1 for
// customers and 2 for suppliers. The keys and the kind "wages_payment" are compared as text
// further down, so a renamed one must change there as well.
QList<BalancesSetup> makeSetups() {
    QList<BalancesSetup> s;
    s << BalancesSetup{QStringLiteral("worker_balances"),
                       QStringLiteral("Worker Balances"),
                       QStringLiteral("WAGES"),
                       {{"name", "Name", C::text},
                        {"wages_due", "Wages Due", C::money},
                        {"advance", "Advance", C::money},
                        {"net_due", "Net Due", C::money}},
                       QStringLiteral("No workers defined yet."),
                       {{QStringLiteral("Advance"), QStringLiteral("staff_advance"), false},
                        {QStringLiteral("Pay Wages"), QStringLiteral("wages_payment"), true}},
                       account::kWagesDue,
                       account::kAdvances};
    s << BalancesSetup{QStringLiteral("customer_balances"),
                       QStringLiteral("Customer Balances"),
                       QStringLiteral("RECOVERY"),
                       {{"name", "Customer", C::text},
                        {"phone", "Phone", C::text},
                        {"balance", "Customer Owes", C::money}},
                       QStringLiteral("No customer owes anything."),
                       {{QStringLiteral("Receive"), QStringLiteral("customer_receipt"), true}},
                       account::kReceivable,
                       std::nullopt};
    s << BalancesSetup{QStringLiteral("supplier_balances"),
                       QStringLiteral("Supplier Balances"),
                       QStringLiteral("PAYMENT"),
                       {{"name", "Supplier", C::text},
                        {"phone", "Phone", C::text},
                        {"balance", "We Owe", C::money}},
                       QStringLiteral("Nothing is owed to any supplier."),
                       {{QStringLiteral("Pay"), QStringLiteral("supplier_payment"), true}},
                       account::kPayable,
                       std::nullopt};
    return s;
}

}  // namespace

const BalancesSetup& balancesSetup(bool workers, bool customers) {
    // Built on the first call and kept until the program ends, which lets a page hold a reference
    // to its setup. The list must not change afterwards. When both flags are true, workers wins.
    static const QList<BalancesSetup> setups = makeSetups();
    return setups[workers ? 0 : customers ? 1 : 2];
}

Rows balanceRows(Reports& reports, const BalancesSetup& setup) {
    if (setup.key == QLatin1String("customer_balances")) return reports.receivables();
    if (setup.key == QLatin1String("supplier_balances")) return reports.payables();
    Rows kept;
    // Any other key lands here, the worker page's among them. An inactive worker with wages due 0
    // and an advance of 500 paisa stays listed; with both at 0 the worker is dropped.
    for (const Row& r : reports.staffBalances())
        if (r.integer(QStringLiteral("is_active")) == 1 || r.integer(QStringLiteral("wages_due")) != 0 ||
            r.integer(QStringLiteral("advance")) != 0)
            kept << r;
    return kept;
}

TotalItems balanceTotals(const QList<DocCol>& columns, const Rows& rows) {
    TotalItems out;
    for (const DocCol& c : columns) {
        if (!c.numeric()) continue;
        // Summed in whole paisa, so no rounding builds up: 1050 and 250 give 1300. No rows give a
        // sum of 0.
        qint64 sum = 0;
        for (const Row& r : rows) sum += DocCol::paisaOf(r.value(c.key));
        // The sum goes through a row of one field so that the column formats it just as it formats
        // its cells.
        out << qMakePair(c.label, c.show(Row{{c.key, sum}}));
    }
    return out;
}

QList<RowButton> rowButtons(const BalancesSetup& setup, const Row& row, bool canAdd) {
    QList<RowButton> out;
    if (canAdd)
        for (const PayAction& p : setup.payments) {
            RowButton b{p.label, p.kind, p.tonal, true};
            // Wages due of 0 or below leave the button visible but disabled, and press() refuses
            // it. The other payment kinds stay enabled whatever the balance is.
            if (p.kind == QLatin1String("wages_payment"))
                b.enabled = row.integer(QStringLiteral("wages_due")) >= 1;
            out << b;
        }
    out << RowButton{QStringLiteral("Ledger"), QString(), false, true};
    return out;
}

QString balanceText(qint64 paisa) {
    if (paisa == 0) return QStringLiteral("0");
    // The size of the smallest qint64 does not fit a qint64; no balance
    // comes near it, but money() of it must not overflow.
    const qint64 size = paisa == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max()
                                                                      : std::llabs(paisa);
    // The size has lost its sign, so the suffix is taken from the original amount: -2500 gives the
    // money of 2500 and " Cr".
    return money(size) + (paisa > 0 ? QStringLiteral(" Dr") : QStringLiteral(" Cr"));
}

QString firstOfMonth(const QString& isoDate) {
    // Only the first ten characters count, so a time after the date does no harm: "2024-05-17
    // 10:30" gives "2024-05-01". Text that is no valid date comes back unchanged.
    const QDate d = QDate::fromString(isoDate.left(10), Qt::ISODate);
    if (!d.isValid()) return isoDate;
    // The leading :: is needed because the parameter isoDate hides the function of that name.
    return ::isoDate(QDate(d.year(), d.month(), 1));
}

LedgerView readLedger(Reports& reports, const QString& account, const QString& partyId,
                      const QString& from, const QString& to,
                      const std::optional<QString>& secondAccount) {
    LedgerView v;
    const Rows rows = reports.ledger(account, partyId, from, to, secondAccount);
    qint64 last = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        LedgerLine l;
        l.date = showDate(r.value(QStringLiteral("doc_date")));
        // The opening line is known by its place alone: whatever row the report gives first is
        // labelled "Opening", and its document number is not shown.
        l.detail = i == 0 ? QStringLiteral("Opening") : docDetail(r.text(QStringLiteral("doc_no")));
        l.debit = money(r.integer(QStringLiteral("debit")));
        l.credit = money(r.integer(QStringLiteral("credit")));
        // Overwritten on each line, so after the loop it holds the closing balance. Running
        // balances of 0, -3000 and -1000 end in a "Cr" line for 1000 paisa. Without rows it stays
        // 0.
        last = r.integer(QStringLiteral("balance"));
        l.balance = balanceText(last);
        v.lines << l;
    }
    v.balanceLine = QStringLiteral("Balance: ") + balanceText(last) +
                    QStringLiteral("   (Cr = we have to pay, Dr = we have to receive)");
    return v;
}
