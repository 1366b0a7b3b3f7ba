#pragma once
#include "core/entry_frame.h"
#include "core/picker.h"
#include "data/row.h"

#include <QDate>
#include <QList>
#include <QPair>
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

// What the salary form edits and posts, without widgets: one employee's
// salary for one month, booked as wages payable.
class SalaryFormState {
public:
    // `row` is the saved salaries row, none for a new salary.
    SalaryFormState(AppDb& db, Factory& factory, OptRow row);

    static QString titleOf(const OptRow& row);
    bool isNew() const { return !row_; }

    QString date;
    QString month;  // yyyy-MM
    std::optional<QString> staff;
    QString amount;  // rupees as typed

    // The month choices (yyyy-MM -> "Mar-2026"), newest first: the twelve
    // months up to the one of `now`, and the form's own month.
    QList<QPair<QString, QString>> months(const QDate& now) const;
    // Active employees and the chosen staff member, by name.
    PickOptions employees();
    // Choosing an employee puts that employee's monthly salary into the
    // amount.
    void chooseStaff(const std::optional<QString>& id);
    void save();
    // After "Save & New": no employee and an empty amount; date and month stay.
    void clearForNext();

private:
    AppDb& db_;
    Factory& f_;
    OptRow row_;
};

// The caption of a month: "2026-03" -> "Mar-2026".
QString monthCaption(const QString& month);

// The dialog of a monthly salary.
class SalaryForm : public EntryDialog {
    Q_OBJECT
public:
    SalaryForm(App& app, OptRow row, QWidget* parent = nullptr);
    ~SalaryForm() override;

    SalaryFormState& state() { return *state_; }
    void refresh();

    DateField* dateField() const { return date_; }
    ChoiceField* monthField() const { return month_; }
    Pick* employeePick() const { return staff_; }
    NumField* amountField() const { return amount_; }

private:
    std::unique_ptr<SalaryFormState> state_;
    DateField* date_;
    ChoiceField* month_;
    Pick* staff_;
    NumField* amount_;
};
