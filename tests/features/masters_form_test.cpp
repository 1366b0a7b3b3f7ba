// The master form: its inputs over every field kind, its checks, saving
// through the posting engine, "Save & New", and the look-up of master rows.
#include "core/app.h"
#include "data/factory.h"
#include "features/masters/lookup.h"
#include "features/masters/master_fields.h"
#include "features/masters/master_form.h"
#include "features/masters/master_values.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the master form through its own inputs and buttons, then reads the database to see what
// was stored. The fixture supplies the app, its root widget, the database and the factory that
// saves rows. Opening a form hooks a callback that appends each reported result to one shared
// list, so that list tells in order how the dialogs ended. The helpers reach inputs by object
// name, type into them key by key, and read back rows and check messages. The catalogue and value
// tests need no window or database and run as plain tests.
class MasterFormTest : public AppFixture {
protected:
    void SetUp() override { start({1000, 700}); }

    // Opens the form and records every result it reports.
    MasterFormDialog* open(const QString& key, const OptRow& row = std::nullopt) {
        // The guarded pointer is turned into a raw one on return, which no longer becomes null
        // when the dialog is deleted. A test therefore takes a new pointer from each call rather
        // than keeping an old one.
        QPointer<MasterFormDialog> d = showMasterForm(*app, root.get(), masterDef(key), row,
                                                      [this](bool saved) { results << saved; });
        return d.data();
    }
    // Looks the input up by object name and widget type together. Asking for a combo box's key
    // here gives null, so the helper has to match the kind of the field.
    static QLineEdit* line(MasterFormDialog* d, const QString& key) {
        return d->findChild<QLineEdit*>("masterField." + key + ".input");
    }
    static QComboBox* combo(MasterFormDialog* d, const QString& key) {
        return d->findChild<QComboBox*>("masterField." + key + ".input");
    }
    static QCheckBox* check(MasterFormDialog* d, const QString& key) {
        return d->findChild<QCheckBox*>("masterField." + key + ".input");
    }
    // Sends real key presses, so validators judge each character and textEdited is emitted;
    // setText would skip both. Clearing first makes the text replace what the input held instead
    // of adding to it.
    static void type(QLineEdit* e, const QString& text) {
        e->clear();
        QTest::keyClicks(e, text);
    }
    static void choose(QComboBox* c, const QString& label) {
        // findText gives -1 for an unknown label, and setting index -1 would silently clear the
        // choice. The assertion stops that, but it leaves only this helper: the calling test runs
        // on with the failure recorded.
        const int i = c->findText(label);
        ASSERT_GE(i, 0) << label.toStdString();
        c->setCurrentIndex(i);
    }
    // No value means the input shows no complaint at present.
    std::optional<QString> message(MasterFormDialog* d, const QString& key) {
        return d->fields()->input(key)->message();
    }
    // The table name is joined into the SQL because a name cannot be bound as a parameter, so pass
    // only literals; the row's name is bound. A missing row is recorded as a failure and an empty
    // row is returned, since a fatal assertion cannot be used in a function that returns a value.
    Row rowNamed(const QString& table, const QString& name) {
        const OptRow r = db().first("SELECT * FROM " + table + " WHERE name = ?", {name});
        EXPECT_TRUE(r) << name.toStdString();
        return r.value_or(Row{});
    }

    // True when the closed dialog had saved something, false when it was left without a save. A
    // refused save adds nothing, as the dialog stays open.
    QList<bool> results;
};

