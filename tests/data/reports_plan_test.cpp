// The query plans of the report queries: the big tables are searched
// through an index, never scanned, also while the planner has no
// statistics (a database that was never analysed).
#include "data/reports.h"
#include "support/journal_seed.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QRegularExpression>
#include <functional>

// Captures the SQL that each report call really runs and asks SQLite for its plan, so the tests
// follow the queries as they change. StatementLog records the statements, scansOfBigTables()
// explains one and picks out scans of the large tables, and expectIndexed() joins the two. Both
// tests run their calls first without statistics and then again after analyseAsLargeUnit(), and
// that order matters because the statistics stay in the database. The second test looks at the
// table a plan starts from instead of at scans.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Every statement run on the connection while a call runs, with its bound
// values written in.
class StatementLog {
public:
    // SQLite keeps this pointer until the trace is removed, so the object has to stay where it was
    // built. A connection holds one trace callback, so a second log on the same connection would
    // replace the first.
    explicit StatementLog(AppDb& db) : db_(db.handle()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }
    // An empty mask and a null callback end the trace; otherwise the next statement would call
    // into a destroyed object.
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    // Leaves an empty list behind, so a later take() returns only what ran since.
    QStringList take() { return std::exchange(sql_, {}); }

private:
    static int onStatement(unsigned, void* self, void* stmt, void*) {
        // The bound values are needed because the text is later explained by itself, with no
        // arguments at hand. The string belongs to the caller and may be null when memory runs
        // out; sqlite3_free() accepts null too.
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql) static_cast<StatementLog*>(self)->sql_ << QString::fromUtf8(sql);
        sqlite3_free(sql);
        return 0;
    }
    sqlite3* db_;
    QStringList sql_;
};

// Only these tables are judged; a scan of a smaller one such as colors passes.
const QStringList kBig{"stock_moves", "journal_lines", "sales", "sale_lines", "purchases", "payments",
                       "production_docs", "production_lines"};

// The names under which the big tables appear in the plan of a statement:
// their own and the aliases the statement gives them.
QStringList bigNames(const QString& sql) {
    QStringList names = kBig;
    // Takes the word after a table name as its alias unless that word is a keyword. "FROM sales d
    // JOIN sale_lines l ON" gives d and l, while "FROM sales WHERE" gives none. An alias has to
    // follow the name directly, without AS, to be collected.
    static const QRegularExpression from(
        R"(\b(?:FROM|JOIN)\s+(\w+)\s+(?!(?:ON|WHERE|JOIN|CROSS|LEFT|INNER|GROUP|ORDER|AS)\b)(\w+))",
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = from.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        // Aliases of other tables are dropped, so scanning those is not reported.
        if (kBig.contains(m.captured(1))) names << m.captured(2);
    }
    return names;
}

// The plan lines that scan a big table, whole or through a whole index.
QStringList scansOfBigTables(AppDb& db, const QString& sql) {
    const QStringList big = bigNames(sql);
    QStringList out;
    // EXPLAIN QUERY PLAN returns the plan as rows without running the statement.
    for (const Row& line : db.query("EXPLAIN QUERY PLAN " + sql)) {
        const QString detail = line.text("detail");
        if (!detail.startsWith("SCAN ")) continue;
        // The name is the first word after "SCAN ": "SCAN d USING INDEX ix_sales_1" gives d, which
        // counts if the statement uses d for a big table. Walking a whole index is therefore
        // reported just like reading the whole table.
        if (big.contains(detail.mid(5).section(' ', 0, 0))) out << detail;
    }
    return out;
}

