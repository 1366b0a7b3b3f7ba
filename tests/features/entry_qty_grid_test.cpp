// The size-by-colour quantity grid: blocks, their lines and loading, the
// card layout, and the widget's totals, stock marks and keys.
#include "core/app.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "features/entries/qty_grid.h"
#include "support/app_fixture.h"
#include "support/unit_builder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks the quantity grid at two levels: blocks on their own, which turn typed texts into lines
// and saved rows back into blocks, and the widget that draws a card for each block. The widget
// tests keep the block list in the fixture and hand it to the grid, so an added card or a typed
// piece can be checked in that list as well. When the grid reports a change, the fixture's
// callback asks it to reload, and the tests rely on inputs living through that. Variants are
// addressed by size and colour on a card, and by id in a block.
class QtyGridTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        s = b->size("S", 1);
        m = b->size("M", 2);
        red = b->color("Red");
        blue = b->color("Blue");
        black = b->color("Black");
        shirt = b->item("Shirt", 1250);
        // Two combinations are left out on purpose: Red has no M and Black has no S. They produce
        // the gaps that the layout tests look for.
        sBlue = b->variant(shirt, s, blue);
        sRed = b->variant(shirt, s, red);
        mBlack = b->variant(shirt, m, black);
        mBlue = b->variant(shirt, m, blue);
    }
    void TearDown() override {
        // The grid works on db() and on the fixture's list of blocks, so it goes before the base
        // fixture is torn down.
        grid.reset();
        UnitFixture::TearDown();
    }
    QtyBlocks* makeGrid(std::optional<QString> rateLabel = QStringLiteral("Cutting Rate / pc"),
                        std::optional<QString> rateKey = QStringLiteral("cutting_rate")) {
        // The callback reaches the grid through the member, which is assigned only once the
        // constructor has returned. A change reported during the first construction would
        // therefore find an empty pointer.
        grid = std::make_unique<QtyBlocks>(db(), blocks, [this] { ++changes, grid->reload(); }, rateLabel, rateKey);
        grid->resize(900, 600);
        grid->show();
        return grid.get();
    }

    QString s, m, red, blue, black, shirt, sBlue, sRed, mBlack, mBlue;
    // Declared before the grid, so that it is destroyed after it.
    QtyBlockList blocks;
    std::unique_ptr<QtyBlocks> grid;
    int changes = 0;
};

TEST(QtyBlockTest, OnlyWholeNumbersOfAtLeastOneMakeLinesAtTheRateOfTheMoment) {
    QtyBlock block("item", 1250);
    EXPECT_EQ(block.rate, "12.5");
    // "0", the empty text and "x" make no line. The others give 5 + 3 + 12 = 20 pieces.
    const QList<QPair<QString, QString>> typed{{"a", "0"}, {"b", ""}, {"c", "5."}, {"d", "x"}, {"e", "3"}, {"f", "12"}};
    for (const auto& t : typed) block.of(t.first) = t.second;
    // The rate is changed after the pieces were entered; lines() reads it when called, so 20 gives
    // 2000 paisa on the lines and not the 1250 from the start.
    block.rate = "20";
    const QList<QtyLine> lines = block.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].variantId, "c");  // "5." is five pieces
    EXPECT_EQ(lines[0].qty, 5);
    EXPECT_EQ(lines[1].variantId, "e");
    EXPECT_EQ(lines[1].qty, 3);
    EXPECT_EQ(lines[1].rate, 2000);
    EXPECT_EQ(lines[2].variantId, "f");
    EXPECT_EQ(block.pieces(), 20);
    // A rate of zero is shown as an empty field, not as "0".
    EXPECT_EQ(QtyBlock("item", 0).rate, "");
    // 20 pieces at Rs 20 make Rs 400. With both flags off only the piece count is left.
    EXPECT_EQ(qtyFooter(block, true, true), QString("20 pcs   \u2022   Rs 400   \u2022   / = pieces in stock"));
    EXPECT_EQ(qtyFooter(block, false, false), "20 pcs");
}

