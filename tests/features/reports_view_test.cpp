// The reports page and the report view: date modes, options and name
// pickers, the body for one or several sections, printing and rights.
#include "core/registry.h"
#include "features/reports/report_catalogue.h"
#include "features/reports/report_table.h"
#include "features/reports/report_view.h"
#include "features/reports/reports_page.h"

#include "core/app.h"
#include "core/messages.h"
#include "core/pdf/background_layout.h"
#include "core/picker.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "data/clock.h"
#include "support/auth_fixture.h"
#include "support/app_fixture.h"
#include "support/fake_print_service.h"
#include "support/journal_seed.h"

#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test runs against the App that took over the seeded database, on a fixed day and with a
// print service that keeps its jobs in a list for the test to read. Views are children of root, so
// several can be open in one test.
class ReportsViewTest : public AppFixture {
protected:
    void SetUp() override {
        unit = std::make_unique<SeededUnit>();
        openDb(std::move(unit->db));
        // A fatal failure inside openDb ends that function and not this one, so it is checked here
        // before app is used.
        if (HasFatalFailure()) return;
        // The clock is fixed before the first view is built, because a view takes its starting
        // dates from today: 20 January gives the period from 1 to 20 January.
        setClock(&clock);
        attachRoot({1280, 720}, false);
        app->registry().setPrintService(&printer);
    }
    // The windows that read the App go first, then the unit, then the base. The clock pointer is
    // cleared at the end, since clock is a member of this object and must not stay installed after
    // it.
    void TearDown() override {
        closeWindows();
        unit.reset();
        AppFixture::TearDown();
        setClock(nullptr);
    }
    ReportView* view(const QString& key, std::optional<QString> choice = std::nullopt,
                     std::optional<QString> from = std::nullopt, std::optional<QString> to = std::nullopt,
                     bool page = false) {
        // Owned by root, not by the caller. An omitted date or option is passed on as empty, so
        // the view picks its own.
        auto* v = new ReportView(*app, reportOf(key), page, choice, from, to, root.get());
        v->resize(1280, 720);
        return v;
    }
    // Signs in a user whose role may view reports, and print them when asked.
    void signInReader(bool print) {
        // The role and the user share this name, and it differs with the print right, so one test
        // can sign in both kinds of reader one after the other.
        const QString name = print ? "Printer" : "Reader";
        app->db().tx([&] {
            const QString role = app->db().insert("roles", Row{{"name", name}});
            app->db().insert("role_permissions", Row{{"role_id", role}, {"module", "REPORTS"},
                                                     {"can_view", qint64(1)}, {"can_print", qint64(print ? 1 : 0)}});
        });
        authfix::signInAs(app->db(), name, name.toLower());
    }

    FixedClock clock{QDateTime(QDate(2025, 1, 20), QTime(10, 0))};
    std::unique_ptr<SeededUnit> unit;
    FakePrintService printer;
};