class Plans : public ::testing::Test {
protected:
    // Statistics as ANALYZE writes them for five years of a busy unit: rows
    // of the table, then the average rows per value of each index prefix.
    void analyseAsLargeUnit() {
        // Creates sqlite_stat1, which the statements below then edit; before this the table does
        // not exist.
        db.execScript("ANALYZE");
        // Read "40000 20 4 1" as 40000 entries, of which 20 share the first column, 4 the first
        // two and 1 all three. Where the second number equals the first, all rows hold one value
        // in the leading column. Indexes of the same table need the same row count.
        const QList<std::pair<const char*, const char*>> stats{
            {"sqlite_autoindex_stock_moves_1", "1200000 1"},
            {"ix_stock_moves_1", "1200000 1200000 400000 4000 3000"},
            {"ix_stock_moves_2", "1200000 30 15 8"},
            {"ix_stock_moves_3", "1200000 3"},
            {"sqlite_autoindex_journal_lines_1", "1500000 1"},
            {"ix_journal_lines_1", "1500000 1500000 75000 40"},
            {"ix_journal_lines_2", "1500000 500 250"},
            {"ix_journal_lines_3", "1500000 4"},
            {"sqlite_autoindex_sales_1", "300000 1"},
            {"uq_sales_1", "300000 300000 1"},
            {"ix_sales_1", "300000 300000 165"},
            {"ix_sales_2", "300000 100"},
            {"ix_sales_3", "300000 150"},
            {"sqlite_autoindex_sale_lines_1", "900000 1"},
            {"ix_sale_lines_1", "900000 3"},
            {"ix_sale_lines_2", "900000 25"},
            {"sqlite_autoindex_purchases_1", "20000 1"},
            {"uq_purchases_1", "20000 20000 1"},
            {"ix_purchases_1", "20000 20000 11"},
            {"sqlite_autoindex_payments_1", "30000 1"},
            {"uq_payments_1", "30000 30000 1"},
            {"ix_payments_1", "30000 30000 4300 3"},
            {"ix_payments_2", "30000 30"},
            {"ix_payments_3", "30000 30"},
            {"ix_payments_4", "30000 30"},
            {"sqlite_autoindex_production_docs_1", "20000 1"},
            {"uq_production_docs_1", "20000 20000 1"},
            {"ix_production_docs_1", "20000 20000 10000 6"},
            {"ix_production_docs_2", "20000 400 2"},
            {"sqlite_autoindex_production_lines_1", "60000 1"},
            {"ix_production_lines_1", "60000 3"},
            {"ix_production_lines_2", "60000 2"},
            {"sqlite_autoindex_variants_1", "40000 1"},
            {"uq_variants_1", "40000 20 4 1"},
            {"uq_variants_2", "40000 40000 1"},
        };
        for (const auto& [index, stat] : stats) {
            // The table is looked up from the index, so an index that was renamed or dropped is
            // named in the failure. ASSERT leaves only this helper; the calling test goes on.
            const QString table = db.scalar("SELECT tbl_name FROM sqlite_master WHERE name = ?", {index}).toString();
            ASSERT_FALSE(table.isEmpty()) << index;
            // Clears the row ANALYZE may have written for the small seeded table, so that the
            // index does not end up with two.
            db.exec("DELETE FROM sqlite_stat1 WHERE idx = ?", {index});
            db.exec("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)", {table, index, stat});
        }
        db.execScript("ANALYZE sqlite_schema");  // the planner reads them again
    }

    // First among the members, because the two after it are built from it.
    SeededUnit u;
    AppDb& db = *u.db;
    Reports r{db};

    void expectIndexed(const char* what, const std::function<void()>& call) {
        SCOPED_TRACE(what);
        QStringList statements;
        {
            // The block ends the trace before the plans are queried on the same connection.
            StatementLog log(db);
            call();
            statements = log.take();
        }
        // Counts the statements actually judged, so that a call whose statements were all passed
        // over fails at the end instead of passing unchecked.
        int reports = 0;
        for (const QString& sql : statements) {
            if (!sql.startsWith("SELECT")) continue;  // settings read by the store
            if (sql.contains("FROM local_settings")) continue;
            ++reports;
            const QStringList scans = scansOfBigTables(db, sql);
            EXPECT_TRUE(scans.isEmpty()) << sql.toStdString() << "\n  " << scans.join("\n  ").toStdString();
        }
        EXPECT_GT(reports, 0) << "no statement seen";
    }
};

