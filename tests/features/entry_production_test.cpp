// The cutting and stitching form: pieces through the grid or bundle lines,
// the material card, wages, posting, editing and the engine's refusals.
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "features/entries/entry_forms.h"
#include "features/entries/production_form.h"
#include "support/app_fixture.h"
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the cutting and stitching forms on one shirt in two sizes, with 100 metres of red cloth and
// three workers. Stitching can use just what was cut, so its tests first save a cutting through
// cut(). Tests type into the widgets or write to the form's draft, save, and compare the shown
// figures with the stored rows. Wages are stored in hundredths, like the other amounts.
class ProductionFormTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        s = b->size("S", 1);
        m = b->size("M", 2);
        red = b->color("Red");
        cloth = b->material("Cloth", true);
        // The two rates are for cutting and stitching: 1000 shows as "10" on a cutting card and
        // 2500 as "25" on a stitching line.
        shirt = b->item("Shirt", 1000, 2500);
        sRed = b->variant(shirt, s, red);
        mRed = b->variant(shirt, m, red);
        // One and a half metres for each piece; the material figures in the tests follow from
        // this.
        b->recipe(shirt, cloth, 1.5);
        cutter = b->worker("Bilal");
        stitcher = b->worker("Sana");
        clerk = b->worker("Omar", "employee", false);
        // The work setting decides who is offered: a cutting lists Bilal and Omar but not Sana,
        // because "both" covers either stage.
        db().tx([&] {
            db().update("staff", cutter, {{"work", "cutting"}});
            db().update("staff", stitcher, {{"work", "stitching"}});
            db().update("staff", clerk, {{"work", "both"}});
        });
        // 100 metres of red cloth in the godam.
        AdjustArgs a;
        a.stock = "material";
        a.location = db().godamId();
        a.material = cloth;
        a.color = red;
        a.qty = 100;
        // 100 metres at 200 rupees each, in hundredths.
        a.value = 100 * 20000;
        a.reason = "opening";
        a.date = "2025-01-01";
        app->factory().adjustStock(a);
    }
    void TearDown() override {
        // Forms refer to *app, so they must be gone before the base teardown.
        forms.clear();
        UnitFixture::TearDown();
    }
    ProductionForm* open(const QString& stage, const OptRow& row = std::nullopt) {
        // The opener's result is cast without a check, so it must be a ProductionForm.
        forms.push_back(std::unique_ptr<ProductionForm>(
            static_cast<ProductionForm*>(openProductionForm(*app, stage, row))));
        ProductionForm* f = forms.back().get();
        f->resize(1280, 720);
        f->show();
        return f;
    }
    // The first key typed replaces the selected text. An empty text sends no keys at all, so it
    // needs the Backspace to clear the field.
    static void type(QLineEdit* input, const QString& text) {
        input->selectAll();
        if (text.isEmpty()) QTest::keyClick(input, Qt::Key_Backspace);
        else QTest::keyClicks(input, text);
    }
    // A saved cutting of the shirt: pieces of S and M red.
    Row cut(qint64 small, qint64 medium) {
        // Goes through the form, so it takes cloth from the godam too: 50 and 10 pieces use 90 of
        // the 100 metres. A test that cuts more afterwards has to fit into what is left.
        ProductionForm* f = open("cutting");
        f->workerPick()->onChange(cutter);
        f->grid()->addBlock(shirt);
        QtyCard* card = f->grid()->cards().last();
        type(card->cell("S", "Red"), QString::number(small));
        type(card->cell("M", "Red"), QString::number(medium));
        f->save();
        // ASSERT_ macros cannot be used in a function that returns a value, so a failed save is
        // recorded here and the function goes on.
        EXPECT_FALSE(f->isOpen()) << f->errorText().toStdString();
        // The newest cutting comes first, so this is the one just saved.
        return db().query("SELECT * FROM production_docs WHERE stage = 'cutting' AND is_void = 0 ORDER BY created_at DESC")[0];
    }

    QString s, m, red, cloth, shirt, sRed, mRed, cutter, stitcher, clerk;
    std::vector<std::unique_ptr<ProductionForm>> forms;
};