TEST(MasterCatalogue, NewRowsStartFromTheFieldInitials) {
    struct Case {
        const char* master;
        Row expected;
    };
    const Case cases[] = {
        {"staff",
         {{"name", QVariant()}, {"kind", "worker"}, {"work", "stitching"}, {"pay_cycle", "weekly"},
          {"monthly_salary", qint64(0)}, {"earns_wages", qint64(1)}, {"phone", QVariant()},
          {"cnic", QVariant()}}},
        {"materials", {{"name", QVariant()}, {"uom", "meter"}, {"min_qty", 0.0}, {"has_color", qint64(0)}}},
        {"locations", {{"name", QVariant()}, {"kind", "outlet"}}},
        {"sizes", {{"name", QVariant()}, {"sort_order", qint64(0)}}},
        {"items",
         {{"name", QVariant()}, {"category_id", QVariant()}, {"segment", "gents"}, {"cutting_rate", qint64(0)},
          {"stitching_rate", qint64(0)}, {"wholesale_price", qint64(0)}, {"retail_price", qint64(0)}}},
    };
    for (const Case& c : cases) {
        const Row got = MasterFields::initial(masterDef(c.master));
        // The loop below visits only the expected keys, so this comparison is what catches a field
        // the master has in excess.
        EXPECT_EQ(got.keys(), c.expected.keys()) << c.master;
        for (const auto& [k, v] : c.expected.entries())
            EXPECT_EQ(got.value(k), v) << c.master << "." << k.toStdString();
    }
}

TEST(MasterCatalogue, KeepsTheInvariantsTheScreensRelyOn) {
    // Counted over the whole catalogue and compared at the end, so a second look-up field or a
    // second unmanaged master fails here and makes its author look at the screens.
    int lookups = 0, unmanaged = 0;
    for (const MasterDef& d : masterDefs()) {
        ASSERT_FALSE(d.fields.isEmpty());
        EXPECT_EQ(d.fields.first().key, "name") << d.key.toStdString();
        EXPECT_TRUE(d.fields.first().required && d.fields.first().inList);
        // Together with the equal sizes checked at the end, this ties the catalogue to the tables
        // the factory accepts: a master added on one side only is noticed.
        EXPECT_TRUE(Factory::masterTables().contains(d.key)) << d.key.toStdString();
        if (!d.managed) ++unmanaged;
        for (const FieldDef& fd : d.fields) {
            if (fd.kind == F::lookup) {
                ++lookups;
                // Must be fatal, because the next line dereferences the optional.
                ASSERT_TRUE(fd.lookupTable);
                EXPECT_TRUE(findMaster(*fd.lookupTable));
            }
            // Comparing two truth values checks both directions: the address has to be wide, and
            // no other field may be. The line below does the same for the fields left out of the
            // list.
            EXPECT_EQ(fd.wide, fd.key == "address") << fd.key.toStdString();
            EXPECT_EQ(!fd.inList, fd.key == "address" || fd.key == "cnic") << fd.key.toStdString();
            // Number and check fields may not be required: an empty number input already has a
            // meaning, zero, and a check box is never blank.
            if (fd.required) EXPECT_TRUE(fd.kind == F::text || fd.kind == F::choice || fd.kind == F::lookup);
            // A new row starts from the initial value, so it has to be one of the options.
            // Otherwise the combo box would open with nothing chosen.
            if (fd.kind == F::choice)
                EXPECT_TRUE(fd.optionLabel(fd.initial.toString())) << fd.key.toStdString();
        }
    }
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(unmanaged, 1);
    EXPECT_EQ(masterDefs().size(), Factory::masterTables().size());
}

TEST(MasterValues, InputTextsAndStoredForms) {
    const FieldDef& money = *masterDef("customers").field("credit_limit");
    const FieldDef& qty = *masterDef("materials").field("min_qty");
    // Money is held in paisa and shown without trailing zeros: 12350 is 123.50 and becomes
    // "123.5". Zero becomes an empty text, which lets the placeholder show instead.
    EXPECT_EQ(inputTextOf(money, qint64(12350)), "123.5");
    EXPECT_EQ(inputTextOf(money, qint64(0)), "");
    EXPECT_EQ(inputTextOf(qty, 2.5), "2.5");
    struct Case {
        const char* text;
        qint64 paisa;
    };
    // The half-typed forms "12." and ".5" count as 12.00 and 0.50. The largest case gives
    // 99999999999 paisa, more than 32 bits hold, so the whole path has to stay in qint64. Text
    // that is no number gives 0.
    for (const Case& c : {Case{"", 0}, Case{"12", 1200}, Case{"12.", 1200}, Case{".5", 50},
                          Case{"123.45", 12345}, Case{"999999999.99", 99999999999}, Case{"abc", 0}})
        EXPECT_EQ(paisaOfInput(c.text), c.paisa) << c.text;
    // Quantities keep three decimals, so the fourth is rounded: 1.2345 becomes 1.235. Whole
    // numbers round a half upwards, 2.5 to 3.
    EXPECT_DOUBLE_EQ(qtyOfInput("1.2345"), 1.235);
    EXPECT_EQ(integerOfInput("2.5"), 3);
    EXPECT_EQ(integerOfInput(""), 0);
}

