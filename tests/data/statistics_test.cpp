// The planner statistics a shop's file gets: gathered when the store's
// connection closes and after the balance tables are built, from bounded
// samples; never written by a read-only connection.
#include "data/reports.h"
#include "support/journal_seed.h"

#include <gtest/gtest.h>

namespace {

// The tables that have statistics in the file, read by a fresh connection.
QStringList analysed(const QString& path) {
    std::unique_ptr<AppDb> db = AppDb::openReadOnly(path);
    if (db->intOf("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'") == 0) return {};
    QStringList tables;
    for (const Row& r : db->query("SELECT DISTINCT tbl FROM sqlite_stat1 ORDER BY tbl")) tables << r.text("tbl");
    return tables;
}

TEST(Statistics, TheStoreGathersThemForTheTablesItUsedWhenItCloses) {
    SeededUnit u;
    const QString path = u.db->path();
    ASSERT_EQ(u.db->intOf("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), 0);
    Reports(*u.db).stockMoves("ready", u.day1, u.day3);
    u.db->close();
    const QStringList tables = analysed(path);
    for (const char* t : {"stock_moves", "journal_lines", "stock_month_totals", "sales"})
        EXPECT_TRUE(tables.contains(t)) << t << " in " << tables.join(' ').toStdString();

    // A read-only connection leaves the file as it was.
    {
        std::unique_ptr<AppDb> ro = AppDb::openReadOnly(path);
        ro->execScript("SELECT COUNT(*) FROM payments WHERE unit_id = 'x'");
        ro->close();
    }
    EXPECT_EQ(analysed(path), tables);
}

TEST(Statistics, BuildingTheBalanceTablesGathersThemForEveryTable) {
    SeededUnit u;
    u.db->buildBalances();
    // Read on this connection, before it closes.
    QStringList tables;
    for (const Row& r : u.db->query("SELECT DISTINCT tbl FROM sqlite_stat1")) tables << r.text("tbl");
    for (const char* t : {"stock_moves", "journal_lines", "stock_month_totals", "journal_day_totals", "sale_lines"})
        EXPECT_TRUE(tables.contains(t)) << t << " in " << tables.join(' ').toStdString();
}

}  // namespace
