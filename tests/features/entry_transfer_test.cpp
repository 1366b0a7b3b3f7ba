// The stock transfer form: default locations, stock hints, merging the
// same variant, posting, editing and the engine's refusals.
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "data/clock.h"
#include "features/entries/entry_forms.h"
#include "features/entries/transfer_form.h"
#include "support/app_fixture.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the stock transfer form against a godam that holds ten pieces of a single variant, the
// figure that the hints, marks and refusals are measured by. Tests add outlets first, because a
// form picks its default locations from those that exist when it opens. Pieces are typed into the
// cards of the quantity grid, saving hands them to the engine, and the result is read from
// transfers and transfer_lines. A refused save leaves the form open with its input, so several
// refusals can be provoked on one form in turn.
class TransferFormTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        godam = db().godamId();
        const QString s = b->size("S", 1);
        const QString red = b->color("Red");
        shirt = b->item("Shirt");
        sRed = b->variant(shirt, s, red);
        // The opening stock is booked through the engine before a form is opened; without it a
        // transfer out of the godam would be refused for lack of pieces.
        AdjustArgs a;
        a.stock = "ready";
        a.location = godam;
        a.variant = sRed;
        a.qty = 10;
        a.value = 10000;
        a.reason = "opening";
        a.date = "2025-01-01";
        app->factory().adjustStock(a);
    }
    void TearDown() override {
        // The forms work on *app, so they have to be gone before the base fixture is torn down.
        forms.clear();
        UnitFixture::TearDown();
    }
    // The flag gives the direction of a new transfer: true brings stock back to the godam, false
    // sends it out. A saved row brings its own locations and the flag does not change them.
    TransferForm* open(bool toGodam, const OptRow& row = std::nullopt) {
        forms.push_back(std::unique_ptr<TransferForm>(static_cast<TransferForm*>(openTransferForm(*app, toGodam, row))));
        TransferForm* f = forms.back().get();
        f->resize(1280, 720);
        f->show();
        return f;
    }
    static void type(QLineEdit* input, const QString& text) {
        input->selectAll();
        QTest::keyClicks(input, text);
    }

    QString godam, shirt, sRed;
    std::vector<std::unique_ptr<TransferForm>> forms;
};

TEST_F(TransferFormTest, DefaultsFollowTheNumberOfOutlets) {
    // No outlet exists yet, so the form can only ask for one and leaves the target open.
    TransferForm* none = open(false);
    EXPECT_EQ(none->outletError()->text(), "Add an outlet first in Setup > Godam & Outlets.");
    EXPECT_EQ(none->state().to, std::nullopt);
    const QString shop = b->location("Shop");
    TransferForm* out = open(false);
    EXPECT_EQ(out->outletError()->text(), "");
    EXPECT_EQ(out->state().from, std::optional<QString>(godam));
    EXPECT_EQ(out->state().to, std::optional<QString>(shop));
    TransferForm* back = open(true);
    EXPECT_EQ(back->state().from, std::optional<QString>(shop));
    EXPECT_EQ(back->state().to, std::optional<QString>(godam));
    // With a second outlet there is no single candidate any more, so the source is left for the
    // user while the godam stays the target.
    b->location("Mall");
    TransferForm* two = open(true);
    EXPECT_EQ(two->state().from, std::nullopt);
    EXPECT_EQ(two->state().to, std::optional<QString>(godam));
    EXPECT_EQ(two->grid()->stockMap(), std::nullopt);  // no source, no marks
}

TEST_F(TransferFormTest, SameVariantInTwoCardsPostsOneLineAndAnEditKeepsItsNumber) {
    const QString shop = b->location("Shop");
    TransferForm* f = open(false);
    f->grid()->addBlock(shirt);
    f->grid()->addBlock(shirt);
    // The hint shows the whole stock of ten on both cards; it is not split between them.
    EXPECT_EQ(f->grid()->cards()[0]->hint("S", "Red"), "/ 10");
    type(f->grid()->cards()[0]->cell("S", "Red"), "3");
    type(f->grid()->cards()[1]->cell("S", "Red"), "4");
    EXPECT_EQ(f->totals()->items(), TotalItems({{"Pcs", "7"}}));
    f->save();
    ASSERT_FALSE(f->isOpen()) << f->errorText().toStdString();
    const Row row = db().query("SELECT * FROM transfers")[0];
    EXPECT_TRUE(row.text("doc_no").startsWith("STR-"));
    const Rows lines = db().query("SELECT * FROM transfer_lines");
    // The 3 and 4 pieces of the same variant are merged into one line of 7.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].integer("qty"), 7);
    EXPECT_INVARIANTS(db());

    // Opened with the flag for the opposite direction on purpose: the saved godam to shop must
    // win.
    TransferForm* e = open(true, row);
    EXPECT_EQ(e->state().from, std::optional<QString>(godam));
    EXPECT_EQ(e->state().to, std::optional<QString>(shop));
    ASSERT_EQ(e->grid()->cards().size(), 1);
    // Three pieces are left in the godam, and the seven of this transfer are added back. That is
    // also why 9 can be saved below.
    EXPECT_EQ(e->grid()->cards()[0]->hint("S", "Red"), "/ 10");  // its own pieces count again
    type(e->grid()->cards()[0]->cell("S", "Red"), "9");
    e->save();
    ASSERT_FALSE(e->isOpen()) << e->errorText().toStdString();
    EXPECT_EQ(db().scalar("SELECT doc_no FROM transfers WHERE is_void = 0").toString(), row.text("doc_no"));
    EXPECT_INVARIANTS(db());
}

