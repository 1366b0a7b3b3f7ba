// The stock adjustment and opening stock dialog: its starting state, the
// stock hint, the rate line, posting, "Save & New", editing and refusals.
#include "core/widgets/line_field.h"
#include "core/widgets/segmented.h"
#include "core/app.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/clock.h"
#include "features/entries/adjustment_form.h"
#include "features/entries/entry_forms.h"
#include "core/widgets/choice_field.h"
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

class StockFormTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        godam = db().godamId();
        red = b->color("Red");
        blue = b->color("Blue");
        cloth = b->material("Cloth", true);
        const QString s = b->size("S", 1);
        shirt = b->item("Shirt");
        sRed = b->variant(shirt, s, red);
        shop = b->location("Shop");
    }
    void TearDown() override {
        forms.clear();
        UnitFixture::TearDown();
    }
    StockForm* open(bool opening, const OptRow& row = std::nullopt) {
        forms.push_back(std::unique_ptr<StockForm>(static_cast<StockForm*>(openStockForm(*app, opening, row))));
        return forms.back().get();
    }
    static void type(NumField* field, const QString& text) {
        field->input()->selectAll();
        QTest::keyClicks(field->input(), text);
    }
    // Opening stock of a bucket through the form.
    void openingOf(const QString& kind, const QString& thing, const std::optional<QString>& color,
                   const std::optional<QString>& location, const QString& qty, const QString& cost) {
        StockForm* f = open(true);
        f->kindChoice()->choose(kind);
        if (kind == "material") f->materialPick()->onChange(thing);
        else f->itemPick()->onChange(thing);
        if (color) f->colorPick()->onChange(*color);
        if (location) f->locationPick()->onChange(*location);
        type(f->qtyField(), qty);
        type(f->costField(), cost);
        f->save(false);
        ASSERT_EQ(f->errorText(), "");
        ASSERT_EQ(f->result(), QDialog::Accepted);
    }
    QString lastId() { return db().scalar("SELECT id FROM adjustments ORDER BY created_at DESC LIMIT 1").toString(); }

    QString godam, red, blue, cloth, shirt, sRed, shop;
    std::vector<std::unique_ptr<StockForm>> forms;
};

TEST_F(StockFormTest, OpeningStockPostsAgainstOpeningBalances) {
    StockForm* f = open(true);
    EXPECT_EQ(f->windowTitle(), "New Opening Stock");
    EXPECT_EQ(f->addChoice(), nullptr);
    EXPECT_EQ(f->reasonField(), nullptr);
    EXPECT_EQ(f->stockHint(), nullptr);
    EXPECT_TRUE(f->costField()->isVisibleTo(f));
    f->save(false);
    EXPECT_EQ(f->materialPick()->message(), std::optional<QString>("Required"));
    EXPECT_EQ(f->costField()->message(), std::optional<QString>("Required"));
    openingOf("material", cloth, red, std::nullopt, "100", "25000");
    const QString id = lastId();
    EXPECT_EQ(journalOf(db(), id), QStringList({"1200 D2500000", "3900 C2500000"}));
    EXPECT_EQ(db().get("adjustments", id).text("reason"), "opening");
    EXPECT_INVARIANTS(db());
}

TEST_F(StockFormTest, RemovalShowsTheHintAndAnAdditionItsRate) {
    openingOf("material", cloth, red, std::nullopt, "10", "1000");
    StockForm* f = open(false);
    EXPECT_EQ(f->windowTitle(), "New Stock Adjustment");
    EXPECT_EQ(f->addChoice()->value(), "remove");
    EXPECT_EQ(f->reasonField()->value(), std::optional<QString>("damage"));
    EXPECT_FALSE(f->costField()->isVisibleTo(f));
    f->materialPick()->onChange(cloth);
    EXPECT_TRUE(f->colorPick()->isVisibleTo(f));
    EXPECT_FALSE(f->stockHint()->isVisibleTo(f));  // no colour yet
    f->colorPick()->onChange(red);
    type(f->qtyField(), "2.5");
    EXPECT_EQ(f->stockHint()->items(), TotalItems({{"In stock now", "10"}, {"After this", "7.5"}}));
    f->save(false);
    ASSERT_EQ(f->errorText(), "");
    const Row removed = db().get("adjustments", lastId());
    EXPECT_DOUBLE_EQ(removed.real("qty"), -2.5);
    EXPECT_EQ(removed.integer("value"), -25000);
    EXPECT_EQ(removed.text("reason"), "damage");

    // 20 ready pieces found at a cost of 1,000.
    StockForm* g = open(false);
    g->addChoice()->choose("add");
    g->kindChoice()->choose("ready");
    EXPECT_EQ(g->locationPick()->value(), std::optional<QString>(godam));
    g->itemPick()->onChange(sRed);
    type(g->qtyField(), "20.5");
    EXPECT_EQ(g->qtyField()->text(), "20.");  // pieces take no fraction digit
    type(g->costField(), "1000");
    EXPECT_EQ(g->rateLabel()->text(), "Rate: Rs 50 each");
    g->save(false);
    ASSERT_EQ(g->errorText(), "");
    EXPECT_EQ(journalOf(db(), lastId()), QStringList({"1220 D100000", "5100 C100000"}));
    EXPECT_DOUBLE_EQ(db().get("adjustments", lastId()).real("qty"), 20.0);
    EXPECT_INVARIANTS(db());
}

