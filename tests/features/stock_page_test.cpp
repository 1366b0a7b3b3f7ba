// The stock screen: its three kinds with their filters, columns and
// totals, and the history of one bucket, over postings of the engine.
#include "features/stock/stock_feature.h"
#include "core/registry.h"
#include "features/stock/stock_page.h"

#include "core/menu.h"
#include "features/stock/balances_page.h"

#include "core/app.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/theme.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/row_table.h"
#include "data/factory.h"
#include "data/outbox.h"
#include "data/reports.h"
#include "support/app_fixture.h"
#include "support/statement_log.h"
#include "support/auth_fixture.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Posts a small, fixed stock through the factory and reads it back through the page, so the
// expected quantities, rates and values follow from the postings in seed(). Tests that add
// postings of their own build on those figures; changing one amount in seed() shifts the expected
// tables, totals and histories of several tests.
class StockTest : public UnitFixture {
protected:
    // The clock starts after the dates of the seeded postings, and an hour before the stamps that
    // the pulled rows get further down.
    StockTest() : UnitFixture(QDateTime(QDate(2025, 1, 20), QTime(9, 0), Qt::UTC)) {}
    // A fatal failure in the base SetUp() only leaves that function, so it is asked for here
    // before anything uses the app. seed() comes last because it needs the builder and the
    // factory.
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        attachRoot({1280, 720}, false);
        seed();
    }
    // The engine gives out the numbers, so the expected texts look them up instead of spelling
    // them out.
    QString docNo(const QString& table, const QString& id) {
        return app->db().get(table, id).text("doc_no");
    }
    // Posts one adjustment and returns its id. Materials are named by material and, where they
    // have one, colour; ready and cut goods by variant. A negative quantity removes stock. The
    // value is in hundredths, so 510000 for 25.5 m shows as 5,100, or 200 a metre.
    QString adjust(const QString& stock, const QString& location, std::optional<QString> material,
                   std::optional<QString> color, std::optional<QString> variant, double qty, qint64 value,
                   const QString& reason = "opening", const QString& date = "2025-01-02") {
        return f().adjustStock({.stock = stock, .location = location, .material = material, .color = color,
                                .variant = variant, .qty = qty, .value = value, .reason = reason,
                                .date = date});
    }

    // Materials: Cloth 25.5 m in, 5.25 m damaged (low at 10); Lining by
    // colour, 3 red (low at 5) and 8 blue; Button 2 in and 2 counted away
    // (low at 0). Ready goods: shirts in two colours and sizes at the godam
    // and the shop (2 of them moved there), trousers at the shop; 7 cut
    // shirts at the godam.
    void seed() {
        godam = b->godam();
        shop = b->location("Shop");
        red = b->color("Red");
        blue = b->color("Blue");
        // The number is the place in the size order: M comes before L in the lists although L
        // comes first in the alphabet.
        sizeM = b->size("M", 1);
        sizeL = b->size("L", 2);
        tops = b->category("Tops");
        bottoms = b->category("Bottoms");
        shirt = f().saveMaster("items", Row{{"name", "Shirt"}, {"category_id", tops}, {"segment", "gents"}});
        trouser = f().saveMaster("items", Row{{"name", "Trouser"}, {"category_id", bottoms}, {"segment", "ladies"}});
        shirtMRed = b->variant(shirt, sizeM, red);
        shirtLRed = b->variant(shirt, sizeL, red);
        shirtMBlue = b->variant(shirt, sizeM, blue);
        trouserMBlue = b->variant(trouser, sizeM, blue);
        // The last number is the minimum quantity at or below which a material counts as low.
        auto material = [&](const char* name, const char* uom, int hasColor, double minQty) {
            return f().saveMaster("materials", Row{{"name", name}, {"uom", uom}, {"has_color", hasColor},
                                                   {"min_qty", minQty}});
        };
        cloth = material("Cloth", "meter", 0, 10);
        lining = material("Lining", "meter", 1, 5);
        button = material("Button", "pcs", 0, 0);

        clothIn = adjust("material", godam, cloth, std::nullopt, std::nullopt, 25.5, 510000);
        // Leaves 20.25 m. The value passed is 0, yet the page shows 4,050, which is 20.25 at 200:
        // the removal takes its cost from the rate of the stock.
        clothDamage = adjust("material", godam, cloth, std::nullopt, std::nullopt, -5.25, 0, "damage", "2025-01-05");
        // Three against a minimum of five is low; the eight blue metres on the next line are not.
        adjust("material", godam, lining, red, std::nullopt, 3, 30000);
        adjust("material", godam, lining, blue, std::nullopt, 8, 80000);
        adjust("material", godam, button, std::nullopt, std::nullopt, 2, 1000);
        // Brings the bucket to exactly 0, which equals its minimum of 0, so it still counts as low
        // and stays listed.
        adjust("material", godam, button, std::nullopt, std::nullopt, -2, 0, "count");

        // Five shirts for 1,500 make 300 each. The transfer below leaves three at the godam, worth
        // 900, and puts two in the shop, worth 600.
        shirtIn = adjust("ready", godam, std::nullopt, std::nullopt, shirtMRed, 5, 150000);
        // Costs 330 each, unlike the M shirts at 300, so that the item totals have to work out a
        // mixed rate.
        adjust("ready", godam, std::nullopt, std::nullopt, shirtLRed, 3, 99000);
        adjust("ready", shop, std::nullopt, std::nullopt, shirtMBlue, 4, 120000);
        adjust("ready", shop, std::nullopt, std::nullopt, trouserMBlue, 2, 90000);
        adjust("wip", godam, std::nullopt, std::nullopt, shirtMRed, 7, 70000);
        // Dated after the opening, so it is the newest line in the histories of the red M shirt.
        toShop = f().transfer({.from = godam, .to = shop, .pieces = {{shirtMRed, 2}}, .date = "2025-01-06"});
    }

    // Makes a page at the size of root without showing it. A test either holds it in a unique_ptr,
    // which deletes it before root goes, or leaves it to root as its parent.
    StockPage* page() {
        auto* p = new StockPage(*app, root.get());
        p->resize(root->size());
        return p;
    }
    static QStringList headings(const StockPage* p) {
        QStringList out;
        const QAbstractItemModel* m = p->table()->model();
        for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The role holds a combination of flags, so the right-hand bit is masked out; a vertical flag
    // beside it does not matter.
    static bool numeric(const StockPage* p, int column) {
        return p->table()->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
               Qt::AlignRight;
    }
    // The texts of a table as its view draws them.
    static QList<QStringList> table(const QFrame* card) {
        // Takes the first table view found inside the card, which lets the page and the history
        // dialog share this helper. A card without one would be a null access.
        QList<QStringList> out;
        const QAbstractItemModel* m = card->findChild<QTableView*>()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c) row << m->index(r, c).data().toString();
            out << row;
        }
        return out;
    }
    // Joins each row into one text. An empty cell leaves two slashes together, as in
    // "Button//pcs/0/0/0".
    static QStringList firsts(const StockPage* p) {
        QStringList out;
        for (const QStringList& r : table(p->table())) out << r.join("/");
        return out;
    }
    // Makes a role with the user's own name that may view the given modules, then signs in as a
    // user of that role. The role has to be written first, because signInAs() is given its name.
    void signInViewing(const QStringList& modules, const QString& username) {
        AppDb& db = app->db();
        db.tx([&] {
            const QString role = db.insert("roles", Row{{"name", username}});
            for (const QString& m : modules)
                db.insert("role_permissions", Row{{"role_id", role}, {"module", m}, {"can_view", qint64(1)}});
        });
        authfix::signInAs(db, username, username);
    }
    // Searches everything below root. Null means that no history is there, which tests use to show
    // that a tap opened nothing.
    StockHistoryDialog* lastHistory() {
        auto all = root->findChildren<StockHistoryDialog*>();
        return all.isEmpty() ? nullptr : all.last();
    }

    QString godam, shop, red, blue, sizeM, sizeL, tops, bottoms, shirt, trouser;
    QString shirtMRed, shirtLRed, shirtMBlue, trouserMBlue, cloth, lining, button;
    // Ids of the documents whose numbers the history test expects in its rows.
    QString clothIn, clothDamage, shirtIn, toShop;
};

