// The item form: details, the size-by-colour grid, the recipe lines, the
// barcodes of saved variants, one transaction per save, and leaving.
#include "features/items/items_feature.h"
#include "core/app.h"
#include "core/ask_text.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "data/factory.h"
#include "core/widgets/choice_field.h"
#include "features/items/item_form_page.h"
#include "features/items/item_form_state.h"
#include "features/masters/master_defs.h"
#include "features/masters/master_fields.h"
#include "features/masters/master_list_page.h"
#include "support/app_fixture.h"
#include "support/invariants.h"
#include "support/temp_db.h"
#include "support/unit_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Delivers pending deleteLater() requests for all objects at once. The tests seldom run an event
// loop, so without this call a closed dialog or page would stay alive as a child and could still
// be found by the next lookup.
void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Works at two levels on one database. stateFor() drives the form's logic without widgets, and
// pageFor() drives the same logic through clicks and keys. Results are then read back with SQL, so
// a test checks what was stored as well as what the form shows.
class ItemFormTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function. Without this
        // check the lines below would go on working with a half-built fixture.
        if (HasFatalFailure()) return;
        // The numbers set the order of the sizes. The grid is expected to offer S, M, L and not
        // the alphabetical L, M, S.
        s = b->size("S", 1);
        m = b->size("M", 2);
        l = b->size("L", 3);
        red = b->color("Red");
        blue = b->color("Blue");
        // The two materials differ on purpose. Cloth is kept colour-wise, so a recipe line for it
        // may name a colour, while Thread may not. Thread's unit "cone" shows up again as the
        // suffix of the quantity field.
        cloth = b->material("Cloth", true);
        thread = b->material("Thread", false, "cone");
    }
    void TearDown() override {
        // The pages were built on *app, so they have to go before the base class takes its part
        // down. Left to the destructor, they would outlive TearDown().
        pages.clear();
        UnitFixture::TearDown();
    }

    // A saved item with variants in these (colour, size) cells.
    QString savedItem(const QString& name, const QList<ColorSize>& cells) {
        // Variants are made in the order of the cells, and on a fresh database their barcodes
        // count up with them: {{red, m}, {red, l}} gives Red M 001000001 and Red L 001000002.
        // Tests that name a barcode rely on this order. Cells are written colour first, while the
        // factory takes the size first.
        const QString id = b->item(name);
        for (const ColorSize& c : cells) f().variant(id, c.size, c.color);
        return id;
    }
    // Gives an empty string when the cell has no variant, which tests use to show that nothing was
    // created. is_active is not looked at, so a withdrawn variant is found as well.
    QString variantOf(const QString& item, const QString& size, const QString& color) {
        return db().scalar("SELECT id FROM variants WHERE item_id = ? AND size_id = ? AND color_id = ?",
                           {item, size, color})
            .toString();
    }
    // Changes the ready stock of a variant up or down. Incoming pieces are valued at 1000 each
    // under "opening", outgoing ones carry no value and go under "count": 5 books a value of 5000,
    // and -3 books quantity -3 with value 0.
    void addPieces(const QString& variant, qint64 pieces) {
        AdjustArgs a;
        a.stock = "ready";
        a.location = db().godamId();
        a.variant = variant;
        a.qty = double(pieces);
        a.value = pieces > 0 ? pieces * 1000 : 0;
        a.reason = pieces > 0 ? "opening" : "count";
        a.date = "2025-01-06";
        f().adjustStock(a);
    }
    // Reads the item row afresh on each call and loads the state before handing it out. A second
    // call after a save therefore sees what the first state stored, as a reopened form would.
    std::unique_ptr<ItemFormState> stateFor(const std::optional<QString>& item) {
        auto st = std::make_unique<ItemFormState>(db(), f(),
                                                  item ? OptRow(db().get("items", *item)) : std::nullopt);
        st->load();
        return st;
    }
    // The fixture keeps ownership, so the returned pointer stays good until TearDown(). The page
    // gets a fixed size and is shown because some tests compare positions, heights and keyboard
    // focus.
    ItemFormPage* pageFor(const std::optional<QString>& item) {
        pages.push_back(std::make_unique<ItemFormPage>(
            *app, item ? OptRow(db().get("items", *item)) : std::nullopt));
        ItemFormPage* p = pages.back().get();
        p->resize(1200, 900);
        p->show();
        return p;
    }
    // Finds check boxes by object name and by the ids stored in their properties. An empty size
    // matches any size, which serves the "All" box of a colour and also a whole colour row. Tests
    // look a box up again before each use and keep no pointer, so they hold even if a click
    // rebuilds the grid.
    static QList<QCheckBox*> boxes(QWidget* page, const QString& name, const QString& color,
                                   const QString& size = {}) {
        QList<QCheckBox*> out;
        for (QCheckBox* c : page->findChildren<QCheckBox*>(name))
            if (c->isVisibleTo(page) && c->property("colorId").toString() == color &&
                (size.isEmpty() || c->property("sizeId").toString() == size))
                out << c;
        return out;
    }
    // Returns null when the page shows no chip for that variant, so callers have to check before
    // clicking.
    static QToolButton* chip(QWidget* page, const QString& size, const QString& color) {
        for (QToolButton* c : page->findChildren<QToolButton*>("itemForm.chip"))
            if (c->isVisibleTo(page) && c->property("sizeId") == size && c->property("colorId") == color)
                return c;
        return nullptr;
    }
    // Searches the top-level windows first and then every widget, which also catches a dialog
    // placed inside another widget. Only visible dialogs count, so one that is closed but not yet
    // deleted is passed over.
    static QDialog* openDialog(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name)
                return d;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name)
                return d;
        return nullptr;
    }
    // Taps the chip, types the answer into the barcode dialog and saves it.
    void typeBarcode(ItemFormPage* page, const QString& size, const QString& color, const QString& text) {
        QToolButton* c = chip(page, size, color);
        // A failed ASSERT returns from this helper alone, and the calling test carries on with its
        // next line.
        ASSERT_NE(c, nullptr);
        c->click();
        QDialog* d = openDialog("askText");
        ASSERT_NE(d, nullptr);
        auto* input = d->findChild<QLineEdit*>("askText.input");
        // Cleared first so that the typed text replaces whatever the box opened with and is not
        // added to it.
        input->clear();
        QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Return);
        processDeletes();
    }
    QString barcodeOf(const QString& variant) {
        return db().scalar("SELECT barcode FROM variants WHERE id = ?", {variant}).toString();
    }
    // Puts all recipe rows of an item, inactive ones too, into one string. Because id and
    // updated_at are included, two equal strings mean more than equal contents: a line replaced by
    // an identical one would still differ in its id.
    QString recipeRows(const QString& item) {
        QStringList out;
        for (const Row& r : db().query("SELECT id, material_id, stage, size_id, color_id, qty_per_pc, "
                                       "is_active, updated_at FROM recipe_lines WHERE item_id = ? "
                                       "ORDER BY rowid",
                                       {item})) {
            QStringList cells;
            for (const auto& e : r.entries()) cells << e.second.toString();
            out << cells.join('|');
        }
        return out.join('\n');
    }
    // A recipe line added through the state.
    static int addLine(ItemFormState& st, const QString& material, const QString& qty,
                       const QString& stage = "cutting", const std::optional<QString>& size = {},
                       const std::optional<QString>& color = {}) {
        st.addLine();
        // The new line is the last one. Its key, not its position, is what the setters and
        // removeLine() take to address it.
        const int key = st.lines().last().key;
        // The material goes in before the colour, because choosing another material clears the
        // colour of the line.
        st.setMaterial(key, material);
        st.setStage(key, stage);
        st.setSize(key, size);
        st.setColor(key, color);
        st.setQty(key, qty);
        return key;
    }

    std::vector<std::unique_ptr<ItemFormPage>> pages;
    QString s, m, l, red, blue, cloth, thread;
};

