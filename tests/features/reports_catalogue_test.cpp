// The report catalogue and the builders of all 23 reports over one seeded
// unit: columns, Total rows and totals lines, and the shared helpers.
#include "features/reports/report_catalogue.h"
#include "features/reports/report_table.h"

#include "core/app.h"
#include "data/app_error.h"
#include "data/reports.h"
#include "support/journal_seed.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A seeded unit whose database belongs to an App, as the screens see it.
class ReportsCatalogueTest : public ::testing::Test {
protected:
    // Moves the seeded database into an App and keeps the rest of the unit, whose ids and days the
    // tests still need. The address is taken before the move, because unit->db is null afterwards;
    // the check then shows that the App works on that same object.
    void SetUp() override {
        unit = std::make_unique<SeededUnit>();
        AppDb* db = unit->db.get();
        app = std::make_unique<App>(std::move(unit->db), tmp.filePath("backups"));
        ASSERT_EQ(&app->db(), db);
    }
    // Releases the unit before the App that now owns the database, so nothing left in the unit
    // outlives it. Without these resets the members would go in reverse order of declaration, the
    // App first.
    void TearDown() override {
        unit.reset();
        app.reset();
    }
    // Builds one report the way a screen would and lets an exception from the builder reach the
    // caller, which the refused-source test depends on. The default period is the three seeded
    // days, 6 to 8 January 2025.
    RepData run(const QString& key, std::optional<QString> choice = std::nullopt,
                std::optional<QString> party = std::nullopt, QString from = "2025-01-06",
                QString to = "2025-01-08") {
        const Rep& rep = reportOf(key);
        // A report with options gets its first one when the caller names none, so run("cash_book")
        // builds account 1000. A report without options keeps an empty choice.
        if (!choice && !rep.choices.isEmpty()) choice = rep.choices.first().first;
        return rep.build(*app, RepArgs{from, to, choice, party});
    }
    static QStringList headings(const RepSection& s) {
        QStringList h;
        for (const DocCol& c : s.columns) h << c.label;
        return h;
    }
    // Returns the grid's last line, where the Total row sits, or an empty list when there is none.
    // Joined with "|" that list becomes "", so an empty total in an expectation means no Total
    // row.
    static QStringList totalLine(const RepSection& s) {
        const ReportGrid g = ReportGrid::of(s);
        return g.hasTotal ? g.lines.last() : QStringList();
    }
    static QStringList extra(const RepData& d) {
        QStringList out;
        for (const auto& [k, v] : d.extra) out << k + "=" + v;
        return out;
    }
    // Collects one column as the user sees it, formatted, one entry a row. A key without a column
    // gives an empty list, so callers that index the result rely on the column being there.
    static QStringList column(const RepSection& s, const QString& key) {
        QStringList out;
        for (const Row& r : s.rows)
            for (const DocCol& c : s.columns)
                if (c.key == key) out << c.show(r);
        return out;
    }

    // Declared first so that it is destroyed last: the folder for the backups is removed after the
    // App is gone.
    QTemporaryDir tmp;
    std::unique_ptr<SeededUnit> unit;
    std::unique_ptr<App> app;
};

