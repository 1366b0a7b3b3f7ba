// The dashboard: the welcome line, today's tiles for users who may view
// reports, and the set-up checklist for users who may view master data.
#include "features/home/dashboard.h"

#include "core/app.h"
#include "core/format.h"
#include "core/theme.h"
#include "data/factory.h"
#include "data/reports.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"
#include "support/journal_seed.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Collects the non-empty label texts under a widget, so a test can compare a card as one list,
// such as title, state and count.
QStringList texts(const QWidget* card) {
    QStringList t;
    for (const QLabel* l : card->findChildren<QLabel*>())
        if (!l->text().isEmpty()) t << l->text();
    return t;
}

// Runs on a new unit without master data, so each test adds just the rows it needs. Pages are
// built on demand, after the data or the signed-in user has been set up.
class DashboardTest : public AppFixture {
protected:
    void SetUp() override { start(QSize(), false); }  // a root of no set size, not shown
    // Replaces the page by a new one, which reads the data and the user's rights afresh. Widgets
    // found in the former page are dangling after this call and must be looked up again. The
    // callback notes the key of each entry the page wants to open.
    DashboardPage* build() {
        delete page_;
        page_ = new DashboardPage(*app, [this](const QString& key) { opened << key; }, root.get());
        return page_;
    }
    // Signs in a user of a new role that may view only these modules.
    void signInViewing(const QStringList& modules, const QString& username) {
        // The role may view the modules and do nothing else. It is stored before the sign-in,
        // which names it by the username.
        db().tx([&] {
            const QString role = db().insert("roles", Row{{"name", username}});
            for (const QString& m : modules)
                db().insert("role_permissions", Row{{"role_id", role}, {"module", m}, {"can_view", qint64(1)}});
        });
        authfix::signInAs(db(), username, username);
    }

    // A QPointer turns null when the page is destroyed, so build() may delete it at any time, also
    // before the first page exists.
    QPointer<DashboardPage> page_;
    QStringList opened;
};

