// The party balance pages and their ledgers, over postings of the engine.
#include "core/registry.h"
#include "features/stock/balances_page.h"

#include "core/app.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/row_table.h"
#include "data/factory.h"
#include "support/app_fixture.h"
#include "support/auth_fixture.h"
#include "support/unit_builder.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The fixture holds one unit with customers, suppliers and workers whose balances cover each sign
// and zero. The clock stands at 20 January 2025, so the ledger's default period runs from 1 to 20
// January. Seeded openings fall before that period and seeded payments inside it, and the expected
// rows of the tests depend on this split.
class BalancesTest : public UnitFixture {
protected:
    BalancesTest() : UnitFixture(QDateTime(QDate(2025, 1, 20), QTime(9, 0), Qt::UTC)) {}
    void SetUp() override {
        UnitFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the seeding would go on with a half-built unit.
        if (HasFatalFailure()) return;
        attachRoot({1280, 720}, false);
        seed();
    }
    void TearDown() override {
        UnitFixture::TearDown();
    }

    // Amounts are in hundredths: 500000 shows as 5,000. On account 1100 a positive amount is owed
    // by the party and a negative one is his advance; on 2000 and 2100 a positive amount is owed
    // to the party. The default date lies before January, so the amount reaches the ledger through
    // its Opening line and not as a row of its own.
    void opening(const QString& account, qint64 amount, const QString& party, const QString& date = "2024-12-20") {
        f().openingBalance({.account = account, .amount = amount, .date = date, .party = party});
    }
    // Returns the id of the payment, which voidDoc needs later. The default date lies inside the
    // ledger's default period, so the payment gets its own row there.
    QString pay(const QString& kind, qint64 amount, const QString& party, const QString& date = "2025-01-10") {
        return f().payment({.amount = amount, .date = date, .kind = kind, .party = party});
    }

    // Customers: Bilal owes 3,500; Kamran paid 2,000 in advance; Zain is
    // settled. Suppliers: we owe Mills 5,000; Looms was paid 100 ahead.
    // Workers: Aslam 4,000 due less a 1,000 advance; Babar only an
    // advance of 500; Chand inactive and settled; Dawood inactive with an
    // advance of 250.
    void seed() {
        bilal = b->customer("Bilal");
        kamran = b->customer("Kamran");
        zain = b->customer("Zain");
        // 500000 less the receipt of 150000 leaves 350000, shown as 3,500.
        opening("1100", 500000, bilal);
        pay("customer_receipt", 150000, bilal);
        opening("1100", -200000, kamran);
        // Opening and receipt cancel to 0, so Zain must be missing from the customer page.
        opening("1100", 100000, zain);
        pay("customer_receipt", 100000, zain);

        mills = b->supplier("Mills");
        looms = b->supplier("Looms");
        opening("2000", 800000, mills);
        pay("supplier_payment", 300000, mills);
        // Looms has no opening, so this payment alone turns the balance to -100.
        pay("supplier_payment", 10000, looms);

        aslam = b->worker("Aslam");
        babar = b->worker("Babar");
        chand = b->worker("Chand");
        dawood = b->worker("Dawood");
        // Wages due and advances stay two separate figures on the worker page, 4,000 and 1,000
        // here, and meet only in Net Due as 3,000.
        opening("2100", 400000, aslam);
        pay("staff_advance", 100000, aslam);
        pay("staff_advance", 50000, babar);
        pay("staff_advance", 25000, dawood);
        // Both are deactivated after the postings. Chand has no balance and drops off the page,
        // while Dawood's open advance of 250 keeps him on it.
        f().deactivateMaster("staff", chand);
        f().deactivateMaster("staff", dawood);
    }

