// The material purchase form: lines and amounts, the field checks, posting
// a new purchase, editing a saved one and showing the engine's refusals.
#include "core/widgets/line_field.h"
#include "core/widgets/segmented.h"
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "data/numbers.h"
#include "data/validation.h"
#include "features/entries/entry_forms.h"
#include "features/entries/purchase_form.h"
#include "support/app_fixture.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the material purchase form the way a user does, through its pickers, key presses and
// buttons, and then compares what it shows with what is stored in purchases and purchase_lines.
// The fixture sets up one colour, two colour-wise materials, one without colours and a supplier,
// and it owns the opened forms until teardown. A test opens a form, fills lines that already
// exist, saves, and reads isOpen() and errorText() to tell a posting from a refusal. Amounts are
// typed in rupees but stored in paisa, so Rs 50 is read back as 5000. One test skips the widgets
// and works on the form's state to compare a large table of amounts.
class PurchaseFormTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would run on a fixture that is half built.
        if (HasFatalFailure()) return;
        red = b->color("Red");
        cloth = b->material("Cloth", true);
        lawn = b->material("Lawn", true);
        thread = b->material("Thread", false, "cone");
        supplier = b->supplier("Ali Traders");
    }
    void TearDown() override {
        // The forms were opened on *app, so they are destroyed before the base fixture takes its
        // own parts down.
        forms.clear();
        UnitFixture::TearDown();
    }
    // Without a row the form starts a new purchase; with one it edits that purchase. The vector
    // owns the form, so the returned pointer stays good after save() closes it and can still be
    // asked for isOpen(), result() or errorText().
    PurchaseForm* open(const OptRow& row = std::nullopt) {
        forms.push_back(std::unique_ptr<PurchaseForm>(static_cast<PurchaseForm*>(openPurchaseForm(*app, row))));
        PurchaseForm* f = forms.back().get();
        f->resize(1280, 720);
        f->show();
        return f;
    }
    static void type(NumField* field, const QString& text) {
        // Selecting first makes the typed keys replace the old text. Real key events are used so
        // that the field can turn down single keys, which setting the text directly might not
        // show.
        field->input()->selectAll();
        QTest::keyClicks(field->input(), text);
    }
    // Fills line i with a material, its colour and quantity and rate.
    static void fill(PurchaseForm* f, int i, const QString& material, const std::optional<QString>& color,
                     const QString& qty, const QString& rate) {
        auto w = f->lineWidgets().value(i);
        w.material->onChange(material);
        // The widgets are fetched again because the change of material can alter the line, and w
        // is only a copy taken before it.
        w = f->lineWidgets().value(i);
        // Pass no colour for a material without colours, such as thread; the colour picker is then
        // left alone.
        if (color) w.color->onChange(*color);
        type(w.qty, qty);
        type(w.rate, rate);
    }
    Row savedRow(const QString& id) { return db().get("purchases", id); }

    QString red, cloth, lawn, thread, supplier;
    std::vector<std::unique_ptr<PurchaseForm>> forms;
};

TEST_F(PurchaseFormTest, AmountsFollowTheTypedFiguresAndTheTotalSumsThem) {
    PurchaseForm* f = open();
    EXPECT_EQ(f->state().title(), "New Material Purchase");
    // 2.5 x 120.50 gives 301.25. The second line below adds 0.001 x 1000 = 1, which makes the
    // total 302.25.
    fill(f, 0, cloth, red, "2.5", "120.50");
    EXPECT_EQ(f->lineWidgets()[0].amount->text(), "301.25");
    QTest::mouseClick(f->addLineButton(), Qt::LeftButton);
    fill(f, 1, thread, std::nullopt, "0.001", "1000");
    EXPECT_EQ(f->lineWidgets()[1].amount->text(), "1");
    EXPECT_EQ(f->totals()->items(), TotalItems({{"Total Rs", "302.25"}}));
    // Three decimals for the quantity, two for the rate.
    type(f->lineWidgets()[1].qty, "1.2345");
    // The key that would make a fourth decimal is refused, so the text is cut and not rounded:
    // 1.2345 stays at 1.234, and 1.999 below stays at 1.99.
    EXPECT_EQ(f->lineWidgets()[1].qty->text(), "1.234");
    type(f->lineWidgets()[1].rate, "1.999");
    EXPECT_EQ(f->lineWidgets()[1].rate->text(), "1.99");
}