TEST_F(ItemFormTest, NewItemSavesDetailsVariantsAndRecipeTogether) {
    auto st = stateFor(std::nullopt);
    EXPECT_EQ(st->title(), "New Item");
    EXPECT_TRUE(st->selected().isEmpty());
    EXPECT_TRUE(st->lines().isEmpty());
    EXPECT_TRUE(st->barcodes().isEmpty());
    EXPECT_EQ(st->values().text("segment"), "gents");
    EXPECT_EQ(st->values().integer("retail_price"), 0);

    st->values().set("name", "Kurta");
    st->values().set("category_id", b->category("Shirts"));
    st->values().set("retail_price", qint64(150000));
    st->touch();
    st->setCell(red, m, true);
    st->setCell(red, l, true);
    addLine(*st, cloth, "1.25", "cutting", std::nullopt, red);
    addLine(*st, thread, "2", "stitching");
    ASSERT_TRUE(st->save()) << st->error().value_or("").toStdString();

    const OptRow item = db().first("SELECT * FROM items WHERE name = 'Kurta'");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->integer("retail_price"), 150000);
    const QString id = item->text("id");
    // M and L were ticked in that order and receive the first two numbers of the sequence.
    EXPECT_EQ(barcodeOf(variantOf(id, m, red)), "001000001");
    EXPECT_EQ(barcodeOf(variantOf(id, l, red)), "001000002");
    // "cutting" sorts before "stitching", so row 0 is the cloth line and row 1 the thread line
    // whatever order they were inserted in.
    const Rows recipe = db().query(
        "SELECT material_id, stage, size_id, color_id, qty_per_pc FROM recipe_lines "
        "WHERE item_id = ? AND is_active = 1 ORDER BY stage",
        {id});
    ASSERT_EQ(recipe.size(), 2);
    EXPECT_EQ(recipe[0].text("color_id"), red);
    EXPECT_DOUBLE_EQ(recipe[0].real("qty_per_pc"), 1.25);
    EXPECT_TRUE(recipe[1].isNull("size_id"));
    EXPECT_EQ(recipe[1].text("material_id"), thread);
    EXPECT_INVARIANTS(db());
}

TEST_F(ItemFormTest, ReopenedItemLoadsCellsAndLinesInStageOrder) {
    const QString id = savedItem("Shirt", {{red, m}, {blue, s}});
    // The stitching line is created first, so the expected order cannot come from the order of
    // insertion. The two cutting lines keep theirs, 1.5 before 1.
    b->recipe(id, thread, 3, "stitching");
    b->recipe(id, cloth, 1.5, "cutting", m, red);
    b->recipe(id, cloth, 1, "cutting");
    db().update("colors", blue, Row{{"name", "Aqua"}});  // order by colour name

    auto st = stateFor(id);
    EXPECT_EQ(st->title(), "Edit Item: Shirt");
    EXPECT_TRUE(st->isTicked(red, m));
    EXPECT_TRUE(st->isTicked(blue, s));
    EXPECT_FALSE(st->isTicked(red, s));
    ASSERT_EQ(st->lines().size(), 3);
    EXPECT_EQ(st->lines()[0].qty, "1.5");
    EXPECT_EQ(st->lines()[0].size, m);
    EXPECT_EQ(st->lines()[1].qty, "1");
    EXPECT_EQ(st->lines()[2].stage, "stitching");
    // Loading must not count as a change. Otherwise leaving an untouched form would ask about
    // discarding, and a plain save would replace the recipe rows.
    EXPECT_FALSE(st->dirty());
    EXPECT_FALSE(st->recipeChanged());

    // Red M was created before the other variant, so finding Aqua at index 0 rules out creation
    // order.
    const Rows codes = st->barcodes();
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(codes[0].text("color_name"), "Aqua");
    EXPECT_EQ(codes[1].text("color_name"), "Red");
}

