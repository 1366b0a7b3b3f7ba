// The figures of one day and the pieces and wages per worker.
#include "data/reports.h"
#include "support/journal_seed.h"

#include <gtest/gtest.h>

// Holds the daybook row of a day, and the pieces and wages per worker, against figures worked out
// by hand. Expected rows are built by figures(), which puts 0 wherever a case names nothing, so a
// comparison covers the whole row and not just the figures of interest. Each test constructs its
// own fixture and with it its own seeded unit, so the last test can add and void documents without
// disturbing the figures the others expect.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The figures in their fixed order, each 0 unless given.
Row figures(std::initializer_list<std::pair<const char*, qint64>> given) {
    // A figure added to the daybook has to be listed here as well, or the expected rows lack it
    // and a case that gives it fails the check below.
    static const char* keys[] = {"cutting_pcs",     "cutting_wages",    "stitching_pcs",  "stitching_wages",
                                 "purchase_credit", "purchase_cash",    "purchase_return", "credit_sale",
                                 "sale_return",     "pos_sale",         "recovery",        "supplier_payment",
                                 "advance_paid",    "wages_paid",       "advance_deducted", "expenses",
                                 "owner_capital",   "owner_drawing",    "cash_opening",    "cash_in",
                                 "cash_out",        "cash_closing"};
    Row r;
    // Setting all keys before the given values keeps the order of the array, whatever order a case
    // names its figures in.
    for (const char* k : keys) r.set(k, qint64(0));
    for (const auto& [k, v] : given) {
        // A misspelt key is reported here instead of quietly becoming an extra figure. EXPECT is
        // used because ASSERT would need a function that returns void.
        EXPECT_TRUE(r.contains(k)) << k;
        r.set(k, v);
    }
    return r;
}

// Needed because the rows are compared with ==, whose failure alone would print no figures.
std::string show(const Row& r) {
    QStringList parts;
    for (const auto& [k, v] : r.entries()) parts << k + "=" + v.toString();
    return parts.join(", ").toStdString();
}

class Daybook : public ::testing::Test {
protected:
    // Members are built in this order: the reference and the reports both depend on the seeded
    // unit, so it has to stay first.
    SeededUnit u;
    AppDb& db = *u.db;
    Reports r{db};
};

TEST_F(Daybook, FiguresOfEachDayAreWhatItsDocumentsPosted) {
    struct Case {
        QString day;
        Row want;
    };
    // Cash closes at opening + in - out: 0 + 100000 - 1700 = 98300 on the first seeded day, then
    // 98300 + 3900 - 1000 = 101200 on the second. Credit sales and the deducted advance of 300 are
    // in neither cash sum.
    const QList<Case> cases{
        {"2025-01-05", figures({})},
        // The voided purchase is left out; cutting 20 pieces at 50, stitching at 80.
        {u.day1, figures({{"cutting_pcs", 20}, {"cutting_wages", 1000}, {"stitching_pcs", 20},
                          {"stitching_wages", 1600}, {"purchase_credit", 20000}, {"purchase_cash", 1000},
                          {"expenses", 700}, {"owner_capital", 100000}, {"cash_in", 100000},
                          {"cash_out", 1000 + 700}, {"cash_closing", 98300}})},
        // The supplier was paid by bank: it counts as a payment, not as cash.
        {u.day2, figures({{"credit_sale", 4000}, {"pos_sale", 2400}, {"recovery", 1500},
                          {"supplier_payment", 5000}, {"advance_paid", 300}, {"wages_paid", 500},
                          {"advance_deducted", 300}, {"owner_drawing", 200}, {"cash_opening", 98300},
                          {"cash_in", 2400 + 1500}, {"cash_out", 300 + 500 + 200}, {"cash_closing", 101200}})},
        // The voided sale to Kamran is left out.
        {u.day3, figures({{"credit_sale", 1000}, {"sale_return", 1000}, {"supplier_payment", 100},
                          {"cash_opening", 101200}, {"cash_closing", 101200}})},
        {"2025-02-01", figures({{"cash_opening", 101200}, {"cash_closing", 101200}})},
    };
    for (const Case& c : cases) {
        const Row got = r.daybook(c.day);
        EXPECT_TRUE(got == c.want) << c.day.toStdString() << "\n got: " << show(got) << "\nwant: " << show(c.want);
    }
}

