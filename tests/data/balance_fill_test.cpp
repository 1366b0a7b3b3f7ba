// The balance tables built from the history of an older file equal, row for
// row and type for type, the tables the triggers kept while the same rows
// were written, and the sums of the live rows: over voids, returns,
// transfers, two months, rows an older version stored beyond the engine's
// bounds, lines and payments whose sale is not there, and a key held as a
// blob.
#include "data/balances.h"
#include "data/clock.h"
#include "support/invariants.h"
#include "support/journal_seed.h"
#include "support/rows_text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <limits>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each balance table's rows that count at least one row (the triggers keep
// a bucket whose rows all went; a build has none), with their types.
QStringList tablesOf(AppDb& db) {
    const QList<std::pair<QString, QString>> tables{
        {balances::kJournalDays, "lines <> 0"},      {balances::kJournalMonths, "lines <> 0"},
        {balances::kStock, "moves <> 0"},            {balances::kStockMonths, "moves <> 0"},
        {balances::kSales, "lines <> 0 OR payments <> 0"}, {balances::kSaleItems, "lines <> 0"}};
    QStringList out;
    for (const auto& [table, counts] : tables) {
        QStringList rows = exactly(db.query("SELECT * FROM " + table + " WHERE " + counts));
        rows.sort();
        for (const QString& r : rows) out << table + ": " + r;
    }
    return out;
}

TEST(BalanceFill, TheBuildEqualsTheTablesTheTriggersKeptAndTheLiveRows) {
    SeededUnit u;
    // A second month: goods in, a credit sale of two lines at one rate after
    // the discount and a counter bill that takes a piece back.
    u.f->adjustStock({.stock = "ready", .location = u.shop, .variant = u.shirtM, .qty = 5, .value = 2500,
                      .reason = "opening", .date = "2025-02-01"});
    u.seed.creditSale("2025-02-03", u.bilal, u.shop,
                      {SaleLine{u.shirtM, 1, 1000, 100}, SaleLine{u.shirtM, 2, 1000, 100}});
    u.seed.posBill("2025-02-28", u.shop, {SaleLine{u.shirtM, 2, 1200, 0}, SaleLine{u.shirtM, -1, 1200, 0}});
    const QString path = u.db->path();
    u.f.reset();
    u.db.reset();

    QStringList kept;
    {
        auto old = AppDb::openCopy(path);  // the triggers keep the tables; no checks of keys or values
        old->execScript("PRAGMA ignore_check_constraints = ON");
        old->tx([&] {
            const QString line = old->scalar("SELECT id FROM sale_lines WHERE doc_id = ?", {u.sale1}).toString();
            const QString pay = old->scalar("SELECT id FROM sale_payments WHERE doc_id = ?", {u.bill}).toString();
            // A line and a payment whose sale has not come (yet).
            copyRow(*old, "sale_lines", line, {{"doc_id", "sale-not-here"}});
            copyRow(*old, "sale_payments", pay, {{"doc_id", "sale-not-here"}});
            // Values beyond the bounds, which count nowhere.
            copyRow(*old, "sale_lines", line, {{"qty", qint64(2'000'000'000)}});
            copyRow(*old, "sale_payments", pay, {{"amount", 1e300}});
            const QString move = old->scalar("SELECT id FROM stock_moves WHERE source_id = ?", {u.cutting}).toString();
            copyRow(*old, "stock_moves", move, {{"qty", std::numeric_limits<double>::infinity()}});
            const QString copy = newId();
            for (const Row& j : old->query("SELECT id, debit FROM journal_lines WHERE source_id = ?", {u.expense}))
                copyRow(*old, "journal_lines", j.text("id"),
                        {{"source_id", copy},
                         {j.integer("debit") > 0 ? "debit" : "credit", qint64(5'000'000'000'000'000'000)}});
            // A move of ready goods whose variant is held as a blob of the
            // variant's bytes: a bucket of its own, as SQLite compares keys.
            const QString ready = old->scalar("SELECT id FROM stock_moves WHERE stock = 'ready' AND qty > 0 "
                                              "AND source_id = ?",
                                              {u.transfer}).toString();
            old->exec("UPDATE stock_moves SET variant_id = CAST(variant_id AS BLOB) WHERE id = ?",
                      {copyRow(*old, "stock_moves", ready, {{"value", 0}})});
        });
        kept = tablesOf(*old);
        QString drop;
        for (const balances::Object& o : balances::objects())
            drop += "DROP " + o.type.toUpper() + " IF EXISTS " + o.name + "; ";
        old->execScript(drop);
    }
    ASSERT_TRUE(kept.filter(QRegularExpression("^stock_month_totals: .*month=QString:2025-02 ")).size() > 0);
    ASSERT_TRUE(kept.filter(QRegularExpression("^stock_totals: .*variant_id=QByteArray:")).size() > 0);
    ASSERT_TRUE(kept.filter(QRegularExpression("^sale_totals: .*doc_id=QString:sale-not-here ")).size() > 0);

    auto db = AppDb::open(path);
    EXPECT_FALSE(db->needsBalances());
    EXPECT_EQ(tablesOf(*db), kept);
    // Nothing but buckets that count rows.
    EXPECT_EQ(db->intOf("SELECT (SELECT COUNT(*) FROM journal_day_totals WHERE lines = 0) + "
                        "(SELECT COUNT(*) FROM stock_totals WHERE moves = 0) + "
                        "(SELECT COUNT(*) FROM stock_month_totals WHERE moves = 0) + "
                        "(SELECT COUNT(*) FROM sale_totals WHERE lines = 0 AND payments = 0) + "
                        "(SELECT COUNT(*) FROM sale_item_months WHERE lines = 0)"),
              0);
    EXPECT_INVARIANTS(*db);
}

}  // namespace
