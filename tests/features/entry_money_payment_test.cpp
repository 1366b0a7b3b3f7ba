// The payment form: balance lines without the edited document, the wages
// suggestion, posting and editing through the dialog, the field checks and
// the engine's refusals.
#include "features/entries/entries_feature.h"
#include "core/widgets/line_field.h"
#include "core/widgets/segmented.h"
#include "core/registry.h"
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/date_field.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "features/entries/entry_forms.h"
#include "features/entries/money_forms.h"
#include "features/entries/payment_form.h"
#include "features/entries/doc_kinds.h"
#include "support/app_fixture.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

namespace {

// Checks the payment form for its different kinds: the balance lines, the suggested wages
// settlement, and what reaches the payments table. Tests first post balances with opening() or
// pay(), which go through the factory, and then open a form, choose a party and type amounts,
// because the form works out its suggestion when the party is chosen. Fields show rupees while the
// factory and the database hold hundredths. A refused save has to leave both the input and the
// database unchanged.
class PaymentFormTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // A failed base SetUp does not end this function by itself, and the builder is needed
        // below.
        if (HasFatalFailure()) return;
        worker = b->worker("Asif");
        customer = b->customer("Bilal Traders");
    }
    void TearDown() override {
        // Forms hold on to the app they were given, so they are destroyed while the base class
        // still has it.
        forms.clear();
        UnitFixture::TearDown();
    }
    // A row opens that payment for editing. A party without a row starts a new payment with that
    // party already chosen, as the balances page does.
    PaymentForm* open(const QString& kind, const OptRow& row = std::nullopt,
                      const std::optional<QString>& party = std::nullopt) {
        forms.push_back(std::make_unique<PaymentForm>(*app, kind, row, party));
        return forms.back().get();
    }
    // What the party has at the start, posted as opening balances.
    void opening(const QString& account, const QString& party, qint64 amount) {
        // The amount is in hundredths and may be negative: -70000 on 2100 shows as wages due of Rs
        // -700.
        Factory::OpeningBalanceArgs a;
        a.account = account;
        a.amount = amount;
        a.date = "2025-01-01";
        a.party = party;
        f().openingBalance(a);
    }
    // Posts a payment without going through a form. For wages, amount is the cash and deducted the
    // part settled from the worker's advance; both together reduce the wages due.
    QString pay(const QString& kind, const std::optional<QString>& party, qint64 amount, qint64 deducted = 0) {
        Factory::PaymentArgs a;
        a.kind = kind;
        a.party = party;
        a.amount = amount;
        a.advanceDeducted = deducted;
        a.date = "2025-01-05";
        return f().payment(a);
    }
    // The Backspace works on the selected text, so an empty text argument leaves the field empty.
    static void type(QLineEdit* input, const QString& text) {
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    static QString item(const Totals* t, const QString& label) {
        for (const auto& p : t->items())
            if (p.first == label) return p.second;
        return "<none>";
    }
    int count(const QString& sql) { return int(db().intOf(sql)); }

    QString worker, customer;
    std::vector<std::unique_ptr<PaymentForm>> forms;
};

// Choosing the party brings its balances in without moving the inputs
// below them: the amount stays where the mouse went for it.
TEST_F(PaymentFormTest, TheAmountStaysPutWhenThePartyIsChosen) {
    // Both parties need a balance, so that choosing them brings in lines that could push the
    // amount down.
    opening("1100", customer, 400000);
    opening("2100", worker, 500000);
    for (const char* kind : {"customer_receipt", "wages_payment"}) {
        SCOPED_TRACE(kind);
        PaymentForm* form = open(kind);
        form->resize(560, 640);
        form->show();
        // Lets the layout settle before the first measurement. The same is needed after the
        // choice, or a pending move would go unseen.
        QApplication::processEvents();
        // Maps the position into the form. A widget's own geometry is relative to its parent and
        // would stay the same if the whole container moved.
        const auto place = [form](QWidget* w) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); };
        const QRect amount = place(form->amountField());
        // Goes through string_view because == on two const char pointers compares addresses and
        // not text.
        form->partyPick()->onChange(std::string_view(kind) == "wages_payment" ? worker : customer);
        QApplication::processEvents();
        EXPECT_EQ(place(form->amountField()), amount) << "the amount moved";
        form->hide();
    }
}