TEST_F(PurchaseFormTest, FieldChecksFollowTheKindAndTheMaterial) {
    PurchaseForm* f = open();
    // The only line of a form cannot be removed.
    EXPECT_FALSE(f->lineWidgets()[0].remove->isEnabled());
    f->save();
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(f->supplierPick()->message(), std::optional<QString>("Required"));
    EXPECT_EQ(f->lineWidgets()[0].material->message(), std::optional<QString>("Required"));
    EXPECT_EQ(f->lineWidgets()[0].qty->message(), std::optional<QString>("Required"));

    fill(f, 0, cloth, red, "3", "100");
    EXPECT_TRUE(f->lineWidgets()[0].color->isVisibleTo(f));
    // Another colour-wise material empties the colour and asks again.
    f->lineWidgets()[0].material->onChange(lawn);
    EXPECT_EQ(f->state().lines()[0].colorId, std::nullopt);
    EXPECT_EQ(f->lineWidgets()[0].qty->text(), "3");
    f->lineWidgets()[0].material->onChange(thread);
    EXPECT_FALSE(f->lineWidgets()[0].color->isVisibleTo(f));
    EXPECT_TRUE(f->lineWidgets()[0].noColor->isVisibleTo(f));

    // A cash purchase needs no supplier, and one chosen before stays.
    f->kindChoice()->choose("cash");
    EXPECT_FALSE(f->supplierPick()->isRequired());
    f->save();
    EXPECT_FALSE(f->isOpen());
    EXPECT_EQ(f->errorText(), "");
    // The first save was refused, so this is the only purchase in the table and [0] needs no
    // ordering.
    const Row saved = db().query("SELECT * FROM purchases")[0];
    EXPECT_EQ(saved.text("kind"), "cash");
    EXPECT_TRUE(saved.isNull("supplier_id"));
    EXPECT_INVARIANTS(db());

    PurchaseForm* g = open();
    g->supplierPick()->onChange(supplier);
    g->kindChoice()->choose("cash");
    fill(g, 0, thread, std::nullopt, "1", "50");
    g->save();
    ASSERT_FALSE(g->isOpen());
    // The total tells the two cash purchases apart: this one is 1 x Rs 50 = 5000 paisa, the
    // earlier one 3 x Rs 100 = 30000.
    EXPECT_EQ(db().scalar("SELECT supplier_id FROM purchases WHERE kind = 'cash' AND total = 5000").toString(), supplier);
}

TEST_F(PurchaseFormTest, NewPurchasePostsAndAnEditKeepsItsNumberAcrossKinds) {
    PurchaseForm* f = open();
    f->supplierPick()->onChange(supplier);
    // The blanks around the number are typed on purpose; the stored bill_no is expected without
    // them.
    QTest::keyClicks(f->billField()->input(), "  B-17 ");
    fill(f, 0, cloth, red, "10", "150");
    QTest::mouseClick(f->addLineButton(), Qt::LeftButton);
    fill(f, 1, thread, std::nullopt, "4", "25.5");
    f->save();
    ASSERT_FALSE(f->isOpen()) << f->errorText().toStdString();
    ASSERT_TRUE(f->result().value_or(false));
    const Row row = db().query("SELECT * FROM purchases")[0];
    EXPECT_TRUE(row.text("doc_no").startsWith("PUR-"));
    EXPECT_EQ(row.text("bill_no"), "B-17");
    // Notes left empty are stored as NULL, not as an empty text.
    EXPECT_TRUE(row.isNull("notes"));
    // In paisa: 10 x 150.00 = 150000 and 4 x 25.50 = 10200.
    EXPECT_EQ(row.integer("total"), 150000 + 10200);
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM purchase_lines WHERE doc_id = ?", {row.text("id")}), 2);
    EXPECT_INVARIANTS(db());

    // The saved purchase reopens with its lines and is saved as another
    // kind under the same number.
    PurchaseForm* e = open(row);
    EXPECT_EQ(e->state().title(), "Edit " + row.text("doc_no"));
    ASSERT_EQ(e->lineWidgets().size(), 2);
    EXPECT_EQ(e->lineWidgets()[0].qty->text(), "10");
    EXPECT_EQ(e->lineWidgets()[1].rate->text(), "25.5");
    EXPECT_EQ(e->lineWidgets()[0].color->value(), std::optional<QString>(red));
    EXPECT_EQ(e->billField()->text(), "B-17");
    // This drops the thread line, so the total after the edit is the cloth alone, 150000.
    e->lineWidgets()[1].remove->click();
    ASSERT_EQ(e->lineWidgets().size(), 1);
    // As a return it would take back cloth that the void of the purchase
    // itself removes: refused, and the saved purchase stays as it was.
    e->kindChoice()->choose("return");
    e->save();
    ASSERT_TRUE(e->isOpen());
    EXPECT_EQ(e->errorText(), "Cloth Red: not enough material. Available 0, needed 10.");
    // The same id must still be live. A refused edit that had already voided the old purchase
    // would leave a count of 0 here.
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM purchases WHERE is_void = 0 AND id = ?", {row.text("id")}), 1);
    e->kindChoice()->choose("cash");
    e->save();
    ASSERT_FALSE(e->isOpen()) << e->errorText().toStdString();
    // Voided rows are filtered out, so [0] is the purchase as it stands after the edit. Number and
    // creation time carry over while the kind changes.
    const Row again = db().query("SELECT * FROM purchases WHERE is_void = 0")[0];
    EXPECT_EQ(again.text("doc_no"), row.text("doc_no"));
    EXPECT_EQ(again.text("kind"), "cash");
    EXPECT_EQ(again.integer("total"), 150000);
    EXPECT_EQ(again.text("created_at"), row.text("created_at"));
    EXPECT_INVARIANTS(db());
}