// Each case fills a new row of one master through the form's inputs and
// expects the stored columns; the edit form then shows the same texts.
TEST_F(MasterFormTest, EveryFieldKindIsSavedAndReadBack) {
    // Saved before any form opens, because the item form further down can only offer categories
    // that exist.
    const QString category = f().saveMaster("categories", Row{{"name", "Shirts"}});

    MasterFormDialog* d = open("staff");
    // The blanks around the name must be trimmed on saving, or the search for "Aslam" below finds
    // no row.
    type(line(d, "name"), "  Aslam  ");
    choose(combo(d, "kind"), "Employee (salary)");
    choose(combo(d, "pay_cycle"), "Monthly");
    type(line(d, "monthly_salary"), "25000.5");
    // A new staff row starts with this box checked, so one click clears it and 0 is expected in
    // the store.
    check(d, "earns_wages")->click();
    type(line(d, "phone"), "   ");
    type(line(d, "cnic"), "35202-1");
    d->saveButton()->click();
    Row r = rowNamed("staff", "Aslam");
    EXPECT_EQ(r.text("kind"), "employee");
    // Never touched in the form, so the field's initial value has to reach the row.
    EXPECT_EQ(r.text("work"), "stitching");
    EXPECT_EQ(r.text("pay_cycle"), "monthly");
    EXPECT_EQ(r.value("monthly_salary"), QVariant(qint64(2500050)));
    EXPECT_EQ(r.value("earns_wages"), QVariant(qint64(0)));
    EXPECT_TRUE(r.isNull("phone")) << "blanks store none";
    EXPECT_EQ(r.text("cnic"), "35202-1");

    d = open("staff", r);
    EXPECT_EQ(line(d, "name")->text(), "Aslam");
    EXPECT_EQ(combo(d, "kind")->currentText(), "Employee (salary)");
    EXPECT_EQ(line(d, "monthly_salary")->text(), "25000.5");
    EXPECT_FALSE(check(d, "earns_wages")->isChecked());
    d->reject();

    d = open("materials");
    type(line(d, "name"), "Lawn");
    choose(combo(d, "uom"), "Gaz (Yard)");
    // All three decimals a quantity may have are used, to show that none is lost on the way to the
    // store and back.
    type(line(d, "min_qty"), "12.125");
    check(d, "has_color")->click();
    d->saveButton()->click();
    r = rowNamed("materials", "Lawn");
    EXPECT_EQ(r.text("uom"), "gaz");
    EXPECT_DOUBLE_EQ(r.real("min_qty"), 12.125);
    EXPECT_EQ(r.value("has_color"), QVariant(qint64(1))) << "a number, not a truth value";
    d = open("materials", r);
    EXPECT_EQ(line(d, "min_qty")->text(), "12.125");
    EXPECT_TRUE(check(d, "has_color")->isChecked());
    d->reject();

    d = open("sizes");
    type(line(d, "name"), "XL");
    // The 7 given here is what the next size builds on: XXL leaves the input empty, which saves as
    // 0, and the store then gives it 8.
    type(line(d, "sort_order"), "7");
    d->saveButton()->click();
    EXPECT_EQ(rowNamed("sizes", "XL").value("sort_order"), QVariant(qint64(7)));
    d = open("sizes");
    type(line(d, "name"), "XXL");
    d->saveButton()->click();
    EXPECT_EQ(rowNamed("sizes", "XXL").integer("sort_order"), 8) << "0 lets the store number it";

    d = open("items");
    type(line(d, "name"), "Kurta");
    choose(combo(d, "category_id"), "Shirts");
    type(line(d, "retail_price"), "1500");
    d->saveButton()->click();
    r = rowNamed("items", "Kurta");
    EXPECT_EQ(r.text("category_id"), category);
    EXPECT_EQ(r.text("segment"), "gents");
    EXPECT_EQ(r.value("retail_price"), QVariant(qint64(150000)));
    EXPECT_EQ(r.value("cutting_rate"), QVariant(qint64(0)));
    d = open("items", r);
    EXPECT_EQ(combo(d, "category_id")->currentText(), "Shirts");
    EXPECT_EQ(line(d, "retail_price")->text(), "1500");
    // The stored rate is 0, yet the input is empty with a grey "0" as placeholder, so a user can
    // type a rate without deleting a digit first.
    EXPECT_EQ(line(d, "cutting_rate")->text(), "");
    EXPECT_EQ(line(d, "cutting_rate")->placeholderText(), "0");
    d->reject();
    // Four pairs in order: staff saved and its edit rejected, material saved and rejected, two
    // sizes saved, item saved and rejected.
    EXPECT_EQ(results, (QList<bool>{true, false, true, false, true, true, true, false}));
}