// One save carries four changes: a new name, a removed cell, an added cell and a recipe line. Only
// the removal of Red M is refused, because 5 pieces are in stock, and the other three must not
// reach the database either.
TEST_F(ItemFormTest, StockedVariantRefusesAndRollsTheWholeSaveBack) {
    const QString id = savedItem("Shirt", {{red, m}, {red, l}});
    addPieces(variantOf(id, m, red), 5);
    const QString before = recipeRows(id);

    auto st = stateFor(id);
    st->values().set("name", "Renamed");
    st->touch();
    st->setCell(red, m, false);
    st->setCell(blue, s, true);
    addLine(*st, thread, "2");

    // save() reports a refusal by returning false and leaving the text in error(). The lambda
    // turns that into a thrown AppError, which is the form expectRefused works with.
    expectRefused(db(), "M Red is in stock and cannot be removed.", [&] {
        if (!st->save()) throw AppError(*st->error());
    });
    EXPECT_EQ(db().get("items", id).text("name"), "Shirt");
    EXPECT_EQ(variantOf(id, s, blue), "");
    EXPECT_EQ(recipeRows(id), before);
    // Everything typed is still there, so the user can put it right.
    EXPECT_TRUE(st->dirty());
    EXPECT_TRUE(st->recipeChanged());
    EXPECT_EQ(st->values().text("name"), "Renamed");
    EXPECT_EQ(st->lines().size(), 1);

    // Ticking the stocked cell again removes the only obstacle, and the same state is saved a
    // second time without reloading. This shows that a refused save leaves the state usable.
    st->setCell(red, m, true);
    ASSERT_TRUE(st->save()) << st->error().value_or("").toStdString();
    EXPECT_FALSE(st->error());
    EXPECT_EQ(db().get("items", id).text("name"), "Renamed");
    // Red M and Red L hold numbers 1 and 2, so Blue S getting 3 shows that the refused attempt
    // used up no number.
    EXPECT_EQ(barcodeOf(variantOf(id, s, blue)), "001000003");
}

TEST_F(ItemFormTest, SavePageShowsRefusalInErrorBoxAndStaysOpen) {
    const QString id = savedItem("Shirt", {{red, m}});
    addPieces(variantOf(id, m, red), 2);
    ItemFormPage* page = pageFor(id);
    boxes(page, "itemForm.cell", red, m).value(0)->click();
    page->findChild<QPushButton*>("itemForm.save")->click();
    EXPECT_TRUE(page->isOpen());
    EXPECT_EQ(page->errorText(), "M Red is in stock and cannot be removed.");
    // The box stays unticked after the refusal. The page keeps what the user chose and does not
    // fall back to the stored state.
    EXPECT_FALSE(boxes(page, "itemForm.cell", red, m).value(0)->isChecked());

    boxes(page, "itemForm.cell", red, m).value(0)->click();
    page->findChild<QPushButton*>("itemForm.save")->click();
    // result() holds true after a save and false after leaving without one.
    EXPECT_EQ(page->result(), std::optional<bool>(true));
}

TEST_F(ItemFormTest, UntouchedRecipeKeepsItsRows) {
    const QString id = savedItem("Shirt", {{red, m}});
    b->recipe(id, cloth, 1.5, "cutting", std::nullopt, red);
    b->recipe(id, thread, 2, "stitching");
    const QString before = recipeRows(id);

    auto st = stateFor(id);
    st->values().set("name", "Shirt Plain");
    st->touch();
    // A new cell is added along with the new name, so the save does real work on the variants
    // while the recipe rows must keep their ids and times.
    st->setCell(blue, l, true);
    ASSERT_TRUE(st->save()) << st->error().value_or("").toStdString();
    EXPECT_EQ(recipeRows(id), before);

    // Saving with no change at all still writes the item and its cells.
    auto again = stateFor(id);
    ASSERT_TRUE(again->save());
    EXPECT_EQ(recipeRows(id), before);
}

// Changed recipes are not updated in place. The save switches the old rows off and writes the
// remaining lines as new ones, so the rows of an earlier recipe stay in the table.
TEST_F(ItemFormTest, TouchedRecipeReplacesItsLines) {
    const QString id = savedItem("Shirt", {{red, m}});
    const QString first = b->recipe(id, cloth, 1.5);
    b->recipe(id, thread, 2, "stitching");

    auto st = stateFor(id);
    const int key = st->lines().first().key;
    st->setQty(key, "1.75");
    st->removeLine(st->lines().last().key);
    ASSERT_TRUE(st->save()) << st->error().value_or("").toStdString();
    const Rows active = db().query(
        "SELECT id, material_id, qty_per_pc FROM recipe_lines WHERE item_id = ? AND is_active = 1", {id});
    ASSERT_EQ(active.size(), 1);
    // Only the quantity went from 1.5 to 1.75, yet the line has a new id. Both old rows, cloth and
    // thread, are then counted as inactive, which gives the 2 below.
    EXPECT_NE(active[0].text("id"), first);
    EXPECT_DOUBLE_EQ(active[0].real("qty_per_pc"), 1.75);
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM recipe_lines WHERE item_id = ? AND is_active = 0", {id}), 2);

    // Removing the last line has to be stored as an empty recipe. It must not be mistaken for a
    // recipe nobody touched, which would leave the old line active.
    auto cleared = stateFor(id);
    cleared->removeLine(cleared->lines().first().key);
    ASSERT_TRUE(cleared->save());
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM recipe_lines WHERE item_id = ? AND is_active = 1", {id}), 0);
}

