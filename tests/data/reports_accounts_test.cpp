// Profit and loss, balance sheet, trial balance, ledgers and the balance
// before a document, on the seeded unit and on small journals of their own.
#include "data/reports.h"
#include "support/invariants.h"
#include "support/journal_seed.h"
#include "support/temp_db.h"

#include <gtest/gtest.h>

#include <algorithm>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QStringList codesOf(const Rows& rows) {
    QStringList out;
    for (const Row& r : rows) out << r.text("code");
    return out;
}

qint64 sum(const Rows& rows, const char* column) {
    qint64 total = 0;
    for (const Row& r : rows) total += r.integer(column);
    return total;
}

// "code:amount" of each row, for compact comparisons.
QStringList amounts(const Rows& rows) {
    QStringList out;
    for (const Row& r : rows) out << r.text("code") + ":" + QString::number(r.integer("amount"));
    return out;
}

class SeededAccounts : public ::testing::Test {
protected:
    SeededUnit u;
    AppDb& db = *u.db;
    Reports r{db};

    qint64 salesSum(const char* column, const QString& kind) {
        return db.intOf(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM sales WHERE kind = ? AND is_void = 0")
                            .arg(QLatin1String(column)),
                        {kind});
    }
};

TEST_F(SeededAccounts, ScenarioKeepsTheInvariants) { EXPECT_INVARIANTS(db); }

TEST_F(SeededAccounts, TrialBalanceAndBalanceSheetAgreeOnEveryDate) {
    for (const QString& date : {QStringLiteral("2025-01-05"), u.day1, u.day2, u.day3, QStringLiteral("2030-12-31")}) {
        SCOPED_TRACE(date.toStdString());
        const Rows tb = r.trialBalance(date);
        EXPECT_EQ(sum(tb, "debit"), sum(tb, "credit"));
        for (const Row& a : tb) {
            EXPECT_NE(a.integer("net"), 0);
            EXPECT_EQ(a.integer("debit") - a.integer("credit"), a.integer("net"));
            EXPECT_TRUE(a.integer("debit") == 0 || a.integer("credit") == 0);
        }
        const QStringList codes = codesOf(tb);
        EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));

        const BalanceSheet bs = r.balanceSheet(date);
        EXPECT_EQ(bs.totalAssets, bs.totalLiabilitiesEquity);
        ASSERT_FALSE(bs.equity.isEmpty());
        const Row& profitRow = bs.equity.last();
        EXPECT_EQ(profitRow.keys(), (QStringList{"code", "name", "type", "amount"}));
        EXPECT_EQ(profitRow.text("name"), "Net Profit");
        EXPECT_EQ(profitRow.integer("amount"), r.profitLoss("0000-01-01", date).profit);
    }
}

TEST_F(SeededAccounts, LossOfTheFirstDayShowsAsNegativeNetProfit) {
    // Day 1 books only the 700 expense against income and expenses.
    const BalanceSheet bs = r.balanceSheet(u.day1);
    EXPECT_EQ(bs.equity.last().integer("amount"), -700);
    EXPECT_EQ(amounts(bs.equity), (QStringList{"3000:100000", ":-700"}));
    EXPECT_EQ(bs.totalAssets, bs.totalLiabilitiesEquity);
    // cash 100000 - 1000 - 700; materials 20000 + 1000 - 6000 of cloth cut;
    // cutting stock moved on in full (listed, at 0); ready goods of all pieces.
    const Rows& a = bs.assets;
    ASSERT_EQ(codesOf(a), (QStringList{"1000", "1200", "1210", "1220"}));
    EXPECT_EQ(a[0].integer("amount"), 98300);
    EXPECT_EQ(a[1].integer("amount"), 15000);
    EXPECT_EQ(a[2].integer("amount"), 0);
    EXPECT_EQ(a[3].integer("amount"), 6000 + 1000 + 1600);
    EXPECT_EQ(amounts(bs.liabilities), (QStringList{"2000:20000", "2100:2600"}));
}