TEST(ReportCatalogue, TwentyThreeReportsInFiveGroups) {
    const QList<Rep>& all = reports();
    ASSERT_EQ(all.size(), 23);
    QStringList keys;
    QSet<QString> unique;
    for (const Rep& r : all) {
        keys << r.key;
        unique.insert(r.key);
        EXPECT_TRUE(reportGroups().contains(r.group)) << r.key.toStdString();
        EXPECT_TRUE(r.build) << r.key.toStdString();
    }
    EXPECT_EQ(unique.size(), 23);
    EXPECT_EQ(keys, QStringList({"sales_items", "sales_summary", "recoveries", "receivables", "customer_ledger",
                                 "work_summary", "work_detail", "production_items", "wages_sheet", "worker_ledger",
                                 "purchases", "material_used", "payables", "supplier_ledger", "stock_value",
                                 "stock_moves", "transfers", "cash_book", "payments", "expenses", "trial_balance",
                                 "profit_loss", "balance_sheet"}));
    EXPECT_EQ(reportGroups(), QStringList({"Sales & Recovery", "Cutting, Stitching & Wages", "Material & Purchase",
                                           "Stock", "Accounts"}));
    // Groups are contiguous runs of 5, 5, 4, 3 and 6 reports.
    QList<int> sizes;
    // Starts null, which equals no group name, so the first report opens a run before
    // ++sizes.last() needs an entry. A report placed among those of another group would open
    // further runs, and sizes would have more than five entries.
    QString last;
    for (const Rep& r : all) {
        if (r.group != last) sizes << 0;
        ++sizes.last();
        last = r.group;
    }
    EXPECT_EQ(sizes, QList<int>({5, 5, 4, 3, 6}));
    // Compares addresses, so reportOf must hand out the entry of the list itself and not a copy;
    // callers can then keep the reference, as run does. Index 20 follows from the runs: 5 + 5 + 4
    // + 3 = 17 reports come before the Accounts group, and trial_balance is fourth in it.
    EXPECT_EQ(&reportOf("trial_balance"), &all[20]);
    EXPECT_THROW(reportOf("nope"), std::logic_error);
}