TEST_F(ItemFormTest, RecipeLineTwiceIsRefusedButOtherStagesAndSizesAreNot) {
    struct Case {
        const char* name;
        QString stage2;
        bool sized2;
        bool refused;
    };
    // The first line is always thread for cutting in all sizes, quantity 2, and the second always
    // has quantity 3. The refusal in the first case shows that quantity plays no part in deciding
    // whether two lines are the same.
    const QList<Case> cases{{"same material, stage and size", "cutting", false, true},
                            {"one size beside all sizes", "cutting", true, false},
                            {"cutting and stitching", "stitching", false, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on an item of its own with its own name, because a name can be used only
        // once among items.
        const QString id = savedItem(QString("Item %1").arg(++n), {{red, m}});
        auto st = stateFor(id);
        st->values().set("name", QString("Changed %1").arg(n));
        addLine(*st, thread, "2", "cutting");
        addLine(*st, thread, "3", c.stage2, c.sized2 ? std::optional<QString>(m) : std::nullopt);
        if (c.refused) {
            expectRefused(db(), "This already exists in recipe lines.", [&] {
                if (!st->save()) throw AppError(*st->error());
            });
            // The name was changed to "Changed 1" before the save, so reading "Item 1" here shows
            // that the refused recipe line took the new name back with it.
            EXPECT_EQ(db().get("items", id).text("name"), QString("Item %1").arg(n));
        } else {
            ASSERT_TRUE(st->save()) << st->error().value_or("").toStdString();
            EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM recipe_lines WHERE item_id = ? AND is_active = 1",
                                 {id}),
                      2);
        }
    }
}

TEST_F(ItemFormTest, WithdrawnCellChosenAgainGetsItsOldVariantAndBarcode) {
    const QString id = savedItem("Shirt", {{red, m}, {red, l}});
    const QString variant = variantOf(id, l, red);
    const QString code = barcodeOf(variant);

    auto st = stateFor(id);
    st->setCell(red, l, false);
    ASSERT_TRUE(st->save());
    // Unticking a cell switches its variant off and keeps the row. That is what allows the same id
    // and barcode to return later. The barcode list leaves such variants out, so a reopened form
    // shows one entry.
    EXPECT_EQ(db().get("variants", variant).integer("is_active"), 0);
    EXPECT_EQ(stateFor(id)->barcodes().size(), 1);

    auto again = stateFor(id);
    EXPECT_FALSE(again->isTicked(red, l));
    again->setCell(red, l, true);
    ASSERT_TRUE(again->save());
    EXPECT_EQ(variantOf(id, l, red), variant);
    EXPECT_EQ(db().get("variants", variant).integer("is_active"), 1);
    EXPECT_EQ(barcodeOf(variant), code);
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM variants WHERE item_id = ?", {id}), 2);
    // Two numbers were used when the item was set up. The counter still standing at 2 proves that
    // the returning variant took no new one.
    EXPECT_EQ(db().setting("seq_barcode"), std::optional<QString>("2"));
}

TEST_F(ItemFormTest, GridKeepsWithdrawnSizesAndColoursOfVariantsStillHoldingPieces) {
    const QString xl = b->size("XL", 4);
    const QString green = b->color("Green");
    const QString id = savedItem("Shirt", {{green, xl}, {red, m}});
    addPieces(variantOf(id, xl, green), 3);
    f().deactivateMaster("sizes", xl);
    f().deactivateMaster("colors", green);
    // XXL is withdrawn like XL, but no variant uses it. It must therefore be missing from the grid
    // while XL stays.
    const QString xxl = b->size("XXL", 5);
    f().deactivateMaster("sizes", xxl);

    auto st = stateFor(id);
    auto names = [](const Rows& rows) {
        QStringList out;
        for (const Row& r : rows) out << r.text("name");
        return out;
    };
    EXPECT_EQ(names(st->offeredSizes()), (QStringList{"S", "M", "L", "XL"}));
    EXPECT_EQ(names(st->offeredColors()), (QStringList{"Blue", "Green", "Red"}));
    EXPECT_TRUE(st->isTicked(green, xl));
    // Saving without touching the withdrawn cell must leave its variant active, although its size
    // and colour are no longer on offer elsewhere.
    ASSERT_TRUE(st->save()) << st->error().value_or("").toStdString();
    EXPECT_EQ(db().get("variants", variantOf(id, xl, green)).integer("is_active"), 1);

    // Once its pieces are gone and the cell is unticked, the withdrawn
    // size and colour leave the grid.
    addPieces(variantOf(id, xl, green), -3);
    ItemFormPage* page = pageFor(id);
    // The stock is now 3 - 3 = 0, but the cell is still ticked, so its row and column remain. Only
    // unticking it removes them.
    EXPECT_EQ(boxes(page, "itemForm.cell", green, xl).size(), 1);
    boxes(page, "itemForm.cell", green, xl).value(0)->click();
    processDeletes();
    EXPECT_TRUE(boxes(page, "itemForm.cell", green).isEmpty());
    // The XL column goes from the other colours too, since Green XL was the only variant that kept
    // it in the grid.
    EXPECT_TRUE(boxes(page, "itemForm.cell", red, xl).isEmpty());
    page->findChild<QPushButton*>("itemForm.save")->click();
    EXPECT_EQ(page->result(), std::optional<bool>(true)) << page->errorText().toStdString();
}