TEST_F(ProductionFormTest, CuttingShowsTheMaterialNeedAndPostsWithWages) {
    ProductionForm* f = open("cutting");
    EXPECT_EQ(f->state().titleOf("cutting", std::nullopt), "New Cutting");
    QStringList workers;
    for (const auto& o : f->workerPick()->options()) workers << o.second;
    EXPECT_EQ(workers, QStringList({"Bilal", "Omar"}));
    // Without pieces there is no material to show, so the card stays hidden.
    EXPECT_FALSE(f->materialCard()->isVisibleTo(f));

    f->grid()->addBlock(shirt);
    QtyCard* card = f->grid()->cards()[0];
    EXPECT_EQ(card->rateField()->text(), "10");
    // 16 pieces x 1.5 metres need 24, which leaves 76 of the 100 metres.
    type(card->cell("S", "Red"), "10");
    type(card->cell("M", "Red"), "6");
    ASSERT_EQ(f->materialRows().size(), 1);
    const auto row = f->materialRows()[0];
    EXPECT_EQ(row.name->text(), "Cloth  Red");
    EXPECT_EQ(row.byRecipe->text(), "24 meter");
    EXPECT_EQ(row.inGodam->text(), "100");
    EXPECT_EQ(row.after->text(), "76");
    // A typed figure takes the place of the recipe's 24: 110 from 100 is 10 short, and the row
    // says so before any save.
    type(row.used, "110");
    EXPECT_EQ(f->materialRows()[0].after->text(), "-10  short");
    type(f->materialRows()[0].used, "30");
    // 16 pieces at 10 rupees. The material used has no part in the wages.
    EXPECT_EQ(f->totals()->items(), TotalItems({{"Pcs", "16"}, {"Wages Rs", "160"}}));

    // The missing worker is the one thing that stops this save; choosing one is enough for the
    // next.
    f->save();
    EXPECT_TRUE(f->isOpen());  // no worker yet
    EXPECT_EQ(f->workerPick()->message(), std::optional<QString>("Required"));
    f->workerPick()->onChange(cutter);
    f->save();
    ASSERT_FALSE(f->isOpen()) << f->errorText().toStdString();
    const Row doc = db().query("SELECT * FROM production_docs")[0];
    EXPECT_TRUE(doc.text("doc_no").startsWith("CUT-"));
    EXPECT_EQ(doc.integer("wages"), 16000);
    // The 30 typed is stored, not the 24 of the recipe.
    EXPECT_DOUBLE_EQ(db().query("SELECT used_qty FROM production_materials")[0].real("used_qty"), 30.0);
    EXPECT_INVARIANTS(db());
}

TEST_F(ProductionFormTest, EditingACuttingKeepsItsNumberAndCorrectedMaterial) {
    ProductionForm* f = open("cutting");
    f->workerPick()->onChange(cutter);
    f->grid()->addBlock(shirt);
    type(f->grid()->cards()[0]->cell("S", "Red"), "4");
    type(f->materialRows()[0].used, "0");  // 0 sends 0: nothing taken
    f->save();
    ASSERT_FALSE(f->isOpen()) << f->errorText().toStdString();
    const Row saved = db().query("SELECT * FROM production_docs")[0];
    EXPECT_DOUBLE_EQ(db().query("SELECT used_qty FROM production_materials")[0].real("used_qty"), 0.0);

    ProductionForm* e = open("cutting", saved);
    ASSERT_EQ(e->state().blocks.size(), 1);
    QtyCard* card = e->grid()->cards()[0];
    EXPECT_EQ(card->cell("S", "Red")->text(), "4");
    // The saved 0 comes back as "0" and not as a blank, since a blank would mean the recipe's
    // figure.
    EXPECT_EQ(e->materialRows()[0].used->text(), "0");
    EXPECT_EQ(e->materialRows()[0].inGodam->text(), "100");  // without this document
    type(card->cell("M", "Red"), "2");
    // With the field blank the recipe decides again: 4 + 2 pieces x 1.5 metres are the 9 checked
    // below.
    type(e->materialRows()[0].used, "");  // back to the recipe
    e->save();
    ASSERT_FALSE(e->isOpen()) << e->errorText().toStdString();
    const Row again = db().query("SELECT * FROM production_docs WHERE is_void = 0")[0];
    EXPECT_EQ(again.text("doc_no"), saved.text("doc_no"));
    EXPECT_EQ(again.text("created_at"), saved.text("created_at"));
    // Selects by document, so that the 0 stored by the first save is not read instead.
    EXPECT_DOUBLE_EQ(db().query("SELECT used_qty FROM production_materials WHERE doc_id = ?", {again.text("id")})[0].real("used_qty"), 9.0);
    EXPECT_INVARIANTS(db());
}