TEST_F(DashboardTest, WhatEachRoleSees) {
    struct Case {
        QStringList modules;
        bool tiles;
        bool checklist;
    };
    // REPORTS decides the tiles and DEFINES the checklist, each without regard to the other. Other
    // modules bring neither.
    const Case cases[] = {
        {{}, false, false},
        {{"REPORTS"}, true, false},
        {{"DEFINES"}, false, true},
        {{"REPORTS", "DEFINES"}, true, true},
        {{"POS", "STOCK"}, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The cases share one database, so each one needs its own user and role name.
        const QString user = "viewer" + QString::number(n++);
        signInViewing(c.modules, user);
        build();
        const QString which = c.modules.join(',');
        EXPECT_EQ(page_->findChild<QLabel*>("dashboard.welcome")->text(), "Welcome, " + user) << which.toStdString();
        // A section the user may not see is expected not to exist at all, rather than to be
        // hidden.
        EXPECT_EQ(page_->findChild<QWidget*>("dashboard.tiles") != nullptr, c.tiles) << which.toStdString();
        EXPECT_EQ(page_->findChild<QWidget*>("dashboard.cards") != nullptr, c.checklist) << which.toStdString();
    }
    // Goes back to the administrator by setting the user id directly, as that account already
    // exists.
    db().setUserId(db().scalar("SELECT id FROM users WHERE username = ?", {authfix::kAdminName}).toString());
    build();
    EXPECT_EQ(page_->findChild<QLabel*>("dashboard.welcome")->text(), "Welcome, Administrator");
    EXPECT_TRUE(page_->findChild<QWidget*>("dashboard.tiles"));
    EXPECT_TRUE(page_->findChild<QWidget*>("dashboard.cards"));
}

TEST_F(DashboardTest, ANewUnitStartsTheChecklistAtNothing) {
    build();
    EXPECT_EQ(page_->findChild<QLabel*>("dashboard.setupLine")->text(),
              "0 of 9 lists started. Fill them in this order.");
    QStringList keys;
    for (const ChecklistCard& c : page_->view().cards) {
        keys << c.key;
        EXPECT_EQ(c.line, "Not started") << c.key.toStdString();
        EXPECT_EQ(c.count, 0);
    }
    // The cards must also come in the order of checklistKeys(), as the line above them tells the
    // user to follow it.
    EXPECT_EQ(keys, checklistKeys());
    const QWidget* sizes = page_->findChild<QWidget*>("dashboard.card.sizes");
    ASSERT_TRUE(sizes);
    EXPECT_EQ(texts(sizes), (QStringList{"Sizes", "Not started", "0"}));
}

TEST_F(DashboardTest, TheChecklistFollowsItemsWithoutRecipesAndDeactivatedRows) {
    // The saves that follow put at least one row into each of the nine lists, so recipes are all
    // that is still missing. The category comes first because both items refer to it.
    const QString cat = f().saveMaster("categories", Row{{"name", "Shirts"}});
    f().saveMaster("sizes", Row{{"name", "M"}});
    const QString red = f().saveMaster("colors", Row{{"name", "Red"}});
    const QString lawn = f().saveMaster("materials", Row{{"name", "Lawn"}, {"uom", "meter"}});
    const QString a = f().saveMaster("items", Row{{"name", "A"}, {"category_id", cat}, {"segment", "gents"}});
    const QString b = f().saveMaster("items", Row{{"name", "B"}, {"category_id", cat}, {"segment", "gents"}});
    f().saveMaster("suppliers", Row{{"name", "Mills"}});
    f().saveMaster("customers", Row{{"name", "Bilal"}});
    f().saveMaster("staff", Row{{"name", "Aslam"}, {"kind", "worker"}});
    f().saveMaster("expense_heads", Row{{"name", "Power"}});
    // An inactive recipe line does not count as a recipe.
    db().tx([&] {
        // Written straight to the table, as the line has to be inactive from the start. Item A has
        // only this line and item B has none, so both count as without recipe.
        db().insert("recipe_lines", Row{{"item_id", a}, {"material_id", lawn}, {"stage", "cutting"},
                                               {"qty_per_pc", 1.0}, {"is_active", qint64(0)}});
    });
    build();
    EXPECT_TRUE(page_->view().checklist);
    EXPECT_EQ(page_->findChild<QLabel*>("dashboard.setupLine")->text(), "Some items have no recipe yet.");
    const QWidget* items = page_->findChild<QWidget*>("dashboard.card.items");
    ASSERT_TRUE(items);
    EXPECT_EQ(texts(items), (QStringList{"Items & Recipes", "2 without recipe", "2"}));
    const QLabel* line = items->findChildren<QLabel*>("dashboard.card.line").first();
    // The state line of the card must stand out in the theme's error colour while recipes are
    // missing.
    EXPECT_EQ(line->palette().color(QPalette::WindowText), theme::colors().error);

    // One active recipe line for each item is enough to complete the checklist.
    f().saveRecipe(a, Rows{{{"material_id", lawn}, {"stage", "cutting"}, {"size_id", QVariant()},
                            {"color_id", QVariant()}, {"qty_per_pc", 1.5}}});
    f().saveRecipe(b, Rows{{{"material_id", lawn}, {"stage", "cutting"}, {"size_id", QVariant()},
                            {"color_id", QVariant()}, {"qty_per_pc", 1.5}}});
    build();
    EXPECT_FALSE(page_->view().checklist) << "complete: nothing of it is shown";
    EXPECT_EQ(page_->findChild<QWidget*>("dashboard.cards"), nullptr);

    // Red was the only colour, so its list counts 0 active rows and falls back to not started: 9 -
    // 1 = 8. The set-up line then speaks of lists again and not of recipes.
    f().deactivateMaster("colors", red);
    build();
    EXPECT_EQ(page_->findChild<QLabel*>("dashboard.setupLine")->text(),
              "8 of 9 lists started. Fill them in this order.");
    EXPECT_EQ(texts(page_->findChild<QWidget*>("dashboard.card.colors")),
              (QStringList{"Colors", "Not started", "0"}));
}

TEST_F(DashboardTest, TilesOnADayWithoutDocumentsShowZero) {
    build();
    QStringList values;
    for (const DashboardTile& t : page_->view().tiles) values << t.value;
    // The first two tiles count pieces and the other seven show money. A day without documents
    // gives zeros, not blank or missing tiles.
    EXPECT_EQ(values, (QStringList{"0 pcs", "0 pcs", "Rs 0", "Rs 0", "Rs 0", "Rs 0", "Rs 0", "Rs 0", "Rs 0"}));
    EXPECT_EQ(page_->findChild<QLabel*>("dashboard.today")->text(), "Today, " + showDate(today()));
}

// An entry an older version saved with an infinite quantity is named until
// it is voided.
TEST_F(DashboardTest, EntriesLeftOutOfTheTotalsAreNamedUntilVoided) {
    // Works on the fixture's own database, to supply the material for the adjustment.
    UnitBuilder b(db());
    const QString id = f().adjustStock({.stock = "material", .location = db().godamId(),
                                        .material = b.material("Cloth"), .qty = 4, .value = 400, .reason = "count",
                                        .date = today()});
    build();
    // With its proper quantity the entry causes no notice, so the one expected later comes from
    // the changed quantity alone.
    EXPECT_FALSE(page_->findChild<QLabel*>("dashboard.keptOut"));
    // The table's check would refuse the value, so checks are off for this one update and on again
    // straight after.
    db().execScript("PRAGMA ignore_check_constraints = ON");
    // 9e999 is beyond the range of a double, and SQLite stores it as infinity.
    db().exec("UPDATE stock_moves SET qty = 9e999 WHERE source_id = ?", {id});
    db().execScript("PRAGMA ignore_check_constraints = OFF");
    build();
    const QLabel* notice = page_->findChild<QLabel*>("dashboard.keptOut");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), "These entries hold a quantity or amount this version does not accept, so they are "
                              "left out of the totals: ADJ-A-00001. Void them and enter them again.");
    // The notice must be shown as plain text, so nothing in it is read as markup.
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    // Voiding is the remedy the notice names, so the entry must no longer be listed afterwards.
    f().voidDoc("adjustments", id);
    build();
    EXPECT_FALSE(page_->findChild<QLabel*>("dashboard.keptOut"));
}

