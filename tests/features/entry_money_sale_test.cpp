// The credit sale and sale return form: balances without the edited
// document, the location used, stock marks, posting, editing and the
// refusals that keep the input.
#include "core/widgets/line_field.h"
#include "core/widgets/segmented.h"
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/date_field.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "features/entries/entry_forms.h"
#include "features/entries/sale_form.h"
#include "support/app_fixture.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives real SaleForm widgets against a database that holds one customer and ten ready pieces of
// one shirt variant in the godam. A test opens a form, fills it by key clicks or by calling a
// picker's onChange, calls save(), and then reads both the form and the tables. post() and
// opening() go straight to the factory, for documents that must exist before the form opens.
// Amounts are stored in hundredths and shown in rupees, so 50000 appears as "500".
class SaleFormTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // A fatal assertion in the base SetUp ends just that function, so without this check the
        // lines below would run on a fixture that was not built.
        if (HasFatalFailure()) return;
        godam = db().godamId();
        const QString s = b->size("S", 1);
        const QString red = b->color("Red");
        shirt = b->item("Shirt");
        // Gives the shirt a rate of 500, which a new card takes over when a test types none.
        db().tx([&] { db().update("items", shirt, Row{{"wholesale_price", 50000}}); });
        sRed = b->variant(shirt, s, red);
        customer = b->customer("Bilal Traders");
        // Ten pieces are all the stock there is; the "/ 10" hints and the refusal for 11 pieces
        // below depend on this number.
        AdjustArgs a;
        a.stock = "ready";
        a.location = godam;
        a.variant = sRed;
        a.qty = 10;
        a.value = 100000;
        a.reason = "opening";
        a.date = "2025-01-01";
        app->factory().adjustStock(a);
    }
    void TearDown() override {
        // The forms were built on *app, so they are destroyed before the base fixture takes down
        // what it set up.
        forms.clear();
        UnitFixture::TearDown();
    }
    // Without a row the form starts a new document; with one it edits that sale. The returned
    // pointer stays valid while more forms are opened, because the vector moves the owning
    // pointers and not the forms.
    SaleForm* open(bool isReturn, const OptRow& row = std::nullopt) {
        forms.push_back(std::make_unique<SaleForm>(*app, row, isReturn));
        SaleForm* form = forms.back().get();
        form->resize(1280, 720);
        form->show();
        return form;
    }
    // Sends real key events, so the field reacts as it does to a user. Backspace empties the
    // selected text first, which means an empty text leaves the field blank.
    static void type(QLineEdit* input, const QString& text) {
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }
    // A card of the shirt with pieces of S Red at the card's rate.
    void addPieces(SaleForm* form, const QString& pieces, const std::optional<QString>& rate = std::nullopt) {
        // Adding the same item again makes another card, so the new card is taken from the end of
        // the list. An empty rate clears the field, while nullopt leaves the card's own rate in
        // place.
        form->grid()->addBlock(shirt);
        QtyCard* card = form->grid()->cards().last();
        type(card->cell("S", "Red"), pieces);
        if (rate) type(card->rateField()->input(), *rate);
    }
    // Posts without a form and returns the id of the sale. It reads the customer member at the
    // time of the call, so a test that changes customer must do so first.
    QString post(bool isReturn, qint64 pieces, qint64 rate) {
        Factory::CreditSaleArgs a;
        a.customerId = customer;
        a.date = "2025-01-05";
        a.isReturn = isReturn;
        a.lines = {SaleLine{sRed, pieces, rate, 0}};
        a.locationId = godam;
        return f().creditSale(a);
    }
    // A positive amount means the customer owes it: 20000 shows as "200" in the form.
    void opening(qint64 owes) {
        Factory::OpeningBalanceArgs a;
        a.account = "1100";
        a.amount = owes;
        a.date = "2025-01-01";
        a.party = customer;
        f().openingBalance(a);
    }
    static QString item(const Totals* t, const QString& label) {
        for (const auto& p : t->items())
            if (p.first == label) return p.second;
        return "<none>";
    }

    QString godam, shirt, sRed, customer;
    // Keeps closed forms alive until TearDown, which is why tests can still read isOpen(),
    // result() and errorText() after a save.
    std::vector<std::unique_ptr<SaleForm>> forms;
};

