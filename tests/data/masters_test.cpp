/*
 * Checks the master records that Factory writes (parties, colours, sizes, items, variants and
 * recipes) against a temporary database, mostly by the sentence a refused call gives. The fixtures
 * build on each other: Masters sets up the unit, Variants adds an item with two sizes and two
 * colours, and Recipes adds helpers for recipe lines. Many tests read the rows, try a call that
 * must be refused and read them again, so a half-finished write shows as well as a wrong sentence.
 * Where a rule depends on stock, the moves are written straight into the ledger.
 */
#include "data/factory.h"

#include "support/auth_fixture.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }


namespace {

// Gives the sentence of a refusal, or a null string when fn finishes. Qt holds a null string equal
// to "", so comparing with "" checks that the call was accepted. Exceptions other than AppError
// pass through and fail the test.
template <class F>
QString errorOf(F&& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

class Masters : public ::testing::Test {
protected:
    void SetUp() override { authfix::setUpUnit(db()); }
    AppDb& db() { return *temp.db; }

    QString save(const QString& table, const Row& values) { return f.saveMaster(table, values); }
    QString named(const QString& table, const QString& name) { return save(table, Row{{"name", name}}); }
    // hasColor decides whether recipe lines of this material may carry a colour, and it is the
    // setting that stock moves later fix.
    QString material(const QString& name, int hasColor) {
        return save("materials", Row{{"name", name}, {"uom", "meter"}, {"has_color", qint64(hasColor)}});
    }
    QString item(const QString& name) {
        // The category is made at the first item and shared by later ones, so a test can create
        // several items without a second "Shirts".
        if (category.isEmpty()) category = named("categories", "Shirts");
        return save("items", Row{{"name", name}, {"category_id", category}, {"segment", "gents"}});
    }
    // One stock move written straight into the ledger.
    void move(const Row& key, double qty, const QString& location, int isVoid = 0) {
        // Bypasses Factory, so neither rights nor stock rules apply to it. The value follows the
        // quantity at 100 a unit: 5 gives 500 and -5 gives -500.
        Row row{{"doc_date", "2025-01-05"}, {"location_id", location}, {"qty", qty},
                {"value", qint64(qty * 100)}, {"source", "adjustments"}, {"source_id", "doc-1"},
                {"is_void", qint64(isVoid)}};
        // The key supplies what the move is of, such as stock "ready" with a variant_id, or stock
        // "material" with a material_id.
        for (const auto& e : key.entries()) row.set(e.first, e.second);
        db().tx([&] { db().insert("stock_moves", row); });
    }
    // Every row of the table, to compare before and after a refusal.
    Rows all(const QString& table) {
        // The order by rowid is fixed, so two reads are equal exactly when no row was added,
        // removed or changed in between.
        return db().query("SELECT * FROM " + table + " ORDER BY rowid");
    }

    // Declared before the factory, which is built on this database, and so destroyed after it.
    TempDb temp;
    Factory f{*temp.db};
    QString category;
};

}  // namespace

// The comparison minds the order as well as the names, so moving a table within the list fails
// too.
TEST_F(Masters, MasterTablesInOrder) {
    EXPECT_EQ(Factory::masterTables(),
              (QStringList{"suppliers", "customers", "staff", "machines", "colors", "sizes",
                           "categories", "materials", "items", "locations", "expense_heads",
                           "units"}));
}

// Nobody is signed in, yet the answer is about the form and not about logging in, which shows that
// the table name is checked first. The names include real tables that are not master tables, one
// with SQL added to it and an empty one.
TEST_F(Masters, RefusesUnknownTablesBeforeAskingForRights) {
    db().setUserId(std::nullopt);
    for (const QString& table : {QString("users"), QString("roles"), QString("stock_moves"),
                                 QString("colors; DROP TABLE colors"), QString("")}) {
        EXPECT_EQ(errorOf([&] { f.saveMaster(table, Row{{"name", "x"}}); }), "Unknown form: " + table);
        EXPECT_EQ(errorOf([&] { f.deactivateMaster(table, "x"); }), "Unknown form: " + table);
    }
}

TEST_F(Masters, OnlyTheTablesOwnColumnsCanBeWritten) {
    const QString red = named("colors", "Red");
    const Rows before = all("colors");
    for (const QString& column : {QString("unit_id"), QString("id"), QString("created_by"),
                                  QString("nope"), QString("name = 'x', is_active")}) {
        // The name given beside the field is valid, so the field alone causes the refusal. The
        // update below sends the same field without a name and must get the same sentence.
        const QString err = errorOf([&] { f.saveMaster("colors", Row{{"name", "Blue"}, {column, "x"}}); });
        EXPECT_EQ(err, "Unknown field: " + column + " (colors).");
        EXPECT_EQ(errorOf([&] { f.saveMaster("colors", Row{{column, "x"}}, red); }), err);
    }
    EXPECT_EQ(all("colors"), before);
}

TEST_F(Masters, NameRules) {
    const QString sup = save("suppliers", Row{{"name", " Khan Cloth "}, {"phone", "0300"}});
    EXPECT_EQ(db().get("suppliers", sup).text("name"), " Khan Cloth ");  // stored as given
    const Rows before = all("suppliers");
    struct Case {
        const char* name;
        Row values;
        bool update;
    } const cases[] = {
        {"blank new", Row{{"name", "   "}}, false},
        {"no name new", Row{{"phone", "1"}}, false},
        {"null name new", Row{{"name", QVariant()}}, false},
        {"number as name", Row{{"name", qint64(5)}}, false},
        {"blank update", Row{{"name", "\t"}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] {
                      f.saveMaster("suppliers", c.values, c.update ? std::optional(sup) : std::nullopt);
                  }),
                  "Enter the name.")
            << c.name;
    }
    EXPECT_EQ(all("suppliers"), before);
    // Deactivating keeps the row and sets is_active to 0, so the record can be brought back under
    // the same id by the update that follows. That update sends no name, and is accepted.
    f.deactivateMaster("suppliers", sup);
    EXPECT_EQ(db().get("suppliers", sup).integer("is_active"), 0);
    EXPECT_EQ(f.saveMaster("suppliers", Row{{"is_active", qint64(1)}}, sup), sup);
    EXPECT_EQ(db().get("suppliers", sup).integer("is_active"), 1);
    // Names are compared without regard to case, but spaces count. "KHAN CLOTH " lacks the leading
    // space of the stored " Khan Cloth " and is accepted; " khan cloth " differs from it only in
    // case and is refused.
    EXPECT_EQ(errorOf([&] { named("suppliers", "KHAN CLOTH "); }), "");
    EXPECT_EQ(errorOf([&] { named("suppliers", " khan cloth "); }), "This already exists in suppliers.");
    // The first call succeeds and the second is refused. The sentence shows the table name with a
    // space in place of the underscore.
    EXPECT_EQ(errorOf([&] { named("expense_heads", "Rent"); named("expense_heads", "RENT"); }),
              "This already exists in expense heads.");
}

