// The daybook: one day's figures, its lines and their reports, the cash and
// bank flows, moving between days and the day's print.
#include "core/registry.h"
#include "features/reports/daybook.h"
#include "features/reports/daybook_page.h"
#include "features/reports/report_view.h"

#include "core/app.h"
#include "core/widgets/layout_parts.h"
#include "data/clock.h"
#include "support/app_fixture.h"
#include "support/fake_print_service.h"
#include "support/journal_seed.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs each test on a freshly seeded journal, with the clock held on one day and a fake print
// service whose jobs can be looked at afterwards. The figures are reached by two routes:
// readDaybook returns the day as data, which line() and flow() make easy to compare, while
// DaybookPage is driven by clicks and asked what it shows. Amounts are whole paisa in the lines
// (2400) and rupees in the shown texts (24), so a change to the seed has to be carried into both.
class DaybookTest : public AppFixture {
protected:
    // The database is moved out of the seeded unit, but the unit itself stays alive because the
    // tests read day1 and day2 from it. A fatal failure inside openDb returns only from openDb,
    // hence the check before the app is used. The clock is set before the root is attached, so
    // nothing there is built on the real date.
    void SetUp() override {
        unit = std::make_unique<SeededUnit>();
        openDb(std::move(unit->db));
        if (HasFatalFailure()) return;
        setClock(&clock);
        attachRoot({1280, 720}, false);
        app->registry().setPrintService(&printer);
    }
    // Windows close first, while the app and the fixed clock still exist. The clock is a member of
    // this fixture, so the global pointer to it is cleared before the fixture is destroyed, and
    // only after the base has finished its own teardown.
    void TearDown() override {
        closeWindows();
        unit.reset();
        AppFixture::TearDown();
        setClock(nullptr);
    }
    // Searches the sections in order and returns the first line with this label, or nullptr. The
    // pointer leads into d, so d must outlive it; do not pass a temporary.
    static const DaybookLine* line(const DaybookDay& d, const QString& label) {
        for (const DaybookSection& s : d.sections)
            for (const DaybookLine& l : s.lines)
                if (l.label == label) return &l;
        return nullptr;
    }
    // Turns each row into its shown cells joined with "|". Empty cells keep their place: "Opening
    // balance|||983" is a label, nothing in, nothing out and a balance.
    static QStringList flow(const RepSection& s) {
        QStringList out;
        for (const Row& r : s.rows) {
            QStringList cells;
            for (const DocCol& c : s.columns) cells << c.show(r);
            out << cells.join("|");
        }
        return out;
    }

    FixedClock clock{QDateTime(QDate(2025, 1, 8), QTime(10, 0))};  // the third seeded day
    std::unique_ptr<SeededUnit> unit;
    FakePrintService printer;
};