TEST_F(ItemFormTest, AllTicksEveryOfferedSizeOfItsColour) {
    ItemFormPage* page = pageFor(std::nullopt);
    QCheckBox* all = boxes(page, "itemForm.all", red).value(0);
    ASSERT_NE(all, nullptr);
    all->click();
    for (const QString& size : {s, m, l}) EXPECT_TRUE(page->state().isTicked(red, size));
    EXPECT_FALSE(page->state().isTicked(blue, s));
    EXPECT_TRUE(boxes(page, "itemForm.all", red).value(0)->isChecked());

    boxes(page, "itemForm.cell", red, m).value(0)->click();
    // The "All" box follows the cells in both directions: it loses its tick when one size is
    // missing and regains it when the last one is ticked again.
    EXPECT_FALSE(boxes(page, "itemForm.all", red).value(0)->isChecked());
    boxes(page, "itemForm.cell", red, m).value(0)->click();
    EXPECT_TRUE(boxes(page, "itemForm.all", red).value(0)->isChecked());

    boxes(page, "itemForm.all", red).value(0)->click();
    EXPECT_TRUE(page->state().selected().isEmpty());
    // Nothing was selected at the start and nothing is now, yet the form counts as changed.
    // dirty() records that something was touched and does not compare with the beginning.
    EXPECT_TRUE(page->state().dirty());
}

TEST_F(ItemFormTest, EmptyMastersShowWhatToAddFirst) {
    TempDb bare;
    UnitBuilder bb(*bare);
    bb.setUpUnit();
    // A size exists but no colour, which shows that the grid needs both before it can be offered.
    bb.size("M", 1);
    // The App takes over the database here, so the unit and the size are put in before this line.
    // The page is declared after the App and is therefore destroyed before it.
    App other(std::move(bare.db), tmp.filePath("b2"));
    ItemFormPage page(other, std::nullopt);
    auto* grid = page.findChild<QLabel*>("itemForm.noGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->text(), "Add sizes and colors first (Products menu).");
    auto* mats = page.findChild<QLabel*>("itemForm.noMaterials");
    ASSERT_NE(mats, nullptr);
    EXPECT_EQ(mats->text(), "Add raw materials first (Products menu).");
    EXPECT_EQ(page.findChild<QPushButton*>("itemForm.addLine"), nullptr);
    EXPECT_EQ(page.findChild<QWidget*>("itemForm.chip"), nullptr);
    EXPECT_EQ(page.title(), "New Item");
}

TEST_F(ItemFormTest, RecipeLineInputsFollowTheirMaterial) {
    ItemFormPage* page = pageFor(std::nullopt);
    page->findChild<QPushButton*>("itemForm.addLine")->click();
    // Looks the field up on each call, so the checks do not depend on a field surviving a change
    // of material.
    auto line = [&](const char* name) { return page->findChild<ChoiceField*>(name); };
    ASSERT_NE(line("itemForm.material"), nullptr);
    EXPECT_FALSE(line("itemForm.color")->combo()->isEnabled());
    EXPECT_EQ(line("itemForm.color")->combo()->currentText(), "Not needed");
    EXPECT_EQ(line("itemForm.size")->combo()->currentText(), "All sizes");

    ASSERT_TRUE(line("itemForm.material")->choose(cloth));
    ASSERT_TRUE(line("itemForm.color")->combo()->isEnabled());
    // For a colour-wise material an unset colour has a meaning of its own: the line follows the
    // colour of the piece. Without a material, or with one like Thread, the same unset value reads
    // "Not needed".
    EXPECT_EQ(line("itemForm.color")->combo()->currentText(), "Same as piece");
    ASSERT_TRUE(line("itemForm.color")->choose(red));
    EXPECT_EQ(page->state().lines().first().color, red);

    // Another material clears the colour; one without colour-wise stock
    // cannot take one.
    ASSERT_TRUE(line("itemForm.material")->choose(thread));
    EXPECT_EQ(page->state().lines().first().color, std::nullopt);
    EXPECT_FALSE(line("itemForm.color")->combo()->isEnabled());
    EXPECT_EQ(page->findChild<NumField*>("itemForm.qty")->findChild<QLabel*>("numField.suffix")->text(),
              "cone");
    EXPECT_TRUE(page->state().recipeChanged());
}

TEST_F(ItemFormTest, AddMaterialPutsTheTypingIntoTheNewLine) {
    ItemFormPage* page = pageFor(std::nullopt);
    // Qt reports a focus widget only for the active window, so the page is made active before
    // focusWidget() is compared.
    QApplication::setActiveWindow(page);
    auto* add = page->findChild<QPushButton*>("itemForm.addLine");
    for (int n = 1; n <= 2; ++n) {
        // Puts the focus on the button first, so the check below passes only if the click really
        // moves it.
        add->setFocus();
        add->click();
        const QList<ChoiceField*> materials = page->findChildren<ChoiceField*>("itemForm.material");
        ASSERT_EQ(materials.size(), n);
        // The newest line is the last one laid out.
        ChoiceField* newest = materials.first();
        // Compares the vertical positions within the page, since the order from findChildren()
        // need not be the order on screen. The loop variable hides the fixture's size m.
        for (ChoiceField* m : materials)
            if (m->mapTo(page, QPoint(0, 0)).y() > newest->mapTo(page, QPoint(0, 0)).y()) newest = m;
        EXPECT_EQ(QApplication::focusWidget(), newest->combo()) << n;
    }
}

TEST_F(ItemFormTest, InactiveMaterialStaysOnlyOnTheLineThatUsesIt) {
    const QString old = b->material("Old Lining");
    const QString id = savedItem("Shirt", {{red, m}});
    b->recipe(id, old, 1);
    f().deactivateMaster("materials", old);
    auto st = stateFor(id);
    const Rows mats = st->materials();
    RecipeDraft fresh;
    // Cloth, Thread and the inactive Old Lining make 3 for the line that already uses it. A fresh
    // line is offered only the 2 active ones.
    EXPECT_EQ(st->materialChoices(st->lines().first(), mats).size(), 3);
    EXPECT_EQ(st->materialChoices(fresh, mats).size(), 2);
}

TEST_F(ItemFormTest, FailedChecksStopTheSaveBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        bool material;
        QString qty;
    };
    // Each case has one wrong field, so exactly one of the two messages may appear. A quantity of
    // "0.000" is treated like a blank one and reported as "Required".
    for (const Case& c : QList<Case>{{"no material", false, "1"}, {"zero", true, "0.000"}, {"blank", true, ""}}) {
        SCOPED_TRACE(c.name);
        const QString id = savedItem(QString("Item %1").arg(c.name), {});
        ItemFormPage* page = pageFor(id);
        page->findChild<QPushButton*>("itemForm.addLine")->click();
        if (c.material) page->findChild<ChoiceField*>("itemForm.material")->choose(thread);
        auto* qty = page->findChild<NumField*>("itemForm.qty");
        QTest::keyClicks(qty->input(), c.qty);
        // Taken after the form is filled in and just before the save, so any difference could only
        // come from the refused save itself.
        const DbSnapshot before = snapshot(db());
        page->findChild<QPushButton*>("itemForm.save")->click();
        EXPECT_TRUE(page->isOpen());
        EXPECT_TRUE(snapshot(db()) == before);
        const auto* material = page->findChild<ChoiceField*>("itemForm.material");
        EXPECT_EQ(material->message(), c.material ? std::nullopt : std::optional<QString>("Required"));
        EXPECT_EQ(qty->message(), c.material ? std::optional<QString>("Required") : std::nullopt);
    }
}