TEST_F(StockTest, EachKindShowsItsBucketsColumnsAndTotals) {
    std::unique_ptr<StockPage> p(page());
    // Ready goods first.
    EXPECT_EQ(p->frame()->title(), "Stock in Hand");
    EXPECT_TRUE(p->kindButton("ready")->isChecked());
    EXPECT_EQ(headings(p.get()),
              QStringList({"Item", "Category", "Color", "Size", "Location", "Qty", "Cost Rate", "Value"}));
    // Sorted by item, colour, size order and then location: Blue before Red, M before L, and the
    // red M shirts at the Godam before those in the Shop.
    EXPECT_EQ(table(p->table()), (QList<QStringList>{
                                     {"Shirt", "Tops", "Blue", "M", "Shop", "4", "300", "1,200"},
                                     {"Shirt", "Tops", "Red", "M", "Godam", "3", "300", "900"},
                                     {"Shirt", "Tops", "Red", "M", "Shop", "2", "300", "600"},
                                     {"Shirt", "Tops", "Red", "L", "Godam", "3", "330", "990"},
                                     {"Trouser", "Bottoms", "Blue", "M", "Shop", "2", "450", "900"},
                                 }));
    // The pieces are 4+3+2+3+2 = 14, and the values 1,200+900+600+990+900 = 4,590.
    EXPECT_EQ(p->totals()->items(), (TotalItems{{"Lines", "5"}, {"Pcs", "14"}, {"Value Rs", "4,590"}}));
    // Column 5 is Qty and has to be aligned right; column 4 is Location, a text.
    EXPECT_TRUE(numeric(p.get(), 5));
    EXPECT_FALSE(numeric(p.get(), 4));

    p->kindButton("wip")->click();
    EXPECT_TRUE(p->kindButton("wip")->isChecked());
    EXPECT_FALSE(p->kindButton("ready")->isChecked());
    EXPECT_EQ(headings(p.get()), QStringList({"Item", "Category", "Color", "Size", "Qty", "Cost Rate", "Value"}));
    EXPECT_EQ(table(p->table()), (QList<QStringList>{{"Shirt", "Tops", "Red", "M", "7", "100", "700"}}));
    // The page is not shown in this test, so isVisible() would be false for every widget.
    // isVisibleTo() tells whether the widget would be seen if the page were.
    EXPECT_TRUE(p->categoryPick()->isVisibleTo(p.get()));
    EXPECT_FALSE(p->locationPick()->isVisibleTo(p.get()));
    EXPECT_FALSE(p->lowOnlyChip()->isVisibleTo(p.get()));

    // Materials: a bucket that nets to zero stays while it counts as low,
    // and a low quantity is bold in the error colour.
    p->kindButton("material")->click();
    EXPECT_EQ(headings(p.get()), QStringList({"Material", "Color", "Unit", "Qty", "Cost Rate", "Value"}));
    EXPECT_EQ(table(p->table()), (QList<QStringList>{
                                     {"Button", "", "pcs", "0", "0", "0"},
                                     {"Cloth", "", "meter", "20.25", "200", "4,050"},
                                     {"Lining", "Blue", "meter", "8", "100", "800"},
                                     {"Lining", "Red", "meter", "3", "100", "300"},
                                 }));
    // The lines mix metres and pieces, and there is no total of pieces, only the value:
    // 0+4,050+800+300 = 5,150.
    EXPECT_EQ(p->totals()->items(), (TotalItems{{"Lines", "4"}, {"Value Rs", "5,150"}}));
    const QAbstractItemModel* m = p->table()->model();
    const QColor error = theme::colors().error;
    for (int r = 0; r < 4; ++r) {
        // Row 0 is Button, 0 at a minimum of 0, and row 3 is red Lining, 3 at a minimum of 5.
        // Cloth has 20.25 against 10 and blue Lining 8 against 5.
        const bool low = r == 0 || r == 3;
        SCOPED_TRACE(r);
        EXPECT_EQ(m->index(r, 3).data(Qt::ForegroundRole).value<QColor>() == error, low);
        EXPECT_EQ(m->index(r, 3).data(Qt::FontRole).value<QFont>().bold(), low);
        // Only the quantity is marked; the name beside it keeps its normal weight.
        EXPECT_FALSE(m->index(r, 0).data(Qt::FontRole).value<QFont>().bold());
    }
    p->lowOnlyChip()->click();
    EXPECT_EQ(firsts(p.get()), QStringList({"Button//pcs/0/0/0", "Lining/Red/meter/3/100/300"}));
    EXPECT_EQ(p->totals()->items().first(), qMakePair(QString("Lines"), QString("2")));
    EXPECT_FALSE(p->categoryPick()->isVisibleTo(p.get()));
    EXPECT_FALSE(p->itemTotalsChip()->isVisibleTo(p.get()));
}