TEST_F(ProductionFormTest, RefusalsShowInTheErrorBoxWithTheInputKept) {
    ProductionForm* f = open("cutting");
    f->workerPick()->onChange(cutter);
    f->grid()->addBlock(shirt);
    // A card without any pieces is refused like an empty form.
    f->save();
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(f->errorText(), "Enter the number of pieces.");

    type(f->grid()->cards()[0]->cell("S", "Red"), "80");  // 120 metres
    f->save();
    EXPECT_EQ(f->errorText(), "Cloth Red: not enough material. Available 100, needed 120.");
    EXPECT_EQ(f->grid()->cards()[0]->cell("S", "Red")->text(), "80");

    // An item without a cutting recipe: the card gives way to the sentence.
    const QString plain = b->item("Plain");
    b->variant(plain, s, red);
    f->grid()->addBlock(plain);
    type(f->grid()->cards()[1]->cell("S", "Red"), "1");
    // The sentence appears as soon as the piece is typed, and the material card is hidden although
    // the shirt does have a recipe.
    EXPECT_EQ(f->recipeError()->text(), "\"Plain\" has no recipe yet.");
    EXPECT_FALSE(f->materialCard()->isVisibleTo(f));
    f->save();
    // The shirt's 80 pieces still need too much cloth, but the missing recipe is reported first.
    EXPECT_EQ(f->errorText(), "\"Plain\" has no recipe yet.");
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM production_docs"), 0);
}

TEST_F(ProductionFormTest, StitchingBundlesMultiplyAndWarnAboveTheCutPieces) {
    // Gives 50 pieces of S and 10 of M to stitch; these are the counts shown in the choices.
    cut(50, 10);
    ProductionForm* f = open("stitching");
    ASSERT_EQ(f->bundleWidgets().size(), 1);
    auto w = f->bundleWidgets()[0];
    QStringList choices;
    for (const auto& o : w.variant->options()) choices << o.second;
    EXPECT_EQ(choices, QStringList({"Shirt  Red  S   (50 pcs cut)", "Shirt  Red  M   (10 pcs cut)"}));
    w.variant->onChange(sRed);
    EXPECT_EQ(f->bundleWidgets()[0].rate->text(), "25");

    type(w.bundles->input(), "4");
    // 4 bundles x 12 pieces fill in the total of 48.
    type(w.perBundle->input(), "12");
    EXPECT_EQ(w.total->text(), "48");
    EXPECT_EQ(f->state().lines()[0].bundles, std::optional<qint64>(4));
    // Half a bundle figure is no figure: the total of 48 stays, but the line no longer carries a
    // number of bundles.
    type(w.perBundle->input(), "");
    EXPECT_EQ(w.total->text(), "48");
    EXPECT_EQ(f->state().lines()[0].bundles, std::nullopt);
    type(w.perBundle->input(), "12");
    // A total typed by hand clears both bundle fields, because 4 x 12 would contradict 30. The
    // amount is 30 x 25.
    type(w.total->input(), "30");
    EXPECT_EQ(w.bundles->text(), "");
    EXPECT_EQ(w.perBundle->text(), "");
    EXPECT_EQ(w.amount->text(), "750");

    // Two lines of one variant above the cut pieces are both marked.
    QTest::mouseClick(f->addBundleButton(), Qt::LeftButton);
    auto w2 = f->bundleWidgets()[1];
    w2.variant->onChange(sRed);
    // 30 + 25 is 55 of 50 cut pieces. Neither line is too much alone, so the marks must come from
    // the sum over the variant.
    type(w2.total->input(), "25");
    EXPECT_TRUE(f->bundleWidgets()[0].moreThanCut->isVisibleTo(f));
    EXPECT_TRUE(f->bundleWidgets()[1].moreThanCut->isVisibleTo(f));
    f->workerPick()->onChange(stitcher);
    f->save();
    EXPECT_TRUE(f->isOpen());
    // The first line takes its 30 before the second is checked, which leaves 20.
    EXPECT_EQ(f->errorText().toStdString(), "Shirt S Red: not enough cut goods. Available 20, needed 25.");

    // 30 + 20 uses up exactly the 50 cut pieces, which is allowed, so the marks go away.
    type(f->bundleWidgets()[1].total->input(), "20");
    EXPECT_FALSE(f->bundleWidgets()[0].moreThanCut->isVisibleTo(f));
    EXPECT_EQ(f->totals()->items(), TotalItems({{"Pcs", "50"}, {"Wages Rs", "1,250"}}));
    // Omar was created as an employee, and his work earns no wages here. The pieces stay, and a
    // note explains the 0.
    f->workerPick()->onChange(clerk);
    EXPECT_EQ(f->totals()->items(),
              TotalItems({{"Pcs", "50"}, {"Wages Rs", "0"}, {"Note", "no wages for this person"}}));
    f->workerPick()->onChange(stitcher);
    f->save();
    ASSERT_FALSE(f->isOpen()) << f->errorText().toStdString();
    const Row doc = db().query("SELECT * FROM production_docs WHERE stage = 'stitching'")[0];
    EXPECT_TRUE(doc.text("doc_no").startsWith("STC-"));
    EXPECT_INVARIANTS(db());

    // The edit offers the document's own pieces again.
    ProductionForm* e = open("stitching", doc);
    ASSERT_EQ(e->bundleWidgets().size(), 2);
    EXPECT_EQ(e->bundleWidgets()[0].variant->shownText(), "Shirt  Red  S   (50 pcs cut)");
    EXPECT_EQ(e->bundleWidgets()[1].total->text(), "20");
    EXPECT_FALSE(e->bundleWidgets()[0].moreThanCut->isVisibleTo(e));
    // Saving without a change must pass the stock check too and keep the number.
    e->save();
    ASSERT_FALSE(e->isOpen()) << e->errorText().toStdString();
    EXPECT_EQ(db().scalar("SELECT doc_no FROM production_docs WHERE stage = 'stitching' AND is_void = 0").toString(),
              doc.text("doc_no"));
    EXPECT_INVARIANTS(db());
}