TEST_F(SeededAccounts, ProfitIsIncomeLessCostAndExpenses) {
    const ProfitLoss pl = r.profitLoss(u.day1, u.day3);
    const qint64 credit = salesSum("total", "credit");
    const qint64 pos = salesSum("total", "pos");
    const qint64 returned = salesSum("total", "return");
    const qint64 cost = salesSum("cost", "credit") + salesSum("cost", "pos") + salesSum("cost", "return");
    EXPECT_EQ(credit, 5000);  // the voided sale to Kamran is left out
    EXPECT_EQ(amounts(pl.income), (QStringList{"4000:" + QString::number(credit), "4010:" + QString::number(pos),
                                              "4100:" + QString::number(-returned)}));
    EXPECT_EQ(amounts(pl.expenses), (QStringList{"5000:" + QString::number(cost), "6000:700"}));
    EXPECT_EQ(pl.profit, credit + pos - returned - cost - 700);
    for (const Row& row : pl.income + pl.expenses)
        EXPECT_EQ(row.keys(), (QStringList{"code", "name", "type", "net", "amount"}));
    EXPECT_EQ(pl.income[0].text("name"), "Credit Sales");

    // A period without income or expenses.
    const ProfitLoss none = r.profitLoss("2024-01-01", "2024-12-31");
    EXPECT_TRUE(none.income.isEmpty());
    EXPECT_TRUE(none.expenses.isEmpty());
    EXPECT_EQ(none.profit, 0);
}

TEST_F(SeededAccounts, CustomerLedgerClosesAtTheBalanceAndRunsLineByLine) {
    const Rows led = r.ledger("1100", u.bilal, u.day1, u.day3);
    ASSERT_EQ(led.size(), 5);  // opening, sale, receipt, sale, return
    EXPECT_EQ(led[0].keys(), (QStringList{"doc_date", "doc_no", "debit", "credit", "balance"}));
    EXPECT_EQ(led[0].text("doc_no"), "Opening");
    EXPECT_EQ(led[0].integer("balance"), 0);
    const QStringList keys{"doc_date", "doc_no", "source", "source_id", "debit", "credit", "balance"};
    const QStringList order{u.sale1, u.receipt, u.sale2, u.saleReturn};
    for (int i = 1; i < led.size(); ++i) {
        EXPECT_EQ(led[i].keys(), keys);
        EXPECT_EQ(led[i].text("source_id"), order[i - 1]);
        EXPECT_EQ(led[i].integer("balance"),
                  led[i - 1].integer("balance") + led[i].integer("debit") - led[i].integer("credit"));
    }
    EXPECT_EQ(led.last().integer("balance"), 4000 - 1500 + 1000 - 1000);
    EXPECT_EQ(led.last().integer("balance"), u.f->partyBalance("1100", u.bilal));
    EXPECT_TRUE(r.ledger("1100", u.kamran, u.day1, u.day3).size() == 1);  // the void sale is not there

    // A later period opens with everything before it.
    const Rows later = r.ledger("1100", u.bilal, u.day3, u.day3);
    ASSERT_EQ(later.size(), 3);
    EXPECT_EQ(later[0].text("doc_date"), u.day3);
    EXPECT_EQ(later[0].integer("balance"), 2500);
    EXPECT_EQ(later.last().integer("balance"), 2500);
}

TEST_F(SeededAccounts, LedgerWithoutPartyReadsTheWholeAccount) {
    // The cash book: every cash line, with and without party.
    const Rows cash = r.ledger("1000", std::nullopt, u.day2, u.day2);
    EXPECT_EQ(cash[0].integer("balance"), 98300);
    QStringList docs;
    for (int i = 1; i < cash.size(); ++i) docs << cash[i].text("doc_no").left(3);
    EXPECT_EQ(docs, (QStringList{"POS", "REC", "ADV", "WGP", "DRW"}));
    EXPECT_EQ(cash.last().integer("balance"), 98300 + 2400 + 1500 - 300 - 500 - 200);

    // Suppliers' account: Mills and Looms together, the void purchase left out.
    const Rows payable = r.ledger("2000", std::nullopt, u.day1, u.day3);
    EXPECT_EQ(payable.size(), 4);
    EXPECT_EQ(payable.last().integer("balance"), -20000 + 5000 + 100);
}