TEST_F(Masters, UnitIsMadeOnlyAtSetUpButCanBeRenamed) {
    // Without an id the call would create a unit, which is refused; with the id of the existing
    // unit, as below, the same method updates it.
    EXPECT_EQ(errorOf([&] { named("units", "Another"); }), "A new unit cannot be created here.");
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM units"), 1);
    const QString unit = db().unitId();
    f.saveMaster("units", Row{{"name", "Renamed"}, {"phone", "042"}}, unit);
    EXPECT_EQ(db().get("units", unit).text("name"), "Renamed");
    EXPECT_EQ(errorOf([&] { f.deactivateMaster("units", unit); }), "This cannot be deactivated.");
}

// A size without an order gets the highest order so far plus 1, and a given 0 counts as none. S
// gets 1 and M, sent with 0, gets 2. XL keeps its 5, so XXL gets 6. L keeps its 3, and 3XL gets 7,
// since the highest is still 6 although L was saved last.
TEST_F(Masters, NewSizesGoAfterTheLastOneUnlessGivenAnOrder) {
    auto order = [&](const QString& id) { return db().get("sizes", id).integer("sort_order"); };
    EXPECT_EQ(order(named("sizes", "S")), 1);
    EXPECT_EQ(order(save("sizes", Row{{"name", "M"}, {"sort_order", qint64(0)}})), 2);
    EXPECT_EQ(order(save("sizes", Row{{"name", "XL"}, {"sort_order", qint64(5)}})), 5);
    EXPECT_EQ(order(named("sizes", "XXL")), 6);
    EXPECT_EQ(order(save("sizes", Row{{"name", "L"}, {"sort_order", qint64(3)}})), 3);
    EXPECT_EQ(order(named("sizes", "3XL")), 7);
}