TEST_F(DashboardTest, CardsAndTilesOpenTheirEntries) {
    build();
    page_->resize(1000, 800);
    page_->show();
    for (const char* name : {"dashboard.tile.pos_sales", "dashboard.card.sizes", "dashboard.tile.owner_cash"}) {
        QWidget* w = page_->findChild<QWidget*>(name);
        ASSERT_TRUE(w) << name;
        // The point is counted from the corner of the clicked tile or card itself, not of the
        // page.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 20));
    }
    // One key for each click, in the order of the clicks; each key is the last part of the
    // widget's object name.
    EXPECT_EQ(opened, (QStringList{"pos_sales", "sizes", "owner_cash"}));
}

// Today's figures of a busy day of the seeded unit.
TEST(DashboardFigures, TilesAddTheDaysDocuments) {
    // Brings its own database and clock, so this test needs no fixture. It is declared first and
    // so outlives the app and the second clock.
    SeededUnit unit;
    QTemporaryDir tmp;
    // The database moves into the app here; from now on it is reached through app.db().
    App app(std::move(unit.db), tmp.filePath("backups"));
    QWidget root;
    app.attachTo(&root);
    // The tiles show today, so the figures below hold only if the clock stands on the seeded day.
    ASSERT_EQ(today(), unit.day1);
    // Reads the figures without building a page, so they are checked apart from the widgets.
    const DashboardView v = readDashboard(app);
    QStringList shown;
    for (const DashboardTile& t : v.tiles) shown << t.label + " | " + t.value + " | " + t.detail + " | " + t.key;
    const Row d = app.reports().daybook(unit.day1);
    // Cash in hand is 1,000 - 17 = 983, where 17 is the purchase's cash of 10 and the expenses of
    // 7. The wages of 10 and 16 are earned but not yet paid, so they do not touch the cash.
    EXPECT_EQ(shown, (QStringList{
                         "Cutting | 20 pcs | Wages Rs 10 | cutting",
                         "Stitching | 20 pcs | Wages Rs 16 | stitching",
                         "Material Purchase | Rs 210 | Cash Rs 10 | purchases",
                         "Paid to Workers | Rs 0 | Advance Rs 0 | worker_payments",
                         "POS Sale | Rs 0 | Cash counter bills | pos_sales",
                         "Credit Sale | Rs 0 | Returns Rs 0 | sales",
                         "Recovery | Rs 0 | Received from customers | recoveries",
                         "Expenses | Rs 7 | Supplier payments Rs 0 | expenses",
                         QString::fromUtf8("Cash in Hand | Rs 983 | In Rs 1,000  \u2022  Out Rs 17 | owner_cash"),
                     }));
    // The next day: workers paid wages and an advance, sales and a recovery
    // (a voided one counts nowhere).
    FixedClock day2(QDateTime(QDate(2025, 1, 7), QTime(12, 0), Qt::UTC));
    setClock(&day2);
    QStringList next;
    for (const DashboardTile& t : readDashboard(app).tiles) next << t.label + " | " + t.value + " | " + t.detail;
    // The clock is set by pointer and day2 is a local, so the unit's clock is put back before day2
    // goes out of scope.
    setClock(&unit.clock);
    // Takes the four tiles from index 3 on, passing over cutting, stitching and purchases.
    EXPECT_EQ(next.mid(3, 4), (QStringList{"Paid to Workers | Rs 8 | Advance Rs 3",
                                           "POS Sale | Rs 24 | Cash counter bills",
                                           "Credit Sale | Rs 40 | Returns Rs 0",
                                           "Recovery | Rs 15 | Received from customers"}));
    // The purchase adds credit and cash, and the void one counts nowhere.
    EXPECT_GT(d.integer("purchase_credit"), 0);
    EXPECT_GT(d.integer("purchase_cash"), 0);
    // Both parts were checked to be above 0, so neither can make up the whole sum alone. Together
    // they must equal the purchases of the first day that are not void.
    EXPECT_EQ(d.integer("purchase_credit") + d.integer("purchase_cash"),
              app.db().intOf("SELECT SUM(total) FROM purchases WHERE is_void = 0 AND doc_date = ?", {unit.day1}));
}

}  // namespace
