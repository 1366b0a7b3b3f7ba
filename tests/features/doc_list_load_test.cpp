// A document list read in slices, newest first: the rows, totals and search
// at the end are those of one read of the period, whatever happens while it
// is read (a search typed, a reload, another period, a posting, the page
// closed).
#include "core/app.h"
#include "core/widgets/row_table.h"
#include "data/factory.h"
#include "features/entries/doc_list.h"
#include "features/entries/doc_list_load.h"
#include "features/entries/doc_list_page.h"
#include "support/app_fixture.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

struct Period {
    const char* name;
    QString from, to;
};
const Period kDay{"a day", "2025-06-10", "2025-06-10"};
const Period kMonth{"a month", "2025-06-01", "2025-06-30"};
const Period kYear{"a year", "2025-01-01", "2025-12-31"};
const Period kFive{"five years", "2021-01-01", "2025-12-31"};
const Period kBefore{"before any entry", "2019-01-01", "2020-12-31"};

// Counter bills over five years (one to three on every ninth day and one on
// every day of June 2025, some of them void, cash and card) and a purchase
// every seventh week.
class SlicedList : public UnitFixture {
protected:
    SlicedList() : UnitFixture(QDateTime(QDate(2025, 12, 31), QTime(9, 0), Qt::UTC)) {}
    void SetUp() override {
        UnitFixture::SetUp();
        if (HasFatalFailure()) return;
        attachRoot();
        const QString shop = b->location("Shop");
        kurta = b->variant(b->item("Kurta", 500, 800), b->size("S", 1), b->color("Red"));
        const QString lawn = b->material("Lawn");
        const QString ali = b->supplier("Ali Cloth");
        f().adjustStock({.stock = "ready", .location = shop, .variant = kurta, .qty = 100000, .value = 100000 * 500,
                         .reason = "opening", .date = "2021-01-01"});
        db().setSetting("pos_location", shop);
        location = shop;
        f().openTill("2021-01-01", 0);
        int n = 0;
        for (QDate d(2021, 1, 1); d <= QDate(2025, 12, 31); d = d.addDays(9))
            for (int i = 0; i <= n % 3; ++i, ++n) bill(d.toString(Qt::ISODate), n);
        // And every day of a month, so that slices meet on days with bills.
        for (QDate d(2025, 6, 1); d <= QDate(2025, 6, 30); d = d.addDays(1)) bill(d.toString(Qt::ISODate), n++);
        for (QDate d(2021, 1, 3); d <= QDate(2025, 12, 31); d = d.addDays(49))
            f().purchase({.date = d.toString(Qt::ISODate), .kind = "cash",
                          .lines = {PurchaseLine{lawn, std::nullopt, 10, 20000}}, .supplierId = ali});
    }
    void TearDown() override {
        delete page_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnitFixture::TearDown();
    }

    QString bill(const QString& date, int n) {
        const qint64 pcs = 1 + n % 4;
        const qint64 amount = pcs * 80000;
        const QString id = f().posSale({.date = date, .lines = {SaleLine{kurta, pcs, 80000, 0}}, .locationId = location,
                                        .pays = n % 2 ? QList<Pay>{Pay{"cash", amount}}
                                                      : QList<Pay>{Pay{"cash", 10000}, Pay{"card", amount - 10000}}});
        if (n % 7 == 3) f().voidDoc("sales", id);
        return id;
    }

    // A shown list of the kind reading slices of `rows` rows.
    DocListPage* page(const QString& key, int rows = 4) {
        delete page_;
        page_ = new DocListPage(*app, docConfig(key), root.get());
        page_->resize(1280, 720);
        page_->show();
        page_->setSlices(rows, rows);
        return page_;
    }
    // Turns of the event loop: a slice is read in each.
    static void turns(int n) {
        for (int i = 0; i < n; ++i) QCoreApplication::processEvents();
    }
    void untilLoaded() {
        for (int i = 0; i < 100000 && page_ && page_->loading(); ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(page_);
        ASSERT_FALSE(page_->loading());
    }
    // The rows one read of the period gives, with the list's columns.
    Rows whole(const QString& key, const Period& p) { return readDocListRows(db(), docConfig(key), p.from, p.to); }
    static void expectSameRows(const Rows& got, const Rows& want) {
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype r = 0; r < want.size(); ++r) {
            EXPECT_EQ(got[r].keys(), want[r].keys()) << "row " << r;
            EXPECT_EQ(got[r].values(), want[r].values()) << "row " << r;
        }
    }
    // Every shown cell, row by row, and the totals line.
    QStringList shown() const {
        QStringList out;
        const QAbstractItemModel* m = page_->table()->view()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c + 1 < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            out << cells.join('|');
        }
        for (const auto& [label, value] : page_->totals()->items()) out << label + " " + value;
        return out;
    }
    QLineEdit* search() const { return page_->findChild<QLineEdit*>("docList.search"); }

    QString kurta, location;
    QPointer<DocListPage> page_;
};

// The list reads from the table only the columns it shows; a column the
// statement names itself ("... AS doc_no") keeps the statement's own
// expression, matched as whole words.
TEST(DocListColumns, AColumnTheStatementNamesItselfIsNotTakenFromTheTable) {
    struct Case {
        const char* named;
        bool fromTable;
    } cases[] = {
        {"1 AS doc_no", false},  {"1 AS doc_no FROM", false}, {"1 AS doc_no_x", true},
        {"1 AS doc_nox", true},  {"1 BAS doc_no", true},      {"1 as doc_no", true},
        {"1 AS doc_no,", false}, {"(1)AS doc_no", false},
    };
    DocConfig config = docConfig(QStringLiteral("pos_sales"));
    for (const Case& c : cases) {
        config.listSql = QStringLiteral("SELECT d.*, ") + QString::fromLatin1(c.named) +
                         QStringLiteral(" FROM pos_sales d WHERE d.doc_date BETWEEN ? AND ?");
        const QString sql = docListSql(config);
        EXPECT_EQ(sql.contains(QStringLiteral("d.doc_no,")), c.fromTable) << c.named << "\n" << qPrintable(sql);
        EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT d.id, "))) << qPrintable(sql);
    }
}