TEST_F(ProductionFormTest, StitchingLineWithoutGoodsOrPiecesIsRequired) {
    // Without cut goods there would be nothing to choose, so the empty line is the sole cause of
    // the refusal.
    cut(5, 0);
    ProductionForm* f = open("stitching");
    f->workerPick()->onChange(stitcher);
    f->save();
    EXPECT_TRUE(f->isOpen());
    // What is missing is reported at the fields, and the error box stays empty.
    EXPECT_EQ(f->bundleWidgets()[0].variant->message(), std::optional<QString>("Required"));
    EXPECT_EQ(f->bundleWidgets()[0].total->message(), std::optional<QString>("Required"));
    EXPECT_EQ(f->errorText(), "");
}

TEST_F(ProductionFormTest, BundlePiecesCountOrAreRefusedNeverSkipped) {
    // Uses 90 of the 100 metres; the 5 pieces cut next need 7.5 of the remaining 10.
    cut(60, 0);
    // Cutting reads its grid the same way.
    ProductionForm* c = open("cutting");
    c->workerPick()->onChange(cutter);
    c->grid()->addBlock(shirt);
    type(c->grid()->cards()[0]->cell("S", "Red"), "5.");
    // Writes into the draft past the cell, as a text that key clicks could not enter.
    c->grid()->cards()[0]->block()->of(mRed) = "2x";
    c->save();
    EXPECT_EQ(c->errorText(), "Shirt M Red: enter the pieces as a whole number.");
    // An emptied cell counts as no pieces, so the save goes through with the S pieces alone.
    c->grid()->cards()[0]->block()->of(mRed) = "";
    c->save();
    ASSERT_FALSE(c->isOpen()) << c->errorText().toStdString();
    // 60 from the first cutting and 5 from this one.
    EXPECT_EQ(db().intOf("SELECT SUM(l.qty) FROM production_lines l JOIN production_docs d ON d.id = l.doc_id "
                         "WHERE d.stage = 'cutting'"),
              65);

    // Counts pieces in stitchings that are not void, and gives 0 when there are none yet.
    const auto stitched = [&] {
        return db().scalar("SELECT COALESCE(SUM(l.qty), 0) FROM production_lines l JOIN production_docs d "
                           "ON d.id = l.doc_id WHERE d.stage = 'stitching' AND d.is_void = 0")
            .toLongLong();
    };
    // As typed: "2." bundles of "12." pieces make 24, and "5." on a second line 5.
    ProductionForm* f = open("stitching");
    f->workerPick()->onChange(stitcher);
    f->bundleWidgets()[0].variant->onChange(sRed);
    type(f->bundleWidgets()[0].bundles->input(), "2.");
    type(f->bundleWidgets()[0].perBundle->input(), "12.");
    EXPECT_EQ(f->bundleWidgets()[0].total->text(), "24");
    QTest::mouseClick(f->addBundleButton(), Qt::LeftButton);
    f->bundleWidgets()[1].variant->onChange(sRed);
    type(f->bundleWidgets()[1].total->input(), "5.");
    EXPECT_EQ(f->totals()->items()[0], (QPair<QString, QString>("Pcs", "29")));
    f->save();
    ASSERT_FALSE(f->isOpen()) << f->errorText().toStdString();
    EXPECT_EQ(stitched(), 29);
    // The bundle figures are stored as numbers, so "2." and "12." are found as 2 and 12.
    EXPECT_EQ(db().scalar("SELECT SUM(bundles) FROM production_lines WHERE pcs_per_bundle = 12").toLongLong(), 2);

    // Texts the keys cannot give (a paste, a saved draft), in the total or in
    // the bundle figures of a line.
    struct Case {
        const char* field;  // total, bundles or per
        const char* text;
        qint64 saved;  // pieces of the entry, or 0 when refused
    };
    // The accepted cases stitch 20 pieces after the 29 above, which stays within the 65 cut. A bad
    // bundle figure is refused even though the total beside it is a valid 5.
    const Case cases[] = {
        {"total", "5", 5},   {"total", "5.0", 5}, {"total", "05", 5},   {"total", "5.5", 0},
        {"total", "5x", 0},  {"total", "-5", 0},  {"bundles", "1.0", 5}, {"bundles", "1.5", 0},
        {"per", "-1", 0},
    };
    for (const Case& c : cases) {
        const qint64 before = stitched();
        ProductionForm* g = open("stitching");
        g->workerPick()->onChange(stitcher);
        g->bundleWidgets()[0].variant->onChange(sRed);
        // Makes the line complete first, so the one text replaced below decides the result.
        type(g->bundleWidgets()[0].total->input(), "5");
        // A reference into the form's state: the assignment changes the draft that save() reads,
        // while the widgets still show the old text.
        BundleDraft& d = g->state().bundles[0];
        (QString(c.field) == "total" ? d.total : QString(c.field) == "bundles" ? d.bundles : d.perBundle) =
            QString::fromLatin1(c.text);
        g->save();
        if (c.saved) {
            ASSERT_FALSE(g->isOpen()) << c.field << " " << c.text << ": " << g->errorText().toStdString();
            EXPECT_EQ(stitched() - before, c.saved) << c.field << " " << c.text;
        } else {
            EXPECT_TRUE(g->isOpen()) << c.field << " " << c.text;
            EXPECT_EQ(g->errorText(), "Shirt S Red: enter the pieces as a whole number.") << c.field << " " << c.text;
            // A refused entry must leave the stitched pieces as they were.
            EXPECT_EQ(stitched(), before);
        }
    }
}

TEST_F(ProductionFormTest, Screenshot) {
    ProductionForm* f = open("cutting");
    f->workerPick()->onChange(cutter);
    f->grid()->addBlock(shirt);
    type(f->grid()->cards()[0]->cell("S", "Red"), "12");
    type(f->grid()->cards()[0]->cell("M", "Red"), "8");
    // Lets pending layout and paint work finish before the picture is taken.
    QCoreApplication::processEvents();
    // save() gives false when the file cannot be written, so this test needs a /tmp it can write
    // to. The picture is not compared with anything.
    EXPECT_TRUE(f->grab().save("/tmp/entry_cutting.png"));
}

}  // namespace
