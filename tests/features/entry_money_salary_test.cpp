// The salary form: the month list, the employee list and its starting
// amount, posting, "Save & New", editing and the engine's refusals.
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/date_field.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "features/entries/salary_form.h"
#include "core/widgets/choice_field.h"
#include "support/app_fixture.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Tests the salary form against a clock fixed in January 2026, which the month list depends on.
// Two kinds of staff are seeded, an employee with a monthly salary and a worker who must not be
// offered. Tests choose an employee, which fills the amount, then save and read the salaries
// table; post() writes a salary without the form, for tests that need one to edit. An employee can
// have one live salary per month, so tests that save several have to vary one of the two.
class SalaryFormTest : public UnitFixture {
protected:
    // 15 January 2026 makes "2026-01" the starting month and puts the one-year list across a
    // change of year.
    SalaryFormTest() : UnitFixture(QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::LocalTime)) {}
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        clerk = b->worker("Clerk", "employee", false);
        // 2500000 hundredths are Rs 25000, the amount the form fills in when the clerk is chosen.
        db().tx([&] { db().update("staff", clerk, Row{{"monthly_salary", 2500000}}); });
        b->worker("Cutter");
    }
    void TearDown() override {
        // Destroys the dialogs before the app they were built with.
        forms.clear();
        UnitFixture::TearDown();
    }
    // Without a row it opens a new salary, with one the saved salary for editing.
    SalaryForm* open(const OptRow& row = std::nullopt) {
        forms.push_back(std::make_unique<SalaryForm>(*app, row));
        return forms.back().get();
    }
    static void type(QLineEdit* input, const QString& text) {
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    // Reads the month texts in the order of the list, so tests can check order as well as content.
    static QStringList captions(const SalaryForm* form) {
        QStringList out;
        for (int i = 0; i < form->monthField()->combo()->count(); ++i) out << form->monthField()->combo()->itemText(i);
        return out;
    }
    // Posts Rs 1000 for the given month. The amount differs from the clerk's 25000, so a test can
    // tell a loaded amount from a suggested one.
    QString post(const QString& staff, const QString& month) {
        Factory::SalaryArgs a;
        a.amount = 100000;
        a.date = "2026-01-10";
        a.month = month;
        a.staffId = staff;
        return app->factory().salary(a);
    }

    QString clerk;
    std::vector<std::unique_ptr<SalaryForm>> forms;
};

TEST_F(SalaryFormTest, TheMonthListRunsBackAYearAndKeepsAnOlderMonth) {
    SalaryForm* form = open();
    EXPECT_EQ(form->windowTitle(), "New Salary");
    EXPECT_EQ(form->state().month, "2026-01");
    const QStringList shown = captions(form);
    // Twelve months counting the current one: January 2026 back to February 2025.
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.first(), "Jan-2026");
    EXPECT_EQ(shown[1], "Dec-2025");
    EXPECT_EQ(shown.last(), "Feb-2025");
    EXPECT_EQ(form->monthField()->combo()->currentText(), "Jan-2026");

    // July 2023 lies before the list's range, so the form adds it as a thirteenth entry at the
    // end. Without it the saved month could not be shown.
    SalaryForm* old = open(db().get("salaries", post(clerk, "2023-07")));
    const QStringList withOld = captions(old);
    ASSERT_EQ(withOld.size(), 13);
    EXPECT_EQ(withOld.last(), "Jul-2023");
    EXPECT_EQ(old->monthField()->combo()->currentText(), "Jul-2023");
}