TEST_F(SlicedList, SlicesAddUpToOneReadOfThePeriod) {
    for (const QString key : {"pos_sales", "purchases"})
        for (const Period& p : {kDay, kMonth, kYear, kFive, kBefore}) {
            SCOPED_TRACE(key.toStdString() + " over " + p.name);
            const DocConfig& k = docConfig(key);
            DocList list(k);
            DocListLoad load(p.from, p.to, 3);
            load.first(db(), list, 2);
            // The search made on the first slices grows with the others.
            list.prepareSearch();
            while (!load.done()) load.step(db(), list);
            expectSameRows(list.rows(), whole(key, p));
            if (p.name == kFive.name) {
                EXPECT_GT(load.slicesRead(), 10);
            }

            DocList once(k);
            once.read(db(), p.from, p.to);
            for (const QString& typed : {QString(), QString("pos-a-000"), QString("2"), QString("ali")})
                for (bool showVoid : {false, true}) {
                    const QList<int> places = list.shown(typed, showVoid);
                    EXPECT_EQ(places, once.shown(typed, showVoid)) << typed.toStdString();
                    EXPECT_EQ(list.totals(places), once.totals(places)) << typed.toStdString();
                }
        }
}

TEST_F(SlicedList, APeriodOfUpToAMonthIsOneReadAndALongOneShowsItsNewestFirst) {
    page("pos_sales");
    page_->setPeriod(kMonth.from, kMonth.to);
    EXPECT_FALSE(page_->loading());
    expectSameRows(page_->list().rows(), whole("pos_sales", kMonth));

    page_->setPeriod(kFive.from, kFive.to);
    ASSERT_TRUE(page_->loading());
    auto* text = page_->findChild<QLabel*>("docList.loading");
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(text->text().startsWith("Reading earlier entries... ")) << text->text().toStdString();
    const Rows all = whole("pos_sales", kFive);
    ASSERT_GE(page_->list().rows().size(), 4);
    EXPECT_LT(page_->list().rows().size(), all.size());
    // What is read so far is the newest part of the list, totals and all.
    expectSameRows(page_->list().rows(), all.mid(0, page_->list().rows().size()));
    const QStringList entries = shown().filter(QRegularExpression("^Entries "));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_NE(entries.first(), "Entries " + QString::number(all.size()));
    untilLoaded();
    EXPECT_FALSE(text->isVisible());
    expectSameRows(page_->list().rows(), all);
}

TEST_F(SlicedList, ASearchTypedWhileReadingEndsAsTypedAfter) {
    for (const QString typed : {"pos-a-0001", "2,4", "jun-2023"}) {
        SCOPED_TRACE(typed.toStdString());
        page("pos_sales");
        page_->setPeriod(kFive.from, kFive.to);
        turns(3);
        ASSERT_TRUE(page_->loading());
        search()->setText(typed.left(3));
        turns(2);
        search()->setText(typed);
        turns(2);
        page_->findChild<QPushButton*>("docList.showVoid")->setChecked(true);
        untilLoaded();
        const QStringList during = shown();

        page("pos_sales");
        page_->setPeriod(kFive.from, kFive.to);
        untilLoaded();
        page_->findChild<QPushButton*>("docList.showVoid")->setChecked(true);
        search()->setText(typed);
        EXPECT_EQ(during, shown());
        EXPECT_GT(page_->table()->model()->rowCount(), 2);
    }
}

TEST_F(SlicedList, AReloadOrAnotherPeriodWhileReadingStartsAgainAndClosingStopsIt) {
    page("pos_sales");
    page_->setPeriod(kFive.from, kFive.to);
    turns(5);
    ASSERT_TRUE(page_->loading());
    page_->reload();
    turns(3);
    page_->reload();
    untilLoaded();
    expectSameRows(page_->list().rows(), whole("pos_sales", kFive));

    page_->setPeriod(kFive.from, kFive.to);
    turns(5);
    page_->setPeriod(kYear.from, kYear.to);
    untilLoaded();
    expectSameRows(page_->list().rows(), whole("pos_sales", kYear));

    page_->setPeriod(kFive.from, kFive.to);
    turns(5);
    ASSERT_TRUE(page_->loading());
    delete page_;
    turns(20);  // the slices it still owed are never read
    EXPECT_FALSE(page_);
}

TEST_F(SlicedList, APostingMadeWhileReadingIsListed) {
    page("pos_sales");
    page_->setPeriod(kFive.from, kFive.to);
    turns(5);
    ASSERT_TRUE(page_->loading());
    // One into the days read already, one into those still to be read.
    const QString newest = bill("2025-12-31", 1);
    const QString oldest = bill("2021-01-02", 2);
    app->refresh();
    untilLoaded();
    const Rows all = whole("pos_sales", kFive);
    expectSameRows(page_->list().rows(), all);
    QStringList ids;
    for (const Row& r : page_->list().rows()) ids << r.text("id");
    EXPECT_TRUE(ids.contains(newest));
    EXPECT_TRUE(ids.contains(oldest));
}

}  // namespace