// Choosing a worker fills deduction and cash from the wages due and the
// advance (amounts in rupees).
TEST_F(PaymentFormTest, ChoosingAWorkerSuggestsTheSettlement) {
    // The due and the advance are numbers in rupees; the rest are the texts expected in the
    // fields, where a zero amount shows as empty.
    struct Case {
        qint64 due, advance;
        const char *deduct, *cash, *after;
    };
    // The deduction is the smaller of due and advance, and cash is the rest of the due. 5000 due
    // with 2000 advance gives 2000 and 3000; 1500 due with 4000 advance gives 1500 and no cash.
    // With nothing due, or a negative due, both stay empty.
    const Case cases[] = {
        {5000, 2000, "2000", "3000", "Balance after this payment: Rs 0"},
        {1500, 4000, "1500", "", "Balance after this payment: Rs 0"},
        {0, 0, "", "", "Balance after this payment: Rs 0"},
        {-700, 0, "", "", "Balance after this payment: Rs -700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        // A new worker per case, so balances from one case do not add up with the next.
        const QString w = b->worker(QString("W%1").arg(c.due));
        // Zero means no opening entry at all, while -700 passes the test and is posted.
        if (c.due) opening("2100", w, c.due * 100);
        if (c.advance) opening("1300", w, c.advance * 100);
        PaymentForm* form = open("wages_payment");
        form->partyPick()->onChange(w);
        EXPECT_EQ(form->deductionField()->text(), c.deduct);
        EXPECT_EQ(form->amountField()->text(), c.cash);
        EXPECT_EQ(form->balanceAfterLabel()->text(), c.after);
        EXPECT_EQ(item(form->balanceLines(), "Wages due"), money(c.due * 100));
    }
}

// The deduction drives the cash as it is typed, but it is not limited to the wages due; the
// refusal comes at the save.
TEST_F(PaymentFormTest, TypingADeductionSetsTheCashAndAnOverpaymentIsRefused) {
    opening("2100", worker, 300000);
    opening("1300", worker, 500000);
    PaymentForm* form = open("wages_payment");
    form->partyPick()->onChange(worker);
    // 3000 due less 500 leaves 2500 in cash. The new deduction replaces the 3000 suggested when
    // the worker was chosen.
    type(form->deductionField()->input(), "500");
    EXPECT_EQ(form->amountField()->text(), "2500");
    EXPECT_EQ(form->balanceAfterLabel()->text(), "Balance after this payment: Rs 0");

    type(form->deductionField()->input(), "3500");
    // 3500 is 500 more than the due, and the cash goes empty instead of negative.
    EXPECT_EQ(form->amountField()->text(), "");
    // Taken just before the save, so the comparison at the end shows that the refusal wrote
    // nothing.
    const DbSnapshot before = snapshot(db());
    form->save(false);
    EXPECT_EQ(form->errorText(), "This is more than the wages due. Enter the extra amount as an advance.");
    // Still 0, so the dialog has not been accepted.
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(form->deductionField()->text(), "3500");
    EXPECT_EQ(form->state().party, std::optional<QString>(worker));
    EXPECT_TRUE(before == snapshot(db())) << diff(before, snapshot(db())).toStdString();
}

// Opened from the worker balances: the suggestion is there at once, there is
// no "Save & New", and "Save" posts what the inputs hold.
TEST_F(PaymentFormTest, WagesFromTheBalancesPagePostAtOnce) {
    opening("2100", worker, 150000);
    opening("1300", worker, 400000);
    // The worker comes in with the constructor, so no pick is made and the suggestion has to be
    // there already: 1500 deducted, no cash.
    PaymentForm* form = open("wages_payment", std::nullopt, worker);
    EXPECT_EQ(form->windowTitle(), "New Wages Payment");
    EXPECT_FALSE(form->state().offersSaveAndNew());
    EXPECT_EQ(form->deductionField()->text(), "1500");
    EXPECT_EQ(form->amountField()->text(), "");
    form->bankChoice()->choose("bank");
    // An empty cash field is saved as 0. That is allowed here because the deduction is not empty.
    form->save(false);
    EXPECT_EQ(form->errorText(), "");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const Row p = *db().first("SELECT * FROM payments WHERE is_void = 0");
    EXPECT_EQ(p.text("doc_no").left(4), "WGP-");
    EXPECT_EQ(p.integer("amount"), 0);
    EXPECT_EQ(p.integer("advance_deducted"), 150000);
    EXPECT_EQ(p.text("account_code"), "1010");
    EXPECT_EQ(p.text("staff_id"), worker);
    // The 1500 due is covered by the deduction alone.
    EXPECT_EQ(f().partyBalance("2100", worker), 0);
    EXPECT_INVARIANTS(db());
}

// An edited document's own effect is taken out of the balances, so its
// amounts fit again, and saving keeps its number.
TEST_F(PaymentFormTest, EditingShowsBalancesWithoutItselfAndKeepsTheNumber) {
    opening("2100", worker, 600000);
    opening("1300", worker, 200000);
    // 3000 in cash and 1000 deducted take 4000 off the 6000 due and 1000 off the advance of 2000.
    const QString id = pay("wages_payment", worker, 300000, 100000);
    const Row row = db().get("payments", id);
    PaymentForm* form = open("wages_payment", row);
    EXPECT_EQ(form->windowTitle(), "Edit " + row.text("doc_no"));
    EXPECT_EQ(item(form->balanceLines(), "Wages due"), "6,000");  // posted 2,000 + 4,000
    EXPECT_EQ(item(form->balanceLines(), "Advance"), "2,000");    // posted 1,000 + 1,000
    EXPECT_EQ(form->amountField()->text(), "3000");
    EXPECT_EQ(form->deductionField()->text(), "1000");
    // 5000 is more than the 2,000 still due after posting, so it is accepted only because the form
    // leaves the payment's own effect out.
    type(form->amountField()->input(), "5000");
    form->save(false);
    EXPECT_EQ(form->errorText(), "");
    // An edit voids the old row and writes another with the same number, which is why the next
    // query asks for the live one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM payments WHERE is_void = 1"), 1);
    const Row now = *db().first("SELECT * FROM payments WHERE is_void = 0");
    EXPECT_EQ(now.text("doc_no"), row.text("doc_no"));
    EXPECT_EQ(now.integer("amount"), 500000);
    EXPECT_INVARIANTS(db());

    // Another worker: plain balances and the suggestion overwrites.
    const QString other = b->worker("Other");
    // 1000 due and no advance, so the suggestion is 1000 in cash and replaces the 5000 loaded from
    // the payment. The edited document belongs to the first worker and must not change this one's
    // balance.
    opening("2100", other, 100000);
    PaymentForm* again = open("wages_payment", now);
    again->partyPick()->onChange(other);
    EXPECT_EQ(item(again->balanceLines(), "Wages due"), "1,000");
    EXPECT_EQ(again->amountField()->text(), "1000");
}

// Goes through the kinds one by one, as they differ in which lines, pickers and inputs they have.
// Accessors for an input that a kind lacks return null, so code shared between kinds has to check
// them.
TEST_F(PaymentFormTest, BalanceLinesFollowTheKind) {
    const QString supplier = b->supplier("Cloth House");
    opening("1100", customer, 100000);
    opening("2000", supplier, 250000);
    opening("1300", worker, 500000);
    // Comes on top of the opening 5,000, so the posted advance is 7,000 when this document is
    // opened for editing below.
    const QString adv = pay("staff_advance", worker, 200000);

    PaymentForm* rec = open("customer_receipt");
    // No party yet, hence no lines to show.
    EXPECT_TRUE(rec->balanceLines()->isHidden());
    rec->partyPick()->onChange(customer);
    type(rec->amountField()->input(), "1500");
    // 1,000 owed less 1,500 received gives -500. The form shows it and does not cut it off at
    // zero.
    EXPECT_EQ(rec->balanceLines()->items(), (TotalItems{{"Customer owes", "1,000"}, {"After this", "-500"}}));

    PaymentForm* sp = open("supplier_payment");
    sp->partyPick()->onChange(supplier);
    // With no amount typed there is no "After this" line.
    EXPECT_EQ(sp->balanceLines()->items(), (TotalItems{{"We owe", "2,500"}}));

    PaymentForm* edit = open("staff_advance", db().get("payments", adv));
    EXPECT_EQ(item(edit->balanceLines(), "Advance"), "5,000");  // 7,000 posted - 2,000 own
    EXPECT_EQ(edit->deductionField(), nullptr);

    const QString head = db().tx([&] { return db().insert("expense_heads", Row{{"name", "Rent"}}); });
    PaymentForm* exp = open("expense");
    EXPECT_EQ(exp->partyPick()->label(), "Expense Head *");
    exp->partyPick()->onChange(head);
    // For an expense the party is an expense head, which has no balance.
    EXPECT_TRUE(exp->balanceLines()->items().isEmpty());
    EXPECT_EQ(open("owner_capital")->partyPick(), nullptr);
}

TEST_F(PaymentFormTest, FieldChecksStopTheSave) {
    PaymentForm* rec = open("customer_receipt");
    // Party and amount are both checked in one go, so both get their message.
    rec->save(false);
    EXPECT_EQ(rec->partyPick()->message(), std::optional<QString>("Required"));
    EXPECT_EQ(rec->amountField()->message(), std::optional<QString>("Required"));
    // Wages: the cash may be empty, but both empty is the engine's refusal.
    opening("2100", worker, 100000);
    PaymentForm* wages = open("wages_payment");
    wages->partyPick()->onChange(worker);
    // Choosing the worker suggested 1000 in cash, and this empties it. There is no advance, so the
    // deduction is empty as well.
    type(wages->amountField()->input(), "");
    wages->save(false);
    // For wages an empty amount is no field error, because a deduction alone may settle them. The
    // save gets as far as the engine, whose refusal appears as the form's error text.
    EXPECT_EQ(wages->amountField()->message(), std::nullopt);
    EXPECT_EQ(wages->errorText(), "Enter the amount.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM payments"), 0);
}

