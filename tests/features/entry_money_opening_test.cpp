// The opening balance form: the side of the journal, the party per type,
// "Save & New", editing and the engine's refusals.
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/date_field.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "features/entries/opening_balance_form.h"
#include "core/widgets/choice_field.h"
#include "support/app_fixture.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the opening balance form through its fields and compares what it saved with the
// opening_balances row and the journal. Each test opens forms with open(), sets the type before
// the name because changing the type clears the name, types an amount and calls save(). Passing a
// saved row to open() starts an edit, which is how the tests check that stored values come back
// into the fields. The forms live in the fixture until TearDown.
class OpeningFormTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // Stops here if the base class failed, as the builder may not be ready for use.
        if (HasFatalFailure()) return;
        customer = b->customer("Bilal Traders");
        worker = b->worker("Asif");
    }
    void TearDown() override {
        // The forms were built on the app, so they are destroyed before the base class takes its
        // turn.
        forms.clear();
        UnitFixture::TearDown();
    }
    // With no row the form is a new entry; with one it edits that entry. The returned pointer
    // stays valid when more forms are opened, since the vector moves the unique_ptrs and not the
    // forms.
    OpeningBalanceForm* open(const OptRow& row = std::nullopt) {
        forms.push_back(std::make_unique<OpeningBalanceForm>(*app, row));
        return forms.back().get();
    }
    // Erases first, so the text replaces what is there instead of being added to it, and sends
    // real key events so that the form's own handlers run.
    static void type(QLineEdit* input, const QString& text) {
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }

    QString customer, worker;
    std::vector<std::unique_ptr<OpeningBalanceForm>> forms;
};

TEST_F(OpeningFormTest, TheSideDecidesDebitOrCreditAndComesBackOnReopening) {
    // One row per side. A journal line reads account, D or C with the amount in hundredths, then
    // the party, where %1 stands for the customer id that is known only at run time.
    struct Case {
        bool opposite;
        const char* amount;
        QStringList journal;
        qint64 stored;
    };
    // 12500 rupees are stored as 1250000 and debit 1100. With the box ticked, 3000 is stored as
    // -300000 and the two journal sides swap, with their amounts still positive.
    const Case cases[] = {
        {false, "12500", {"1100 D1250000 %1", "3900 C1250000"}, 1250000},
        {true, "3000", {"1100 C300000 %1", "3900 D300000"}, -300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opposite);
        // A new customer per case keeps the second entry from being refused as a duplicate. Its
        // name is the amount text, which is why shownText is compared with c.amount further down.
        customer = b->customer(c.amount);
        OpeningBalanceForm* form = open();
        EXPECT_EQ(form->windowTitle(), "New Opening Balance");
        form->typeField()->choose(QString("1100"));
        form->namePick()->onChange(customer);
        type(form->amountField()->input(), c.amount);
        if (c.opposite) form->oppositeBox()->click();
        form->save(false);
        // Has to be fatal: after a refused save there would be no row, and the next line would
        // dereference an empty optional.
        ASSERT_EQ(form->errorText(), "");
        const Row row = *db().first("SELECT * FROM opening_balances WHERE party_id = ?", {customer});
        EXPECT_TRUE(row.text("doc_no").startsWith("OPN-"));
        EXPECT_EQ(row.integer("amount"), c.stored);
        QStringList want;
        // Just the party's line carries the marker; calling arg() on a text without one makes Qt
        // print a warning.
        for (const QString& l : c.journal) want << (l.contains("%1") ? l.arg(customer) : l);
        EXPECT_EQ(journalOf(db(), row.text("id")), want);

        // The way back: the stored -300000 has to split into the plain text "3000" and a ticked
        // box.
        OpeningBalanceForm* again = open(row);
        EXPECT_EQ(again->windowTitle(), "Edit " + row.text("doc_no"));
        EXPECT_EQ(again->amountField()->text(), c.amount);
        EXPECT_EQ(again->oppositeBox()->isChecked(), c.opposite);
        EXPECT_EQ(again->typeField()->combo()->currentText(), "Customer owes us");
        EXPECT_EQ(again->namePick()->shownText(), c.amount);
    }
    EXPECT_INVARIANTS(db());
}

