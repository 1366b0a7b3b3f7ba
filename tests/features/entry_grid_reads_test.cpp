// What the quantity grid forms read: masters and stock once when they open,
// when the location changes and on a change notice; a keystroke in a cell,
// a rate or the bill discount is worked out from memory.
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "features/entries/entry_forms.h"
#include "features/entries/production_form.h"
#include "features/entries/sale_form.h"
#include "features/entries/transfer_form.h"
#include "support/app_fixture.h"
#include "support/statement_log.h"
#include "support/unit_builder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Opens the sale, transfer and cutting forms over a small seeded stock and checks when they go to
// the database. SetUp builds one shirt in two variants with stock in two locations, and the tests
// then drive the forms through key clicks and picker callbacks. A StatementLog placed around a
// step counts the SQL it causes, so where the log is opened decides what is measured. The last
// test compares readyStockAt with a sum taken straight from stock_moves. Forms belong to the
// fixture and have to go before the base class is torn down.
class GridReadsTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        attachRoot();
        godam = db().godamId();
        shop = b->location("Shop");
        b->location("Mall");
        const QString s = b->size("S", 1), m = b->size("M", 2);
        const QString red = b->color("Red"), blue = b->color("Blue");
        cloth = b->material("Cloth", true);
        shirt = b->item("Shirt", 1000, 2500);
        // Money is stored in hundredths of a rupee: 50000 is a wholesale price of Rs 500.
        db().tx([&] { db().update("items", shirt, Row{{"wholesale_price", 50000}}); });
        sRed = b->variant(shirt, s, red);
        mBlue = b->variant(shirt, m, blue);
        // 1.5 of cloth per piece, so 12 red pieces need 18, and the 100 red in stock below goes
        // down to 82.
        b->recipe(shirt, cloth, 1.5);
        customer = b->customer("Bilal Traders");
        stock(godam, sRed, 10);
        stock(shop, sRed, 4);
        stock(godam, mBlue, 6);
        f().adjustStock({.stock = "material", .location = godam, .material = cloth, .color = red, .qty = 100,
                         .value = 2000000, .reason = "opening", .date = "2025-01-01"});
    }
    void TearDown() override {
        // The forms are children of root, and a Qt parent deletes its children. If root went
        // first, these unique_ptrs would delete the forms a second time.
        forms.clear();
        UnitFixture::TearDown();
    }
    // Adds pieces to what is there instead of setting a level: 4 in the shop followed by 3 more
    // shows as 7. Each piece is valued at 10000, or Rs 100. It posts through the factory and sends
    // no change notice, so open forms keep their old figures until one is sent.
    void stock(const QString& at, const QString& variant, double pcs) {
        f().adjustStock({.stock = "ready", .location = at, .variant = variant, .qty = pcs, .value = qint64(pcs * 10000),
                         .reason = "count", .date = "2025-01-02"});
    }
    // Takes ownership of the form and returns it as the type named by the caller. The static_cast
    // is unchecked, so Form has to be the real class of the widget or a base of it.
    template <class Form>
    Form* keep(QWidget* form) {
        forms.push_back(std::unique_ptr<QWidget>(form));
        // setParent hides a widget, so show() has to come after it. Visibility matters here
        // because hidden forms skip the reading on a notice.
        form->setParent(root.get());
        form->resize(1280, 720);
        form->show();
        return static_cast<Form*>(form);
    }
    // Replaces the text the way a user would: select, erase, then one key event per character.
    // "12" therefore passes through "1", and the form reacts at each step.
    static void type(QLineEdit* input, const QString& text) {
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }

    QString godam, shop, cloth, shirt, sRed, mBlue, customer;
    std::vector<std::unique_ptr<QWidget>> forms;
};

// One form of each kind the grid serves, with a card of the shirt.
struct GridForm {
    const char* name;
    // The callables hide the differing form classes from the test loop. Each casts the widget back
    // to the class its own open created, so the entries of one row belong together.
    std::function<QWidget*(GridReadsTest&, App&)> open;
    std::function<QtyBlocks*(QWidget*)> grid;
    std::function<Totals*(QWidget*)> totals;
    std::function<QString(QWidget*)> figures;  // what the keystrokes change beyond the cells
};