TEST_F(SalaryFormTest, OnlyEmployeesAreOfferedAndChoosingOneFillsTheSalary) {
    const QString other = b->worker("Accountant", "employee", false);
    SalaryForm* form = open();
    QStringList names;
    for (const auto& o : form->employeePick()->options()) names << o.second;
    // Sorted by name, although the accountant was added last. The cutter is not an employee and is
    // missing.
    EXPECT_EQ(names, (QStringList{"Accountant", "Clerk"}));
    form->employeePick()->onChange(clerk);
    EXPECT_EQ(form->amountField()->text(), "25000");
    type(form->amountField()->input(), "123");
    form->employeePick()->onChange(other);
    // No salary is set for the accountant, so the 123 is cleared and not carried over to another
    // person.
    EXPECT_EQ(form->amountField()->text(), "");

    // A deactivated employee still shows by name on the saved salary.
    const QString id = post(clerk, "2026-01");
    db().tx([&] { db().update("staff", clerk, Row{{"is_active", 0}}); });
    // A new form no longer offers the clerk, which leaves the accountant. The saved salary in the
    // next check still has to find the name.
    EXPECT_EQ(open()->employeePick()->options().size(), 1);
    EXPECT_EQ(open(db().get("salaries", id))->employeePick()->shownText(), "Clerk");
}

TEST_F(SalaryFormTest, SaveAndNewKeepsTheMonthAndASecondSalaryIsRefused) {
    const QString other = b->worker("Accountant", "employee", false);
    SalaryForm* form = open();
    // The month paid for and the document date are separate: a salary for December is dated 2
    // January.
    form->monthField()->choose(QString("2025-12"));
    emit form->dateField()->changed("2026-01-02");
    form->save(true);
    EXPECT_EQ(form->employeePick()->message(), std::optional<QString>("Required"));
    EXPECT_EQ(form->amountField()->message(), std::optional<QString>("Required"));

    form->employeePick()->onChange(clerk);
    // No amount is typed; the 25000 comes from choosing the clerk and satisfies the check that
    // failed before.
    form->save(true);
    EXPECT_EQ(form->errorText(), "");
    EXPECT_EQ(form->savedCount(), 1);
    const Row s = *db().first("SELECT * FROM salaries");
    EXPECT_TRUE(s.text("doc_no").startsWith("SLR-"));
    EXPECT_EQ(s.text("month"), "2025-12");
    EXPECT_EQ(s.text("doc_date"), "2026-01-02");
    EXPECT_EQ(s.integer("amount"), 2500000);
    EXPECT_EQ(form->state().staff, std::nullopt);
    EXPECT_EQ(form->amountField()->text(), "");
    // Month and date stay for the next employee, while the employee and the amount are emptied.
    EXPECT_EQ(form->state().month, "2025-12");
    EXPECT_EQ(form->state().date, "2026-01-02");
    EXPECT_INVARIANTS(db());

    // The month is still December, so the same clerk makes a duplicate. The refusal keeps both
    // fields as they were.
    form->employeePick()->onChange(clerk);
    form->save(true);
    EXPECT_EQ(form->errorText(), "This already exists in salaries.");
    EXPECT_EQ(form->state().staff, std::optional<QString>(clerk));
    EXPECT_EQ(form->amountField()->text(), "25000");
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM salaries"), 1);

    // Another employee in the same month is accepted. The amount is typed, as this one has no
    // salary to fill in.
    form->employeePick()->onChange(other);
    type(form->amountField()->input(), "18000");
    form->save(false);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM salaries"), 2);
}

TEST_F(SalaryFormTest, AnEditKeepsItsNumberAndItsMonth) {
    const Row row = db().get("salaries", post(clerk, "2026-01"));
    SalaryForm* form = open(row);
    EXPECT_EQ(form->windowTitle(), "Edit " + row.text("doc_no"));
    EXPECT_FALSE(form->state().isNew());
    // The posted amount, not the monthly 25000: opening a saved salary must not run the
    // suggestion.
    EXPECT_EQ(form->amountField()->text(), "1000");
    type(form->amountField()->input(), "1200");
    form->save(false);
    EXPECT_EQ(form->errorText(), "");
    const Row now = *db().first("SELECT * FROM salaries WHERE is_void = 0");
    EXPECT_EQ(now.text("doc_no"), row.text("doc_no"));
    // Same employee and same month as the entry being edited, yet it is not refused as a second
    // salary.
    EXPECT_EQ(now.text("month"), "2026-01");
    EXPECT_EQ(now.integer("amount"), 120000);
    EXPECT_INVARIANTS(db());
}

}  // namespace