TEST_F(SeededAccounts, WorkerLedgerRunsWagesAndAdvancesInOneBalance) {
    const Rows led = r.ledger("2100", u.aslam, u.day1, u.day3, QStringLiteral("1300"));
    QList<qint64> balances;
    for (const Row& row : led) balances << row.integer("balance");
    // opening, cutting wages, advance, wages paid with the advance deducted
    EXPECT_EQ(balances, (QList<qint64>{0, -1000, -700, 100, -200}));
    // Without the second account only the wages account is read.
    const Rows wagesOnly = r.ledger("2100", u.aslam, u.day1, u.day3);
    ASSERT_EQ(wagesOnly.size(), 3);
    EXPECT_EQ(wagesOnly.last().integer("balance"), -200);
}

TEST_F(SeededAccounts, BalanceBeforeChainsFromOneDocumentToTheNext) {
    const QStringList docs{u.sale1, u.receipt, u.sale2, u.saleReturn};
    const QStringList tables{"sales", "payments", "sales", "sales"};
    qint64 expected = 0;
    for (int i = 0; i < docs.size(); ++i) {
        const Row doc = db.get(tables[i], docs[i]);
        EXPECT_EQ(r.balanceBefore(u.bilal, doc), expected) << i;
        expected += db.intOf("SELECT SUM(debit) - SUM(credit) FROM journal_lines WHERE source_id = ? "
                             "AND account_code = '1100' AND is_void = 0",
                             {docs[i]});
    }
    EXPECT_EQ(expected, u.f->partyBalance("1100", u.bilal));
    // Printed again later, a document still leaves out its own lines.
    EXPECT_EQ(r.balanceBefore(u.bilal, db.get("sales", u.sale1)), 0);
    // The voided sale counts for nobody.
    EXPECT_EQ(r.balanceBefore(u.kamran, db.get("sales", u.voidSale)), 0);
}

// Small journals of their own: the statements' rules line by line.
class Journal : public ::testing::Test {
protected:
    PostingUnit u;
    AppDb& db = *u.db;
    Reports r{db};
    Factory& f = *u.f;
    const QString customer = u.b->customer("Zara");

    void post(const QString& date, const QList<PostingLine>& lines, const QString& source = "sales") {
        db.tx([&] { f._journal(date, source, newId(), "SAL-A-00001", lines); });
    }
};

TEST_F(Journal, EmptyJournalGivesEmptyStatements) {
    EXPECT_TRUE(r._accounts("0000-01-01", "2030-01-01").isEmpty());
    EXPECT_TRUE(r.trialBalance("2030-01-01").isEmpty());
    const BalanceSheet bs = r.balanceSheet("2030-01-01");
    EXPECT_TRUE(bs.assets.isEmpty());
    EXPECT_TRUE(bs.liabilities.isEmpty());
    EXPECT_EQ(amounts(bs.equity), (QStringList{":0"}));
    EXPECT_EQ(bs.totalAssets, 0);
    EXPECT_EQ(bs.totalLiabilitiesEquity, 0);
    const Rows led = r.ledger("1100", std::nullopt, "2025-02-01", "2025-02-28");
    ASSERT_EQ(led.size(), 1);
    EXPECT_EQ(led[0].text("doc_date"), "2025-02-01");
    EXPECT_EQ(led[0].integer("balance"), 0);
}

TEST(NoUnit, QueriesAnswerEmptyOnAPcWithoutAUnit) {
    TempDb t;
    Reports r(*t);
    EXPECT_TRUE(r.trialBalance("2030-01-01").isEmpty());
    EXPECT_EQ(r.balanceSheet("2030-01-01").totalAssets, 0);
    EXPECT_EQ(r.ledger("1000", std::nullopt, "2025-01-01", "2025-01-31").size(), 1);
    for (const auto& [key, value] : r.daybook("2025-01-06").entries()) EXPECT_EQ(value.toLongLong(), 0) << key.toStdString();
    EXPECT_TRUE(r.goods(newId()).isEmpty());
    EXPECT_TRUE(r.materialStock().isEmpty());
    EXPECT_TRUE(r.stockHistory("material", newId(), std::nullopt, newId(), std::nullopt).isEmpty());
    EXPECT_TRUE(r.staffBalances().isEmpty());
}