// A saved transfer keeps showing a location deactivated since, on the side
// that holds it; the other side does not offer it.
TEST_F(TransferFormTest, EditShowsAnInactiveLocationItHolds) {
    const QString shop = b->location("Shop");
    // With two outlets the form has no default target, so the shop has to be picked by hand.
    b->location("Mall");
    TransferForm* f = open(false);
    f->toPick()->onChange(shop);
    f->grid()->addBlock(shirt);
    type(f->grid()->cards()[0]->cell("S", "Red"), "3");
    f->save();
    ASSERT_FALSE(f->isOpen()) << f->errorText().toStdString();
    // The shop is deactivated only after the transfer was posted; the edit below must still be
    // able to save with it as the target.
    app->factory().deactivateMaster("locations", shop);

    TransferForm* e = open(false, db().query("SELECT * FROM transfers")[0]);
    EXPECT_EQ(e->fromPick()->shownText(), "Godam");
    EXPECT_EQ(e->toPick()->shownText(), "Shop");
    for (const auto& [id, name] : e->fromPick()->options()) EXPECT_NE(id, shop) << "From offers the inactive shop";
    type(e->grid()->cards()[0]->cell("S", "Red"), "4");
    e->save();
    ASSERT_FALSE(e->isOpen()) << e->errorText().toStdString();
    EXPECT_EQ(db().scalar("SELECT to_location_id FROM transfers WHERE is_void = 0").toString(), shop);
}

TEST_F(TransferFormTest, RefusalsAndChecksKeepTheForm) {
    b->location("Shop");
    TransferForm* f = open(false);
    f->save();
    // An empty grid is refused with a message in the error box.
    EXPECT_EQ(f->errorText(), "Enter the number of pieces.");
    f->grid()->addBlock(shirt);
    type(f->grid()->cards()[0]->cell("S", "Red"), "12");
    // The mark only warns. Twelve pieces can be typed against ten in stock, and the refusal comes
    // on saving.
    EXPECT_TRUE(f->grid()->cards()[0]->isMarked("S", "Red"));
    f->save();
    EXPECT_EQ(f->errorText(), "Shirt S Red: not enough ready stock. Available 10, needed 12.");
    // The twelve pieces are still too many, so the message below also shows that the check for
    // equal locations comes before the one for stock.
    f->toPick()->onChange(godam);
    f->save();
    EXPECT_EQ(f->errorText(), "Both locations are the same.");
    EXPECT_EQ(f->grid()->cards()[0]->cell("S", "Red")->text(), "12");
    // A missing source is reported at its own field, not by a text in the error box.
    f->fromPick()->onChange(std::nullopt);
    f->save();
    EXPECT_EQ(f->fromPick()->message(), std::optional<QString>("Required"));
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM transfers"), 0);
}

TEST_F(TransferFormTest, TypedPiecesCountOrAreRefusedNeverSkipped) {
    b->location("Shop");
    TransferForm* f = open(false);
    f->grid()->addBlock(shirt);
    f->grid()->addBlock(shirt);
    // The trailing point does not stop the count: 5 + 3 = 8.
    type(f->grid()->cards()[0]->cell("S", "Red"), "5.");
    type(f->grid()->cards()[1]->cell("S", "Red"), "3");
    EXPECT_EQ(f->totals()->items(), TotalItems({{"Pcs", "8"}}));
    // Written straight into the block, past the input's key filter, to reach the check made on
    // saving. The whole transfer must be refused; leaving the cell out would post 5 pieces without
    // a word.
    f->grid()->cards()[1]->block()->of(sRed) = "3.5";  // a text the keys cannot give
    f->save();
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(f->errorText(), "Shirt S Red: enter the pieces as a whole number.");
    f->grid()->cards()[1]->block()->of(sRed) = "3";
    f->save();
    ASSERT_FALSE(f->isOpen()) << f->errorText().toStdString();
    // After the correction the saved lines hold all 8 pieces, so nothing got lost through the
    // refused attempt.
    EXPECT_EQ(db().intOf("SELECT SUM(qty) FROM transfer_lines"), 8);
}

}  // namespace