TEST_F(Daybook, ClosingCashOfOneDayOpensTheNext) {
    // The days must rise, and no cash may move on a date left out between two of them, or the
    // closing of one would not be the opening of the next.
    const QStringList days{"2025-01-05", u.day1, u.day2, u.day3, "2025-01-09"};
    for (int i = 0; i + 1 < days.size(); ++i) {
        const Row a = r.daybook(days[i]), b = r.daybook(days[i + 1]);
        EXPECT_EQ(a.integer("cash_closing"), b.integer("cash_opening")) << days[i].toStdString();
        EXPECT_EQ(a.integer("cash_closing"),
                  a.integer("cash_opening") + a.integer("cash_in") - a.integer("cash_out"));
    }
}

TEST_F(Daybook, WorkAddsUpEachWorkersDocuments) {
    // A second cutting of the same day by Aslam, and one by Chand.
    u.f->cutting({.date = u.day1, .staffId = u.aslam, .lines = {WorkLine{.variantId = u.shirtM, .qty = 2}}});
    // With its own rate the line earns 3 x 60 = 180; the lines for Aslam name no rate and come out
    // at 50 a piece.
    u.f->cutting({.date = u.day1, .staffId = u.chand, .lines = {WorkLine{.variantId = u.shirtL, .qty = 3, .rate = 60}}});
    // The id is kept so that this document can be voided at the end.
    const QString later = u.f->cutting({.date = u.day2, .staffId = u.aslam,
                                        .lines = {WorkLine{.variantId = u.shirtM, .qty = 1}}});

    const Rows day = r.work("cutting", u.day1, u.day1);
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(day.size(), 2);
    EXPECT_EQ(day[0].keys(), (QStringList{"staff_id", "worker", "pcs", "wages"}));
    EXPECT_EQ(day[0].text("staff_id"), u.aslam);
    EXPECT_EQ(day[0].text("worker"), "Aslam");
    // The seeded 20 pieces and the 2 added make one row: 22 pieces, 22 x 50 = 1100.
    EXPECT_EQ(day[0].integer("pcs"), 22);
    EXPECT_EQ(day[0].integer("wages"), 1100);
    EXPECT_EQ(day[1].text("worker"), "Chand");
    EXPECT_EQ(day[1].integer("pcs"), 3);
    EXPECT_EQ(day[1].integer("wages"), 180);

    // The period includes both ends; another stage is another list.
    EXPECT_EQ(r.work("cutting", u.day1, u.day2)[0].integer("pcs"), 23);
    const Rows stitching = r.work("stitching", u.day1, u.day3);
    ASSERT_EQ(stitching.size(), 1);
    EXPECT_EQ(stitching[0].text("worker"), "Babar");
    EXPECT_EQ(stitching[0].integer("pcs"), 20);

    // A voided document counts nowhere.
    u.seed.voidDoc("production_docs", later);
    // The voided cutting was the only one of that day, so its worker disappears from the list and
    // does not stay with 0 pieces.
    EXPECT_EQ(r.work("cutting", u.day2, u.day2).size(), 0);
    EXPECT_EQ(r.daybook(u.day2).integer("cutting_pcs"), 0);
    // The first day keeps its 20 + 2 + 3 pieces, since the void touched a document of the next
    // day.
    EXPECT_EQ(r.daybook(u.day1).integer("cutting_pcs"), 25);
    EXPECT_EQ(r.daybook(u.day1).integer("cutting_wages"), 1100 + 180);
}

}  // namespace