    // The flags choose the page: workers gives the worker page whatever customers says in these
    // tests, otherwise customers picks customers over suppliers. The root is the parent and
    // deletes any page still alive at the end; a test may delete a page earlier, because a deleted
    // child takes itself off its parent.
    BalancesPage* page(bool workers, bool customers) {
        auto* p = new BalancesPage(*app, workers, customers, root.get());
        p->resize(root->size());
        return p;
    }
    // Reads the display text of each column of one row. The last column holds the buttons and has
    // no text, hence the empty string that ends each expected row.
    static QStringList cells(const BalancesPage* p, int row) {
        QStringList out;
        const RowTableModel* m = p->table()->model();
        for (int c = 0; c < m->columnCount(); ++c) out << m->index(row, c).data().toString();
        return out;
    }
    static QStringList column(const BalancesPage* p, int col) {
        QStringList out;
        const RowTableModel* m = p->table()->model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, col).data().toString();
        return out;
    }
    static QStringList headings(const BalancesPage* p) {
        QStringList out;
        const RowTableModel* m = p->table()->model();
        for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    // A disabled button gets " (off)" after its label, so one list comparison checks which buttons
    // exist, their order and whether they can be pressed.
    static QStringList labels(const QList<RowButton>& buttons) {
        QStringList out;
        for (const RowButton& b : buttons) out << b.label + (b.enabled ? "" : " (off)");
        return out;
    }
    // Looks for the dialog in the whole tree under the root and takes the last one, since dialogs
    // of earlier calls may still be there. The press is checked with EXPECT because ASSERT cannot
    // be used in a function that returns a value. The result is null when no dialog was found.
    LedgerDialog* openLedger(BalancesPage* p, int row) {
        EXPECT_TRUE(p->press(row, "Ledger"));
        auto dialogs = root->findChildren<LedgerDialog*>();
        return dialogs.isEmpty() ? nullptr : dialogs.last();
    }
    static QStringList ledgerRow(const LedgerDialog* d, int row) {
        QStringList out;
        const RowTableModel* m = d->table()->model();
        for (int c = 0; c < m->columnCount(); ++c) out << m->index(row, c).data().toString();
        return out;
    }
    // The role gets can_view and no other right, which is what takes the payment buttons away. It
    // bears the username as its name and is written before the sign-in that refers to it.
    void signInViewing(const QStringList& modules, const QString& username) {
        AppDb& db = app->db();
        db.tx([&] {
            const QString role = db.insert("roles", Row{{"name", username}});
            for (const QString& m : modules)
                db.insert("role_permissions", Row{{"role_id", role}, {"module", m}, {"can_view", qint64(1)}});
        });
        authfix::signInAs(db, username, username);
    }

    // Ids of the seeded parties, set in seed(). The payment form opener receives these ids, not
    // the names.
    QString bilal, kamran, zain, mills, looms, aslam, babar, chand, dawood;
};