TEST_F(Masters, MainGodamStaysAnActiveGodam) {
    const QString godam = db().godamId();
    const Rows before = all("locations");
    const QString changed = "The main godam cannot be deactivated or changed.";
    // Changing the kind and switching off is_active are both refused through saveMaster, even
    // beside a permitted change of name, and deactivateMaster refuses with its own sentence.
    EXPECT_EQ(errorOf([&] { f.saveMaster("locations", Row{{"kind", "outlet"}}, godam); }), changed);
    EXPECT_EQ(errorOf([&] { f.saveMaster("locations", Row{{"name", "Main"}, {"is_active", qint64(0)}}, godam); }),
              changed);
    EXPECT_EQ(errorOf([&] { f.deactivateMaster("locations", godam); }), "This cannot be deactivated.");
    EXPECT_EQ(all("locations"), before);

    // Sending the kind it already has is no change, so a form that submits all its fields can
    // still rename the main godam.
    f.saveMaster("locations", Row{{"name", "Main Store"}, {"kind", "godam"}}, godam);
    EXPECT_EQ(db().get("locations", godam).text("name"), "Main Store");

    // Other locations may change kind and be withdrawn.
    const QString shop = save("locations", Row{{"name", "Shop"}, {"kind", "outlet"}});
    // For a while there are two locations of kind godam. The last check of this test makes sure
    // that godamId() still names the first one.
    f.saveMaster("locations", Row{{"kind", "godam"}}, shop);
    f.deactivateMaster("locations", shop);
    EXPECT_EQ(db().get("locations", shop).integer("is_active"), 0);
    EXPECT_EQ(db().godamId(), godam);
}

TEST_F(Masters, ColourSettingOfAMaterialIsFixedOnceItHasMoved) {
    const QString godam = db().godamId();
    const QString used = material("Lawn", 0);
    const QString voided = material("Silk", 0);
    const QString fresh = material("Cotton", 0);
    // The two moves add up to 0, yet the setting stays fixed: what counts is that the material has
    // moved, not what is left of it. The voided move of the other material does not count.
    move(Row{{"stock", "material"}, {"material_id", used}}, 5, godam);
    move(Row{{"stock", "material"}, {"material_id", used}}, -5, godam);  // back to 0
    move(Row{{"stock", "material"}, {"material_id", voided}}, 3, godam, 1);

    const Rows before = all("materials");
    EXPECT_EQ(errorOf([&] { f.saveMaster("materials", Row{{"has_color", qint64(1)}}, used); }),
              "This material already has stock, so its color setting cannot be changed.");
    EXPECT_EQ(all("materials"), before);
    // The same setting again, or other columns, pass.
    f.saveMaster("materials", Row{{"name", "Lawn 2"}, {"has_color", qint64(0)}, {"min_qty", 4.5}}, used);
    EXPECT_EQ(db().get("materials", used).text("name"), "Lawn 2");
    // A material with nothing but a voided move is treated like one that has not moved at all.
    f.saveMaster("materials", Row{{"has_color", qint64(1)}}, voided);
    f.saveMaster("materials", Row{{"has_color", qint64(1)}}, fresh);
    EXPECT_EQ(db().get("materials", fresh).integer("has_color"), 1);
}