TEST_F(OpeningFormTest, ChangingTheTypeClearsTheNameAndCashPostsNoParty) {
    OpeningBalanceForm* form = open();
    EXPECT_EQ(form->typeField()->combo()->currentText(), "Cash in hand");
    // Cash has no party, so the name field is hidden for it.
    EXPECT_TRUE(form->namePick()->isHidden());
    form->typeField()->choose(QString("2100"));
    form->namePick()->onChange(worker);
    form->typeField()->choose(QString("1300"));
    EXPECT_FALSE(form->namePick()->isHidden());
    // The worker is valid under 1300 too, as the next pick shows, yet a change of type still drops
    // him.
    EXPECT_EQ(form->state().party, std::nullopt);
    EXPECT_EQ(form->namePick()->shownText(), "");

    form->namePick()->onChange(worker);
    form->typeField()->choose(QString("1000"));
    // Written straight into the state, since choosing the cash type has just cleared it. The save
    // has to ignore it and store a NULL party.
    form->state().party = worker;  // a party left over from before
    type(form->amountField()->input(), "800");
    form->save(false);
    ASSERT_EQ(form->errorText(), "");
    EXPECT_TRUE(db().first("SELECT * FROM opening_balances")->isNull("party_id"));
    EXPECT_INVARIANTS(db());
}

TEST_F(OpeningFormTest, SaveAndNewKeepsTypeAndSideAndDuplicatesAreRefused) {
    OpeningBalanceForm* form = open();
    form->typeField()->choose(QString("1100"));
    // Nothing is filled in yet, and both missing fields are reported by the same attempt.
    form->save(true);
    EXPECT_EQ(form->namePick()->message(), std::optional<QString>("Required"));
    EXPECT_EQ(form->amountField()->message(), std::optional<QString>("Required"));

    form->namePick()->onChange(customer);
    type(form->amountField()->input(), "100");
    form->oppositeBox()->click();
    form->save(true);
    ASSERT_EQ(form->errorText(), "");
    EXPECT_EQ(form->savedCount(), 1);
    // After "Save & New" the type and the side stay for the next entry, while party and amount are
    // emptied.
    EXPECT_EQ(form->state().account, "1100");
    EXPECT_TRUE(form->oppositeBox()->isChecked());
    EXPECT_EQ(form->state().party, std::nullopt);
    EXPECT_EQ(form->amountField()->text(), "");

    form->namePick()->onChange(customer);
    type(form->amountField()->input(), "250");
    // Same type and same customer as the saved entry. The different amount of 250 does not make it
    // a new one.
    form->save(true);
    EXPECT_EQ(form->errorText(), "An opening balance is already entered for this. Edit that entry instead.");
    // A refusal leaves the input as it was, so the user can correct it.
    EXPECT_EQ(form->amountField()->text(), "250");
    EXPECT_EQ(form->state().party, std::optional<QString>(customer));

    // The rule also holds without a party: a second cash entry is refused although its amount
    // differs.
    OpeningBalanceForm* cash = open();
    type(cash->amountField()->input(), "10");
    cash->save(false);
    OpeningBalanceForm* cash2 = open();
    type(cash2->amountField()->input(), "20");
    cash2->save(false);
    EXPECT_EQ(cash2->errorText(), "An opening balance is already entered for this. Edit that entry instead.");
    // One for the customer and one for cash; neither refused entry left a row.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM opening_balances"), 2);
}

// An edit that turns the side round keeps the document number. The live row is looked up again
// afterwards, and its own id is used to read the journal.
TEST_F(OpeningFormTest, AnEditKeepsItsNumberAndMayChangeTheSide) {
    OpeningBalanceForm* form = open();
    form->typeField()->choose(QString("2100"));
    form->namePick()->onChange(worker);
    type(form->amountField()->input(), "700");
    form->save(false);
    const Row row = *db().first("SELECT * FROM opening_balances");
    OpeningBalanceForm* edit = open(row);
    edit->oppositeBox()->click();
    type(edit->amountField()->input(), "650");
    edit->save(false);
    ASSERT_EQ(edit->errorText(), "");
    const Row now = *db().first("SELECT * FROM opening_balances WHERE is_void = 0");
    EXPECT_EQ(now.text("doc_no"), row.text("doc_no"));
    // The sign follows the type and not debit or credit: a minus on 2100 is a debit, whereas on
    // 1100 it was a credit. 650 rupees become -65000.
    EXPECT_EQ(now.integer("amount"), -65000);
    EXPECT_EQ(journalOf(db(), now.text("id")), (QStringList{"2100 D65000 " + worker, "3900 C65000"}));
    EXPECT_INVARIANTS(db());
}

}  // namespace