TEST_F(DaybookTest, TheDaysFiguresAndTheirReports) {
    const DaybookDay d = readDaybook(*app, unit->day2);
    struct Case {
        const char* label;
        // Empty for a line that has no piece count at all, which is not the same as 0 pieces. In
        // the same way an empty choice means that the report opens without one, as for the wages
        // sheet.
        std::optional<qint64> pieces;
        qint64 amount;
        const char* key;
        std::optional<QString> choice;
    };
    const Case cases[] = {
        {"Cutting", 0, 0, "work_detail", QString("cutting")},
        {"POS / Cash Sale", 2, 2400, "sales_items", QString("pos")},
        {"Credit Sale", 4, 4000, "sales_items", QString("credit")},
        {"Sale Return", 0, 0, "sales_items", QString("return")},
        {"Recovery from Customers", std::nullopt, 1500, "recoveries", QString("list")},
        {"Wages Paid", std::nullopt, 500, "payments", QString("wages_payment")},
        {"Advance Deducted from Wages", std::nullopt, 300, "wages_sheet", std::nullopt},
        {"Advance Given", std::nullopt, 300, "payments", QString("staff_advance")},
        {"Supplier Payments", std::nullopt, 5000, "payments", QString("supplier_payment")},
        {"Owner Withdrawal", std::nullopt, 200, "payments", QString("owner_drawing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DaybookLine* l = line(d, c.label);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->pieces, c.pieces);
        EXPECT_EQ(l->amount, c.amount);
        EXPECT_EQ(l->reportKey, c.key);
        EXPECT_EQ(l->choice, c.choice);
    }
    QStringList titles;
    int lines = 0;
    for (const DaybookSection& s : d.sections) {
        titles << s.title;
        lines += s.lines.size();
    }
    EXPECT_EQ(titles, QStringList({"Work", "Sale & Purchase", "Payments"}));
    // The table above names ten lines; the count also notices a line that is added or dropped
    // outside it.
    EXPECT_EQ(lines, 15);

    // Cash: opening 1,000 - 10 - 7 from day 1, the day's lines by type, the
    // running balance ending on the closing balance.
    const QStringList cash = flow(d.cash);
    EXPECT_EQ(cash.first(), "Opening balance|||983");
    // 983 + 24 POS + 15 recovery - 5 wages - 3 advance - 2 withdrawal = 1,012. The credit sale,
    // the advance deducted from wages and the supplier payment, which went through the bank, do
    // not touch cash.
    EXPECT_EQ(cash.last(), "Closing balance|||1,012");
    EXPECT_EQ(cash[1], "POS Sale|24||1,007");
    // The fourth field of the last movement, just above the closing row, must already be the
    // closing balance.
    EXPECT_EQ(cash[cash.size() - 2].section('|', 3), "1,012");
    EXPECT_EQ(flow(d.bank), QStringList({"Opening balance|||0", "Supplier Payment||50|-50", "Closing balance|||-50"}));
    EXPECT_EQ(d.totals.value(0), qMakePair(QString("Cash in hand"), QString("Rs 1,012")));
    EXPECT_EQ(d.totals.value(1).first, "Profit of the day");
}

TEST_F(DaybookTest, AQuietDayAndALosingDay) {
    const DaybookDay quiet = readDaybook(*app, "2025-01-05");
    for (const DaybookSection& s : quiet.sections)
        for (const DaybookLine& l : s.lines) {
            EXPECT_EQ(l.amount, 0) << l.label.toStdString();
            EXPECT_FALSE(l.hasDetails());
        }
    EXPECT_EQ(line(quiet, "Cutting")->pieces, 0);
    // A result of exactly 0 is called a profit, not a loss.
    EXPECT_EQ(quiet.totals.value(1), qMakePair(QString("Profit of the day"), QString("Rs 0")));
    EXPECT_EQ(flow(quiet.cash), QStringList({"Opening balance|||0", "Closing balance|||0"}));

    // Day 1 only spent: an expense and no sale.
    const DaybookDay day1 = readDaybook(*app, unit->day1);
    // A loss changes the label and is shown without a minus sign. Cash fell by 17 on this day, but
    // only the expense of 7 counts as loss.
    EXPECT_EQ(day1.totals.value(1), qMakePair(QString("Loss of the day"), QString("Rs 7")));
    // A fully discounted sale still has pieces and so its Details.
    EXPECT_TRUE((DaybookLine{"x", 3, 0, "sales_items", std::nullopt}).hasDetails());
}

TEST(Daybook, ShiftDay) {
    // Today is the upper limit of shiftDay, so the last expectation depends on this date. This
    // test has no fixture and must clear the clock itself before the local object goes away.
    FixedClock clock(QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
    setClock(&clock);
    EXPECT_EQ(shiftDay("2025-03-01", -1), "2025-02-28");
    EXPECT_EQ(shiftDay("2025-03-30", -1), "2025-03-29");  // across the change to summer time in Europe
    EXPECT_EQ(shiftDay("2025-01-01", -1), "2024-12-31");
    EXPECT_EQ(shiftDay("2025-03-30", 1), "2025-03-31");
    EXPECT_EQ(shiftDay("2025-03-31", 1), "2025-03-31");  // never after today
    setClock(nullptr);
}

TEST_F(DaybookTest, PageMovesBetweenDaysAndOpensDetails) {
    DaybookPage page(*app, root.get());
    page.resize(1280, 720);
    page.show();
    EXPECT_EQ(page.day(), "2025-01-08");
    // The page opens on today, and there is no day after it to move to.
    EXPECT_FALSE(page.nextButton()->isEnabled());
    QTest::mouseClick(page.previousButton(), Qt::LeftButton);
    EXPECT_EQ(page.day(), unit->day2);
    EXPECT_TRUE(page.nextButton()->isEnabled());
    EXPECT_EQ(page.totals()->items().value(0).second, "Rs 1,012");
    // A line with neither pieces nor amount gets no button, so the lookup returns nullptr.
    EXPECT_EQ(page.detailsOf("Sale Return"), nullptr);
    ASSERT_NE(page.detailsOf("Credit Sale"), nullptr);
    QTest::mouseClick(page.detailsOf("Credit Sale"), Qt::LeftButton);
    ASSERT_NE(page.openedPage(), nullptr);
    ReportView* v = page.openedPage()->findChild<ReportView*>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->state().rep().key, "sales_items");
    EXPECT_EQ(v->state().choice().value_or(""), "credit");
    // The report covers exactly the day on the page, not the period it might open with by itself.
    EXPECT_EQ(v->state().from(), unit->day2);
    EXPECT_EQ(v->state().to(), unit->day2);

    QTest::mouseClick(page.detailsOf("Bank"), Qt::LeftButton);
    // The second click opens another page, so the view is looked up again instead of reusing the
    // old pointer.
    v = page.openedPage()->findChild<ReportView*>();
    EXPECT_EQ(v->state().rep().key, "cash_book");
    EXPECT_EQ(v->state().choice().value_or(""), "1010");

    QTest::mouseClick(page.todayButton(), Qt::LeftButton);
    EXPECT_EQ(page.day(), "2025-01-08");
    EXPECT_TRUE(page.isSideBySide());
    EXPECT_TRUE(page.grab().save("/tmp/reports_daybook.png"));
}

// A read that fails shows its sentence in place of the columns, as a
// report does; the page stays and reads again on the next change.
TEST_F(DaybookTest, AFailingReadShowsItsSentenceInPlace) {
    DaybookPage page(*app, root.get());
    page.resize(1280, 720);
    page.show();
    EXPECT_FALSE(page.messageLabel()->isVisibleTo(&page));
    // Renaming a table that the day's figures are read from makes the next read fail with a real
    // database error.
    db().execScript("ALTER TABLE sale_lines RENAME TO sale_lines_away");
    QTest::mouseClick(page.previousButton(), Qt::LeftButton);
    EXPECT_EQ(page.day(), unit->day2);
    ASSERT_TRUE(page.messageLabel()->isVisibleTo(&page));
    EXPECT_TRUE(page.messageLabel()->text().startsWith("Unexpected error: ")) << page.messageLabel()->text().toStdString();
    EXPECT_TRUE(page.messageLabel()->text().contains("sale_lines")) << page.messageLabel()->text().toStdString();
    // Plain text keeps any markup characters in an error message from being rendered.
    EXPECT_EQ(page.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page.detailsOf("Bank"), nullptr);
    EXPECT_FALSE(page.printButton()->isEnabled());
    // Calling print() directly must refuse as well, since a disabled button only stops the click.
    EXPECT_FALSE(page.print());
    EXPECT_TRUE(printer.jobs.isEmpty());

    db().execScript("ALTER TABLE sale_lines_away RENAME TO sale_lines");
    // Moving to another day is what triggers the new read once the table is back.
    QTest::mouseClick(page.todayButton(), Qt::LeftButton);
    EXPECT_FALSE(page.messageLabel()->isVisibleTo(&page));
    EXPECT_NE(page.detailsOf("Bank"), nullptr);
    EXPECT_TRUE(page.printButton()->isEnabled());
}

TEST_F(DaybookTest, PrintsTheDay) {
    DaybookPage page(*app, root.get());
    // The page is never shown here; setDay alone is enough to fill it for printing.
    page.setDay(unit->day2);
    QTest::mouseClick(page.printButton(), Qt::LeftButton);
    ASSERT_EQ(printer.jobs.size(), 1);
    EXPECT_TRUE(printer.jobs[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(printer.jobs[0].name, "Daybook 2025-01-07");
    EXPECT_EQ(printer.jobs[0].format, PrintFormat::a4);
    const RepData data = page.shown().printData();
    ASSERT_EQ(data.sections.size(), 5);
    EXPECT_EQ(data.sections[1].rows.size(), 7);  // every line, also those at 0
    EXPECT_EQ(data.sections[1].rows[0].text("pcs"), "2");
    // The fourth line leaves its piece cell blank instead of printing 0.
    EXPECT_EQ(data.sections[1].rows[3].text("pcs"), "");
    EXPECT_EQ(data.extra, page.shown().totals);
}

}  // namespace
