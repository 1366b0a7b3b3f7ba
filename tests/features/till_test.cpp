// The till: opening from the counter's card, the figures of the open till,
// counting the drawer and closing short, over or even.
#include "features/pos/till_page.h"

#include "core/app.h"
#include "core/messages.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/row_table.h"
#include "data/factory.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this through the namespace of QString, the global one; inside the unnamed
// namespace below, failed comparisons would not pick it up.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Money is held in hundredths of a rupee throughout: 500000 is shown as Rs 5,000.
class TillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Set before App is built, so that whatever reads the clock from the start gets the test's
        // time. Only a pointer is handed over, hence the reset to null in TearDown().
        setClock(&clock);
        app = std::make_unique<App>(AppDb::open(tmp.filePath("t.db")), tmp.filePath("backups"));
        b = std::make_unique<UnitBuilder>(app->db());
        b->setUpUnit();
        const QString item = app->factory().saveMaster(
            "items", Row{{"name", "Shirt"}, {"category_id", b->category("Tops")}, {"segment", "gents"},
                         {"retail_price", qint64(100000)}});
        shirt = app->factory().variant(item, b->size("M"), b->color("Red"), QString("111"));
        app->factory().adjustStock({.stock = "ready", .location = b->godam(), .variant = shirt, .qty = 50,
                                    .value = 2000000, .reason = "opening", .date = "2025-01-02"});
        root = std::make_unique<QWidget>();
        root->resize(1280, 720);
        app->attachTo(root.get());
        root->show();
    }
    void TearDown() override {
        // Widgets waiting in deleteLater() go first, while root and app still exist. Then root
        // goes before app, because the pages under it were built with a reference to app.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        root.reset();
        b.reset();
        app.reset();
        setClock(nullptr);
    }
    // A counter bill of that many pieces paid with these parts.
    QString sell(qint64 pieces, QList<Pay> pays) {
        // The price is fixed at 100000 a piece, so the parts in pays have to add up to pieces
        // times that: 12 pieces need 1200000, and a return of one needs -100000 over its parts.
        Factory::PosSaleArgs a;
        a.date = "2025-01-06";
        a.lines = {SaleLine{shirt, pieces, 100000, 0}};
        a.locationId = b->godam();
        a.pays = pays;
        return app->factory().posSale(a);
    }
    TillPage* page() {
        // root is the parent and deletes the page, so the pointer is good until TearDown().
        auto* p = new TillPage(*app, root.get());
        p->resize(root->size());
        p->show();
        return p;
    }
    QString message() { return MessageBar::of(root.get())->text(); }
    // The inputs stand in the order of noteDenominations(), so note must be one of its values; for
    // another, indexOf() gives -1, which is no valid index.
    static void type(CloseTillDialog* d, int note, const QString& count) {
        const int at = noteDenominations().indexOf(note);
        QTest::keyClicks(d->noteInputs()[at], count);
    }

    // Declared first and so destroyed last, after the database inside it is done with.
    QTemporaryDir tmp;
    TickingClock clock{QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<App> app;
    std::unique_ptr<UnitBuilder> b;
    std::unique_ptr<QWidget> root;
    QString shirt;
};

