#pragma once
#include "balances_state.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>

class ChangeFollower;
class App;
class DateField;
class PageFrame;
class QLabel;
class RowTableCard;
class Totals;

// What each party of one type owes or is owed: worker, customer or
// supplier balances, with the payment buttons the user's add right allows
// and a ledger per party. It reads the balances again on every change
// notice while shown (and when shown again after one).
class BalancesPage : public QWidget {
    Q_OBJECT
public:
    BalancesPage(App& app, bool workers, bool customers, QWidget* parent = nullptr);

    const BalancesSetup& setup() const { return setup_; }
    void reload();

    const Rows& rows() const { return rows_; }
    QList<RowButton> buttons(int row) const;
    // Presses the row's button of that label; false when it has none or
    // it is disabled.
    bool press(int row, const QString& label);

    PageFrame* frame() const { return frame_; }
    RowTableCard* table() const { return table_; }
    Totals* totals() const { return totals_; }

private:
    void pay(const QString& kind, const Row& row);

    App& app_;
    const BalancesSetup& setup_;
    Rows rows_;
    bool canAdd_ = false;
    ChangeFollower* follower_ = nullptr;
    PageFrame* frame_;
    RowTableCard* table_;
    Totals* totals_;
};

// The ledger of one party on its account (or two accounts counted
// together) for a period, the current month at first; choosing a date
// reads it again.
class LedgerDialog : public QDialog {
    Q_OBJECT
public:
    LedgerDialog(App& app, const QString& name, const QString& account, const QString& partyId,
                 const std::optional<QString>& secondAccount, QWidget* parent = nullptr);

    const QString& from() const { return from_; }
    const QString& to() const { return to_; }
    void setPeriod(const QString& from, const QString& to);
    void reload();

    const LedgerView& ledger() const { return view_; }
    RowTableCard* table() const { return table_; }
    DateField* fromField() const { return fromField_; }
    DateField* toField() const { return toField_; }
    QLabel* balanceLabel() const { return balance_; }

private:
    App& app_;
    QString account_;
    QString partyId_;
    std::optional<QString> second_;
    QString from_;
    QString to_;
    LedgerView view_;
    DateField* fromField_;
    DateField* toField_;
    RowTableCard* table_;
    QLabel* balance_;
};

// Opens the ledger dialog over the context; `closed` runs when it closes
// (not when the context has gone away meanwhile).
LedgerDialog* showLedger(QWidget* context, const QString& name, const QString& account,
                         const QString& partyId, const std::optional<QString>& secondAccount,
                         std::function<void()> closed = {});