TEST_F(StockTest, FiltersNarrowTheLinesOfTheirKind) {
    struct Case {
        const char* name;
        QString kind;
        QString search;
        std::optional<QString> category, location;
        QStringList items;  // item or material, colour, location of each line
    };
    const Case cases[] = {
        {"category", "ready", "", tops, std::nullopt,
         {"Shirt Blue Shop", "Shirt Red Godam", "Shirt Red Shop", "Shirt Red Godam"}},
        {"location", "ready", "", std::nullopt, shop, {"Shirt Blue Shop", "Shirt Red Shop", "Trouser Blue Shop"}},
        {"both", "ready", "", bottoms, shop, {"Trouser Blue Shop"}},
        {"search any case, trimmed", "ready", "  rED ", std::nullopt, std::nullopt,
         {"Shirt Red Godam", "Shirt Red Shop", "Shirt Red Godam"}},
        {"search the location", "ready", "goda", std::nullopt, std::nullopt, {"Shirt Red Godam", "Shirt Red Godam"}},
        {"numbers are not searched", "ready", "300", std::nullopt, std::nullopt, {}},
        {"search the unit", "material", "PCS", std::nullopt, std::nullopt, {"Button  "}},
        {"search the colour", "material", "blue", std::nullopt, std::nullopt, {"Lining Blue "}},
        // Cut goods are never narrowed by the location.
        {"cut goods ignore the location", "wip", "", std::nullopt, shop, {"Shirt Red Godam"}},
        {"cut goods by category", "wip", "", bottoms, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so that no filter carries over from the one before.
        std::unique_ptr<StockPage> p(page());
        p->setKind(c.kind);
        p->searchInput()->setText(c.search);
        // Calls the picker's handler directly with an id, in place of choosing from its list.
        if (c.category) p->categoryPick()->onChange(c.category);
        if (c.location) p->locationPick()->onChange(c.location);
        QStringList got;
        // Reads the rows behind the table, not its cells. That is how a cut-goods line can be
        // checked for its location although that kind has no such column.
        for (const Row& r : p->view().lines)
            got << QStringList{r.text(c.kind == "material" ? "material" : "item"), r.text("color"),
                               r.text("location")}.join(" ");
        EXPECT_EQ(got, c.items);
        // The first total is the number of lines, which has to follow the filters too.
        EXPECT_EQ(p->totals()->items().first().second, QString::number(c.items.size()));
        EXPECT_EQ(p->table()->isEmptyShown(), c.items.isEmpty());
        if (c.items.isEmpty()) {
            EXPECT_EQ(p->table()->emptyText(), "No stock found.");
        }
    }
}

// A keystroke, "Low stock only" and "Item totals" choose among the lines
// read: nothing is read, and the lines are those a page made afresh with
// the same filters shows.
TEST_F(StockTest, SearchAndTogglesShowWhatWasReadWithoutReading) {
    std::unique_ptr<StockPage> p(page());
    p->show();
    auto lines = [](const StockPage* page) {
        QStringList out;
        for (const QStringList& r : table(page->table())) out << r.join("/");
        return out;
    };
    // Builds the expected lines by giving a new page the same filters. This reads the database, so
    // it may run only after the count of the log has been checked.
    auto afresh = [&](const StockFilters& f) {
        std::unique_ptr<StockPage> q(page());
        q->setKind(f.kind);
        q->searchInput()->setText(f.search);
        if (f.lowOnly) q->lowOnlyChip()->click();
        if (f.itemTotals) q->itemTotalsChip()->click();
        return lines(q.get());
    };
    for (const QString& kind : {QString("ready"), QString("material")}) {
        p->setKind(kind);
        // Started after setKind(), so that reads made by changing the kind are not counted.
        StatementLog log(db());
        // The text grows, gains a trailing blank, is replaced and is emptied, so lines have to
        // come back as well as go.
        for (const QString& typed : {"r", "re", "red", "red ", "s", "", "shop", "x"}) {
            p->searchInput()->setText(typed);
            const StockFilters f = p->filters();
            // Stops at the first read, because the comparison below would add its own statements
            // to the log.
            ASSERT_EQ(log.count(), 0) << typed.toStdString() << "\n" << log.texts().join("\n").toStdString();
            EXPECT_EQ(lines(p.get()), afresh(f)) << kind.toStdString() << " " << typed.toStdString();
            // Drops the statements that the fresh page caused, so the next keystroke starts from
            // zero.
            log.take();
        }
        p->searchInput()->clear();
        (kind == "material" ? p->lowOnlyChip() : p->itemTotalsChip())->click();
        // Copied before afresh() runs, with the toggle already switched on; the click at the end
        // of the round switches it off again.
        const StockFilters f = p->filters();
        EXPECT_EQ(log.count(), 0) << log.texts().join("\n").toStdString();
        EXPECT_EQ(lines(p.get()), afresh(f));
        log.take();
        (kind == "material" ? p->lowOnlyChip() : p->itemTotalsChip())->click();
    }
}

// The goods lines are made from the stock balances and the masters' names
// kept by the screen: the rows, in the order, of the shared stock query.
TEST_F(StockTest, GoodsLinesAreTheRowsOfTheSharedStockQuery) {
    // Names that sort by their UTF-8 bytes, a size order that ties, an item
    // without stock, a bucket emptied by a void, an inactive variant.
    const QString accent = f().saveMaster("items", Row{{"name", "\u00c9charpe"}, {"category_id", tops}, {"segment", "ladies"}});
    // By bytes "Zed" comes before the accented name, whose first letter starts with a byte above
    // the whole ASCII range; an order by language would put it after.
    const QString zed = f().saveMaster("items", Row{{"name", "Zed"}, {"category_id", bottoms}, {"segment", "gents"}});
    // Has the same order number as M, so the two sizes tie and something else has to settle their
    // order.
    const QString free = b->size("Free", 1);
    const QString green = b->color("green");
    const QString a1 = b->variant(accent, free, green), a2 = b->variant(zed, sizeM, green);
    // Gets no posting, so it must not appear as a line.
    b->variant(zed, sizeL, red);
    adjust("ready", shop, std::nullopt, std::nullopt, a1, 1, 100);
    adjust("ready", godam, std::nullopt, std::nullopt, a2, 2, 300);
    adjust("wip", shop, std::nullopt, std::nullopt, a2, 4, 300);
    // Posted and then voided on the next line, which leaves this bucket at zero; the trousers at
    // the shop are not touched.
    const QString gone = adjust("ready", godam, std::nullopt, std::nullopt, trouserMBlue, 3, 900);
    f().voidDoc("adjustments", gone);
    // Done after the postings, because the stock in this colour has to stay listed once the colour
    // is inactive.
    f().deactivateMaster("colors", green);

    // One list serves all combinations, so each read has to replace what the one before left
    // behind.
    StockList list;
    for (const QString& kind : {QString("ready"), QString("wip")})
        for (const auto& category : {std::optional<QString>(), std::optional<QString>(tops), std::optional<QString>(bottoms)})
            for (const auto& location : {std::optional<QString>(), std::optional<QString>(shop)}) {
                StockFilters f;
                f.kind = kind;
                f.category = category;
                f.location = location;
                list.read(db(), app->reports(), f);
                // The shared query is asked without a location for cut goods, while the list gets
                // the filter as it is and has to ignore it for that kind.
                const Rows want = app->reports().goodsStock(kind, category, kind == "ready" ? location : std::nullopt);
                const Rows got = list.view(f, true).lines;
                // Has to stop here on a mismatch, since the loop below indexes both lists by the
                // same number.
                ASSERT_EQ(got.size(), want.size()) << kind.toStdString();
                for (qsizetype i = 0; i < want.size(); ++i) {
                    // The names of the columns have to match as well, not only the values under
                    // them.
                    EXPECT_EQ(got[i].keys(), want[i].keys());
                    EXPECT_EQ(got[i].values(), want[i].values()) << kind.toStdString() << " line " << i;
                }
            }
    // A master written since the names were read is read again.
    f().saveMaster("items", Row{{"name", "Shirt Deluxe"}}, shirt);
    StockFilters ready;
    // Uses the list that already holds the old name, so a name kept without a check would show up
    // here.
    list.read(db(), app->reports(), ready);
    EXPECT_EQ(list.view(ready, true).lines.first().text("item"), "Shirt Deluxe");
}

TEST_F(StockTest, FiltersStayWithTheirKind) {
    std::unique_ptr<StockPage> p(page());
    p->locationPick()->onChange(shop);
    EXPECT_EQ(p->locationPick()->shownText(), "Shop");
    // The shop holds three of the five lines: blue shirts, red shirts and trousers.
    EXPECT_EQ(p->view().lines.size(), 3);
    p->setKind("wip");
    // The only cut goods are at the godam, so a location carried over from the ready goods would
    // leave no line.
    EXPECT_EQ(p->view().lines.size(), 1);
    p->setKind("ready");
    EXPECT_EQ(p->locationPick()->shownText(), "Shop");
    EXPECT_EQ(p->view().lines.size(), 3);
    // Clearing shows every location again.
    p->locationPick()->onChange(std::nullopt);
    EXPECT_EQ(p->view().lines.size(), 5);
}

TEST_F(StockTest, ItemTotalsGroupByItemAndLocation) {
    std::unique_ptr<StockPage> p(page());
    p->itemTotalsChip()->click();
    // Colour and Size go, as lines that differ only in those are added together. Shirts at the
    // godam are 900+990 = 1,890 for 6 pieces, a rate of 315; those at the shop are 1,200+600 =
    // 1,800 for 6, a rate of 300.
    EXPECT_EQ(headings(p.get()), QStringList({"Item", "Category", "Location", "Qty", "Cost Rate", "Value"}));
    // In the order each group first occurs; the rate comes from the sums.
    EXPECT_EQ(table(p->table()), (QList<QStringList>{
                                     {"Shirt", "Tops", "Shop", "6", "300", "1,800"},
                                     {"Shirt", "Tops", "Godam", "6", "315", "1,890"},
                                     {"Trouser", "Bottoms", "Shop", "2", "450", "900"},
                                 }));
    // Grouping changes the number of lines only; pieces and value are the same as ungrouped.
    EXPECT_EQ(p->totals()->items(), (TotalItems{{"Lines", "3"}, {"Pcs", "14"}, {"Value Rs", "4,590"}}));
    // Grouped lines open no history.
    EXPECT_FALSE(p->table()->tap(0));
    // Asked directly as well, so the refusal does not rest on the tap alone.
    EXPECT_FALSE(p->openHistory(0));
    EXPECT_EQ(lastHistory(), nullptr);
    // Search looks at the shown columns only: colour and size are gone.
    p->searchInput()->setText("red");
    EXPECT_TRUE(p->view().lines.isEmpty());
}

TEST_F(StockTest, WithoutTheReportsRightNoMoneyIsShown) {
    // The role may view STOCK and nothing else, so the page opens but the cost columns and the
    // value total have to be missing.
    signInViewing({"STOCK"}, "keeper");
    std::unique_ptr<StockPage> p(page());
    EXPECT_EQ(headings(p.get()), QStringList({"Item", "Category", "Color", "Size", "Location", "Qty"}));
    EXPECT_EQ(p->totals()->items(), (TotalItems{{"Lines", "5"}, {"Pcs", "14"}}));
    p->setKind("material");
    EXPECT_EQ(headings(p.get()), QStringList({"Material", "Color", "Unit", "Qty"}));
    // Materials have no total of pieces, so without the value only the number of lines is left.
    EXPECT_EQ(p->totals()->items(), (TotalItems{{"Lines", "4"}}));
}

TEST_F(StockTest, HistoryOfOneBucketNewestFirstWithItsRunningBalance) {
    struct Case {
        QString kind;
        // Index into the lines of that kind in their unfiltered order; another order in the list
        // would open a different bucket.
        int line;
        QString title;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"ready", 1, "Stock History: Shirt  Red  M",
         {{"06-Jan-2025", "Stock Transfer  " + docNo("transfers", toShop), "", "2", "3"},
          {"02-Jan-2025", "Adjustment / Opening  " + docNo("adjustments", shirtIn), "5", "", "5"}}},
        {"ready", 2, "Stock History: Shirt  Red  M",
         {{"06-Jan-2025", "Stock Transfer  " + docNo("transfers", toShop), "2", "", "2"}}},
        // A colourless material is titled by its name alone; a removal
        // shows in Out without a sign.
        {"material", 1, "Stock History: Cloth",
         {{"05-Jan-2025", "Adjustment / Opening  " + docNo("adjustments", clothDamage), "", "5.25", "20.25"},
          {"02-Jan-2025", "Adjustment / Opening  " + docNo("adjustments", clothIn), "25.5", "", "25.5"}}},
        {"material", 3, "Stock History: Lining  Red", {{"02-Jan-2025", "", "3", "", "3"}}},
        {"wip", 0, "Stock History: Shirt  Red  M", {{"02-Jan-2025", "", "7", "", "7"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + c.kind.toStdString());
        std::unique_ptr<StockPage> p(page());
        p->setKind(c.kind);
        // Taken from the line before the tap, to be compared with the newest balance in the
        // dialog.
        const QString lineQty = p->view().lines[c.line].value("qty").toString();
        ASSERT_TRUE(p->table()->tap(c.line));
        StockHistoryDialog* d = lastHistory();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), c.title);
        QList<QStringList> got = table(d->table());
        // Rows whose number the case leaves open only check their type.
        for (int r = 0; r < got.size() && r < c.rows.size(); ++r)
            if (c.rows[r][1].isEmpty()) got[r][1].clear();
        EXPECT_EQ(got, c.rows);
        // The newest balance is the line's quantity.
        EXPECT_EQ(got.first().last(), qtyText(lineQty.toDouble()));
        d->close();
        // Carries out deletions that are waiting, because no event loop turns in this loop. A
        // closed dialog could otherwise still be found by lastHistory() in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(StockTest, AHistoryThatCannotBeReadShowsItsErrorInsteadOfCrashing) {
    // A move whose document is not there (a half-pulled sync, say).
    app->db().tx([&] {
        // Written straight into the table, because the engine would write the document along with
        // its move. The Button bucket now holds 1 and is still the first line.
        app->db().insert("stock_moves", Row{{"doc_date", "2025-01-07"}, {"stock", "material"}, {"location_id", godam},
                                            {"material_id", button}, {"qty", 1.0}, {"value", qint64(0)},
                                            {"source", "adjustments"}, {"source_id", "gone"}});
    });
    root->show();
    StockPage* p = page();
    p->show();
    p->setKind("material");
    ASSERT_EQ(p->view().lines.first().text("material"), "Button");
    // The tap counts as handled although no dialog comes up; the message bar tells the user why.
    EXPECT_TRUE(p->table()->tap(0));
    EXPECT_EQ(lastHistory(), nullptr);
    MessageBar* bar = MessageBar::of(root.get());
    EXPECT_EQ(bar->text(), "Record not found (adjustments).");
    EXPECT_TRUE(bar->isError());
}

TEST_F(StockTest, FollowsChangeNoticesKeepingFiltersAndSelection) {
    root->show();
    StockPage* p = page();
    p->show();
    p->setKind("material");
    p->searchInput()->setText("lining");
    // Only two lines match the search, Blue at 0 and Red at 1. The selection has to follow Red
    // when the rows move.
    p->table()->view()->setCurrentIndex(p->table()->model()->index(1, 0));  // Lining Red
    // Not on the page yet: the lines are still the two read before, until a notice has been worked
    // off.
    adjust("material", godam, lining, b->color("Amber"), std::nullopt, 6, 60000);
    {
        // A burst of notices reads once, when the event loop turns.
        StatementLog log(db());
        for (int i = 0; i < 5; ++i) app->refresh();
        // The notices themselves read nothing and leave the old lines in place; the read happens
        // in processEvents().
        EXPECT_EQ(log.count(), 0);
        EXPECT_EQ(firsts(p).size(), 2);
        QCoreApplication::processEvents();
        // Counts only the material query, picked by a piece of its text, because other statements
        // may run in the same turn.
        const QStringList reads = log.texts().filter("mat.name AS material");
        EXPECT_EQ(reads.size(), 1) << log.texts().join("\n").toStdString();
    }
    // The new colour sorts first; Red stays selected by its bucket.
    EXPECT_EQ(firsts(p), QStringList({"Lining/Amber/meter/6/100/600", "Lining/Blue/meter/8/100/800",
                                      "Lining/Red/meter/3/100/300"}));
    // Red moved from row 1 to row 2 when Amber came in above it; a selection kept by row number
    // would now be on Blue.
    EXPECT_EQ(p->table()->view()->currentIndex().row(), 2);
    EXPECT_EQ(p->searchInput()->text(), "lining");

    // A hidden page reads nothing on a notice, and reads again once shown.
    p->hide();
    adjust("material", godam, lining, red, std::nullopt, 1, 10000);
    {
        StatementLog log(db());
        app->refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(log.count(), 0) << log.texts().join("\n").toStdString();
    }
    // Still the quantity read before hiding. After show() the same line has 4, the 3 from the seed
    // and the 1 just posted.
    EXPECT_EQ(p->view().lines.last().real("qty"), 3);
    p->show();
    EXPECT_EQ(p->view().lines.last().real("qty"), 4);
}

// Names come from the masters as they are now: one renamed by a row pulled
// from another PC shows its new name at the next notice, whichever master
// it is.
TEST_F(StockTest, AMasterRenamedByAPulledRowShowsItsNewName) {
    root->show();
    StockPage* p = page();
    p->show();
    struct Case {
        const char* table;
        QString id, before, after;
    };
    const Case cases[] = {
        {"locations", shop, "Shop", "Outlet"},   {"items", trouser, "Trouser", "Pyjama"},
        {"sizes", sizeM, "M", "Medium"},         {"colors", blue, "Blue", "Navy"},
        {"categories", tops, "Tops", "Uppers"},
    };
    // Rises with each applied row and also supplies the last digit of the seconds in the stamp, so
    // the text stays a valid time only up to ten cases.
    qint64 cursor = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Collects all cells into one list. contains() then compares whole cells, so a name inside
        // a longer text does not count.
        auto cells = [&] {
            QStringList out;
            for (const QStringList& r : table(p->table())) out << r;
            return out;
        };
        // Makes sure the old name is on the page first; its absence at the end would prove nothing
        // otherwise.
        ASSERT_TRUE(cells().contains(c.before));
        // Starts from the full stored row, so that only the name and the stamp differ from what is
        // already there.
        Row row = db().get(c.table, c.id);
        row.set("name", c.after);
        // Edited on the other PC an hour after this one's clock began.
        row.set("updated_at", "2025-01-20T10:00:0" + QString::number(cursor) + ".000000Z");
        ASSERT_TRUE(SyncStore(db()).applyPulled({PulledRow{c.table, row}}, ++cursor));
        app->refresh();
        QCoreApplication::processEvents();
        EXPECT_TRUE(cells().contains(c.after)) << cells().join("|").toStdString();
        EXPECT_FALSE(cells().contains(c.before)) << cells().join("|").toStdString();
    }
}