TEST(ReportCatalogue, DatesChoicesAndPickers) {
    struct Case {
        const char* key;
        RepDates dates;
        QString firstChoice;
        QString table;
        bool required;
    };
    const Case cases[] = {
        {"sales_items", RepDates::range, "all", "", false},
        {"recoveries", RepDates::range, "list", "customers", false},
        {"receivables", RepDates::asOf, "", "", false},
        {"customer_ledger", RepDates::range, "", "customers", true},
        {"work_detail", RepDates::range, "cutting", "staff", false},
        {"worker_ledger", RepDates::range, "", "staff", true},
        {"payables", RepDates::asOf, "", "", false},
        {"supplier_ledger", RepDates::range, "", "suppliers", true},
        {"stock_value", RepDates::none, "ready", "categories", false},
        {"cash_book", RepDates::range, "1000", "", false},
        {"payments", RepDates::range, "all", "", false},
        {"trial_balance", RepDates::asOf, "", "", false},
        {"balance_sheet", RepDates::asOf, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Rep& r = reportOf(c.key);
        EXPECT_EQ(r.dates, c.dates);
        // A null QString equals an empty one in Qt, so absent options and an absent party table
        // both match the "" of the table.
        EXPECT_EQ(r.choices.isEmpty() ? QString() : r.choices.first().first, c.firstChoice);
        EXPECT_EQ(r.partyTable.value_or(QString()), c.table);
        EXPECT_EQ(r.partyRequired, c.required);
    }
}

// Every report over the three seeded days, with its columns, its Total
// row and its totals line; a multi-section report lists each section.
TEST_F(ReportsCatalogueTest, EveryReportGivesItsColumnsAndTotals) {
    // The text fields hold cells joined by "|", so "Total|||6" means a total in the fourth column
    // with two blank cells before it. An empty total stands for a section without a Total row, an
    // empty extra for a report without lines below its table.
    struct Case {
        const char* key;
        const char* choice;  // nullptr: the default option
        const char* party;   // bilal, aslam or mills for the ledgers
        int section;
        const char* headings;
        int rows;
        const char* total;
        const char* extra;
    };
    // The expected sums check each other. Sales are 24 POS + 50 credit - 10 returned = 64, and the
    // 6 pieces are 2 + 5 - 1. That 64 less 25.80 of cost is the gross profit of 38.20, and less 7
    // of expenses the net 31.20. Wages due are 26 earned - 3 advance - 5 paid = 18. Assets of
    // 1,196.20 less equity of 1,029.20 leave 167: the 149 owed to suppliers and the 18 of wages. A
    // change to the seed therefore touches several rows at once.
    const Case cases[] = {
        {"sales_items", "all", nullptr, 0, "Item|Color|Size|Qty|Rate|Amount|Profit", 3, "Total|||6||64|38.20", ""},
        {"sales_items", "pos", nullptr, 0, "Item|Color|Size|Qty|Rate|Amount|Profit", 1, "Total|||2||24|15.40", ""},
        {"sales_items", "credit", nullptr, 0, "Item|Color|Size|Qty|Rate|Amount|Profit", 2, "Total|||5||50|28.50", ""},
        {"sales_items", "return", nullptr, 0, "Item|Color|Size|Qty|Rate|Amount", 1, "Total|||1||10", ""},
        {"sales_summary", "day", nullptr, 0, "Date|Bills|Credit Sale|POS Sale|Returns|Net Sale|Gross Profit", 2,
         "Total|4|50|24|10|64|38.20", ""},
        {"sales_summary", "customer", nullptr, 0, "Customer|Bills|Credit Sale|POS Sale|Returns|Net Sale|Gross Profit",
         2, "Total|4|50|24|10|64|38.20", ""},
        {"recoveries", "list", nullptr, 0, "Date|No|Customer|Cash / Bank|Notes|Amount", 1, "Total|||||15", ""},
        {"recoveries", "month", nullptr, 0, "Month|Entries|Cash|Bank|Total", 1, "Total|1|15|0|15", ""},
        {"receivables", nullptr, nullptr, 0, "Customer|Phone|Last Bill|Last Payment|Balance", 1, "Total||||25", ""},
        {"customer_ledger", nullptr, "bilal", 0, "Date|Detail|Notes|Debit|Credit|Balance", 5, "Total|||50|25|",
         "Closing balance=Rs 25 (we have to receive)"},
        {"work_summary", nullptr, nullptr, 0,
         "Worker|Cutting Pcs|Cutting Wages|Stitching Pcs|Stitching Wages|Total Wages", 2, "Total|20|10|20|16|26", ""},
        {"work_detail", "cutting", nullptr, 0, "Date|No|Worker|Item|Color|Size|Pcs|Rate|Wages", 2,
         "Total||||||20||10", ""},
        {"work_detail", "stitching", nullptr, 0, "Date|No|Worker|Item|Color|Size|Bundles|Pcs|Rate|Wages", 2,
         "Total|||||||20||16", ""},
        {"production_items", nullptr, nullptr, 0, "Item|Color|Size|Cut Pcs|Stitched Pcs|Wages", 2,
         "Total|||20|20|26", ""},
        {"wages_sheet", nullptr, nullptr, 0, "Name|Old Balance|Earned|Advance Cut|Paid|Wages Due|Advance Left", 2,
         "Total|0|26|3|5|18|0", ""},
        {"worker_ledger", nullptr, "aslam", 0, "Date|Detail|Notes|Debit|Credit|Balance", 5, "Total|||11|13|",
         "Closing balance=Rs 2 (we have to pay)"},
        {"purchases", "list", nullptr, 0, "Date|No|Supplier|Type|Bill No|Amount", 2, "Total|||||210", ""},
        {"purchases", "supplier", nullptr, 0, "Supplier|Credit|Cash|Returns|Net", 2, "Total|200|10|0|210", ""},
        {"purchases", "material", nullptr, 0, "Material|Color|Unit|Qty|Average Rate|Amount", 2, "Total|||||210", ""},
        {"material_used", nullptr, nullptr, 0, "Material|Color|Unit|By Recipe|Used|Extra Used|Value", 1,
         "Total||||||60", ""},
        {"payables", nullptr, nullptr, 0, "Supplier|Phone|We Owe", 2, "Total||149", ""},
        {"supplier_ledger", nullptr, "mills", 0, "Date|Detail|Notes|Debit|Credit|Balance", 3, "Total|||50|200|",
         "Closing balance=Rs 150 (we have to pay)"},
        {"stock_value", "ready", nullptr, 0, "Item|Category|Color|Size|Location|Qty|Cost Rate|Value", 3,
         "Total|||||14||60.20", ""},
        {"stock_value", "wip", nullptr, 0, "Item|Category|Color|Size|Qty|Cost Rate|Value", 0, "", ""},
        {"stock_value", "material", nullptr, 0, "Material|Color|Unit|Alert|Qty|Cost Rate|Value", 2,
         "Total||||||150", ""},
        {"stock_moves", "ready", nullptr, 0, "Item|Color|Size|Opening|In|Out|Closing", 2, "Total|||0|21|7|14", ""},
        {"stock_moves", "material", nullptr, 0, "Material|Color|Unit|Opening|In|Out|Closing", 2, "", ""},
        {"transfers", nullptr, nullptr, 0, "Date|No|From|To|Item|Color|Size|Pcs", 1, "Total|||||||6", ""},
        {"cash_book", "1000", nullptr, 0, "Date|Detail|Name / Notes|In|Out|Balance", 9, "Total|||1,039|27|",
         "Closing balance=Rs 1,012"},
        {"cash_book", "1010", nullptr, 0, "Date|Detail|Name / Notes|In|Out|Balance", 3, "Total|||0|51|",
         "Closing balance=Rs -51"},
        {"payments", "all", nullptr, 0, "Date|No|Type|Name / Notes|Cash / Bank|Amount", 6, "Total|||||68", ""},
        {"payments", "supplier_payment", nullptr, 0, "Date|No|Type|Name / Notes|Cash / Bank|Amount", 2,
         "Total|||||51", ""},
        {"expenses", nullptr, nullptr, 0, "Expense Head|Entries|Amount", 1, "Total|1|7", ""},
        {"trial_balance", nullptr, nullptr, 0, "Code|Account|Debit|Credit", 14, "Total||1,292|1,292", ""},
        {"profit_loss", nullptr, nullptr, 0, "Account|Amount", 3, "Total|64",
         "Gross Profit=Rs 38.20|Net Profit=Rs 31.20"},
        {"profit_loss", nullptr, nullptr, 1, "Account|Amount", 1, "Total|25.80",
         "Gross Profit=Rs 38.20|Net Profit=Rs 31.20"},
        {"profit_loss", nullptr, nullptr, 2, "Account|Amount", 1, "Total|7", "Gross Profit=Rs 38.20|Net Profit=Rs 31.20"},
        {"balance_sheet", nullptr, nullptr, 0, "Account|Amount", 5, "Total|1,196.20",
         "Total Assets=Rs 1,196.20|Liabilities + Equity=Rs 1,196.20"},
        {"balance_sheet", nullptr, nullptr, 2, "Account|Amount", 3, "Total|1,029.20",
         "Total Assets=Rs 1,196.20|Liabilities + Equity=Rs 1,196.20"},
    };
    QSet<QString> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + (c.choice ? c.choice : "-"));
        std::optional<QString> party;
        // The table names a party by a word, turned here into the id from the seeded unit. Any
        // word but the first two gives the supplier, so a fourth party needs a branch of its own.
        if (c.party) party = QString(c.party) == "bilal" ? unit->bilal : QString(c.party) == "aslam" ? unit->aslam : unit->mills;
        const RepData d = run(c.key, c.choice ? std::optional<QString>(c.choice) : std::nullopt, party);
        ASSERT_FALSE(d.message);
        // Fatal, because the next line indexes the list. It ends the whole test, so the cases
        // after it are not tried.
        ASSERT_GT(d.sections.size(), c.section);
        const RepSection& s = d.sections[c.section];
        EXPECT_EQ(headings(s).join("|"), c.headings);
        EXPECT_EQ(s.rows.size(), c.rows);
        EXPECT_EQ(totalLine(s).join("|"), c.total);
        EXPECT_EQ(extra(d).join("|"), c.extra);
        covered.insert(c.key);
    }
    // run goes through reportOf, which throws for an unknown key, so 23 distinct keys out of a
    // catalogue of 23 mean that no report was left out of the table.
    EXPECT_EQ(covered.size(), 23);
}