TEST_F(Masters, RightsOfEachWrite) {
    // Made while the user from the set-up is signed in, so that the edit and the deactivation
    // below have a row to be refused on.
    const QString red = named("colors", "Red");
    authfix::signInAs(db(), "Cashier", "c");
    const QString defines = "You do not have permission: Defines (Items, Recipes, Parties) ";
    // The right asked for follows the write: add without an id, edit with one, delete for a
    // deactivation.
    EXPECT_EQ(errorOf([&] { named("colors", "Blue"); }), defines + "(add).");
    EXPECT_EQ(errorOf([&] { f.saveMaster("colors", Row{{"name", "Rot"}}, red); }), defines + "(edit).");
    EXPECT_EQ(errorOf([&] { f.deactivateMaster("colors", red); }), defines + "(delete).");
    db().setUserId(std::nullopt);
    EXPECT_EQ(errorOf([&] { named("colors", "Blue"); }), "Please log in first.");
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM colors"), 1);
    // The row does not exist either, but the login is asked for first, so a caller who is not
    // signed in does not learn whether a record exists.
    EXPECT_EQ(errorOf([&] { f.saveMaster("colors", Row{{"name", "X"}}, QString("missing")); }),
              "Please log in first.");
}

// The counterpart of the last check above: with a user signed in who has the rights, the missing
// row is what gets reported.
TEST_F(Masters, UpdateOfAMissingRow) {
    EXPECT_EQ(errorOf([&] { f.saveMaster("colors", Row{{"name", "X"}}, QString("missing")); }),
              "Record not found.");
    EXPECT_EQ(errorOf([&] { f.deactivateMaster("colors", "missing"); }), "Record not found.");
}

// ------------------------------------------------------------------ variants

namespace {

// Adds one item, two sizes and two colours but no variants, so barcodes and variant counts start
// from nothing in each test.
class Variants : public Masters {
protected:
    void SetUp() override {
        // Has to run first: the item, sizes and colours below are saved through Factory, which
        // needs the unit and a signed-in user.
        Masters::SetUp();
        shirt = item("Shirt");
        s = named("sizes", "S");
        m = named("sizes", "M");
        red = named("colors", "Red");
        blue = named("colors", "Blue");
    }
    Rows variants() {
        // Ordered by creation, so a test can pick a variant by its position in the list it passed
        // to setVariants.
        return db().query("SELECT id, size_id, color_id, barcode, is_active FROM variants "
                          "WHERE item_id = ? ORDER BY rowid",
                          {shirt});
    }
    QString shirt, s, m, red, blue;
};

}  // namespace

// The same pair gives the same id each time and a new pair gets the next barcode. The size comes
// before the colour in this call.
TEST_F(Variants, VariantFindsOrMakesOneAndSetsItsBarcode) {
    const QString v = f.variant(shirt, s, red);
    EXPECT_EQ(db().get("variants", v).text("barcode"), "001000001");
    const QString vm = f.variant(shirt, m, red);
    EXPECT_EQ(vm, db().scalar("SELECT id FROM variants WHERE size_id = ?", {m}).toString());
    EXPECT_EQ(db().get("variants", vm).text("barcode"), "001000002");
    EXPECT_EQ(f.variant(shirt, m, red), vm);

    // Finding an existing pair needs no right and changes nothing.
    authfix::signInAs(db(), "Cashier", "c");
    const Rows before = variants();
    EXPECT_EQ(f.variant(shirt, s, red), v);
    EXPECT_EQ(variants(), before);
    // A pair that does not exist yet needs the add right, while a new barcode on an existing pair
    // needs the edit right.
    EXPECT_EQ(errorOf([&] { f.variant(shirt, s, blue); }),
              "You do not have permission: Defines (Items, Recipes, Parties) (add).");
    EXPECT_EQ(errorOf([&] { f.variant(shirt, s, red, QString("555")); }),
              "You do not have permission: Defines (Items, Recipes, Parties) (edit).");
    EXPECT_EQ(variants(), before);
    // Two variants were made, so the counter stands at 2; the refused calls used up no number.
    EXPECT_EQ(db().setting("seq_barcode"), QString("2"));
}