TEST_F(MasterFormTest, NumberInputsRefuseExtraDecimalsAndClearToZero) {
    const QString id = f().saveMaster("customers", Row{{"name", "Ali"}, {"credit_limit", qint64(12350)}});
    MasterFormDialog* d = open("customers", db().get("customers", id));
    QLineEdit* limit = line(d, "credit_limit");
    EXPECT_EQ(limit->text(), "123.5");
    // The input holds "123.5". The 4 is accepted as the second decimal and the 9 is refused, which
    // leaves "123.54".
    QTest::keyClicks(limit, "49");
    EXPECT_EQ(limit->text(), "123.54") << "a third decimal cannot be typed";
    // An emptied money input has to store 0, not null and not the former 12350.
    limit->selectAll();
    QTest::keyClick(limit, Qt::Key_Backspace);
    d->saveButton()->click();
    EXPECT_EQ(db().get("customers", id).value("credit_limit"), QVariant(qint64(0)));
}

TEST_F(MasterFormTest, RequiredInputsStopTheSaveWithTheirLabel) {
    MasterFormDialog* d = open("items");
    // Blanks alone count as no name, so the required check must look at the trimmed text.
    type(line(d, "name"), "   ");
    // No category has been saved in this test, so the required look-up cannot be filled and the
    // helper text has to explain why.
    EXPECT_EQ(combo(d, "category_id")->count(), 0);
    d->saveButton()->click();
    EXPECT_EQ(message(d, "name"), QString("Item Name is required"));
    EXPECT_EQ(message(d, "category_id"), QString("Category is required"));
    EXPECT_EQ(d->fields()->input("category_id")->findChild<QLabel*>("fieldHelper")->text(),
              "Nothing defined yet");
    // The star belongs to the label only; the messages above name the field without it.
    EXPECT_EQ(d->fields()->input("name")->label(), "Item Name *");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM items"), 0);
    type(line(d, "name"), "Kurta");
    EXPECT_EQ(message(d, "name"), std::nullopt) << "a failed input checks itself again as it changes";
}

TEST_F(MasterFormTest, AStoredValueThatIsNoLongerAnOptionMustBeChosenAgain) {
    // Inserted straight into the table, past the factory, to get a unit that the form has no
    // option for.
    const QString id = db().tx([&] {
        return db().insert("materials", Row{{"name", "Zip"}, {"uom", "bale"}});
    });
    MasterFormDialog* d = open("materials", db().get("materials", id));
    // Nothing may be preselected. Falling back to the first unit would change the stored one on
    // the next save without the user seeing it.
    EXPECT_EQ(combo(d, "uom")->currentIndex(), -1);
    d->saveButton()->click();
    EXPECT_EQ(message(d, "uom"), QString("Unit is required"));
    EXPECT_EQ(db().get("materials", id).text("uom"), "bale") << "nothing written";
    choose(combo(d, "uom"), "Pcs");
    d->saveButton()->click();
    EXPECT_EQ(db().get("materials", id).text("uom"), "pcs");
    // One entry for two clicks on Save: the refused one reported nothing.
    EXPECT_EQ(results, QList<bool>{true});
}

