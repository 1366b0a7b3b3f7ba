// The reads of the balance tables: each is a search by the table's key.
#include "data/backup.h"
#include "data/balances.h"
#include "data/numbers.h"
#include "data/outbox.h"
#include "data/reports.h"
#include "data/schema.h"
#include "support/invariants.h"
#include "support/journal_seed.h"
#include "support/restore_now.h"
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <functional>

namespace {

// Runs report and stock reads under SQLite's statement trace, then asks EXPLAIN QUERY PLAN about
// each distinct SELECT that names one of four balance tables. A plan line that scans such a table,
// or searches it by less than unit_id and one more key column, fails. checkPlans returns how many
// statements it looked at, so the test can demand a minimum. The test repeats the reads after
// ANALYZE, since statistics may change the planner's choice.
class BalancePlans : public ::testing::Test {
protected:
    SeededUnit u;
    AppDb& db = *u.db;
    Reports r{db};

    // For a statement event SQLite passes the statement in p and its text in x. Trigger programs
    // announce themselves as an SQL comment, which the two dashes filter out. sqlite3_sql keeps
    // the marks unexpanded, so one query run with different values collapses to one entry later.
    static int collect(unsigned type, void* ctx, void* p, void* x) {
        const char* text = static_cast<const char*>(x);
        if (type == SQLITE_TRACE_STMT && text && !(text[0] == '-' && text[1] == '-'))
            static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p))));
        return 0;
    }

    // The plan lines of every traced statement that reads a balance table,
    // checked: each such table is searched by its primary key.
    int checkPlans(const std::function<void()>& calls) {
        QStringList sqls;
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, collect, &sqls);
        calls();
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        sqls.removeDuplicates();
        static const QRegularExpression touches(R"(\b(journal_day_totals|journal_month_totals|stock_totals|stock_month_totals)\b)");
        // "SEARCH st USING PRIMARY KEY (unit_id=? AND stock=?)" passes; "(unit_id=?)" alone does
        // not, as that would read all of a unit's rows.
        static const QRegularExpression search(
            R"(^SEARCH (\w+) USING PRIMARY KEY \(unit_id=\? AND \w+[=<>])");
        int statements = 0;
        for (const QString& sql : sqls) {
            if (!sql.startsWith("SELECT") || !touches.match(sql).hasMatch()) continue;
            ++statements;
            // The names the statement gives the tables.
            QStringList names{"journal_day_totals", "journal_month_totals", "stock_totals", "stock_month_totals"};
            // A plan line names a table by its alias, so the word after each table name is
            // collected too. A keyword caught this way matches no plan line.
            static const QRegularExpression alias(
                R"(\b(?:journal_day_totals|journal_month_totals|stock_totals|stock_month_totals)\s+(\w+))");
            for (auto it = alias.globalMatch(sql); it.hasNext();) names << it.next().captured(1);
            int searches = 0;
            sqlite3_stmt* st = nullptr;  // unbound marks count as NULL
            const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
            EXPECT_EQ(sqlite3_prepare_v2(db.handle(), text.constData(), -1, &st, nullptr), SQLITE_OK);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
                const QString object = detail.section(' ', 1, 1);
                if (!(detail.startsWith("SCAN ") || detail.startsWith("SEARCH ")) || !names.contains(object)) continue;
                EXPECT_TRUE(search.match(detail).hasMatch()) << sql.toStdString() << "\n  " << detail.toStdString();
                ++searches;
            }
            sqlite3_finalize(st);
            // Zero would mean that no plan line was recognised, leaving the statement unchecked.
            EXPECT_GT(searches, 0) << sql.toStdString();
        }
        return statements;
    }
};

TEST_F(BalancePlans, EveryReadOfTheTablesIsAPrimaryKeySearch) {
    auto calls = [&] {
        r.daybook(u.day2);
        r.profitLoss("2024-07-01", "2025-06-30");
        r.trialBalance(u.day3);
        r.balanceSheet(u.day3);
        r.ledger("1000", std::nullopt, u.day2, u.day3);
        r.ledger("2100", std::nullopt, u.day2, u.day3, QStringLiteral("1300"));
        r.goodsStock("ready");
        r.goodsStock("wip", std::nullopt, u.shop);
        r.materialStock();
        r.goodsBuckets("ready", std::nullopt, [](const AppDb::Cells&) {});
        r.goodsBuckets("ready", u.shop, [](const AppDb::Cells&) {});
        r.goods(u.shop);
        r.goods(u.shop, {.without = u.bill});
        u.f->stockOf({.location = u.godam, .material = u.cloth, .stock = "material"});
        u.f->stockOf({.location = u.shop, .stock = "ready", .variant = u.shirtM}, u.bill);
        u.f->_unitCost(u.shirtM);
        r.stockMoves("ready", "2024-11-15", u.day3);
        r.stockMoves("material", u.day2, u.day2);
    };
    // The minimum keeps the test from passing when the reads stop using the tables.
    EXPECT_GE(checkPlans(calls), 11);
    SCOPED_TRACE("with statistics");
    db.execScript("ANALYZE");
    EXPECT_GE(checkPlans(calls), 11);
}

}  // namespace