TEST_F(Variants, BarcodeOfAnotherVariantIsRefusedAndRolledBack) {
    const QString a = f.variant(shirt, s, red, QString("777"));
    const QString b = f.variant(shirt, m, red);
    EXPECT_EQ(db().get("variants", a).text("barcode"), "777");
    f.variant(shirt, m, red, QString("888"));
    EXPECT_EQ(db().get("variants", b).text("barcode"), "888");
    const Rows before = variants();
    // The taken barcode is tried on an existing variant and then on a pair not made yet. In the
    // second case the new variant must disappear with the refusal, which the comparison of rows
    // below would show.
    EXPECT_EQ(errorOf([&] { f.variant(shirt, m, red, QString("777")); }), "This already exists in variants.");
    EXPECT_EQ(errorOf([&] { f.variant(shirt, m, blue, QString("777")); }), "This already exists in variants.");
    EXPECT_EQ(variants(), before);
}

TEST_F(Variants, SetVariantsAddsRemovesAndReactivatesTheSameVariant) {
    // Pairs are given here as colour, then size, the reverse of variant(). Both are plain id
    // strings, so the compiler would not notice a swap.
    f.setVariants(shirt, {{red, s}, {red, m}, {blue, s}});
    const Rows first = variants();
    ASSERT_EQ(first.size(), 3);
    for (const Row& v : first) EXPECT_EQ(v.integer("is_active"), 1);

    // The list is the full choice, not a list of additions: blue S is left out, so its row stays
    // but becomes inactive.
    f.setVariants(shirt, {{red, s}, {red, m}});
    const Rows second = variants();
    EXPECT_EQ(second[2].integer("is_active"), 0);

    // Chosen again: the same row and barcode, active again; nothing new.
    f.setVariants(shirt, {{blue, s}, {red, s}, {red, m}});
    const Rows third = variants();
    ASSERT_EQ(third.size(), 3);
    // Equal in id, barcode and active state, and in the order of creation, although the list was
    // given in another order.
    EXPECT_EQ(third, first);
    // Three barcodes for three variants: bringing one back drew no fourth number.
    EXPECT_EQ(db().setting("seq_barcode"), QString("3"));
}

TEST_F(Variants, AVariantInStockCannotBeRemovedAndNothingChanges) {
    f.setVariants(shirt, {{red, s}, {red, m}});
    const QString redM = variants()[1].text("id");
    const QString shop = save("locations", Row{{"name", "Shop"}, {"kind", "outlet"}});
    // Placed in the shop and not in the main godam, since stock at another location must hold the
    // variant as well.
    move(Row{{"stock", "ready"}, {"variant_id", redM}}, 2, shop);
    const Rows before = variants();
    const auto seq = db().setting("seq_barcode");

    // Adding blue S in the same call is rolled back with the refusal.
    EXPECT_EQ(errorOf([&] { f.setVariants(shirt, {{red, s}, {blue, s}}); }),
              "M Red is in stock and cannot be removed.");
    // Neither the new blue S nor its barcode number remains, and red M is still active.
    EXPECT_EQ(variants(), before);
    EXPECT_EQ(db().setting("seq_barcode"), seq);

    // Cut goods count too; a voided move does not.
    move(Row{{"stock", "ready"}, {"variant_id", redM}}, -2, shop);
    // The ready pieces are back at 2 - 2 = 0, so the one cut piece is all that holds the variant.
    move(Row{{"stock", "wip"}, {"variant_id", redM}}, 1, db().godamId());
    EXPECT_EQ(errorOf([&] { f.setVariants(shirt, {{red, s}}); }), "M Red is in stock and cannot be removed.");
    // The voided 1 adds nothing, so the cut goods come to 1 - 1 = 0 and the removal passes. If
    // voided moves counted, the sum would be 1 and it would be refused.
    move(Row{{"stock", "wip"}, {"variant_id", redM}}, 1, db().godamId(), 1);
    move(Row{{"stock", "wip"}, {"variant_id", redM}}, -1, db().godamId());
    f.setVariants(shirt, {{red, s}});
    EXPECT_EQ(db().get("variants", redM).integer("is_active"), 0);
}

