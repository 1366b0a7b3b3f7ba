#pragma once
#include "core/doc_col.h"
#include "core/widgets/layout_parts.h"
#include "data/row.h"

#include <QList>
#include <QString>
#include <optional>

class Reports;

// What the party balance pages and the ledger compute, without a window.

// A payment button of a balances row: its label and the payment kind it
// opens the payment form with.
struct PayAction {
    QString label;
    QString kind;
    bool tonal = false;  // drawn as a tonal filled button, else a text button
};

// One of the three balances pages.
struct BalancesSetup {
    QString key;     // its menu entry
    QString title;
    QString module;  // whose add right shows the payment buttons
    QList<DocCol> columns;
    QString emptyText;
    QList<PayAction> payments;
    QString account;                      // of the ledger
    std::optional<QString> secondAccount; // counted together with account
};

// workers: the worker page; else customers: the customer page; else the
// supplier page.
const BalancesSetup& balancesSetup(bool workers, bool customers);

// The rows the page lists: the query's rows; on the worker page the
// inactive staff only while they have wages due or an advance.
Rows balanceRows(Reports& reports, const BalancesSetup& setup);

// For every numeric column, in order, its heading and the shown sum.
TotalItems balanceTotals(const QList<DocCol>& columns, const Rows& rows);

// A button of a row's action cell.
struct RowButton {
    QString label;
    QString kind;  // the payment kind; empty for "Ledger"
    bool tonal = false;
    bool enabled = true;
};
// The buttons of a row, in order: the payment buttons with the add right
// ("Pay Wages" only enabled with at least 1 paisa of wages due), then
// "Ledger".
QList<RowButton> rowButtons(const BalancesSetup& setup, const Row& row, bool canAdd);

// "0" for 0; else the money of the amount's size and "Dr" (positive) or
// "Cr" (negative).
QString balanceText(qint64 paisa);

// The first day of the month of an ISO date, as ISO text.
QString firstOfMonth(const QString& isoDate);

struct LedgerLine {
    QString date;
    QString detail;
    QString debit;
    QString credit;
    QString balance;
};
struct LedgerView {
    QList<LedgerLine> lines;  // the opening line first
    QString balanceLine;      // "Balance: " ... with its legend
};
LedgerView readLedger(Reports& reports, const QString& account, const QString& partyId,
                      const QString& from, const QString& to,
                      const std::optional<QString>& secondAccount);