// Types into the grids of three form kinds and expects no SQL, then checks that the figures still
// moved. Loading the form and adding the cards may read, since that happens before the log is
// opened.
TEST_F(GridReadsTest, KeystrokesInTheGridsReadNothing) {
    const GridForm kinds[] = {
        {"credit sale", [](GridReadsTest&, App& app) { return static_cast<QWidget*>(new SaleForm(app, std::nullopt, false)); },
         [](QWidget* w) { return static_cast<SaleForm*>(w)->grid(); },
         [](QWidget* w) { return static_cast<SaleForm*>(w)->totals(); },
         [](QWidget* w) { return static_cast<SaleForm*>(w)->discountField()->text(); }},
        {"transfer", [](GridReadsTest&, App& app) { return openTransferForm(app, false, std::nullopt); },
         [](QWidget* w) { return static_cast<TransferForm*>(w)->grid(); },
         [](QWidget* w) { return static_cast<TransferForm*>(w)->totals(); }, [](QWidget*) { return QString(); }},
        {"cutting", [](GridReadsTest&, App& app) { return openProductionForm(app, "cutting", std::nullopt); },
         [](QWidget* w) { return static_cast<ProductionForm*>(w)->grid(); },
         [](QWidget* w) { return static_cast<ProductionForm*>(w)->totals(); },
         [](QWidget* w) {
             const auto rows = static_cast<ProductionForm*>(w)->materialRows();
             // Without this guard, rows[0] would be out of range on a form that has no material
             // rows yet.
             return rows.isEmpty() ? QString() : rows[0].byRecipe->text() + "/" + rows[0].after->text();
         }},
    };
    for (const GridForm& k : kinds) {
        SCOPED_TRACE(k.name);
        QWidget* form = keep<QWidget>(k.open(*this, *app));
        QtyBlocks* grid = k.grid(form);
        grid->addBlock(shirt);
        grid->addBlock(shirt);
        // The same shirt is on two cards, and the typing goes into the second one.
        QtyCard* card = grid->cards()[1];
        // From here on statements count; what opening the form and adding the cards read is left
        // out.
        StatementLog log(db());
        type(card->cell("S", "Red"), "12");
        type(card->cell("M", "Blue"), "3");
        // A kind without a rate gives null here, so the rate step is skipped for it.
        if (NumField* rate = card->rateField()) type(rate->input(), "20");
        if (auto* sale = qobject_cast<SaleForm*>(form)) type(sale->discountField()->input(), "5");
        EXPECT_EQ(log.count(), 0) << log.texts().join("\n").toStdString();
        // The figures follow from memory.
        EXPECT_EQ(card->rowTotal("Red"), "12");
        // 12 red and 3 blue make 15; the empty first card adds nothing.
        EXPECT_EQ(k.totals(form)->items().first(), qMakePair(QString("Pcs"), QString("15")));
        // A grid without a stock map shows no hints or marks, so these checks apply just where one
        // is present.
        if (grid->stockMap()) {
            EXPECT_EQ(card->hint("S", "Red"), "/ 10");
            // 12 typed against 10 in stock is over and gets marked, while 3 blue against 6 is not.
            EXPECT_TRUE(card->isMarked("S", "Red"));
            EXPECT_FALSE(card->isMarked("M", "Blue"));
        }
        if (qobject_cast<ProductionForm*>(form)) EXPECT_EQ(k.figures(form), "18 meter/82");  // 12 red pieces at 1.5 m
        // 15 pieces at the typed rate of 20 give Rs 300. The bill discount of 5 is not taken off
        // in the card's footer.
        if (qobject_cast<SaleForm*>(form)) EXPECT_EQ(card->footer(), "15 pcs   \u2022   Rs 300   \u2022   / = pieces in stock");
    }
}

