/*
 * Edits one employee's monthly salary in a dialog and posts it through the Factory. The change
 * handlers write what is entered into SalaryFormState, and refresh() pushes the date, month and
 * employee from that state back into the widgets. The amount field is outside refresh(), so code
 * that changes the amount in the state must also set the field's text. save() reads the state
 * alone and hands saveDoc a callback that does the posting.
 */
#include "salary_form.h"

#include "core/app.h"
#include "core/format.h"
#include "core/theme.h"
#include "core/widgets/date_field.h"
#include "core/widgets/num_field.h"
#include "data/app_db.h"
#include "data/factory.h"
#include "data/numbers.h"
#include "core/widgets/choice_field.h"

#include <QLabel>
#include <algorithm>

// --- state -----------------------------------------------------------------

SalaryFormState::SalaryFormState(AppDb& db, Factory& factory, OptRow row)
    : db_(db), f_(factory), row_(std::move(row)) {
    // The body reads row_, not row, because row has already been moved from in the initialiser
    // list.
    date = row_ ? row_->text("doc_date") : today();
    month = row_ ? row_->text("month") : today().left(7);
    if (row_ && !row_->isNull("staff_id")) staff = row_->text("staff_id");
    amount = row_ ? blankZero(double(row_->integer("amount")), true) : QString();
}

QString SalaryFormState::titleOf(const OptRow& row) {
    return row ? QStringLiteral("Edit ") + row->text("doc_no") : QStringLiteral("New Salary");
}

// Any day completes the month to a date for showDate; mid(3) then cuts the two-digit day and its
// separator, so "01-Mar-2026" becomes "Mar-2026".
QString monthCaption(const QString& month) { return showDate(month + QStringLiteral("-01")).mid(3); }

// With now at 2026-03-15 the loop gives 2026-03 back to 2025-04. A form month of 2024-11 lies
// outside that range and makes a thirteenth entry, while one inside it is not listed twice.
QList<QPair<QString, QString>> SalaryFormState::months(const QDate& now) const {
    QStringList keys;
    if (!month.isEmpty()) keys << month;
    const QDate first(now.year(), now.month(), 1);
    for (int i = 0; i < 12; ++i) {
        const QString m = first.addMonths(-i).toString(QStringLiteral("yyyy-MM"));
        if (!keys.contains(m)) keys << m;
    }
    // Plain text order is time order here, because yyyy-MM has a fixed width with the year first.
    std::sort(keys.begin(), keys.end(), std::greater<QString>());
    QList<QPair<QString, QString>> out;
    for (const QString& k : keys) out.append({k, monthCaption(k)});
    return out;
}

// AND binds tighter than OR in SQL, so the chosen person is listed even when inactive or of
// another kind. With nobody chosen a NULL is bound, and id = NULL matches no row.
PickOptions SalaryFormState::employees() {
    PickOptions out;
    for (const Row& r : db_.query("SELECT id, name FROM staff WHERE kind = 'employee' AND is_active = 1 OR id = ? "
                                  "ORDER BY lower(name)",
                                  {staff ? QVariant(*staff) : QVariant()}))
        out.append({r.text("id"), r.text("name")});
    return out;
}

// Replaces whatever amount was typed before; choosing nobody empties it.
void SalaryFormState::chooseStaff(const std::optional<QString>& id) {
    staff = id;
    amount = id ? blankZero(double(db_.get(QStringLiteral("staff"), *id).integer("monthly_salary")), true) : QString();
}

void SalaryFormState::save() {
    Factory::SalaryArgs a;
    a.amount = paisa(numOf(amount));
    a.date = date;
    a.month = month;
    a.staffId = staff.value_or(QString());
    saveDoc(f_, QStringLiteral("salaries"), row_, [this, a](const std::optional<QString>& docNo) {
        // The lambda is not mutable, so its captured a is const; the document number goes into a
        // copy.
        Factory::SalaryArgs b = a;
        b.docNo = docNo;
        return f_.salary(b);
    });
}

void SalaryFormState::clearForNext() {
    staff.reset();
    amount.clear();
}

// --- dialog --------------------------------------------------------------------

SalaryForm::SalaryForm(App& app, OptRow row, QWidget* parent)
    : EntryDialog(SalaryFormState::titleOf(row), [this] { state_->save(); },
                  row ? std::function<void()>() : std::function<void()>([this] {
                      // The state is cleared first because refresh() shows what it holds. The
                      // amount field needs its own reset, as refresh() does not touch it.
                      state_->clearForNext();
                      amount_->setText(QString());
                      refresh();
                  }),
                  {}, parent),
      state_(std::make_unique<SalaryFormState>(app.db(), app.factory(), std::move(row))) {
    // The title and the test for a new salary read row before it is moved into state_, since the
    // base class is initialised ahead of the members. The lambdas given to the base use state_ and
    // amount_, so they may run only after construction.
    setObjectName("salaryForm");
    auto* note = new QLabel(QStringLiteral("This adds the salary to the employee's account. Pay it from Worker Balances."));
    note->setObjectName("salary.note");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    addChild(note);
    date_ = new DateField(QStringLiteral("Date"), state_->date);
    date_->setObjectName("salary.date");
    addChild(date_);
    month_ = new ChoiceField(QStringLiteral("Salary Month"), false);
    month_->setObjectName("salary.month");
    addChild(month_);
    staff_ = new Pick(QStringLiteral("Employee"), QStringLiteral("No salaried employee defined yet."), {}, state_->staff,
                      true);
    staff_->setObjectName("salary.employee");
    addChild(staff_);
    amount_ = new NumField(QStringLiteral("Amount (Rs)"), 2, true);
    amount_->setObjectName("salary.amount");
    amount_->setText(state_->amount);
    addChild(amount_);

    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        refresh();
    });
    connect(month_, &ChoiceField::chosen, this, [this](const std::optional<QString>& id) {
        if (id) state_->month = *id;
    });
    staff_->onChange = [this](const std::optional<QString>& id) {
        state_->chooseStaff(id);
        amount_->setText(state_->amount);
        refresh();
    };
    // No refresh() here: it would query the staff table on every keystroke, and no other field
    // depends on the amount.
    connect(amount_, &NumField::changed, this, [this](const QString& t) { state_->amount = t; });
    refresh();
}

SalaryForm::~SalaryForm() = default;

void SalaryForm::refresh() {
    date_->setValue(state_->date);
    month_->setChoices(state_->months(QDate::fromString(today(), QStringLiteral("yyyy-MM-dd"))), std::nullopt, state_->month);
    // The options go in before the value, so the chosen employee is already in the list when it is
    // set.
    staff_->setOptions(state_->employees());
    if (staff_->value() != state_->staff) staff_->setValue(state_->staff);
}