TEST_F(PurchaseFormTest, EngineRefusalShowsInTheErrorBoxAndKeepsTheInput) {
    PurchaseForm* f = open();
    f->kindChoice()->choose("return");
    f->supplierPick()->onChange(supplier);
    // No thread was ever bought in this test, so returning 2 must fail with 0 available.
    fill(f, 0, thread, std::nullopt, "2", "10");
    f->save();
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(f->errorText(), "Thread: not enough material. Available 0, needed 2.");
    EXPECT_EQ(f->lineWidgets()[0].qty->text(), "2");
    EXPECT_EQ(f->state().kind, "return");
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM purchases"), 0);

    // A user without the purchase right is refused by the engine too.
    b->signInAs("Cashier");
    // A credit purchase takes no material out, so the shortage from above can no longer be the
    // reason for the refusal.
    f->kindChoice()->choose("credit");
    f->save();
    EXPECT_TRUE(f->isOpen());
    EXPECT_TRUE(f->errorText().startsWith("You do not have permission: Material Purchase")) << f->errorText().toStdString();
}

TEST_F(PurchaseFormTest, InactiveMaterialStaysOnItsOwnLineOnly) {
    PurchaseForm* f = open();
    f->supplierPick()->onChange(supplier);
    fill(f, 0, thread, std::nullopt, "1", "10");
    f->save();
    ASSERT_FALSE(f->isOpen());
    // The material is switched off directly in the table after it was used, so the saved line now
    // points to an inactive one.
    db().tx([&] { db().update("materials", thread, {{"is_active", 0}}); });
    PurchaseForm* e = open(db().query("SELECT * FROM purchases")[0]);
    QTest::mouseClick(e->addLineButton(), Qt::LeftButton);
    auto names = [](Pick* p) {
        QStringList out;
        for (const auto& o : p->options()) out << o.second;
        return out;
    };
    EXPECT_TRUE(names(e->lineWidgets()[0].material).contains("Thread"));
    EXPECT_FALSE(names(e->lineWidgets()[1].material).contains("Thread"));
    EXPECT_EQ(e->lineWidgets()[0].material->shownText(), "Thread");
}