TEST_F(TillTest, OpenTillCardOpensOnceWithTypedOrEmptyCash) {
    int opened = 0;
    auto* card = new OpenTillCard(*app, [&] { ++opened; }, root.get());
    card->show();
    // Enter on the empty input opens the till with 0. The second try, by the button and with 12.5
    // typed, is refused and must not run the callback again.
    QTest::keyClick(card->input(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(app->factory().currentShift()->integer("opening_cash"), 0);
    QTest::keyClicks(card->input(), "12.5");
    QTest::mouseClick(card->startButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(message(), "The till is already open.");

    // The till is closed directly in the database, so that an open till cannot be why the button
    // is disabled after the sign-in below.
    app->db().tx([&] { app->db().update("pos_shifts", app->factory().currentShift()->text("id"),
                                        Row{{"closed_at", "2025-01-06T10:00:00.000000Z"}}); });
    b->signInAs("Store Keeper");
    card->reload();
    EXPECT_FALSE(card->startButton()->isEnabled());
}

TEST_F(TillTest, FiguresOfTheOpenTillCountOnlyLiveBills) {
    app->factory().openTill("2025-01-06", 500000);
    sell(12, {{"cash", 1200000, {}}});
    sell(3, {{"cash", 300000, {}}});
    // One return paid back in two parts: the cash half is a figure of its own, while the card half
    // is taken off the card sales, 200000 - 50000 = 150000.
    sell(-1, {{"cash", -50000, {}}, {"card", -50000, {}}});
    sell(2, {{"card", 200000, {}}});
    const QString voided = sell(1, {{"cash", 100000, {}}});
    app->factory().voidDoc("sales", voided);

    TillPage* p = page();
    EXPECT_FALSE(p->noTillLabel()->isVisibleTo(p));
    EXPECT_EQ(p->figure("Opening cash")->text(), "Rs 5,000");
    EXPECT_EQ(p->figure("Cash sales")->text(), "Rs 15,000");
    EXPECT_EQ(p->figure("Cash refunds")->text(), "Rs -500");
    // Opening 500000 plus cash sales 1500000 less the refund of 50000 makes 1950000. The voided
    // 100000 is in none of the figures.
    EXPECT_EQ(p->figure("Cash that should be in the drawer")->text(), "Rs 19,500");
    EXPECT_EQ(p->figure("Card sales (not in drawer)")->text(), "Rs 1,500");
}

TEST_F(TillTest, ClosesShortWithRemarksThenEvenWithout) {
    app->factory().openTill("2025-01-06", 500000);
    const QString tillId = app->factory().currentShift()->text("id");
    sell(1, {{"cash", 100000, {}}});  // 6,000 rupees expected

    TillPage* p = page();
    p->closeTill();
    CloseTillDialog* d = p->dialog();
    ASSERT_TRUE(d);
    // 5000 + 8 x 100 + 2 x 50 = 5900 rupees, 100 less than expected.
    type(d, 5000, "1");
    type(d, 100, "8");
    type(d, 50, "2");
    QTest::keyClicks(d->coinsInput(), "x");  // refused by the filter
    EXPECT_TRUE(d->coinsInput()->text().isEmpty());
    EXPECT_EQ(d->counted(), 590000);
    EXPECT_EQ(d->stateLabel()->text(), "Short: Rs 100");
    // With a difference and no remarks the click only shows the error; the till stays open and the
    // same dialog goes on.
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    EXPECT_EQ(d->errorBox()->text(), "Write the reason for the difference.");
    EXPECT_TRUE(app->factory().currentShift());

    QTest::keyClicks(d->remarksInput(), "  change given twice ");
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(app->factory().currentShift());
    EXPECT_EQ(message(), "Till closed. Cash short by Rs 100.");
    const Row closed = app->db().get("pos_shifts", tillId);
    EXPECT_EQ(closed.integer("expected_cash"), 600000);
    EXPECT_EQ(closed.integer("closing_cash"), 590000);
    EXPECT_EQ(closed.text("notes"), "change given twice");
    // Only the difference is posted, 600000 - 590000 = 10000, once on each side.
    EXPECT_EQ(journalOf(app->db(), tillId), (QStringList{"1000 C10000", "5400 D10000"}));
    EXPECT_TRUE(p->noTillLabel()->isVisibleTo(p));
    ASSERT_EQ(p->table()->model()->rowCount(), 1);
    EXPECT_EQ(p->table()->model()->index(0, 6).data().toString(), "-100");

    // The next till counts even: no remarks needed, no journal.
    app->factory().openTill("2025-01-06", 200000);
    // Read while the till is open, since currentShift() is empty once it has closed.
    const QString second = app->factory().currentShift()->text("id");
    // This till was opened through the factory and not from the page, so the page loads it before
    // closing.
    p->reload();
    p->closeTill();
    d = p->dialog();
    ASSERT_TRUE(d);
    type(d, 1000, "2");
    EXPECT_EQ(d->stateLabel()->text(), "Cash is correct");
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    EXPECT_EQ(message(), "Till closed. Cash is correct.");
    EXPECT_TRUE(journalOf(app->db(), second).isEmpty());
    EXPECT_EQ(p->table()->model()->rowCount(), 2);
}

// A bill paid while the closing dialog is open counts: the drawer counted
// against the figure the dialog opened with is short by that bill and needs
// its reason; a drawer that holds the bill closes as correct.
TEST_F(TillTest, ClosingComparesWithTheExpectedCashOfThatMoment) {
    app->factory().openTill("2025-01-06", 500000);
    const QString tillId = app->factory().currentShift()->text("id");
    TillPage* p = page();
    p->closeTill();
    CloseTillDialog* d = p->dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->expected(), 500000);
    // Paid after the dialog took its expected figure of 500000, which the label goes on using
    // until the button is clicked.
    sell(1, {{"cash", 100000, {}}});
    type(d, 1000, "5");
    EXPECT_EQ(d->stateLabel()->text(), "Cash is correct");  // as the dialog opened
    // The click reads the expected cash anew: 500000 counted against 600000 is short by 100000.
    // The refusal also brings the dialog's own figures up to date, so the reason is written
    // against the right difference.
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    EXPECT_EQ(d->errorBox()->text(), "Write the reason for the difference.");
    EXPECT_TRUE(app->factory().currentShift());
    EXPECT_EQ(d->expected(), 600000);
    EXPECT_EQ(d->stateLabel()->text(), "Short: Rs 1,000");
    EXPECT_EQ(d->findChild<QLabel*>("till.expected")->text(), "Expected: Rs 6,000");

    QTest::keyClicks(d->remarksInput(), "bill paid while counting");
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(app->factory().currentShift());
    EXPECT_EQ(message(), "Till closed. Cash short by Rs 1,000.");
    EXPECT_EQ(app->db().get("pos_shifts", tillId).integer("expected_cash"), 600000);

    // The reverse case: the dialog opens expecting 0, the bill adds 100000, and one note of 1000
    // matches that at the click, so no remarks are asked for.
    app->factory().openTill("2025-01-06", 0);
    p->reload();
    p->closeTill();
    d = p->dialog();
    ASSERT_TRUE(d);
    sell(1, {{"cash", 100000, {}}});
    type(d, 1000, "1");
    QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(app->factory().currentShift()) << d->errorBox()->text().toStdString();
    EXPECT_EQ(message(), "Till closed. Cash is correct.");
}

TEST(TillTexts, CountingAndMessages) {
    // Counts go by position, largest note first: one 5000, two 100 and three 10, plus 12.50 in
    // coins, make 524250. Empty text and the x count as zero.
    EXPECT_EQ(countedCash({"1", "", "x", "2", "", "", "3"}, "12.5"), 500000 + 20000 + 3000 + 1250);
    EXPECT_EQ(tillStateText(10000), "Over: Rs 100");
    EXPECT_EQ(tillClosedMessage(10000), "Till closed. Cash over by Rs 100.");
    // The minus sign turns into the word short, and decimals appear because the amount is not in
    // whole rupees.
    EXPECT_EQ(tillClosedMessage(-123450), "Till closed. Cash short by Rs 1,234.50.");
}

}  // namespace