TEST_F(BalancesTest, EachPageListsItsPartiesWithTotals) {
    struct Case {
        bool workers, customers;
        QString title;
        QStringList headings;
        QList<QStringList> rows;
        TotalItems totals;
    };
    // Totals add the signed balances: 3,500 - 2,000 = 1,500 for customers and 5,000 - 100 = 4,900
    // for suppliers. For workers the net of 3,000 - 500 - 250 = 2,250 agrees with 4,000 due less
    // 1,750 in advances. Mills stands before Looms, so suppliers do not come in order of name.
    const Case cases[] = {
        {false, true, "Customer Balances", {"Customer", "Phone", "Customer Owes", ""},
         {{"Bilal", "", "3,500", ""}, {"Kamran", "", "-2,000", ""}},
         {{"Customer Owes", "1,500"}}},
        {false, false, "Supplier Balances", {"Supplier", "Phone", "We Owe", ""},
         {{"Mills", "", "5,000", ""}, {"Looms", "", "-100", ""}},
         {{"We Owe", "4,900"}}},
        // Chand is inactive without any balance; Dawood stays for his advance.
        {true, false, "Worker Balances", {"Name", "Wages Due", "Advance", "Net Due", ""},
         {{"Aslam", "4,000", "1,000", "3,000", ""},
          {"Babar", "0", "500", "-500", ""},
          {"Dawood", "0", "250", "-250", ""}},
         {{"Wages Due", "4,000"}, {"Advance", "1,750"}, {"Net Due", "2,250"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        BalancesPage* p = page(c.workers, c.customers);
        EXPECT_EQ(p->frame()->title(), c.title);
        EXPECT_EQ(headings(p), c.headings);
        // Stops here on a wrong row count, so that the comparisons below do not run against a
        // table of another length.
        ASSERT_EQ(p->table()->model()->rowCount(), c.rows.size());
        for (int r = 0; r < c.rows.size(); ++r) EXPECT_EQ(cells(p, r), c.rows[r]);
        EXPECT_EQ(p->totals()->items(), c.totals);
        // Money columns are right-aligned, the name is not.
        const RowTableModel* m = p->table()->model();
        EXPECT_FALSE(m->columns()[0].numeric());
        // The worker page has no phone column, so its first money column is 1; on the other two
        // pages it is 2.
        EXPECT_TRUE(m->columns()[c.workers ? 1 : 2].numeric());
        delete p;
    }
}

TEST_F(BalancesTest, EmptyPagesSayWhyAndNamesArePlainText) {
    // At 9,000 this is the largest customer balance, and it is expected in the first row with its
    // tags as literal text.
    opening("1100", 900000, b->customer("<b>Kamran's</b>"));  // a name that looks like markup
    std::unique_ptr<BalancesPage> c(page(false, true));
    EXPECT_EQ(column(c.get(), 0), QStringList({"<b>Kamran's</b>", "Bilal", "Kamran"}));

    // A fresh unit without parties.
    QTemporaryDir other;
    // This second unit has its own database beside the fixture's. Locals go in reverse order, so
    // the widget and then the app are destroyed before the temporary directory that holds the
    // files.
    App empty(AppDb::open(other.filePath("e.db")), other.filePath("b"));
    UnitBuilder(empty.db()).setUpUnit();
    QWidget r2;
    empty.attachTo(&r2);
    for (const auto& [workers, customers, text] :
         {std::tuple{true, false, "No workers defined yet."}, std::tuple{false, true, "No customer owes anything."},
          std::tuple{false, false, "Nothing is owed to any supplier."}}) {
        // A page on the stack may have a parent here because it is destroyed at the end of each
        // turn, before r2 could delete it.
        BalancesPage p(empty, workers, customers, &r2);
        EXPECT_TRUE(p.table()->isEmptyShown());
        EXPECT_EQ(p.table()->emptyText(), text);
        // Sums over no rows still show, as 0.
        ASSERT_FALSE(p.totals()->items().isEmpty());
        for (const auto& item : p.totals()->items()) EXPECT_EQ(item.second, "0");
    }
}

TEST_F(BalancesTest, ButtonsFollowTheAddRightAndTheWagesDue) {
    std::unique_ptr<BalancesPage> w(page(true, false));
    EXPECT_EQ(labels(w->buttons(0)), QStringList({"Advance", "Pay Wages", "Ledger"}));        // Aslam
    EXPECT_EQ(labels(w->buttons(1)), QStringList({"Advance", "Pay Wages (off)", "Ledger"}));  // Babar
    // Babar has no wages due, only an advance, so the button is listed but disabled, and pressing
    // it must report false.
    EXPECT_FALSE(w->press(1, "Pay Wages"));
    std::unique_ptr<BalancesPage> c(page(false, true));
    EXPECT_EQ(labels(c->buttons(0)), QStringList({"Receive", "Ledger"}));
    std::unique_ptr<BalancesPage> s(page(false, false));
    EXPECT_EQ(labels(s->buttons(0)), QStringList({"Pay", "Ledger"}));

    // The three pages were built with the administrator's rights. One module for each page is
    // granted for viewing, and reload() must apply the new user's rights to pages that already
    // exist.
    signInViewing({"WAGES", "RECOVERY", "PAYMENT"}, "viewer");
    for (BalancesPage* p : {w.get(), c.get(), s.get()}) {
        p->reload();
        EXPECT_EQ(labels(p->buttons(0)), QStringList({"Ledger"}));
        // Pressing a label that is not among the row's buttons is refused with false as well.
        EXPECT_FALSE(p->press(0, "Advance"));
    }
}

TEST_F(BalancesTest, PayingFromThePageOpensTheFormForThePartyAndShowsTheNewBalance) {
    QStringList asked;
    // Stands in for the real payment form. It notes what the page asked for, then answers at once:
    // wages_payment counts as saved, every other kind as closed without saving.
    app->registry().setPaymentFormOpener([&](App& a, QWidget*, const QString& kind, const QString& partyId,
                             std::function<void(bool)> done) {
        asked << kind + " " + partyId;
        if (kind == "wages_payment") {  // saved
            // Posted before done(true), so the page can already read the new balance when it hears
            // of the save.
            a.factory().payment({.amount = 100000, .date = "2025-01-20", .kind = kind, .party = partyId});
            done(true);
        } else {
            done(false);
        }
    });
    root->show();
    BalancesPage* w = page(true, false);
    w->show();
    EXPECT_TRUE(w->press(0, "Advance"));
    // The advance was answered with false, so no message of a saved payment may appear for it.
    EXPECT_NE(MessageBar::of(root.get())->text(), "Payment saved.");
    EXPECT_TRUE(w->press(0, "Pay Wages"));
    EXPECT_EQ(asked, QStringList({"staff_advance " + aslam, "wages_payment " + aslam}));
    EXPECT_EQ(MessageBar::of(root.get())->text(), "Payment saved.");
    // 100000 of wages were paid: 4,000 due becomes 3,000, the advance stays at 1,000 and the net
    // falls from 3,000 to 2,000.
    EXPECT_EQ(cells(w, 0), QStringList({"Aslam", "3,000", "1,000", "2,000", ""}));

    // A real click on the tonal button of the customer page.
    BalancesPage* c = page(false, true);
    // In Qt a child added to a visible parent stays hidden until it is shown itself.
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    QTableView* view = c->table()->view();
    // Column 3 of the customer page is the one without a heading, which holds the buttons.
    const QModelIndex cell = view->model()->index(0, 3);
    // The buttons are drawn inside the cell and are no widgets of their own, so the place to click
    // is worked out from the cell's rectangle, the row's actions and the font. The first rectangle
    // belongs to Receive.
    const QList<QRect> places =
        RowActionsDelegate::actionRects(view->visualRect(cell), c->table()->model()->actions(0), view->fontMetrics());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, places[0].center());
    EXPECT_EQ(asked.last(), "customer_receipt " + bilal);

    // A form that answers after the page has gone does nothing more.
    std::function<void(bool)> late;
    // Keeps the callback instead of answering, so that it can be called after the page is deleted.
    app->registry().setPaymentFormOpener([&](App&, QWidget*, const QString&, const QString&, std::function<void(bool)> done) {
        late = std::move(done);
    });
    EXPECT_TRUE(c->press(0, "Receive"));
    delete c;
    // Nothing is compared afterwards: a callback that still used the deleted page would show
    // itself as a crash here.
    late(true);
}

TEST_F(BalancesTest, LedgerFromABalanceClosesAtThatBalance) {
    struct Case {
        bool workers, customers;
        QString title;
        QList<QStringList> rows;
        QString closing;
    };
    // The third column is debit and the fourth credit. Bilal goes from 5,000 Dr less 1,500 credit
    // to 3,500 Dr, and Mills from 8,000 Cr less 3,000 debit to 5,000 Cr. The Opening line bears
    // the first day of the period, not the date of the posting, and leaves both amount columns at
    // 0.
    const Case cases[] = {
        {false, true, "Ledger: Bilal",
         {{"01-Jan-2025", "Opening", "0", "0", "5,000 Dr"},
          {"10-Jan-2025", "Recovery  REC-A-00001", "0", "1,500", "3,500 Dr"}},
         "3,500 Dr"},
        {false, false, "Ledger: Mills",
         {{"01-Jan-2025", "Opening", "0", "0", "8,000 Cr"},
          {"10-Jan-2025", "Supplier Payment  SPY-A-00001", "3,000", "0", "5,000 Cr"}},
         "5,000 Cr"},
        // Wages due and advances net in one running balance: Cr is owed to him.
        {true, false, "Ledger: Aslam",
         {{"01-Jan-2025", "Opening", "0", "0", "4,000 Cr"},
          {"10-Jan-2025", "Advance  ADV-A-00001", "1,000", "0", "3,000 Cr"}},
         "3,000 Cr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        std::unique_ptr<BalancesPage> p(page(c.workers, c.customers));
        LedgerDialog* d = openLedger(p.get(), 0);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), c.title);
        // The period starts on the first of the current month and ends today, both by the fixed
        // clock.
        EXPECT_EQ(d->from(), "2025-01-01");
        EXPECT_EQ(d->to(), "2025-01-20");
        ASSERT_EQ(d->table()->model()->rowCount(), c.rows.size());
        for (int r = 0; r < c.rows.size(); ++r) EXPECT_EQ(ledgerRow(d, r), c.rows[r]);
        EXPECT_EQ(d->balanceLabel()->text(),
                  "Balance: " + c.closing + "   (Cr = we have to pay, Dr = we have to receive)");
        EXPECT_EQ(d->balanceLabel()->textFormat(), Qt::PlainText);
        d->close();
    }
}

TEST_F(BalancesTest, LedgerPeriodWithoutLinesShowsOnlyTheOpening) {
    std::unique_ptr<BalancesPage> p(page(false, true));
    LedgerDialog* d = openLedger(p.get(), 0);
    ASSERT_TRUE(d);
    // The receipt of 10 January now lies before the period, so it moves into the opening: 5,000 -
    // 1,500 = 3,500 Dr.
    d->setPeriod("2025-01-11", "2025-01-19");
    // The new period must also reach the date field the user sees.
    EXPECT_EQ(d->fromField()->value(), "2025-01-11");
    ASSERT_EQ(d->table()->model()->rowCount(), 1);
    EXPECT_EQ(ledgerRow(d, 0), QStringList({"11-Jan-2025", "Opening", "0", "0", "3,500 Dr"}));
    EXPECT_TRUE(d->balanceLabel()->text().startsWith("Balance: 3,500 Dr   ("));
    // Before anything was posted the balance is a plain 0.
    d->setPeriod("2024-01-01", "2024-01-31");
    EXPECT_EQ(ledgerRow(d, 0), QStringList({"01-Jan-2024", "Opening", "0", "0", "0"}));
    EXPECT_TRUE(d->balanceLabel()->text().startsWith("Balance: 0   ("));
    // Each opening starts again with the current month.
    d->close();
    LedgerDialog* again = openLedger(p.get(), 0);
    EXPECT_EQ(again->from(), "2025-01-01");
}

TEST_F(BalancesTest, VoidedLinesLeaveBalancesAndLedger) {
    std::unique_ptr<BalancesPage> p(page(false, true));
    // Another 500 received brings 3,500 down to 3,000 until the payment is voided.
    const QString extra = pay("customer_receipt", 50000, bilal, "2025-01-15");
    app->refresh();
    p->reload();
    EXPECT_EQ(cells(p.get(), 0)[2], "3,000");
    f().voidDoc("payments", extra);
    p->reload();
    EXPECT_EQ(cells(p.get(), 0)[2], "3,500");
    LedgerDialog* d = openLedger(p.get(), 0);
    // Only the opening and the receipt of 10 January remain. A voided payment leaves no row and no
    // reversing pair.
    EXPECT_EQ(d->table()->model()->rowCount(), 2);
}

TEST_F(BalancesTest, Screenshots) {
    // The theme is set on the whole application, so it stays in force beyond this test.
    theme::apply(*qApp);
    root->show();
    for (const auto& [workers, customers, file] :
         {std::tuple{false, true, "customers"}, std::tuple{true, false, "workers"},
          std::tuple{false, false, "suppliers"}}) {
        BalancesPage* p = page(workers, customers);
        p->show();
        // Puts the page above its siblings under the root.
        p->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        const QPixmap shot = p->grab();
        // A grabbed pixmap is measured in device pixels, so this size holds at a pixel ratio of 1.
        EXPECT_EQ(shot.size(), QSize(1280, 720));
        // The file name is fixed, so each run replaces the picture of the run before.
        EXPECT_TRUE(shot.save(QString("/tmp/stock_balances_%1.png").arg(file)));
        if (workers) {
            LedgerDialog* d = openLedger(p, 0);
            d->adjustSize();
            EXPECT_TRUE(d->grab().save("/tmp/stock_ledger.png"));
            d->close();
        }
        delete p;
    }
}

}  // namespace
