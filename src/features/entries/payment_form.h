#pragma once
#include "core/entry_frame.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "data/row.h"

#include <QString>
#include <memory>
#include <optional>

class App;
class AppDb;
class DateField;
class Factory;
class NumField;
class Pick;
class QLabel;
class Segmented;
class LineField;
struct PaymentKindLabel;

// What the payment form edits and posts, without widgets: one money
// document of any payment kind.
class PaymentFormState {
public:
    // `row` is the saved payments row (none for a new document); `partyId`
    // a party chosen in advance by a balances page.
    PaymentFormState(AppDb& db, Factory& factory, QString kind, OptRow row,
                     std::optional<QString> partyId = std::nullopt);

    static QString titleOf(const QString& kind, const OptRow& row);
    QString title() const { return titleOf(kind_, row_); }
    const QString& kind() const { return kind_; }
    const OptRow& row() const { return row_; }
    bool isWages() const { return kind_ == QLatin1String("wages_payment"); }
    // "Save & New" only for a new document without a party chosen in advance.
    bool offersSaveAndNew() const { return !row_ && !presetParty_; }

    // The kind's party label and table; none for the owner kinds.
    std::optional<QString> partyLabel() const;
    std::optional<QString> partyTable() const;

    QString date;
    std::optional<QString> party;
    bool bank = false;
    QString amount;  // rupees as typed
    QString deduct;  // rupees as typed, wages payments only
    QString notes;

    // The party's balance of the account as if this document were not
    // posted, in the direction its label reads; 0 without a party.
    qint64 balance(const QString& account);
    // The choices of the party picker, read anew at each call.
    PickOptions partyChoices();
    // The balance lines shown under the picker (label, value), empty when
    // the kind shows none or no party is chosen.
    TotalItems balanceLines();
    // "Balance after this payment: Rs ..." of a wages payment with a party.
    std::optional<QString> balanceAfter();

    // Choosing a party: sets it and, for a wages payment, fills in the
    // deduction and cash that settle the wages due.
    void choose(const std::optional<QString>& id);
    // Fills deduction and cash from the wages due and the advance (wages
    // payments only).
    void suggest();
    // The start-up step: a new document with a party chosen in advance gets
    // the suggestion. Does something only once.
    void start();
    // Typing a deduction sets the cash to what stays due after it.
    void setDeduction(const QString& text);

    // Posts a new document or re-posts the saved one under its number.
    void save();
    // After "Save & New": party, amount, deduction and notes are emptied.
    void clearForNext();

private:
    const PaymentKindLabel* label() const;
    AppDb& db_;
    Factory& f_;
    QString kind_;
    OptRow row_;
    bool presetParty_;
    bool started_ = false;
};

// The dialog of a payment, recovery, advance, wages payment, expense or
// owner's cash in and out.
class PaymentForm : public EntryDialog {
    Q_OBJECT
public:
    PaymentForm(App& app, const QString& kind, OptRow row, std::optional<QString> partyId = std::nullopt,
                QWidget* parent = nullptr);
    ~PaymentForm() override;

    PaymentFormState& state() { return *state_; }
    // Reads the party list and the balances again and shows the state.
    void refresh();

    DateField* dateField() const { return date_; }
    Pick* partyPick() const { return party_; }  // nullptr for the owner kinds
    Totals* balanceLines() const { return balances_; }
    NumField* deductionField() const { return deduct_; }  // nullptr unless wages
    NumField* amountField() const { return amount_; }
    QLabel* balanceAfterLabel() const { return after_; }  // nullptr unless wages
    Segmented* bankChoice() const { return bank_; }
    LineField* notesField() const { return notes_; }

private:
    App& app_;
    std::unique_ptr<PaymentFormState> state_;
    DateField* date_;
    Pick* party_ = nullptr;
    Totals* balances_;
    NumField* deduct_ = nullptr;
    NumField* amount_;
    QLabel* after_ = nullptr;
    Segmented* bank_;
    LineField* notes_;
};