TEST_F(ReportsCatalogueTest, StatementsHaveTheirSections) {
    auto titles = [](const RepData& d) {
        QStringList t;
        for (const RepSection& s : d.sections) t << s.title.value_or("-");
        return t;
    };
    EXPECT_EQ(titles(run("profit_loss")), QStringList({"Sales", "Cost of Goods Sold", "Expenses"}));
    EXPECT_EQ(titles(run("balance_sheet")), QStringList({"Assets", "Liabilities", "Owner Equity"}));
    // The factory expenses account is shown split by expense head.
    EXPECT_EQ(column(run("profit_loss").sections[2], "name"), QStringList({"Electricity"}));
    // Before the first posting the statements have no rows.
    const RepData early = run("balance_sheet", std::nullopt, std::nullopt, "2024-01-01", "2024-01-01");
    for (const RepSection& s : early.sections) EXPECT_TRUE(s.rows.isEmpty());
    EXPECT_TRUE(run("trial_balance", std::nullopt, std::nullopt, "2024-01-01", "2024-01-01").sections[0].rows.isEmpty());
}

TEST_F(ReportsCatalogueTest, LedgersWaitForANameAndNameTheirLines) {
    for (const char* key : {"customer_ledger", "worker_ledger", "supplier_ledger"}) {
        const RepData d = run(key);
        EXPECT_EQ(d.message.value_or(""), "Select a name to see the ledger.") << key;
        EXPECT_TRUE(d.sections.isEmpty());
        EXPECT_TRUE(d.extra.isEmpty());
    }
    app->db().tx([&] { app->db().update("sales", unit->sale1, Row{{"notes", "first bill"}}); });
    const RepSection bilal = run("customer_ledger", std::nullopt, unit->bilal).sections[0];
    EXPECT_EQ(column(bilal, "detail").first(), "Opening balance");
    // Index 0 is the opening balance, so the first real line is at 1. Its detail is the type
    // label, two spaces and the document number, of which just the prefix is compared.
    EXPECT_TRUE(column(bilal, "detail")[1].startsWith("Credit Sale  SAL-")) << column(bilal, "detail")[1].toStdString();
    EXPECT_EQ(column(bilal, "note")[1], "first bill");

    // The cash book names each line's parties and notes.
    const RepSection cash = run("cash_book", "1000").sections[0];
    // QStringList::contains looks for a whole entry, so some line's note must be exactly the
    // party's name, and below exactly the expense head, with nothing added.
    EXPECT_TRUE(column(cash, "note").contains("Bilal")) << column(cash, "note").join(",").toStdString();
    EXPECT_TRUE(column(cash, "note").contains("Electricity"));

    // A period without lines: the opening row alone, which is also the closing.
    const RepData later = run("customer_ledger", std::nullopt, unit->bilal, "2025-02-01", "2025-02-28");
    ASSERT_EQ(later.sections[0].rows.size(), 1);
    // The Total row shows 0 and 0 although the ledger closes at 25: the balance carried forward
    // from January is not counted as a debit or a credit of the period.
    EXPECT_EQ(totalLine(later.sections[0]).join("|"), "Total|||0|0|");
    EXPECT_EQ(extra(later).join("|"), "Closing balance=Rs 25 (we have to receive)");
    const RepData none = run("customer_ledger", std::nullopt, unit->kamran);
    EXPECT_EQ(extra(none).join("|"), "Closing balance=Rs 0");
}