TEST(QtyBlockTest, LoadGroupsSavedLinesByItemRateAndFreeCell) {
    struct Case {
        const char* name;
        Rows rows;
        QList<QStringList> expected;  // per block: rate text, then variant=qty
    };
    // A saved line goes into a block with its item and rate whose cell for that variant is still
    // free; otherwise a new block is opened. Hence v1 twice at 500 needs two blocks, while in "two
    // rates" the third line returns to the first block, where v2 is not taken yet. A rate that is
    // absent or null becomes an empty text.
    const QList<Case> cases{
        {"one item one rate", {{{"item_id", "i"}, {"variant_id", "v1"}, {"qty", 3}, {"rate", 500}},
                               {{"item_id", "i"}, {"variant_id", "v2"}, {"qty", 4}, {"rate", 500}}},
         {{"5", "v1=3", "v2=4"}}},
        {"same variant twice", {{{"item_id", "i"}, {"variant_id", "v1"}, {"qty", 3}, {"rate", 500}},
                                {{"item_id", "i"}, {"variant_id", "v1"}, {"qty", 4}, {"rate", 500}}},
         {{"5", "v1=3"}, {"5", "v1=4"}}},
        {"two rates", {{{"item_id", "i"}, {"variant_id", "v1"}, {"qty", 3}, {"rate", 500}},
                       {{"item_id", "i"}, {"variant_id", "v2"}, {"qty", 4}, {"rate", 650}},
                       {{"item_id", "i"}, {"variant_id", "v2"}, {"qty", 1}, {"rate", 500}}},
         {{"5", "v1=3", "v2=1"}, {"6.5", "v2=4"}}},
        {"no rate", {{{"item_id", "i"}, {"variant_id", "v1"}, {"qty", 2}},
                     {{"item_id", "j"}, {"variant_id", "v9"}, {"qty", 7}, {"rate", QVariant()}}},
         {{"", "v1=2"}, {"", "v9=7"}}},
    };
    for (const Case& c : cases) {
        const QtyBlockList loaded = QtyBlock::load(c.rows);
        QList<QStringList> got;
        // The block is flattened to texts so that one comparison covers rate, variants, quantities
        // and their order.
        for (const QtyBlockPtr& b : loaded) {
            QStringList one{b->rate};
            for (const auto& cell : b->cells) one << cell.first + "=" + cell.second;
            got << one;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // The empty rate text of a line loaded without a rate is read back as 0.
    EXPECT_EQ(QtyBlock::load({{{"item_id", "i"}, {"variant_id", "v"}, {"qty", 2}}})[0]->lines()[0].rate, 0);
}

TEST_F(QtyGridTest, LayoutOrdersSizesAndColoursByFirstAppearanceAndKeepsUsedInactiveVariants) {
    QtyBlock block(shirt, 0);
    QtyCardLayout l = qtyCardLayout(db(), block);
    EXPECT_EQ(l.sizes, QStringList({"S", "M"}));
    EXPECT_EQ(l.colors, QStringList({"Blue", "Red", "Black"}));
    // One row per colour and one column per size; an empty id marks a combination that does not
    // exist, and no cell is made for it.
    EXPECT_EQ(l.variants, QList<QStringList>({{sBlue, mBlue}, {sRed, ""}, {"", mBlack}}));
    // Drawing made every shown input, row by row.
    ASSERT_EQ(block.cells.size(), 4);
    EXPECT_EQ(block.cells[0].first, sBlue);
    EXPECT_EQ(block.cells[1].first, mBlue);

    // The first block was laid out before this and already has a cell for the red variant, though
    // an empty one. That is enough to keep Red in it, while a new block leaves it out.
    db().tx([&] { db().update("variants", sRed, {{"is_active", 0}}); });
    QtyBlock fresh(shirt, 0);
    EXPECT_EQ(qtyCardLayout(db(), fresh).colors, QStringList({"Blue", "Black"}));
    EXPECT_EQ(qtyCardLayout(db(), block).colors, QStringList({"Blue", "Red", "Black"}));  // has a cell

    const QString bare = b->item("Bare");
    b->variant(bare, s, red);
    // With its only variant inactive and no cell used, the item has nothing to lay out.
    db().tx([&] { db().exec("UPDATE variants SET is_active = 0 WHERE item_id = ?", {bare}); });
    QtyBlock none(bare, 0);
    EXPECT_TRUE(qtyCardLayout(db(), none).isEmpty());
    EXPECT_TRUE(none.lines().isEmpty());
}

TEST_F(QtyGridTest, TypingUpdatesRowTotalsAndFooterAndRateAppliesToTheWholeCard) {
    makeGrid();
    grid->addBlock(shirt);
    ASSERT_EQ(blocks.size(), 1);
    QtyCard* card = grid->cards().value(0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title(), "Shirt  (pcs)");
    EXPECT_EQ(card->headings(), QStringList({"Color", "S", "M", "Total"}));
    EXPECT_EQ(card->rateField()->text(), "12.5");
    EXPECT_EQ(card->cell("M", "Red"), nullptr);  // no such variant

    // The pointer is kept to compare it later: if a reload made new inputs, the typing position
    // would be lost after a key.
    QLineEdit* sBlueCell = card->cell("S", "Blue");
    ASSERT_TRUE(sBlueCell);
    EXPECT_EQ(sBlueCell->objectName(), "q-S-Blue");
    sBlueCell->setFocus();
    QTest::keyClicks(sBlueCell, "3");
    QTest::keyClicks(card->cell("M", "Blue"), "4");
    // Only digits and a trailing point reach a cell; "5." counts five.
    QTest::keyClicks(card->cell("S", "Red"), "x5.5");
    EXPECT_EQ(card->cell("S", "Red")->text(), "5.");
    EXPECT_EQ(card->rowTotal("Red"), "5");
    EXPECT_EQ(card->rowTotal("Blue"), "7");
    EXPECT_EQ(card->rowTotal("Black"), "0");
    // 3 + 4 + 5 = 12 pieces at 12.50 make Rs 150; at the new rate of 20 they make Rs 240.
    EXPECT_EQ(card->footer(), QString("12 pcs   \u2022   Rs 150"));
    EXPECT_EQ(sBlueCell, card->cell("S", "Blue"));  // the input survived the rebuilds
    // On a platform where the window gets no focus there is no focus widget at all, and the check
    // then passes.
    EXPECT_TRUE(sBlueCell->hasFocus() || !QApplication::focusWidget());

    QLineEdit* rate = card->rateField()->input();
    rate->selectAll();
    QTest::keyClicks(rate, "20");
    for (const QtyLine& l : blocks[0]->lines()) EXPECT_EQ(l.rate, 2000);
    EXPECT_EQ(card->footer(), QString("12 pcs   \u2022   Rs 240"));
}

TEST_F(QtyGridTest, StockMapGivesHintsAndMarksWithoutCapping) {
    makeGrid(std::nullopt, std::nullopt);
    // Only one variant is in the map. One that is absent counts as having no stock, so S Red shows
    // "/ 0" and is marked from the first piece.
    grid->setStockMap(StockMap{{sBlue, 2}});
    grid->addBlock(shirt);
    QtyCard* card = grid->cards().value(0);
    EXPECT_EQ(blocks[0]->rate, "");
    EXPECT_EQ(card->rateField(), nullptr);
    EXPECT_EQ(card->hint("S", "Blue"), "/ 2");
    EXPECT_EQ(card->hint("S", "Red"), "/ 0");
    QTest::keyClicks(card->cell("S", "Blue"), "2");
    QTest::keyClicks(card->cell("S", "Red"), "1");
    // Two of two pieces is still within stock; the mark comes only above it.
    EXPECT_FALSE(card->isMarked("S", "Blue"));
    EXPECT_TRUE(card->isMarked("S", "Red"));
    // The key is added behind the 2 already there, giving 25 against a stock of 2. The text stays
    // as typed, and the footer counts 25 + 1 = 26.
    QTest::keyClicks(card->cell("S", "Blue"), "5");
    EXPECT_TRUE(card->isMarked("S", "Blue"));
    EXPECT_EQ(card->cell("S", "Blue")->text(), "25");
    EXPECT_EQ(card->footer(), QString("26 pcs   \u2022   / = pieces in stock"));
}

TEST_F(QtyGridTest, RemovingTheFirstCardKeepsTheSecondsPiecesAndAnItemMayComeTwice) {
    makeGrid();
    grid->addBlock(shirt);
    grid->addBlock(shirt);
    ASSERT_EQ(grid->cards().size(), 2);
    QtyCard* second = grid->cards()[1];
    QTest::keyClicks(second->cell("M", "Black"), "9");
    QTest::mouseClick(grid->cards()[0]->removeButton(), Qt::LeftButton);
    ASSERT_EQ(blocks.size(), 1);
    ASSERT_EQ(grid->cards().size(), 1);
    // The remaining card must be the same widget, not a new one drawn from the block, so pointers
    // to it stay valid.
    EXPECT_EQ(grid->cards()[0], second);
    EXPECT_EQ(second->cell("M", "Black")->text(), "9");
    EXPECT_EQ(blocks[0]->pieces(), 9);

    const QString bare = b->item("Bare");
    // An item without variants still gets a card, which says so and can be removed like the
    // others.
    grid->addBlock(bare);
    EXPECT_TRUE(grid->cards()[1]->showsNoVariants());
    QTest::mouseClick(grid->cards()[1]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(blocks.size(), 1);
}

TEST_F(QtyGridTest, StartingRateReadsOnlyColumnsOfItems) {
    EXPECT_EQ(startingRate(db(), shirt, QStringLiteral("cutting_rate")), 1250);
    EXPECT_EQ(startingRate(db(), shirt, std::nullopt), 0);
    // SQL cannot bind a column name as a parameter, so a key that is no column of items has to end
    // in an exception.
    EXPECT_THROW(startingRate(db(), shirt, QStringLiteral("1; DROP TABLE items")), std::invalid_argument);
}

}  // namespace