TEST_F(GridReadsTest, StockIsReadForTheLocationAndAgainOnAChangeNotice) {
    auto* sale = keep<SaleForm>(new SaleForm(*app, std::nullopt, false));
    auto* transfer = keep<TransferForm>(openTransferForm(*app, false, std::nullopt));
    // The sale form shows the godam's stock without a pick, but the transfer is given its source
    // location here. Calling onChange stands in for the user's choice.
    transfer->fromPick()->onChange(godam);
    for (QtyBlocks* grid : {sale->grid(), transfer->grid()}) {
        grid->addBlock(shirt);
        EXPECT_EQ(grid->cards()[0]->hint("S", "Red"), "/ 10");
    }
    // Another location: its stock, read once.
    {
        StatementLog log(db());
        sale->locationPick()->onChange(shop);
        transfer->fromPick()->onChange(shop);
        EXPECT_GT(log.count(), 0);
    }
    EXPECT_EQ(sale->grid()->cards()[0]->hint("S", "Red"), "/ 4");
    EXPECT_EQ(transfer->grid()->cards()[0]->hint("S", "Red"), "/ 4");

    // Stock moved elsewhere shows after the change notice, typed pieces kept.
    type(sale->grid()->cards()[0]->cell("S", "Red"), "2");
    // The stock changes behind the open forms. They still show 4 until the notice arrives, and
    // then 4 + 3 = 7.
    stock(shop, sRed, 3);
    EXPECT_EQ(sale->grid()->cards()[0]->hint("S", "Red"), "/ 4");
    changeNotice();
    EXPECT_EQ(sale->grid()->cards()[0]->hint("S", "Red"), "/ 7");
    EXPECT_EQ(transfer->grid()->cards()[0]->hint("S", "Red"), "/ 7");
    EXPECT_EQ(sale->grid()->cards()[0]->cell("S", "Red")->text(), "2");

    // A hidden form reads nothing on a notice, and reads once shown again.
    sale->hide();
    transfer->hide();
    stock(shop, sRed, 1);
    {
        StatementLog log(db());
        app->refresh();
        // Runs whatever the refresh may have queued, so that a delayed read would still fall
        // inside the log.
        QCoreApplication::processEvents();
        EXPECT_EQ(log.count(), 0) << log.texts().join("\n").toStdString();
    }
    sale->show();
    // Showing the form catches up on the move it missed while hidden: 7 + 1 = 8.
    EXPECT_EQ(sale->grid()->cards()[0]->hint("S", "Red"), "/ 8");
}

// The stock the grids show is the goods look-up of the shared stock
// queries: per variant, the live ready moves at the location, the edited
// document's own moves left out.
TEST_F(GridReadsTest, ReadyStockIsTheSumOfTheLiveMovesWithoutTheEditedDocument) {
    // Three of the ten red pieces leave the godam, which gives the look-up a document to include
    // or leave out.
    const QString sold = f().creditSale({.customerId = customer, .date = "2025-01-03",
                                         .lines = {SaleLine{sRed, 3, 50000, 0}}, .locationId = godam});
    const QString voided = f().creditSale({.customerId = customer, .date = "2025-01-03",
                                           .lines = {SaleLine{mBlue, 1, 50000, 0}}, .locationId = godam});
    f().voidDoc("sales", voided);
    // Three cases: the godam with every live move, the godam as seen while editing the first sale,
    // and the shop, which neither sale touched.
    for (const auto& [at, without] : {std::pair{godam, std::optional<QString>()}, {godam, std::optional<QString>(sold)},
                                      {shop, std::optional<QString>()}}) {
        // Works out the expected map by plain SQL. A variant whose sum rounds to zero gets no
        // entry, because a zero entry would make the two maps unequal.
        StockMap want;
        // The excluded document is bound twice, once for the NULL test and once for the
        // comparison. A NULL switches the exclusion off.
        for (const Row& r : db().query("SELECT variant_id, SUM(qty) AS q FROM stock_moves WHERE stock = 'ready' AND "
                                       "location_id = ? AND is_void = 0 AND (? IS NULL OR source_id <> ?) "
                                       "GROUP BY variant_id",
                                       {at, without ? QVariant(*without) : QVariant(), without ? QVariant(*without) : QVariant()}))
            if (std::llround(r.real("q")) != 0) want.insert(r.text("variant_id"), std::llround(r.real("q")));
        EXPECT_EQ(readyStockAt(db(), at, without), want);
    }
    // With the sale left out its 3 pieces are back, giving 10; counted in, 10 - 3 = 7.
    EXPECT_EQ(readyStockAt(db(), godam, sold).value(sRed), 10);
    EXPECT_EQ(readyStockAt(db(), godam, std::nullopt).value(sRed), 7);
}

}  // namespace