TEST_F(ItemFormTest, HandTypedBarcodeDoesNotBlockLaterVariants) {
    const QString id = savedItem("Shirt", {{red, m}});
    ItemFormPage* page = pageFor(id);
    // The number this PC would give next, typed by hand.
    typeBarcode(page, m, red, "  001000002 ");
    EXPECT_EQ(barcodeOf(variantOf(id, m, red)), "001000002");
    EXPECT_EQ(MessageBar::of(page->window())->text(), "Barcode changed.");

    boxes(page, "itemForm.cell", red, l).value(0)->click();
    boxes(page, "itemForm.cell", blue, l).value(0)->click();
    page->findChild<QPushButton*>("itemForm.save")->click();
    ASSERT_EQ(page->result(), std::optional<bool>(true)) << page->errorText().toStdString();
    // The typed code loses its spaces and occupies 001000002, the number the sequence would hand
    // out next. The save has to step over it, so Red L gets 3 and Blue L gets 4.
    EXPECT_EQ(barcodeOf(variantOf(id, l, red)), "001000003");
    EXPECT_EQ(barcodeOf(variantOf(id, l, blue)), "001000004");
}

TEST_F(ItemFormTest, BarcodeChipsChangeOneVariantAtOnce) {
    const QString id = savedItem("Shirt", {{red, m}, {blue, m}});
    // Takes the barcode away to cover a variant without one, which the chip shows as a dash.
    db().update("variants", variantOf(id, m, blue), Row{{"barcode", QVariant()}});
    ItemFormPage* page = pageFor(id);
    ASSERT_NE(chip(page, m, blue), nullptr);
    EXPECT_EQ(chip(page, m, blue)->text(), "Blue M: -");
    EXPECT_EQ(chip(page, m, red)->text(), "Red M: 001000001");

    struct Case {
        const char* typed;
        QString stored;
        QString message;
        bool error;
    };
    // The same code is typed twice on purpose: a variant's own barcode is not a duplicate of
    // itself. The last case takes the code of Red M and is refused, so Blue M keeps BC-77.
    const QList<Case> cases{{"BC-77", "BC-77", "Barcode changed.", false},
                            {"BC-77", "BC-77", "Barcode changed.", false},
                            {"001000001", "BC-77", "This already exists in variants.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeBarcode(page, m, blue, c.typed);
        EXPECT_EQ(barcodeOf(variantOf(id, m, blue)), c.stored);
        EXPECT_EQ(MessageBar::of(page->window())->text(), c.message);
        EXPECT_EQ(MessageBar::of(page->window())->isError(), c.error);
        EXPECT_EQ(chip(page, m, blue)->text(), "Blue M: " + c.stored);
    }
    EXPECT_EQ(barcodeOf(variantOf(id, m, red)), "001000001");

    // A blank answer changes nothing.
    typeBarcode(page, m, blue, "   ");
    EXPECT_EQ(barcodeOf(variantOf(id, m, blue)), "BC-77");
    // A barcode is written when its dialog is confirmed and does not wait for the form's save, so
    // it leaves no unsaved change behind.
    EXPECT_FALSE(page->state().dirty());
}

TEST_F(ItemFormTest, LeavingAsksOnlyWhenSomethingChanged) {
    const QString id = savedItem("Shirt", {{red, m}});
    ItemFormPage* quiet = pageFor(id);
    typeBarcode(quiet, m, red, "X1");
    quiet->leave();
    EXPECT_EQ(openDialog("confirmDialog"), nullptr);
    EXPECT_EQ(quiet->result(), std::optional<bool>(false));

    ItemFormPage* page = pageFor(id);
    boxes(page, "itemForm.cell", blue, s).value(0)->click();
    // Escape has to take the same way out as leave(), including the question. Both are tried in
    // this test, Escape with "Cancel" and leave() with "Discard".
    QTest::keyClick(page, Qt::Key_Escape);
    QDialog* ask = openDialog("confirmDialog");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Unsaved Changes");
    EXPECT_EQ(ask->findChild<QLabel*>("confirmDialog.message")->text(), "Discard the changes to this item?");
    EXPECT_EQ(ask->findChild<QPushButton*>("confirmDialog.confirm")->text(), "Discard");
    ask->findChild<QPushButton*>("confirmDialog.cancel")->click();
    processDeletes();
    EXPECT_TRUE(page->isOpen());
    // Declining to discard keeps the page open with the edit in place, and the next attempt to
    // leave has to ask again.
    EXPECT_TRUE(page->state().isTicked(blue, s));

    page->leave();
    ask = openDialog("confirmDialog");
    ASSERT_NE(ask, nullptr);
    ask->findChild<QPushButton*>("confirmDialog.confirm")->click();
    processDeletes();
    EXPECT_EQ(page->result(), std::optional<bool>(false));
    EXPECT_EQ(variantOf(id, s, blue), "");
}

TEST_F(ItemFormTest, DetailsAreCheckedAndSavedWithTheRest) {
    const QString shirts = b->category("Shirts");
    ItemFormPage* page = pageFor(std::nullopt);
    auto* details = page->findChild<MasterFields*>("itemForm.details");
    ASSERT_NE(details, nullptr);
    boxes(page, "itemForm.cell", red, m).value(0)->click();

    const DbSnapshot before = snapshot(db());
    page->findChild<QPushButton*>("itemForm.save")->click();
    EXPECT_TRUE(page->isOpen());
    EXPECT_TRUE(snapshot(db()) == before);
    // The two messages belong to the fields themselves and appear together, so one missing value
    // does not hide the other.
    EXPECT_EQ(details->input("name")->message(), std::optional<QString>("Item Name is required"));
    EXPECT_EQ(details->input("category_id")->message(), std::optional<QString>("Category is required"));

    QTest::keyClicks(details->findChild<QLineEdit*>("masterField.name.input"), "Kurta");
    auto* category = details->findChild<QComboBox*>("masterField.category_id.input");
    ASSERT_NE(category, nullptr);
    category->setCurrentIndex(category->findText("Shirts"));
    EXPECT_TRUE(page->state().dirty());
    page->findChild<QPushButton*>("itemForm.save")->click();
    ASSERT_EQ(page->result(), std::optional<bool>(true)) << page->errorText().toStdString();
    const OptRow item = db().first("SELECT * FROM items WHERE name = 'Kurta'");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text("category_id"), shirts);
    EXPECT_EQ(item->text("segment"), "gents");
    EXPECT_FALSE(variantOf(item->text("id"), m, red).isEmpty());

    // A second item of the same name (in any letter case) is refused.
    ItemFormPage* twin = pageFor(std::nullopt);
    auto* twinDetails = twin->findChild<MasterFields*>("itemForm.details");
    QTest::keyClicks(twinDetails->findChild<QLineEdit*>("masterField.name.input"), "KURTA");
    auto* twinCategory = twinDetails->findChild<QComboBox*>("masterField.category_id.input");
    twinCategory->setCurrentIndex(twinCategory->findText("Shirts"));
    twin->findChild<QPushButton*>("itemForm.save")->click();
    EXPECT_TRUE(twin->isOpen());
    // A duplicate name is found by the save and not by the field checks, so its text is in the
    // page's error box.
    EXPECT_EQ(twin->errorText(), "This already exists in items.");
}