TEST_F(PaymentFormTest, ARefusedRightIsShownAndTheInputKept) {
    // Has to come before the save, where the right is checked; the form itself still opens and
    // takes input.
    b->signInAs("Store Keeper");
    PaymentForm* form = open("customer_receipt");
    form->partyPick()->onChange(customer);
    type(form->amountField()->input(), "300");
    form->save(false);
    // Compares the start and the end, leaving the name of the right in the middle open.
    EXPECT_TRUE(form->errorText().startsWith("You do not have permission: ")) << form->errorText().toStdString();
    EXPECT_TRUE(form->errorText().endsWith(" (add).")) << form->errorText().toStdString();
    EXPECT_EQ(form->amountField()->text(), "300");
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM payments"), 0);
}

TEST_F(PaymentFormTest, SaveAndNewKeepsDateAndBankAndEmptiesTheRest) {
    opening("1100", customer, 500000);
    PaymentForm* form = open("customer_receipt");
    ASSERT_TRUE(form->state().offersSaveAndNew());
    // Emits the field's signal directly, as if a date had been entered. The state takes it from
    // there.
    emit form->dateField()->changed("2025-01-03");
    form->partyPick()->onChange(customer);
    form->bankChoice()->choose("bank");
    // Half a rupee is kept: 1200.5 is stored as 120050.
    type(form->amountField()->input(), "1200.5");
    // The spaces around the note are typed on purpose; the stored text is trimmed to "first".
    QTest::keyClicks(form->notesField()->input(), "  first  ");
    form->save(true);
    EXPECT_EQ(form->errorText(), "");
    EXPECT_EQ(form->savedCount(), 1);
    const Row p = *db().first("SELECT * FROM payments");
    EXPECT_EQ(p.integer("amount"), 120050);
    EXPECT_EQ(p.text("notes"), "first");
    EXPECT_EQ(p.text("doc_date"), "2025-01-03");
    // After "Save & New" the party, amount and notes are empty, while the date and the bank choice
    // stay for the next entry.
    EXPECT_EQ(form->state().party, std::nullopt);
    EXPECT_EQ(form->partyPick()->shownText(), "");
    EXPECT_EQ(form->amountField()->text(), "");
    EXPECT_EQ(form->notesField()->text(), "");
    EXPECT_EQ(form->state().date, "2025-01-03");
    EXPECT_TRUE(form->state().bank);
    // Owner cash in: no party posted.
    PaymentForm* cap = open("owner_capital");
    type(cap->amountField()->input(), "100");
    cap->save(false);
    EXPECT_TRUE(db().first("SELECT * FROM payments WHERE kind = 'owner_capital'")->isNull("customer_id"));
    EXPECT_INVARIANTS(db());
}