TEST_F(ReportsCatalogueTest, LedgerRefusesASourceOutsideTheDocumentTables) {
    // A synced line may carry any table name; the ledger reads only document
    // tables and says which name it refused.
    app->db().exec("UPDATE journal_lines SET source = 'users' WHERE source_id = ?", {unit->receipt});
    // The altered line belongs to the customer's receipt, so building this ledger has to look up
    // its document. FAIL marks the case where the ledger comes back without an error.
    try {
        run("customer_ledger", std::nullopt, unit->bilal);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_NE(QString(e.what()).indexOf("(users)"), -1) << e.what();
    }
}

TEST_F(ReportsCatalogueTest, SharedHelpers) {
    const Rows rows{Row{{"label", "2025-12"}}, Row{{"label", "2025-12-05"}}, Row{{"label", "Bilal"}}};
    EXPECT_EQ(rep::_named({rows[0]}, QString("month")).first().text("label"), "Dec-2025");
    EXPECT_EQ(rep::_named({rows[1]}, QString("day")).first().text("label"), "05-Dec-2025");
    EXPECT_EQ(rep::_named({rows[2]}, QString("customer")).first().text("label"), "Bilal");
    // The first seven characters of an ISO date are its month, 2025-12-05 giving 2025-12, which is
    // the form that _named turns into "Dec-2025" above.
    EXPECT_EQ(Reports::_when(QString("month")), "substr(d.doc_date, 1, 7)");
    EXPECT_EQ(Reports::_when(QString("day")), "d.doc_date");
    EXPECT_EQ(rep::typeLabel("ZZZ-A-1"), "");
    EXPECT_EQ(rep::typeLabel("POS-A-1"), "POS Sale");

    const MoneyFlow quiet = moneyFlow(*app, "1000", "2025-01-09", "2025-01-09");
    EXPECT_TRUE(quiet.rows.isEmpty());
    EXPECT_EQ(quiet.opening, quiet.closing);
    // Amounts are whole hundredths: 101200 is the Rs 1,012 with which the cash book closes on 8
    // January. A day without entries passes the balance on, so opening and closing agree.
    EXPECT_EQ(quiet.opening, 101200);
    const MoneyFlow day2 = moneyFlow(*app, "1000", unit->day2, unit->day2);
    // Walks from the opening to the closing through the rows, adding inflows and taking off
    // outflows, so a line that is missing or counted twice breaks the equality.
    qint64 sum = day2.opening;
    for (const Row& r : day2.rows) sum += r.integer("cash_in") - r.integer("cash_out");
    EXPECT_EQ(sum, day2.closing);
    ASSERT_FALSE(day2.rows.isEmpty());
    EXPECT_EQ(day2.rows.first().text("label"), "POS Sale");  // the largest inflow first

    // The opening is the account's live lines before the day, whatever day.
    for (const QString& account : {QString("1000"), QString("1010")})
        for (const QString& day : {QString("2025-01-01"), unit->day1, unit->day2, unit->day3, QString("2025-02-01")})
            EXPECT_EQ(moneyFlow(*app, account, day, day).opening,
                      app->db().intOf("SELECT SUM(debit - credit) FROM journal_lines WHERE account_code = ? "
                                      "AND doc_date < ? AND is_void = 0",
                                      {account, day}))
                << account.toStdString() << " " << day.toStdString();
}

TEST(ReportSection, SumsAddOnlyQtyAndMoney) {
    RepSection s{std::nullopt,
                 {{"name", "Name", C::text}, {"q", "Q", C::qty}, {"m", "M", C::money}, {"r", "R", C::rate},
                  {"n", "N", C::num}},
                 {Row{{"q", 0.1}, {"m", qint64(100)}, {"r", qint64(5)}, {"n", 2.0}}, Row{{"q", 0.2}}},
                 true};
    const Row sums = s.sums();
    EXPECT_EQ(sums.keys(), QStringList({"q", "m"}));
    // As doubles 0.1 + 0.2 give 0.30000000000000004, so the grid has to round to show "0.3". The
    // money of 100 hundredths shows as "1", and the row without money adds nothing to it. The rate
    // and the plain number are not summed, so their cells stay blank.
    EXPECT_EQ(ReportGrid::of(s).lines.last(), QStringList({"Total", "0.3", "1", "", ""}));
    s.rows.clear();
    // With no rows left there is nothing to add, and the section gets no Total line rather than
    // one of zeros.
    EXPECT_TRUE(s.sums().isEmpty());
    EXPECT_FALSE(ReportGrid::of(s).hasTotal);
}

}  // namespace