TEST_F(StockFormTest, RefusalIsShownWithTheInputKept) {
    openingOf("ready", sRed, std::nullopt, shop, "2", "200");
    StockForm* f = open(false);
    f->kindChoice()->choose("ready");
    f->locationPick()->onChange(shop);
    f->itemPick()->onChange(sRed);
    type(f->qtyField(), "3");
    f->save(false);
    EXPECT_EQ(f->errorText(), "Shirt S Red: not enough ready stock. Available 2, needed 3.");
    EXPECT_EQ(f->qtyField()->text(), "3");
    EXPECT_NE(f->result(), QDialog::Accepted);
    // Material posts at the godam; switching back brings the outlet again.
    f->kindChoice()->choose("material");
    EXPECT_EQ(f->state().postingLocation(), godam);
    f->kindChoice()->choose("ready");
    EXPECT_EQ(f->locationPick()->value(), std::optional<QString>(shop));
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM adjustments"), 1);
}

TEST_F(StockFormTest, SaveAndNewKeepsTheMaterialAndEmptiesTheColour) {
    StockForm* f = open(false);
    f->addChoice()->choose("add");
    f->materialPick()->onChange(cloth);
    f->colorPick()->onChange(red);
    type(f->qtyField(), "5");
    type(f->costField(), "500");
    f->save(true);
    ASSERT_EQ(f->errorText(), "");
    EXPECT_EQ(f->savedCount(), 1);
    EXPECT_EQ(f->state().material, std::optional<QString>(cloth));
    EXPECT_EQ(f->state().color, std::nullopt);
    EXPECT_EQ(f->qtyField()->text(), "");
    EXPECT_EQ(f->addChoice()->value(), "add");
    f->colorPick()->onChange(blue);
    type(f->qtyField(), "4");
    type(f->costField(), "400");
    f->save(false);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(db().intOf("SELECT COUNT(*) FROM adjustments WHERE reason = 'damage' AND qty > 0"), 2);
    EXPECT_INVARIANTS(db());
}

TEST_F(StockFormTest, EditingReopensWithTheSignAndKeepsTheNumber) {
    openingOf("material", cloth, red, std::nullopt, "10", "1000");
    StockForm* add = open(false);
    add->addChoice()->choose("add");
    add->reasonField()->choose(QStringLiteral("count"));
    add->materialPick()->onChange(cloth);
    add->colorPick()->onChange(red);
    type(add->qtyField(), "3");
    type(add->costField(), "300");
    add->save(false);
    ASSERT_EQ(add->errorText(), "");
    const Row saved = db().get("adjustments", lastId());

    StockForm* e = open(false, saved);
    EXPECT_EQ(e->windowTitle(), "Edit " + saved.text("doc_no"));
    EXPECT_EQ(e->findChild<QPushButton*>("entry.saveNew"), nullptr);
    EXPECT_EQ(e->addChoice()->value(), "add");
    EXPECT_EQ(e->reasonField()->value(), std::optional<QString>("count"));
    EXPECT_EQ(e->qtyField()->text(), "3");
    EXPECT_EQ(e->costField()->text(), "300");
    EXPECT_EQ(e->stockHint()->items().value(0).second, "10");  // without itself
    type(e->qtyField(), "4");
    e->save(false);
    ASSERT_EQ(e->errorText(), "");
    const Row again = db().query("SELECT * FROM adjustments WHERE is_void = 0 ORDER BY created_at DESC")[0];
    EXPECT_EQ(again.text("doc_no"), saved.text("doc_no"));
    EXPECT_DOUBLE_EQ(again.real("qty"), 4.0);
    EXPECT_INVARIANTS(db());
}

}  // namespace