TEST_F(ReportsViewTest, DateModesStartWhereTheyShould) {
    struct Case {
        const char* key;
        bool from, to;
        const char* toLabel;
        int quickButtons;
    };
    const Case cases[] = {
        {"sales_items", true, true, "To", 3},
        {"receivables", false, true, "As of", 0},
        {"stock_value", false, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ReportView* v = view(c.key);
        EXPECT_EQ(v->fromField() != nullptr, c.from);
        EXPECT_EQ(v->toField() != nullptr, c.to);
        if (v->toField()) EXPECT_EQ(v->toField()->label(), c.toLabel);
        EXPECT_EQ(v->button("Today") != nullptr, c.quickButtons > 0);
        // The state holds both dates even where the view shows no field for them: stock_value has
        // neither field and still runs from 1 to 20 January.
        EXPECT_EQ(v->state().from(), "2025-01-01");
        EXPECT_EQ(v->state().to(), "2025-01-20");
        EXPECT_EQ(v->state().args().from, "2025-01-01");
    }
    // The first option is selected, and opened from the daybook the view
    // keeps the day and the choice it was given.
    ReportView* items = view("sales_items");
    EXPECT_EQ(items->state().choice().value_or(""), "all");
    ASSERT_EQ(items->choiceButtons().size(), 4);
    EXPECT_TRUE(items->choiceButtons()[0]->isChecked());
    ReportView* day = view("sales_items", QString("credit"), unit->day2, unit->day2);
    // Credit is the third of the four options, so button 2 is the checked one. When both ends are
    // the same day, the subtitle gives that date once.
    EXPECT_TRUE(day->choiceButtons()[2]->isChecked());
    EXPECT_EQ(day->state().subtitle(app->reports()), "07-Jan-2025   |   Credit");
    EXPECT_EQ(day->table()->model()->rowCount(), 2);  // one row and the Total row
}

TEST(ReportViewState, QuickPeriods) {
    struct Case {
        QDate today;
        void (ReportViewState::*press)();
        const char* from;
        const char* to;
    };
    // The rows probe the uneven lengths of months: from 31 March the last month must end on 28
    // February, or on the 29th in the leap year 2024, and from January it must step back into
    // December of the year before.
    const Case cases[] = {
        {QDate(2026, 1, 15), &ReportViewState::lastMonth, "2025-12-01", "2025-12-31"},
        {QDate(2025, 3, 31), &ReportViewState::lastMonth, "2025-02-01", "2025-02-28"},
        {QDate(2024, 3, 31), &ReportViewState::lastMonth, "2024-02-01", "2024-02-29"},
        {QDate(2025, 3, 31), &ReportViewState::thisMonth, "2025-03-01", "2025-03-31"},
        {QDate(2025, 3, 31), &ReportViewState::today, "2025-03-31", "2025-03-31"},
    };
    for (const Case& c : cases) {
        // The clock lives for one pass of the loop, so it is taken out again at the end of the
        // pass, before it is destroyed. The state starts in 2020, so a press that left either date
        // alone would show.
        FixedClock clock(QDateTime(c.today, QTime(10, 0)));
        setClock(&clock);
        ReportViewState s(reportOf("sales_items"), std::nullopt, QString("2020-01-01"), QString("2020-01-02"));
        (s.*c.press)();
        EXPECT_EQ(s.from(), c.from) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(s.to(), c.to);
        setClock(nullptr);
    }
}

TEST_F(ReportsViewTest, QuickButtonsRebuildTheReport) {
    ReportView* v = view("sales_items", std::nullopt, QString("2025-01-06"), QString("2025-01-08"));
    EXPECT_FALSE(v->table()->isEmptyShown());
    QTest::mouseClick(v->button("This Month"), Qt::LeftButton);
    EXPECT_EQ(v->fromField()->value(), "2025-01-01");
    // Last Month counts from today and not from the period on screen, so 20 January 2025 gives
    // December 2024, where nothing was sold. An empty result shows its own text and cannot be
    // printed.
    QTest::mouseClick(v->button("Last Month"), Qt::LeftButton);
    EXPECT_EQ(v->state().to(), "2024-12-31");
    EXPECT_TRUE(v->table()->isEmptyShown());
    EXPECT_EQ(v->table()->emptyText(), "Nothing found for this selection.");
    EXPECT_FALSE(v->printButton()->isEnabled());
}

TEST_F(ReportsViewTest, LedgerWaitsForARequiredName) {
    ReportView* v = view("customer_ledger", std::nullopt, unit->day1, unit->day3);
    ASSERT_NE(v->picker(), nullptr);
    EXPECT_TRUE(v->picker()->isRequired());
    EXPECT_TRUE(v->picker()->label().endsWith(" *")) << v->picker()->label().toStdString();
    ASSERT_NE(v->messageLabel(), nullptr);
    EXPECT_EQ(v->messageLabel()->text(), "Select a name to see the ledger.");
    EXPECT_EQ(v->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(v->printButton()->isEnabled());

    // Calls the picker's handler as a choice by the user would; the view then drops the message
    // label and puts the table in its place.
    v->picker()->onChange(unit->bilal);
    EXPECT_EQ(v->messageLabel(), nullptr);
    ASSERT_NE(v->table(), nullptr);
    EXPECT_FALSE(v->picker()->hasClearButton());
    EXPECT_TRUE(v->printButton()->isEnabled());
    EXPECT_EQ(v->totals()->items().value(0).second, "Rs 25 (we have to receive)");
    // A required picker cannot be cleared.
    v->picker()->onChange(std::nullopt);
    // The empty choice is ignored and the customer picked before stays, so the state does not go
    // back to having no name.
    EXPECT_EQ(v->state().party().value_or(""), unit->bilal);
}

TEST_F(ReportsViewTest, MaterialStockIgnoresTheCategory) {
    const QString cat = app->db().scalar("SELECT category_id FROM items WHERE id = ?", {unit->shirt}).toString();
    ReportView* v = view("stock_value");
    v->picker()->onChange(cat);
    EXPECT_EQ(v->state().args().party.value_or(""), cat);
    QTest::mouseClick(v->choiceButtons()[1], Qt::LeftButton);  // Cut Goods
    EXPECT_EQ(v->state().subtitle(app->reports()),
              "As of 20-Jan-2025   |   Cut Goods   |   Category: " +
                  app->db().get("categories", cat).text("name"));
    QTest::mouseClick(v->choiceButtons()[2], Qt::LeftButton);  // Material
    // The Material option hides the picker and leaves the category out of args and subtitle, yet
    // the view remembers it: going back to Ready Goods applies it again without a new choice.
    EXPECT_TRUE(v->picker()->isHidden());
    EXPECT_FALSE(v->state().args().party);
    EXPECT_EQ(v->state().subtitle(app->reports()), "As of 20-Jan-2025   |   Material");
    QTest::mouseClick(v->choiceButtons()[0], Qt::LeftButton);  // Ready Goods again
    EXPECT_FALSE(v->picker()->isHidden());
    EXPECT_EQ(v->state().args().party.value_or(""), cat);
}

TEST_F(ReportsViewTest, SeveralSectionsShowAsCards) {
    ReportView* v = view("profit_loss", std::nullopt, unit->day1, unit->day3, true);
    // With several sections each card has a table of its own, and the view's single table is null.
    EXPECT_EQ(v->table(), nullptr);
    ASSERT_EQ(v->sectionCards().size(), 3);
    EXPECT_EQ(v->totals()->items().size(), 2);
    // A section without rows says so.
    ReportView* early = view("profit_loss", std::nullopt, QString("2024-01-01"), QString("2024-01-02"));
    ASSERT_EQ(early->sectionCards().size(), 3);
    EXPECT_EQ(early->sectionCards()[0]->table(), nullptr);
    bool said = false;
    for (QLabel* l : early->sectionCards()[0]->findChildren<QLabel*>()) said = said || l->text() == "Nothing in this period.";
    EXPECT_TRUE(said);
    // The Total row is bold on a tinted background.
    RowTableModel* m = v->sectionCards()[0]->table()->model();
    const QModelIndex total = m->index(m->rowCount() - 1, 0);
    EXPECT_EQ(m->data(total, Qt::DisplayRole).toString(), "Total");
    EXPECT_TRUE(m->data(total, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(m->data(total, Qt::FontRole).value<QFont>().bold());
    // The role may carry a vertical flag as well, so the bit for right alignment is masked out
    // before the comparison.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
}

TEST_F(ReportsViewTest, PrintHandsThePdfToThePrintService) {
    ReportView* v = view("cash_book", QString("1010"), unit->day2, unit->day3);
    ASSERT_TRUE(v->printButton()->isEnabled());
    QTest::mouseClick(v->printButton(), Qt::LeftButton);
    ASSERT_EQ(printer.jobs.size(), 1);
    EXPECT_TRUE(printer.jobs[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(printer.jobs[0].name, "Cash Book");
    EXPECT_FALSE(printer.jobs[0].direct);
    EXPECT_EQ(printer.jobs[0].format, PrintFormat::a4);
    EXPECT_EQ(v->state().subtitle(app->reports()), "07-Jan-2025 to 08-Jan-2025   |   Bank");
}

// A print through the dialog's "print to file", cancelled on its progress
// (which shows at once here): nothing reaches the print service and no file
// is written; the next print writes the file whole.
TEST_F(ReportsViewTest, ACancelledPrintLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cash.pdf");
    // Records the job through the base and then writes the PDF to path, so a missing file goes
    // with a service that was not reached.
    struct ToFile : FakePrintService {
        QString path;
        void printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& name, PrintFormat f) override {
            FakePrintService::printWithDialog(parent, pdf, name, f);
            QFile out(path);
            if (out.open(QIODevice::WriteOnly)) out.write(pdf);
        }
    } toFile;
    toFile.path = path;
    app->registry().setPrintService(&toFile);
    printing::setProgressDelay(0);
    struct CancelOnShow : QObject {
        bool cancel = true;
        int shown = 0;
        // Installed on the application, the filter sees the events of other objects and picks out
        // the moment the dialog named print.progress is shown. The click comes while print() is
        // still running, as a user's would. Returning false lets the event go on to the dialog.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->objectName() == "print.progress") {
                ++shown;
                if (QPushButton* b = static_cast<QWidget*>(o)->findChild<QPushButton*>(); b && cancel) b->click();
            }
            return false;
        }
    } canceller;
    qApp->installEventFilter(&canceller);
    ReportView* v = view("cash_book", QString("1010"), unit->day1, unit->day3);
    EXPECT_FALSE(v->print());
    EXPECT_EQ(canceller.shown, 1);
    EXPECT_TRUE(toFile.jobs.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(v->printButton()->isEnabled());

    canceller.cancel = false;
    EXPECT_TRUE(v->print());
    qApp->removeEventFilter(&canceller);
    // The delay is not tied to this view and would slow or speed later prints, so it is put back
    // here, ahead of the first ASSERT, which could leave the test early.
    printing::setProgressDelay(500);
    ASSERT_EQ(toFile.jobs.size(), 1);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), toFile.jobs[0].pdf);
    EXPECT_TRUE(toFile.jobs[0].pdf.startsWith("%PDF"));
}

TEST_F(ReportsViewTest, PrintRightAndPrintFailure) {
    signInReader(false);
    ReportView* denied = view("cash_book", std::nullopt, unit->day1, unit->day3);
    EXPECT_FALSE(denied->printButton()->isEnabled());
    // The right is checked in print() itself as well as on the button, so calling it directly
    // sends nothing.
    EXPECT_FALSE(denied->print());
    EXPECT_TRUE(printer.jobs.isEmpty());

    signInReader(true);
    struct Failing : FakePrintService {
        void printWithDialog(QWidget*, const QByteArray&, const QString&, PrintFormat) override {
            throw std::runtime_error("no paper");
        }
    } failing;
    app->registry().setPrintService(&failing);
    ReportView* v = view("cash_book", std::nullopt, unit->day1, unit->day3);
    // The exception from the service stops in print(), which returns false and puts the text on
    // the message bar of its window. For this std::runtime_error the bar puts "Unexpected error"
    // in front of the exception's own text.
    EXPECT_FALSE(v->print());
    MessageBar* bar = MessageBar::of(v->window());
    EXPECT_EQ(bar->text(), "Printing failed: Unexpected error: no paper");
    EXPECT_TRUE(bar->isError());
}

TEST_F(ReportsViewTest, ViewFollowsChangeNotices) {
    ReportView* v = view("recoveries", std::nullopt, unit->day1, unit->day3);
    root->show();
    v->show();
    EXPECT_EQ(v->data().sections[0].rows.size(), 1);
    // Written straight to the database through the unit, so the view learns of it from the change
    // notice: 1 row before, 2 after.
    unit->seed.payment("customer_receipt", unit->day3, 700, unit->bilal);
    changeNotice();
    EXPECT_EQ(v->data().sections[0].rows.size(), 2);
}

TEST_F(ReportsViewTest, ReportsPageOpensEachReport) {
    ReportsPage page(*app, root.get());
    for (const Rep& r : reports()) ASSERT_NE(page.card(r.key), nullptr) << r.key.toStdString();
    page.resize(1280, 720);
    page.show();
    QTest::mouseClick(page.card("sales_summary"), Qt::LeftButton);
    ASSERT_NE(page.openedPage(), nullptr);
    const QLabel* title = page.openedPage()->findChild<QLabel*>("report.title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Sale Summary");
    ReportView* v = page.openedPage()->findChild<ReportView*>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->state().choice().value_or(""), "day");
    QTest::keyClick(page.openedPage(), Qt::Key_Escape);
    // An object given to deleteLater goes when its DeferredDelete event is handled. No event loop
    // runs here, so the pending ones are sent by hand before the page is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.openedPage(), nullptr);
}

TEST_F(ReportsViewTest, Screenshots) {
    auto* page = new ReportsPage(*app, root.get());
    page->resize(1280, 720);
    page->show();
    // Lets the pending layout and paint events run before the grab. The files have fixed names in
    // /tmp, so each run replaces the ones before.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->grab().save("/tmp/reports_page.png"));
    ReportView* v = view("sales_items", std::nullopt, unit->day1, unit->day3);
    v->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(v->grab().save("/tmp/reports_view.png"));
    ReportView* pl = view("profit_loss", std::nullopt, unit->day1, unit->day3, true);
    pl->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pl->grab().save("/tmp/reports_profit_loss.png"));
}

}  // namespace