// Every line amount the form shows is the one the engine books, and both
// are the exact product rounded half away from zero: a table of 400,000
// quantity x rate pairs (0.001 to 1.000 units at Rs 0.01 to 2.00 and
// Rs 10.01 to 12.00), each as the form shows it and as the engine's line
// amount takes the form's posting line; a share of them posted as one
// purchase.
TEST_F(PurchaseFormTest, ShownLineAmountsAreTheBookedOnes) {
    PurchaseForm* f = open();
    // The product is 1.005, exactly halfway, and must become 1.01. A product of binary doubles can
    // land just below the half and give 1.00.
    fill(f, 0, thread, std::nullopt, "0.1", "10.05");
    EXPECT_EQ(f->lineWidgets()[0].amount->text(), "1.01");

    // The paisa part is padded to two digits: 1005 becomes "10.05", where an unpadded 5 would read
    // as "10.5".
    const auto rupees = [](qint64 paisa) {
        return QString::number(paisa / 100) + u'.' + QString::number(paisa % 100).rightJustified(2, u'0');
    };
    // The first state is only calculated with, the second is really saved. The local f hides the
    // fixture's f(), hence this->f().
    PurchaseFormState all(db(), this->f(), std::nullopt), posted(db(), this->f(), std::nullopt);
    // Lines present from the start are removed so that index i means the same pair in the drafts,
    // in exact and in the posting lines.
    all.lines().clear();
    posted.lines().clear();
    posted.supplier = supplier;
    QList<qint64> exact;
    QHash<QPair<qint64, qint64>, qint64> exactOf;  // (thousandths, paisa) -> amount
    for (qint64 milli = 1; milli <= 1000; ++milli) {
        const QString qty = QString::number(milli / 1000) + u'.' + QString::number(milli % 1000).rightJustified(3, u'0');
        // The rate runs from 1 to 200 and then jumps to 1001 to 1200, which is 400 rates for each
        // of the 1000 quantities.
        for (qint64 rate = 1; rate <= 1200; rate = rate == 200 ? 1001 : rate + 1) {
            const PurchaseDraft d{int(exact.size()), thread, std::nullopt, qty, rupees(rate)};
            all.lines().append(d);
            // Whole-number rounding of a positive product: 100 x 1005 = 100500, plus 500, divided
            // by 1000 gives 101 paisa. The smallest pair, 1 x 1, gives 0, so lines with a zero
            // amount belong to the table.
            exact.append((milli * rate + 500) / 1000);
            exactOf.insert({milli, rate}, exact.last());
            // Ten small quantities and twenty multiples of 50 are posted, which makes 30 x 400 =
            // 12,000 lines.
            if (milli <= 10 || milli % 50 == 0) posted.lines().append(d);
        }
    }
    ASSERT_EQ(exact.size(), 400000);
    const QList<PurchaseLine> toEngine = all.postingLines();
    int wrong = 0;
    for (qsizetype i = 0; i < exact.size(); ++i) {
        const PurchaseDraft& d = all.lines()[i];
        const qint64 shown = d.amount(), booked = limits::amountOf(toEngine[i].rate, q3(toEngine[i].qty));
        // The counter moves only on a mismatch, because && stops early. All mismatches are
        // counted, but just the first five are printed.
        if ((shown != exact[i] || booked != exact[i]) && ++wrong <= 5)
            ADD_FAILURE() << d.qty.toStdString() << " x " << d.rate.toStdString() << ": shown " << shown
                          << ", booked " << booked << ", exact " << exact[i];
    }
    EXPECT_EQ(wrong, 0);

    posted.save();
    qint64 sum = 0;
    wrong = 0;
    const Rows rows = db().query("SELECT qty, rate, amount FROM purchase_lines");
    EXPECT_EQ(rows.size(), posted.lines().size());
    for (const Row& r : rows) {
        // The quantity comes back as a floating number, so it is rounded to thousandths; cutting
        // it off could turn 6.999... into 6 and miss the key. A pair that is not found gives -1,
        // which no amount equals, and so counts as wrong.
        const qint64 want = exactOf.value(qMakePair(qint64(std::llround(r.real("qty") * 1000)), r.integer("rate")), -1);
        sum += r.integer("amount");
        if (r.integer("amount") != want && ++wrong <= 5)
            ADD_FAILURE() << r.real("qty") << " x " << r.integer("rate") << " booked " << r.integer("amount")
                          << ", exact " << want;
    }
    EXPECT_EQ(wrong, 0);
    // The total is the sum of the rounded line amounts, not a rounding of the exact sum, and the
    // form's state must agree with the stored one.
    EXPECT_EQ(db().scalar("SELECT total FROM purchases").toLongLong(), sum);
    EXPECT_EQ(posted.total(), sum);
}

TEST_F(PurchaseFormTest, Screenshot) {
    PurchaseForm* f = open();
    f->supplierPick()->onChange(supplier);
    fill(f, 0, cloth, red, "2.5", "120.50");
    QTest::mouseClick(f->addLineButton(), Qt::LeftButton);
    fill(f, 1, thread, std::nullopt, "12", "45");
    f->resize(1280, 720);
    // Lets the pending layout and paint events run before the picture is taken. The test checks
    // only that the file could be written, not how it looks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->grab().save("/tmp/entry_purchase.png"));
}

}  // namespace