TEST_F(Journal, CreditSaleAndItsCostGiveTheProfit) {
    post("2025-01-06", {{"1100", 1000, customer}, {"4000", -1000}, {"5000", 600}, {"1220", -600}});
    const ProfitLoss pl = r.profitLoss("2025-01-06", "2025-01-06");
    EXPECT_EQ(amounts(pl.income), QStringList{"4000:1000"});
    EXPECT_EQ(amounts(pl.expenses), QStringList{"5000:600"});
    EXPECT_EQ(pl.profit, 400);
    // Both ends of the period are included; dates outside are not.
    EXPECT_EQ(r.profitLoss("2025-01-07", "2025-01-31").profit, 0);
    EXPECT_EQ(r.profitLoss("2025-01-01", "2025-01-05").profit, 0);
}

TEST_F(Journal, TrialBalanceLeavesOutAccountsThatCancel) {
    post("2025-01-06", {{"1000", 500}, {"3000", -500}});
    post("2025-01-07", {{"3000", 500}, {"1000", -250}, {"1010", -250}});
    const Rows tb = r.trialBalance("2025-01-31");
    ASSERT_EQ(codesOf(tb), (QStringList{"1000", "1010"}));
    EXPECT_EQ(tb[0].integer("debit"), 250);
    EXPECT_EQ(tb[0].integer("credit"), 0);
    EXPECT_EQ(tb[1].integer("net"), -250);
    EXPECT_EQ(tb[1].integer("debit"), 0);
    EXPECT_EQ(tb[1].integer("credit"), 250);
    EXPECT_EQ(tb[1].keys(), (QStringList{"code", "name", "type", "net", "debit", "credit"}));
    // As of the first day only its own lines count.
    EXPECT_EQ(codesOf(r.trialBalance("2025-01-06")), (QStringList{"1000", "3000"}));
}

TEST_F(Journal, SameDayDocumentsKeepTheirEnteredOrder) {
    const QString worker = u.b->worker("Nadir");
    // Wages entered first, then an advance, both on one day: the running
    // balance follows the order of entry.
    post("2025-01-06", {{"1210", 800}, {"2100", -800, worker}}, "production_docs");
    post("2025-01-06", {{"1300", 500, worker}, {"1000", -500}}, "payments");
    const Rows led = r.ledger("2100", worker, "2025-01-06", "2025-01-06", QStringLiteral("1300"));
    QList<qint64> balances;
    for (const Row& row : led) balances << row.integer("balance");
    EXPECT_EQ(balances, (QList<qint64>{0, -800, -300}));
}

TEST_F(Journal, BalanceBeforeOrdersSameDayDocumentsByCreation) {
    // A document row as the printers hand it in: id, date, creation time
    // taken before its lines are written, as the postings do.
    auto invoice = [&](const QString& date, qint64 amount) {
        const Row doc{{"id", newId()}, {"doc_date", date}, {"created_at", nowTs()}};
        db.tx([&] {
            f._journal(date, "sales", doc.text("id"), "SAL-A-00001", {{"1100", amount, customer}, {"4000", -amount}});
        });
        return doc;
    };
    // A document whose creation time comes after its own lines (a posting
    // that writes the journal before the document row) still leaves them out.
    auto reprinted = [&](const QString& date, qint64 amount) {
        const QString id = newId();
        db.tx([&] { f._journal(date, "sales", id, "SAL-A-00001", {{"1100", amount, customer}, {"4000", -amount}}); });
        return Row{{"id", id}, {"doc_date", date}, {"created_at", nowTs()}};
    };
    const QString other = u.b->customer("Yasir");
    const Row earlier = invoice("2025-01-05", 300);
    const Row first = invoice("2025-01-06", 1000);
    const Row voided = invoice("2025-01-06", 5000);
    db.exec("UPDATE journal_lines SET is_void = 1 WHERE source_id = ?", {voided.text("id")});
    post("2025-01-06", {{"1100", 70, other}, {"4000", -70}});     // another customer
    post("2025-01-06", {{"1300", 40, customer}, {"1000", -40}});  // another account
    const Row second = invoice("2025-01-06", 250);
    const Row last = reprinted("2025-01-06", 4);
    const Row next = invoice("2025-01-07", 1);

    EXPECT_EQ(r.balanceBefore(customer, earlier), 0);
    EXPECT_EQ(r.balanceBefore(customer, first), 300);
    EXPECT_EQ(r.balanceBefore(customer, second), 1300);
    EXPECT_EQ(r.balanceBefore(customer, last), 1550);
    EXPECT_EQ(r.balanceBefore(customer, next), 1554);
    EXPECT_EQ(r.balanceBefore(other, next), 70);
}

}  // namespace
