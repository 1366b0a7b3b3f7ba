#pragma once
#include "core/report_types.h"
#include "data/row.h"

#include <QList>
#include <QString>
#include <optional>

class App;

// The catalogue of the 23 reports in their five groups, in the order the
// reports page shows them. Made once, at its first use.
const QList<Rep>& reports();
// The five group headings in page order.
const QStringList& reportGroups();
// The report of that key; a key outside the catalogue is a programming
// error (std::logic_error).
const Rep& reportOf(const QString& key);

// The money of one cash or bank account over a period: the balance before
// it, one row per document type (prefix, label, entries, cash_in,
// cash_out; the largest inflow first) and the balance at its end.
struct MoneyFlow {
    qint64 closing = 0;
    qint64 opening = 0;
    Rows rows;
};

// The helpers that several builders and the daybook share.
namespace rep {

// The ledger of one account (with `also`, of two accounts with one running
// balance): an opening row and every live journal line of the period, each
// with its detail and note, a Total row over debit and credit and the
// closing balance. With party, a name must be picked first and the note is
// the source document's notes; without, the note names the document's
// parties.
RepData _ledger(App& app, const RepArgs& args, const QString& account,
                const std::optional<QString>& also = std::nullopt, bool party = true);
// The parties of a document row (customer, supplier, staff member, expense
// head, walk-in name) and its notes, joined by "  •  ".
QString _who(App& app, const Row& doc);
// Copies of the grouped rows with readable labels: days as 05-Dec-2025,
// months as Dec-2025, anything else unchanged.
Rows _named(const Rows& rows, const std::optional<QString>& choice);
// The type name of a document number's prefix; empty for an unknown one.
QString typeLabel(const QString& docNo);

}  // namespace rep

MoneyFlow moneyFlow(App& app, const QString& account, const QString& from, const QString& to);

// The builders of the four report groups (one file each).
namespace rep {
RepData salesItems(App& app, const RepArgs& a);
RepData salesSummary(App& app, const RepArgs& a);
RepData recoveries(App& app, const RepArgs& a);
RepData receivables(App& app, const RepArgs& a);
RepData customerLedger(App& app, const RepArgs& a);

RepData workSummary(App& app, const RepArgs& a);
RepData workDetail(App& app, const RepArgs& a);
RepData productionItems(App& app, const RepArgs& a);
RepData wagesSheet(App& app, const RepArgs& a);
RepData workerLedger(App& app, const RepArgs& a);

RepData purchases(App& app, const RepArgs& a);
RepData materialUsed(App& app, const RepArgs& a);
RepData payables(App& app, const RepArgs& a);
RepData supplierLedger(App& app, const RepArgs& a);
RepData stockValue(App& app, const RepArgs& a);
RepData stockMoves(App& app, const RepArgs& a);
RepData transfers(App& app, const RepArgs& a);

RepData cashBook(App& app, const RepArgs& a);
RepData payments(App& app, const RepArgs& a);
RepData expenses(App& app, const RepArgs& a);
RepData trialBalance(App& app, const RepArgs& a);
RepData profitLoss(App& app, const RepArgs& a);
RepData balanceSheet(App& app, const RepArgs& a);

// Rounds to three decimals (material quantities).
double q3(double v);
// a / b rounded to the nearest whole number, halves away from zero; 0 when b is 0.
qint64 perUnit(qint64 amount, double qty);
}  // namespace rep