TEST_F(Variants, SetVariantsAsksForRightsOnlyForChanges) {
    f.setVariants(shirt, {{red, s}, {red, m}});
    const QString redM = variants()[1].text("id");
    // Leaves red M inactive, so that choosing it again later is a reactivation and not a new
    // variant.
    f.setVariants(shirt, {{red, s}});
    authfix::signInAs(db(), "Cashier", "c");
    f.setVariants(shirt, {{red, s}});  // unchanged: no right needed
    const QString defines = "You do not have permission: Defines (Items, Recipes, Parties) ";
    // The three calls each need a different change: blue M is new and asks for add, red M exists
    // but is inactive and asks for edit, and the empty list would deactivate red S, which is also
    // an edit.
    EXPECT_EQ(errorOf([&] { f.setVariants(shirt, {{red, s}, {blue, m}}); }), defines + "(add).");
    EXPECT_EQ(errorOf([&] { f.setVariants(shirt, {{red, s}, {red, m}}); }), defines + "(edit).");
    EXPECT_EQ(errorOf([&] { f.setVariants(shirt, {}); }), defines + "(edit).");
    EXPECT_EQ(db().get("variants", redM).integer("is_active"), 0);
    EXPECT_EQ(variants().size(), 2);
}

// ------------------------------------------------------------------- recipes

namespace {

class Recipes : public Variants {
protected:
    // Replaced lines stay in the table as inactive rows, so the recipe in force has to be picked
    // out by is_active.
    Rows active() {
        return db().query("SELECT material_id, stage, size_id, color_id, qty_per_pc FROM recipe_lines "
                          "WHERE item_id = ? AND is_active = 1 ORDER BY rowid",
                          {shirt});
    }
    // A size or colour left out goes in as null. The quantity is passed on unrounded, since
    // rounding is part of what saveRecipe is tested for.
    static Row line(const QString& mat, double qty, const QString& stage = "cutting",
                    const QVariant& size = {}, const QVariant& color = {}) {
        return Row{{"material_id", mat}, {"stage", stage}, {"size_id", size},
                   {"color_id", color}, {"qty_per_pc", qty}};
    }
};

}  // namespace

TEST_F(Recipes, SaveRecipeRoundsKeepsColourOnlyForColourMaterialsAndReplaces) {
    const QString lawn = material("Lawn", 0);
    const QString dye = material("Thread", 1);
    // Quantities are rounded to three decimals: 1.2345 becomes 1.235 and 0.0125 becomes 0.013.
    // Lawn was saved without colours, so the red given for it is dropped, while the thread keeps
    // its own.
    f.saveRecipe(shirt, {line(lawn, 1.2345, "cutting", s, red), line(dye, 0.0125, "stitching", {}, red)});
    Rows rows = active();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (Row{{"material_id", lawn}, {"stage", "cutting"}, {"size_id", s},
                            {"color_id", QVariant()}, {"qty_per_pc", 1.235}}));
    EXPECT_EQ(rows[1], (Row{{"material_id", dye}, {"stage", "stitching"}, {"size_id", QVariant()},
                            {"color_id", red}, {"qty_per_pc", 0.013}}));

    // Saving replaces the whole recipe. The two earlier lines become inactive and one is added, so
    // the table holds 3 rows with 1 active.
    f.saveRecipe(shirt, {line(lawn, 2)});
    rows = active();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].real("qty_per_pc"), 2.0);
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM recipe_lines WHERE item_id = ?", {shirt}), 3);
    // An empty list is accepted and leaves the item without a recipe.
    f.saveRecipe(shirt, {});
    EXPECT_TRUE(active().isEmpty());
}