TEST_F(SaleFormTest, ANewCreditSaleIsPostedFromTheGodam) {
    opening(20000);
    SaleForm* form = open(false);
    EXPECT_EQ(form->locationPick()->label(), "Sell From *");
    EXPECT_EQ(form->locationPick()->shownText(), "Godam");
    EXPECT_TRUE(form->owesLine()->isHidden());
    // The whole list is compared, which also proves that no "Balance after" is shown before a
    // customer is chosen.
    EXPECT_EQ(form->totals()->items(), (TotalItems{{"Pcs", "0"}, {"Total Rs", "0"}}));

    // Calls the picker's callback directly, as a choice in its list would, without opening the
    // list.
    form->customerPick()->onChange(customer);
    EXPECT_EQ(form->owesLine()->items(), (TotalItems{{"Customer owes now", "200"}}));
    addPieces(form, "4");
    EXPECT_EQ(form->grid()->cards()[0]->rateField()->text(), "500");  // wholesale price
    EXPECT_EQ(form->grid()->cards()[0]->hint("S", "Red"), "/ 10");
    // 4 x 500 less 150.50 is 1,849.50, and with the 200 owed before it the balance becomes
    // 2,049.50.
    type(form->discountField()->input(), "150.5");
    EXPECT_EQ(form->totals()->items(),
              (TotalItems{{"Pcs", "4"}, {"Total Rs", "1,849.50"}, {"Balance after", "2,049.50"}}));
    // The spaces at both ends must be gone from the saved notes.
    QTest::keyClicks(form->notesField()->input(), " by van ");
    form->save();
    ASSERT_FALSE(form->isOpen()) << form->errorText().toStdString();
    EXPECT_EQ(form->result(), std::optional<bool>(true));
    const Row s = *db().first("SELECT * FROM sales WHERE kind = 'credit'");
    EXPECT_TRUE(s.text("doc_no").startsWith("SAL-"));
    EXPECT_EQ(s.text("location_id"), godam);
    EXPECT_EQ(s.integer("discount"), 15050);
    EXPECT_EQ(s.integer("total"), 184950);
    EXPECT_EQ(s.text("notes"), "by van");
    // The opening 20000 plus the sale's 184950, the same figure the form promised as "Balance
    // after".
    EXPECT_EQ(f().partyBalance("1100", customer), 204950);
    EXPECT_INVARIANTS(db());
}

// Choosing a customer shows what the customer owes in a line kept for it:
// the lines below do not move.
TEST_F(SaleFormTest, ChoosingACustomerMovesNothing) {
    opening(20000);
    SaleForm* form = open(false);
    addPieces(form, "2");
    // Lets pending layout work finish, so that the position measured next is the settled one.
    QApplication::processEvents();
    const int before = form->grid()->mapTo(form, QPoint(0, 0)).y();
    form->customerPick()->onChange(customer);
    QApplication::processEvents();
    ASSERT_TRUE(form->owesLine()->isVisible());
    EXPECT_EQ(form->grid()->mapTo(form, QPoint(0, 0)).y(), before);
    // Clearing the customer hides the line again, and the space it had must stay as well.
    form->customerPick()->onChange(std::nullopt);
    QApplication::processEvents();
    EXPECT_TRUE(form->owesLine()->isHidden());
    EXPECT_EQ(form->grid()->mapTo(form, QPoint(0, 0)).y(), before);
}

// Editing takes the document's own total out of the balance: a sale of
// 1,000 or a return of 1,000 for a customer whose balance is 1,500.
TEST_F(SaleFormTest, EditingShowsTheBalanceWithoutItself) {
    struct Case {
        bool isReturn;
        qint64 start;
        const char *owes, *after;
    };
    // Both cases end at 150000: 50000 plus a sale of 100000, and 250000 less a return of 100000.
    // The form must show the start as owed and 1,500 as the balance after.
    const Case cases[] = {{false, 50000, "500", "1,500"}, {true, 250000, "2,500", "1,500"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isReturn);
        // A new customer for each case keeps the balances apart. It replaces the member because
        // opening() and post() read it.
        customer = b->customer(c.isReturn ? "R" : "S");
        opening(c.start);
        const QString id = post(c.isReturn, 2, 50000);
        // Checks the starting point, since the texts expected below mean nothing if the balance is
        // another one.
        ASSERT_EQ(f().partyBalance("1100", customer), 150000);
        SaleForm* form = open(c.isReturn, db().get("sales", id));
        EXPECT_EQ(item(form->owesLine(), "Customer owes now"), c.owes);
        EXPECT_EQ(item(form->totals(), "Balance after"), c.after);
        // Another customer: the full balance plus (or minus) the total.
        const QString other = b->customer(c.isReturn ? "R2" : "S2");
        form->customerPick()->onChange(other);
        EXPECT_EQ(item(form->owesLine(), "Customer owes now"), "0");
        EXPECT_EQ(item(form->totals(), "Balance after"), c.isReturn ? "-1,000" : "1,000");
    }
}