TEST_F(MasterFormTest, AnEditKeepsADeactivatedCategoryButOffersNoOther) {
    const QString shirts = f().saveMaster("categories", Row{{"name", "Shirts"}});
    const QString old = f().saveMaster("categories", Row{{"name", "Old"}});
    f().saveMaster("categories", Row{{"name", "Active"}});
    const QString item =
        f().saveMaster("items", Row{{"name", "Kurta"}, {"category_id", shirts}, {"segment", "gents"}});
    // Two categories are deactivated, but only "Shirts" is used by the item. That separates
    // keeping the row's own value from offering every inactive one.
    f().deactivateMaster("categories", shirts);
    f().deactivateMaster("categories", old);
    MasterFormDialog* d = open("items", db().get("items", item));
    QComboBox* c = combo(d, "category_id");
    EXPECT_EQ(c->currentText(), "Shirts");
    QStringList offered;
    for (int i = 0; i < c->count(); ++i) offered << c->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Active", "Shirts"}));
    // Saved without a change, to show that a deactivated category is still accepted for the item
    // that has it.
    d->saveButton()->click();
    EXPECT_EQ(db().get("items", item).text("category_id"), shirts);
}

TEST_F(MasterFormTest, SaveAndNewOffersFreshInputsAndTheCloseReportsTheSaveOnce) {
    MasterFormDialog* d = open("colors");
    EXPECT_EQ(d->windowTitle(), "New Color");
    type(line(d, "name"), "Red");
    d->saveNewButton()->click();
    EXPECT_EQ(d->savedCount(), 1);
    EXPECT_EQ(d->cancelButton()->text(), "Close");
    EXPECT_EQ(line(d, "name")->text(), "");
    EXPECT_EQ(d->focusWidget(), line(d, "name"));
    // The same name again, so that the store refuses it while the dialog has one save behind it.
    type(line(d, "name"), "Red");
    d->saveNewButton()->click();
    EXPECT_EQ(d->errorText(), "This already exists in colors.");
    EXPECT_EQ(line(d, "name")->text(), "Red") << "the refused input stays";
    type(line(d, "name"), "Blue");
    d->saveNewButton()->click();
    EXPECT_EQ(d->errorText(), "");
    // Two colours are stored by now, but the callback waits until the dialog closes.
    EXPECT_TRUE(results.isEmpty());
    d->cancelButton()->click();
    // Cancel still reports true here, because earlier saves count; a form closed with none reports
    // false, as the next one shows.
    EXPECT_EQ(results, QList<bool>{true});
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM colors"), 2);

    d = open("colors");
    d->cancelButton()->click();
    EXPECT_EQ(results, (QList<bool>{true, false}));

    d = open("colors", rowNamed("colors", "Red"));
    EXPECT_EQ(d->windowTitle(), "Edit Color");
    EXPECT_EQ(d->saveNewButton(), nullptr);
    d->reject();
}

TEST_F(MasterFormTest, ARefusalOfTheEngineStaysInTheDialog) {
    const QString godam = db().godamId();
    MasterFormDialog* d = open("locations", db().get("locations", godam));
    choose(combo(d, "kind"), "Outlet");
    d->saveButton()->click();
    EXPECT_EQ(d->errorText(), "The main godam cannot be deactivated or changed.");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(db().get("locations", godam).text("kind"), "godam");
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(MasterFormTest, TheFormLaysOutTwoInputsALineWithTheAddressAlone) {
    MasterFormDialog* d = open("customers");
    // Geometry is settled only once the dialog is shown and its pending layout events have run.
    d->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->fields()->isTwoColumns());
    const QRect name = d->fields()->input("name")->geometry();
    const QRect phone = d->fields()->input("phone")->geometry();
    const QRect address = d->fields()->input("address")->geometry();
    EXPECT_EQ(name.top(), phone.top());
    EXPECT_GT(phone.left(), name.right());
    // The address takes the full line, both columns and the gap between them, hence more than
    // twice the width of one input.
    EXPECT_GT(address.width(), name.width() * 2);
    d->reject();
}