TEST_F(Recipes, RefusedRecipeKeepsTheEarlierOne) {
    const QString lawn = material("Lawn", 0);
    const QString dye = material("Thread", 1);
    f.saveRecipe(shirt, {line(lawn, 1.5)});
    const Rows before = all("recipe_lines");
    // Some entries put a valid line ahead of the refused one, so the comparison also shows that
    // the valid line is undone. 0.0004 rounds to 0.000 and counts as no quantity. Red and blue on
    // lawn are both dropped, which turns two different lines into the same one.
    struct Case {
        const char* name;
        Rows lines;
        QString error;
    } const cases[] = {
        {"rounds to zero", {line(dye, 1), line(lawn, 0.0004)}, "Enter the quantity in the recipe."},
        {"negative", {line(lawn, -1)}, "Enter the quantity in the recipe."},
        {"not a number", {Row{{"material_id", lawn}, {"stage", "cutting"}, {"qty_per_pc", "lots"}}},
         "Enter the quantity in the recipe."},
        {"same line twice", {line(lawn, 1), line(lawn, 2)}, "This already exists in recipe lines."},
        {"colour dropped makes a twin", {line(lawn, 1, "cutting", {}, red), line(lawn, 2, "cutting", {}, blue)},
         "This already exists in recipe lines."},
        {"missing material", {line("no-such", 1)}, "Record not found (materials)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { f.saveRecipe(shirt, c.lines); }), c.error) << c.name;
        // Compares all rows, inactive ones included, so it would also show an earlier recipe that
        // was switched off and not put back.
        EXPECT_EQ(all("recipe_lines"), before) << c.name;
    }
    // The same material may appear per stage, size and colour.
    f.saveRecipe(shirt, {line(lawn, 1), line(lawn, 1, "stitching"), line(lawn, 1, "cutting", m),
                         line(dye, 1, "cutting", {}, red), line(dye, 1, "cutting", {}, blue)});
    EXPECT_EQ(active().size(), 5);
}

TEST_F(Recipes, FirstRecipeNeedsAddAndReplacingNeedsEdit) {
    const QString lawn = material("Lawn", 0);
    const QString other = item("Trouser");
    // Saved before the change of user, so the shirt has a recipe to replace while the trouser has
    // none.
    f.saveRecipe(shirt, {line(lawn, 1)});
    // A role that may only add to the master data.
    const QString role = authfix::roleId(db(), "Cashier");
    db().tx([&] {
        db().insert("role_permissions", Row{{"role_id", role}, {"module", "DEFINES"},
                                            {"can_view", qint64(1)}, {"can_add", qint64(1)}});
    });
    authfix::signInAs(db(), "Cashier", "c");
    // The same method asks for a different right depending on whether the item has an active
    // recipe: edit for the shirt, and just add for the trouser below.
    EXPECT_EQ(errorOf([&] { f.saveRecipe(shirt, {line(lawn, 2)}); }),
              "You do not have permission: Defines (Items, Recipes, Parties) (edit).");
    f.saveRecipe(other, {line(lawn, 2)});
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM recipe_lines WHERE item_id = ? AND is_active = 1", {other}), 1);
    // The refused replacement left the shirt its one line with quantity 1, not 2.
    EXPECT_EQ(active().size(), 1);
    EXPECT_EQ(active()[0].real("qty_per_pc"), 1.0);
}

TEST_F(Recipes, ItemFormSavesEverythingInOneTransaction) {
    const QString lawn = material("Lawn", 0);
    // Counted beforehand because the fixture has already made an item.
    const qint64 items = db().intOf("SELECT COUNT(*) FROM items");
    EXPECT_EQ(errorOf([&] {
                  // The three calls join this outer transaction. The recipe is refused for its
                  // quantity of 0, and the error leaves through tx, which must also undo the item
                  // and the variant that had already succeeded.
                  db().tx([&] {
                      const QString id = f.saveMaster("items", Row{{"name", "Kurta"},
                                                                   {"category_id", category},
                                                                   {"segment", "ladies"}});
                      f.setVariants(id, {{red, s}});
                      f.saveRecipe(id, {line(lawn, 0)});
                  });
              }),
              "Enter the quantity in the recipe.");
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM items"), items);
    // The fixture makes no variants of its own, so 0 means that the one added inside the
    // transaction is gone.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM variants"), 0);
}