TEST_F(SaleFormTest, AnEditKeepsItsNumberAndItsOwnPiecesCountAsStock) {
    const QString id = post(false, 6, 50000);
    const Row row = db().get("sales", id);
    SaleForm* form = open(false, row);
    EXPECT_EQ(SaleFormState::titleOf(row, false), "Edit " + row.text("doc_no"));
    ASSERT_EQ(form->grid()->cards().size(), 1);
    QtyCard* card = form->grid()->cards()[0];
    EXPECT_EQ(card->cell("S", "Red")->text(), "6");
    // Six of the ten pieces are already sold by this document, so four are left in stock; the hint
    // adds its own six back.
    EXPECT_EQ(card->hint("S", "Red"), "/ 10");
    // Nine is more than the four left in stock, so the save passes just because the document's own
    // six count as available.
    type(card->cell("S", "Red"), "9");
    form->save();
    ASSERT_FALSE(form->isOpen()) << form->errorText().toStdString();
    // Reads the row in force after the edit; its number and creation time must be those from
    // before, with 9 x 500 as the new total.
    const Row now = *db().first("SELECT * FROM sales WHERE is_void = 0");
    EXPECT_EQ(now.text("doc_no"), row.text("doc_no"));
    EXPECT_EQ(now.text("created_at"), row.text("created_at"));
    EXPECT_EQ(now.integer("total"), 450000);
    EXPECT_INVARIANTS(db());
}

TEST_F(SaleFormTest, AReturnGoesIntoTheChosenLocationWithoutStockMarks) {
    const QString shop = b->location("Shop");
    SaleForm* form = open(true);
    EXPECT_EQ(form->locationPick()->label(), "Return Into *");
    form->customerPick()->onChange(customer);
    form->locationPick()->onChange(shop);
    addPieces(form, "3");
    // Pieces come in with a return, so the grid gets no stock map to measure them against.
    EXPECT_EQ(form->grid()->stockMap(), std::nullopt);
    // The customer owed nothing, so 3 x 500 coming back leaves the balance below zero.
    EXPECT_EQ(item(form->totals(), "Balance after"), "-1,500");
    form->save();
    ASSERT_FALSE(form->isOpen()) << form->errorText().toStdString();
    const Row s = *db().first("SELECT * FROM sales");
    EXPECT_TRUE(s.text("doc_no").startsWith("SRT-"));
    EXPECT_EQ(s.text("location_id"), shop);
    EXPECT_INVARIANTS(db());
}

// Each refusal leaves the page open with its sentence and the input as typed.
TEST_F(SaleFormTest, RefusalsKeepTheInput) {
    // A limit of 2,000. The steps below build on one form: each cures the last refusal and runs
    // into the next.
    db().tx([&] { db().update("customers", customer, Row{{"credit_limit", 200000}}); });
    SaleForm* form = open(false);
    form->customerPick()->onChange(customer);
    form->save();
    EXPECT_EQ(form->errorText(), "Enter the number of pieces.");

    // The first card has pieces but an emptied rate, the second takes the item's rate of 500.
    addPieces(form, "2", "");
    addPieces(form, "1");
    form->save();
    EXPECT_EQ(form->errorText(), "Enter the rate of every item.");

    type(form->grid()->cards()[0]->rateField()->input(), "500");
    // Three pieces at 500 make 1,500, so this discount brings the total to -100.
    type(form->discountField()->input(), "1600");
    EXPECT_EQ(item(form->totals(), "Total Rs"), "-100");
    form->save();
    EXPECT_EQ(form->errorText(), "Bill discount is not valid.");

    // An empty discount counts as none.
    type(form->discountField()->input(), "");
    // Both cards draw on the same ten pieces: the two in the first card leave 8 for the second.
    // The cell is marked while typing, before any save.
    type(form->grid()->cards()[1]->cell("S", "Red"), "11");
    EXPECT_TRUE(form->grid()->cards()[1]->isMarked("S", "Red"));
    form->save();
    EXPECT_EQ(form->errorText().toStdString(), "Shirt S Red: not enough ready stock. Available 8, needed 11.");

    type(form->grid()->cards()[1]->cell("S", "Red"), "3");  // 5 x 500 = 2,500 > 2,000
    form->save();
    EXPECT_EQ(form->errorText(), "This goes over the customer's credit limit.");
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(form->grid()->cards()[1]->cell("S", "Red")->text(), "3");
    // None of the refused saves may have written a sale.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM sales"), 0);

    // 4 x 500 is 2,000, and reaching the limit is allowed.
    type(form->grid()->cards()[1]->cell("S", "Red"), "2");  // exactly the limit
    form->save();
    EXPECT_FALSE(form->isOpen()) << form->errorText().toStdString();
    EXPECT_INVARIANTS(db());
}