TEST_F(Plans, EveryQuerySearchesTheBigTablesThroughAnIndex) {
    // Gives the look-up by barcode below a variant to find.
    db.tx([&] { db.update("variants", u.shirtL, {{"barcode", "200000001"}}); });
    // This row and the moves are read before any log exists, so their own queries are not judged
    // as part of a report.
    const Row sale = db.get("sales", u.sale2);
    const Rows moves = db.query("SELECT source, source_id FROM stock_moves WHERE is_void = 0");
    // The calls are stored as functions because each one runs twice, and the planner may choose
    // differently the second time. They capture by reference and so must not outlive this test.
    const QList<std::pair<const char*, std::function<void()>>> calls{
        // the hot ones: the daybook of a day, the counter's scan, the
        // history of one bucket, one party's ledger
        {"daybook", [&] { r.daybook(u.day2); }},
        {"profit of the day", [&] { r.profitLoss(u.day2, u.day2); }},
        {"goods by barcode", [&] { r.goods(u.shop, {.barcode = "200000001"}); }},
        {"goods of a location", [&] { r.goods(u.shop, {.without = u.bill}); }},
        {"history of goods", [&] { r.stockHistory("ready", u.godam, std::nullopt, std::nullopt, u.shirtM); }},
        {"history of a material", [&] { r.stockHistory("material", u.godam, std::nullopt, u.cloth, std::nullopt); }},
        {"history of a colour", [&] { r.stockHistory("material", u.godam, u.red, u.lining, std::nullopt); }},
        {"customer ledger", [&] { r.ledger("1100", u.bilal, u.day1, u.day3); }},
        {"worker ledger", [&] { r.ledger("2100", u.aslam, u.day1, u.day3, QStringLiteral("1300")); }},
        {"cash book", [&] { r.ledger("1000", std::nullopt, u.day2, u.day3); }},
        {"balance before", [&] { r.balanceBefore(u.bilal, sale); }},
        // the others
        {"balance sheet", [&] { r.balanceSheet(u.day3); }},
        {"trial balance", [&] { r.trialBalance(u.day3); }},
        {"work", [&] { r.work("stitching", u.day1, u.day3); }},
        {"ready stock", [&] { r.goodsStock("ready", std::nullopt, u.shop); }},
        {"material stock", [&] { r.materialStock(); }},
        {"receivables", [&] { r.receivables(); }},
        {"payables", [&] { r.payables(); }},
        {"staff balances", [&] { r.staffBalances(); }},
        {"sources", [&] { r.sources(moves, {"doc_no"}); }},
        // the lists of the report catalogue
        {"sales items", [&] { r.salesItems("all", u.day1, u.day3); }},
        {"returned items", [&] { r.salesItems("return", u.day1, u.day3); }},
        {"sales items over years", [&] { r.salesItems("all", "2021-01-01", u.day3); }},
        {"sales items of dates the months cannot cut", [&] { r.salesItems("pos", "2025-1", u.day3); }},
        {"sale discounts", [&] { r.saleDiscounts("credit", u.day1, u.day3); }},
        {"sales by day", [&] { r.salesSummary("day", u.day1, u.day3); }},
        {"sales by customer", [&] { r.salesSummary("customer", u.day1, u.day3); }},
        {"recoveries", [&] { r.recoveryList(std::nullopt, u.day1, u.day3); }},
        {"recoveries of a customer", [&] { r.recoveryList(u.bilal, u.day1, u.day3); }},
        {"recoveries by month", [&] { r.recoveryTotals("month", std::nullopt, u.day1, u.day3); }},
        {"customer balances", [&] { r.customerBalances(u.day3); }},
        {"supplier balances", [&] { r.supplierBalances(u.day3); }},
        {"sale pieces", [&] { r.salePieces("pos", u.day2); }},
        {"work summary", [&] { r.workSummary(u.day1, u.day3); }},
        {"work detail", [&] { r.workDetail("cutting", u.aslam, u.day1, u.day3); }},
        {"production items", [&] { r.productionItems(u.day1, u.day3); }},
        {"wages sheet", [&] { r.wagesSheet(u.day1, u.day3); }},
        {"purchase list", [&] { r.purchaseList(u.day1, u.day3); }},
        {"purchases by supplier", [&] { r.purchasesBySupplier(u.day1, u.day3); }},
        {"purchases by material", [&] { r.purchasesByMaterial(u.day1, u.day3); }},
        {"material used", [&] { r.materialUsed(u.day1, u.day3); }},
        {"material moves", [&] { r.stockMoves("material", u.day1, u.day3); }},
        {"goods moves", [&] { r.stockMoves("ready", u.day1, u.day3); }},
        {"goods moves over years", [&] { r.stockMoves("ready", "2021-01-01", u.day3); }},
        {"goods moves of dates the months cannot cut", [&] { r.stockMoves("ready", "2025-1", u.day3); }},
        {"transfer lines", [&] { r.transferLines(u.day1, u.day3); }},
        {"payments made", [&] { r.paymentsMade("all", u.day1, u.day3); }},
        {"expense heads", [&] { r.expenseHeads(u.day1, u.day3); }},
        {"cash before", [&] { r.netBefore("1000", u.day2); }},
        {"cash by type", [&] { r.flowByType("1000", u.day1, u.day3); }},
    };

    // First as a database that was never analysed, then with statistics.
    ASSERT_EQ(db.intOf("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), 0);
    for (const auto& [what, call] : calls) expectIndexed(what, call);
    // Without statistics an index that begins with unit_id does not serve a
    // statement without a unit_id condition; with them the planner skips
    // over the one unit. (This shows the statistics below are in force.)
    const QString noUnit = "SELECT SUM(total) FROM sales WHERE doc_date = '2025-01-07'";
    // Proves that the detection works: a statement known to scan must be reported, or the empty
    // lists elsewhere would mean little.
    EXPECT_EQ(scansOfBigTables(db, noUnit), QStringList{"SCAN sales"});
    // Stays in force to the end of the test, so a failure from here on shows that it came from the
    // second round.
    SCOPED_TRACE("with the statistics of a five-year unit");
    analyseAsLargeUnit();
    // The same statement no longer scans, which also confirms that the edited statistics were
    // loaded.
    EXPECT_EQ(scansOfBigTables(db, noUnit), QStringList{});
    for (const auto& [what, call] : calls) expectIndexed(what, call);
}

}  // namespace

namespace {

// The first table the plan of the statement reads.
QString firstRead(AppDb& db, const QString& sql) {
    // Lines that only announce a step, such as a co-routine or a temporary sort tree, are passed
    // over. "SEARCH d USING INDEX ..." gives d, and a subquery gives a name that begins with a
    // bracket. A plan without either kind of line gives an empty string, which the caller's check
    // rejects.
    for (const Row& line : db.query("EXPLAIN QUERY PLAN " + sql)) {
        const QString detail = line.text("detail");
        if (detail.startsWith("SCAN ") || detail.startsWith("SEARCH ")) return detail.section(' ', 1, 1);
    }
    return {};
}

TEST_F(Plans, StockInHandStartsFromItsTotalsWithAndWithoutStatistics) {
    // Some of these reports run more than one statement, so the check below first picks out the
    // one it is about.
    const QList<std::pair<const char*, std::function<void()>>> calls{
        {"ready stock", [&] { r.goodsStock("ready"); }},
        {"ready stock of a category at a location",
         [&] { r.goodsStock("ready", db.scalar("SELECT id FROM categories LIMIT 1").toString(), u.shop); }},
        {"material stock", [&] { r.materialStock(); }},
        {"goods moves", [&] { r.stockMoves("ready", u.day1, u.day3); }},
        {"sales items", [&] { r.salesItems("all", u.day1, u.day3); }},
        {"sales items over years", [&] { r.salesItems("all", "2021-01-01", u.day3); }},
    };
    // Written once because it has to hold in both rounds. An ASSERT inside it leaves only the
    // lambda, so the second round still runs if the first one stops early.
    auto check = [&] {
        for (const auto& [what, call] : calls) {
            SCOPED_TRACE(what);
            QStringList statements;
            {
                StatementLog log(db);
                call();
                statements = log.take();
            }
            // The first matching statement is taken; value(0) gives an empty string when there is
            // none, and the next line then prints everything that was logged.
            const QString sql = statements.filter(QRegularExpression("^SELECT .* FROM (stock_totals|\\(|sales)")).value(0);
            ASSERT_FALSE(sql.isEmpty()) << statements.join("\n").toStdString();
            // The totals (or a grouping of them, or the sales of the period)
            // come first; names are looked up for what they give.
            const QString first = firstRead(db, sql);
            // A plan that begins with a table of names, such as items or variants, fails here even
            // if it reaches the big tables through an index. The short names are aliases from the
            // report queries, so renaming one there means changing it here.
            EXPECT_TRUE(first == "st" || first == "stock_month_totals" || first == "d" || first.startsWith("(") ||
                        first == "stock_moves" || first == "sale_item_months")
                << first.toStdString() << "\n" << sql.toStdString();
        }
    };
    // Has to come before the statistics are written, as nothing in this test takes them out again.
    check();
    SCOPED_TRACE("with the statistics of a five-year unit");
    analyseAsLargeUnit();
    check();
}

}  // namespace