TEST_F(ItemFormTest, ItemsListOpensTheFormOverItsWindowAndLearnsTheResult) {
    // Registers the items feature with the app before the list opens a row, because the list
    // itself is the general page for masters.
    registerItems(app->registry());
    const QString id = savedItem("Shirt", {{red, m}});
    QWidget window;
    app->attachTo(&window);
    window.resize(1000, 700);
    auto* list = new MasterListPage(*app, masterDef("items"), &window);
    window.show();

    list->openRow(std::nullopt);
    auto* page = window.findChild<ItemFormPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "New Item");
    EXPECT_EQ(page->geometry(), window.rect());
    window.resize(1100, 750);
    // The form covers the whole window and must follow it when it is resized, or part of the list
    // behind it would show.
    EXPECT_EQ(page->geometry(), window.rect());
    page->leave();
    // Closing the form only schedules its deletion. From here on the old page pointer must not be
    // used, which is why it is looked up again for the second row.
    processDeletes();
    EXPECT_EQ(window.findChild<ItemFormPage*>(), nullptr);
    EXPECT_NE(MessageBar::of(&window)->text(), "Item saved.");

    list->openRow(db().get("items", id));
    page = window.findChild<ItemFormPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "Edit Item: Shirt");
    // Nothing was changed in this form, yet saving still counts as a save and gives the message.
    // Leaving, as above, must not.
    page->findChild<QPushButton*>("itemForm.save")->click();
    processDeletes();
    EXPECT_EQ(window.findChild<ItemFormPage*>(), nullptr);
    EXPECT_EQ(MessageBar::of(&window)->text(), "Item saved.");
}