TEST_F(SaleFormTest, TheCustomerIsRequiredAndLeavingAsksFirst) {
    SaleForm* form = open(false);
    addPieces(form, "1");
    form->save();
    // A missing customer is reported at the picker itself, so the error box stays empty.
    EXPECT_EQ(form->customerPick()->message(), std::optional<QString>("Required"));
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(form->errorText(), "");
    // leave() returns while its question is still on screen, so the dialog has to be looked up
    // among the top-level widgets.
    form->leave();
    EXPECT_TRUE(form->isOpen());
    QDialog* ask = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) ask = d;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Leave without saving?");
    ask->reject();
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM sales"), 0);
}

TEST_F(SaleFormTest, SavedLinesOfTwoRatesComeBackAsTwoCards) {
    Factory::CreditSaleArgs a;
    a.customerId = customer;
    a.date = "2025-01-05";
    // A card has one rate, so lines of the same variant at 500 and 400 cannot share one.
    a.lines = {SaleLine{sRed, 2, 50000, 0}, SaleLine{sRed, 1, 40000, 0}};
    a.locationId = godam;
    const QString id = f().creditSale(a);
    SaleForm* form = open(false, db().get("sales", id));
    ASSERT_EQ(form->grid()->cards().size(), 2);
    EXPECT_EQ(form->grid()->cards()[1]->rateField()->text(), "400");
    EXPECT_EQ(item(form->totals(), "Pcs"), "3");
}

TEST_F(SaleFormTest, TypedPiecesCountOrAreRefusedNeverSkipped) {
    // "5." as typed in one card and 3 in another make 8 pieces.
    SaleForm* form = open(false);
    form->customerPick()->onChange(customer);
    addPieces(form, "5.");
    addPieces(form, "3");
    EXPECT_EQ(item(form->totals(), "Pcs"), "8");
    form->save();
    ASSERT_FALSE(form->isOpen()) << form->errorText().toStdString();
    EXPECT_EQ(db().scalar("SELECT SUM(qty) FROM sale_lines").toLongLong(), 8);

    // The first sale left two pieces. The accepted cases below take 32 more, so without this stock
    // they would be refused for the wrong reason.
    AdjustArgs more;
    more.stock = "ready";
    more.location = godam;
    more.variant = sRed;
    more.qty = 50;
    more.value = 500000;
    more.reason = "opening";
    more.date = "2025-01-02";
    f().adjustStock(more);
    struct Case {
        const char* text;
        // An accepted 5 gives 6 with the first card's piece; a blank or "0" cell adds nothing and
        // leaves 1.
        qint64 saved;         // pieces of the entry, or 0 when refused
        const char* refusal;  // the error box when refused
    };
    const char* notWhole = "Shirt S Red: enter the pieces as a whole number.";
    const Case cases[] = {
        {"5", 6, ""},        {"5.", 6, ""},        {"5.0", 6, ""},          {"05", 6, ""},
        {"5.00", 6, ""},     {"", 1, ""},          {"0", 1, ""},            {"5.5", 0, notWhole},
        {"5x", 0, notWhole}, {"-5", 0, notWhole},  {".", 0, notWhole},      {" 5", 0, notWhole},
        {"5.0.0", 0, notWhole},
    };
    // COALESCE turns the sum over an empty table into 0.
    const auto piecesSold = [&] { return db().scalar("SELECT COALESCE(SUM(qty), 0) FROM sale_lines").toLongLong(); };
    for (const Case& c : cases) {
        const qint64 before = piecesSold();
        const qint64 docs = db().scalar("SELECT COUNT(*) FROM sales").toLongLong();
        SaleForm* f = open(false);
        f->customerPick()->onChange(customer);
        addPieces(f, "1");
        // A text the keys cannot give (a paste, a saved draft) goes into the
        // cell of a second card, so the first card's piece is at stake too.
        f->grid()->addBlock(shirt);
        // Writes into the card's draft through a reference, past the cell's input, so save() has
        // to judge the text by itself.
        f->grid()->cards().last()->block()->of(sRed) = QString::fromLatin1(c.text);
        f->save();
        if (c.saved) {
            ASSERT_FALSE(f->isOpen()) << c.text << ": " << f->errorText().toStdString();
            EXPECT_EQ(piecesSold() - before, c.saved) << c.text;
        } else {
            EXPECT_TRUE(f->isOpen()) << c.text;
            EXPECT_EQ(f->errorText().toStdString(), c.refusal) << c.text;
            // The valid piece on the first card must not be posted alone when the second card is
            // refused.
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM sales").toLongLong(), docs) << c.text;
        }
    }
}

}  // namespace
