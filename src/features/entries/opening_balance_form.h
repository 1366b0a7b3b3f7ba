#pragma once
#include "core/entry_frame.h"
#include "core/picker.h"
#include "data/row.h"

#include <QString>
#include <memory>
#include <optional>

class App;
class AppDb;
class ChoiceField;
class DateField;
class Factory;
class NumField;
class Pick;
class QCheckBox;
class QLabel;

// What the opening balance form edits and posts, without widgets: what one
// account (and party) stood at when the unit started.
class OpeningBalanceFormState {
public:
    // `row` is the saved opening_balances row, none for a new entry.
    OpeningBalanceFormState(AppDb& db, Factory& factory, OptRow row);

    static QString titleOf(const OptRow& row);
    bool isNew() const { return !row_; }

    QString date;
    QString account;  // a code of openingAccounts()
    std::optional<QString> party;
    bool reverse = false;  // the opposite side
    QString amount;  // rupees as typed, without sign

    // Choosing a type clears the party, whichever table the new type uses.
    void setAccount(const QString& code);
    // The party table of the account, none for cash and bank.
    std::optional<QString> partyTable() const;
    PickOptions partyChoices();
    // The stored amount: the typed rupees in paisa, negative on the
    // opposite side.
    qint64 signedAmount() const;
    void save();
    // After "Save & New": no party and an empty amount; date, type and side stay.
    void clearForNext();

private:
    AppDb& db_;
    Factory& f_;
    OptRow row_;
};

// The dialog of an opening balance.
class OpeningBalanceForm : public EntryDialog {
    Q_OBJECT
public:
    OpeningBalanceForm(App& app, OptRow row, QWidget* parent = nullptr);
    ~OpeningBalanceForm() override;

    OpeningBalanceFormState& state() { return *state_; }
    void refresh();

    DateField* dateField() const { return date_; }
    ChoiceField* typeField() const { return type_; }
    Pick* namePick() const { return party_; }
    NumField* amountField() const { return amount_; }
    QCheckBox* oppositeBox() const { return reverse_; }

private:
    std::unique_ptr<OpeningBalanceFormState> state_;
    DateField* date_;
    ChoiceField* type_;
    Pick* party_;
    NumField* amount_;
    QCheckBox* reverse_;
};