TEST_F(StockTest, Screenshots) {
    theme::apply(*qApp);
    root->show();
    StockPage* p = page();
    p->show();
    // Waits until the window is really on screen, so the pictures are not taken from a page that
    // has not been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    for (const char* kind : {"ready", "material"}) {
        p->setKind(kind);
        const QPixmap shot = p->grab();
        // The page has the size of root, and the picture has to match it pixel for pixel, which
        // needs a screen scale of 1.
        EXPECT_EQ(shot.size(), QSize(1280, 720));
        EXPECT_TRUE(shot.save(QString("/tmp/stock_page_%1.png").arg(kind)));
    }
    p->setKind("ready");
    // The red M shirt at the Godam, whose history has both an opening and a transfer to show.
    ASSERT_TRUE(p->openHistory(1));
    StockHistoryDialog* d = lastHistory();
    // Gives the dialog the size its content asks for before it is drawn.
    d->adjustSize();
    EXPECT_TRUE(d->grab().save("/tmp/stock_history.png"));
}

TEST_F(StockTest, MenuEntriesOpenTheirPagesBehindTheirModules) {
    // An own, empty registry, so the count of four below covers just the entries that
    // registerStock() adds.
    Registry registry;
    registerStock(registry);
    const MenuRegistry& menu = registry.menu();
    struct Case {
        QString key, label, group, module, objectName;
    };
    const Case cases[] = {
        {"stock", "Stock in Hand", "Stock", "STOCK", "stock"},
        {"customer_balances", "Customer Balances", "Sales", "RECOVERY", "balances.customer_balances"},
        {"worker_balances", "Worker Balances", "Wages & Payments", "WAGES", "balances.worker_balances"},
        {"supplier_balances", "Supplier Balances", "Wages & Payments", "PAYMENT", "balances.supplier_balances"},
    };
    ASSERT_EQ(menu.entries().size(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const MenuEntry* e = menu.find(c.key);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->label, c.label);
        EXPECT_EQ(e->group, c.group);
        EXPECT_EQ(e->module, c.module);
        // Runs the builder and does not only look at the entry, so an entry wired to the wrong
        // page is caught by the object name. The test owns the widget and deletes it in each
        // round.
        std::unique_ptr<QWidget> w(e->builder(*app, {}));
        EXPECT_EQ(w->objectName(), c.objectName);
    }
}

}  // namespace