// The keyboard path: typed, then Enter in any one-line input saves (never
// "Cancel"); a failed check keeps the dialog open.
TEST_F(MasterFormTest, EnterSavesTheForm) {
    MasterFormDialog* d = open("customers");
    d->show();
    QApplication::setActiveWindow(d);
    // Enter is pressed in another input than the empty one, so the check has to cover the whole
    // form and not just the input with the focus.
    QTest::keyClick(line(d, "phone"), Qt::Key_Return);
    EXPECT_EQ(message(d, "name"), QString("Name is required"));
    EXPECT_TRUE(d->isVisible());
    type(line(d, "name"), "Bilal Traders");
    type(line(d, "phone"), "0300 1234567");
    QTest::keyClick(line(d, "phone"), Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(results, QList<bool>{true});
    EXPECT_EQ(rowNamed("customers", "Bilal Traders").text("phone"), "0300 1234567");
}

// A one-field master opens as tall as its field, not at a fixed size.
TEST_F(MasterFormTest, AOneFieldDialogIsAsTallAsItsField) {
    MasterFormDialog* d = open("colors");
    d->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(d->width(), 640);
    EXPECT_LT(d->height(), 300);
    d->reject();
}

// --- lookup ------------------------------------------------------------------

TEST_F(MasterFormTest, LookupOrdersKeepsAndRefusesForeignDefinitions) {
    // Sort orders and names disagree on purpose: by name "m" would not stand between "S" and "XL"
    // as it does by sort order.
    const QString s = f().saveMaster("sizes", Row{{"name", "S"}, {"sort_order", qint64(1)}});
    const QString xl = f().saveMaster("sizes", Row{{"name", "XL"}, {"sort_order", qint64(3)}});
    const QString m = f().saveMaster("sizes", Row{{"name", "m"}, {"sort_order", qint64(2)}});
    auto names = [](const PickOptions& o) {
        QStringList n;
        for (const auto& p : o) n << p.second;
        return n;
    };
    EXPECT_EQ(names(lookup(db(), masterDef("sizes"))), (QStringList{"S", "m", "XL"}));
    f().deactivateMaster("sizes", m);
    EXPECT_EQ(names(lookup(db(), masterDef("sizes"))), (QStringList{"S", "XL"}));
    // The third argument names a row to keep though it is inactive; it returns to its sorted
    // place, not to the end.
    EXPECT_EQ(names(lookup(db(), masterDef("sizes"), m)), (QStringList{"S", "m", "XL"}));
    // Keeping a row that is active anyway must not list it twice.
    EXPECT_EQ(lookup(db(), masterDef("sizes"), s), lookup(db(), masterDef("sizes")));
    EXPECT_EQ(lookup(root.get(), masterDef("sizes"), xl), lookup(db(), masterDef("sizes")));

    f().saveMaster("colors", Row{{"name", "blue"}});
    f().saveMaster("colors", Row{{"name", "Amber"}});
    EXPECT_EQ(names(lookup(db(), masterDef("colors"))), (QStringList{"Amber", "blue"}));

    // A definition made outside the catalogue never brings its table name in.
    MasterDef forged = masterDef("colors");
    // Only this copy is changed; the catalogue's own definition stays as it was.
    forged.key = "users WHERE 1 = 1 --";
    try {
        lookup(db(), forged);
        FAIL() << "a forged definition was accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Unknown form: users WHERE 1 = 1 --");
    }
    EXPECT_EQ(names(lookupRoles(db())), (QStringList{"Admin", "Cashier", "Manager", "Store Keeper"}));
}

}  // namespace