TEST_F(PaymentFormTest, WorkerListKeepsInactiveWorkersWithBalances) {
    const QString owed = b->worker("Owed");
    const QString clear = b->worker("Clear");
    // Even Rs 10 still due is enough to keep an inactive worker in the list.
    opening("2100", owed, 1000);
    for (const QString& id : {owed, clear})
        db().tx([&] { db().update("staff", id, Row{{"is_active", 0}}); });
    // Uses the state by itself, without a dialog, since the choices are worked out there.
    PaymentFormState s(db(), f(), "staff_advance", std::nullopt);
    QStringList names;
    for (const auto& o : s.partyChoices()) names << o.second;
    // Asif is active and needs no balance, Owed is inactive but has one, and Clear is inactive
    // with nothing due.
    EXPECT_EQ(names, (QStringList{"Asif", "Owed"}));
    // The chosen party is added back whatever its status, so a document of an inactive worker can
    // still show its name: 2 + 1 = 3.
    s.party = clear;
    EXPECT_EQ(s.partyChoices().size(), 3);
}

// The keyboard path: the date typed day first and Enter saves the entry
// with it (read month first, 03-01-2025 would be in March, after today).
TEST_F(PaymentFormTest, ATypedDateIsSavedWithEnter) {
    PaymentForm* form = open("owner_capital");
    form->show();
    // Keyboard focus takes effect only in the active window, so this has to come before setFocus.
    QApplication::setActiveWindow(form);
    type(form->amountField()->input(), "500");
    auto* date = form->findChild<DateField*>("payment.date");
    ASSERT_NE(date, nullptr);
    date->input()->setFocus();
    // February has no 31st, so Enter must show the message and leave the dialog open.
    type(date->input(), "31-02-2025");
    QTest::keyClick(date->input(), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible()) << "not a date: nothing is saved";
    EXPECT_EQ(date->message(), QString("Not a date. Type it day first, as 31-12-2024."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM payments"), 0);

    // Corrected to 3 January, so the same key now saves and closes the form.
    type(date->input(), "03-01-2025");
    QTest::keyClick(date->input(), Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(db().scalar("SELECT doc_date FROM payments WHERE kind = 'owner_capital'").toString(), "2025-01-03");
}

TEST_F(PaymentFormTest, TheBalancesPageOpensTheForm) {
    // Fills the registry with the form factories, which the loop below then looks up.
    registerEntries(app->registry());
    for (FormClass c : {FormClass::sale, FormClass::payment, FormClass::salary, FormClass::openingBalance})
        EXPECT_TRUE(app->registry().hasFormFactory(c));
    opening("2100", worker, 100000);
    QWidget host;
    // Starts out empty, so a callback that never ran differs from one that reported false.
    std::optional<bool> saved;
    openPaymentDialog(*app, &host, "wages_payment", worker, [&](bool s) { saved = s; });
    // The dialog is created as a child of host, which is how the test gets hold of it.
    PaymentForm* form = host.findChild<PaymentForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->amountField()->text(), "1000");
    form->save(false);
    // The callback has run with true by the time save() returns.
    EXPECT_EQ(saved, std::optional<bool>(true));
}

}  // namespace