TEST_F(ItemFormTest, FullFormShowsEveryPartAtItsSize) {
    const QString xl = b->size("XL", 4);
    const QString green = b->color("Green");
    const QString id = savedItem("Kurta <b>& Co</b>", {{red, m}, {red, l}, {blue, s}, {green, l}});
    b->recipe(id, cloth, 1.25, "cutting", std::nullopt, red);
    b->recipe(id, thread, 2, "stitching", m);
    theme::apply(*qApp);
    ItemFormPage* page = pageFor(id);
    page->resize(1150, 1250);
    QCoreApplication::processEvents();

    EXPECT_EQ(page->title(), "Edit Item: Kurta <b>& Co</b>");
    // The item name contains markup characters. Plain text format makes the label show them as
    // typed and not as formatting.
    EXPECT_EQ(page->findChild<QLabel*>("itemForm.title")->textFormat(), Qt::PlainText);
    int cells = 0;
    for (const QString& color : {red, blue, green}) {
        cells += boxes(page, "itemForm.cell", color).size();
        EXPECT_EQ(boxes(page, "itemForm.all", color).size(), 1);
    }
    // Three colours by four sizes give 12 boxes, ticked or not. XL has a column although this item
    // has no XL variant.
    EXPECT_EQ(cells, 12);
    EXPECT_EQ(chip(page, l, green)->text(), "Green L: 001000004");
    // Every line gets its full height, also one added later.
    auto linesAtFullHeight = [&](int count) {
        const QList<QWidget*> rows = page->findChildren<QWidget*>("itemForm.line");
        ASSERT_EQ(rows.size(), count);
        for (QWidget* row : rows) {
            EXPECT_TRUE(row->isVisibleTo(page));
            EXPECT_GE(row->height(), row->minimumSizeHint().height());
        }
    };
    linesAtFullHeight(2);
    page->findChild<QPushButton*>("itemForm.addLine")->click();
    QCoreApplication::processEvents();
    linesAtFullHeight(3);
    EXPECT_FALSE(page->grab().isNull());
}

TEST_F(ItemFormTest, UserWithoutTheRightsSeesTheRefusals) {
    const QString id = savedItem("Shirt", {{red, m}});
    // The user changes only after the item is stored, so the refusals below concern the form
    // alone. Barcode change and save are tried separately because each reaches the database by its
    // own route.
    b->signInAs("Cashier");
    ItemFormPage* page = pageFor(id);
    typeBarcode(page, m, red, "NEW-1");
    EXPECT_EQ(barcodeOf(variantOf(id, m, red)), "001000001");
    EXPECT_TRUE(MessageBar::of(page->window())->isError());
    EXPECT_TRUE(MessageBar::of(page->window())->text().startsWith("You do not have permission: "));

    const DbSnapshot before = snapshot(db());
    page->findChild<QPushButton*>("itemForm.save")->click();
    EXPECT_TRUE(page->isOpen());
    EXPECT_TRUE(page->errorText().startsWith("You do not have permission: ")) << page->errorText().toStdString();
    EXPECT_TRUE(snapshot(db()) == before);
}

TEST(AskText, GivesTheTrimmedTextOnlyWhenConfirmedAndNotBlank) {
    struct Case {
        const char* name;
        QString initial;
        QString typed;
        int finish;  // 0 Enter, 1 "Save", 2 "Cancel", 3 Escape
        std::optional<QString> result;
    };
    const QList<Case> cases{
        {"enter", "", "  Store Keeper ", 0, QString("Store Keeper")},
        {"save keeps the initial text", "Cashier", "", 1, QString("Cashier")},
        {"blank", "", "   ", 1, std::nullopt},
        {"cancel", "Old", "New", 2, std::nullopt},
        {"escape", "Old", "New", 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        // The outer optional tells whether the callback ran at all, the inner one holds the
        // answer. This keeps "called without a text" apart from "never called".
        std::optional<std::optional<QString>> got;
        QDialog* d = askText(&host, "New Role", c.initial,
                             [&](const std::optional<QString>& r) { got = r; });
        EXPECT_EQ(d->windowTitle(), "New Role");
        auto* input = d->findChild<QLineEdit*>("askText.input");
        EXPECT_EQ(input->text(), c.initial);
        // An empty entry means that nothing is typed and the initial text stays, which lets the
        // second case confirm "Cashier" unchanged.
        if (!c.typed.isEmpty()) {
            input->clear();
            QTest::keyClicks(input, c.typed);
        }
        switch (c.finish) {
            case 0: QTest::keyClick(input, Qt::Key_Return); break;
            case 1: d->findChild<QPushButton*>("askText.save")->click(); break;
            case 2: d->findChild<QPushButton*>("askText.cancel")->click(); break;
            default: QTest::keyClick(d, Qt::Key_Escape); break;
        }
        // The callback has to run for each way of closing. Cancel, Escape and a blank text all
        // arrive as an empty answer.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.result);
        processDeletes();
    }
}

TEST(AskText, SaysNothingWhenItsContextIsGone) {
    auto host = std::make_unique<QWidget>();
    bool called = false;
    QDialog* d = askText(host.get(), "Rename Role", "Admin",
                         [&](const std::optional<QString>&) { called = true; });
    // The raw pointer cannot tell that its dialog is gone. QPointer turns null on deletion, which
    // the last check relies on.
    QPointer<QDialog> guard(d);
    host.reset();  // takes the dialog with it
    processDeletes();
    // Unlike a cancelled dialog, one destroyed together with its parent must not call back,
    // because the callback may refer to things that no longer exist.
    EXPECT_FALSE(called);
    EXPECT_TRUE(guard.isNull());
}

}  // namespace
