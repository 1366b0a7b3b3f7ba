// The reports that read kept totals give what summing the rows gave, over
// a table of periods: Stock In / Out from the stock month totals, the
// item-wise sale grouped before its names; and a document look-up reads
// only the columns asked for.
#include "data/app_error.h"
#include "data/reports.h"
#include "support/rows_text.h"
#include "support/invariants.h"
#include "support/journal_seed.h"

#include <gtest/gtest.h>

// Runs the stock in/out and item-wise sale reports over a table of periods and compares each
// result with a direct sum over the underlying rows of the same database. SetUp spreads moves and
// sales over month and year edges, then movesSummed() and itemsJoined() supply the expected rows,
// so no quantities are written by hand. A few fixed row counts guard against both sides agreeing
// on nothing. The last test is separate: it checks which columns a document look-up returns.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {


// The seeded unit (three days of January 2025) with stock moving on the
// edges of months and years from 2023 into 2026: additions and removals of
// every kind, thousandths of a material, a void, a transfer, and sales.
class Periods : public ::testing::Test {
protected:
    void SetUp() override {
        // Returns what adjustStock() gives back, so that the voided adjustment below can pass it
        // straight to voidDoc().
        auto adjust = [&](const char* stock, const QString& location, double qty, const char* date,
                          const std::optional<QString>& material = std::nullopt,
                          const std::optional<QString>& color = std::nullopt,
                          const std::optional<QString>& variant = std::nullopt) {
            // Additions get a value of 100 per unit cut to a whole number, so 12.125 becomes 1212;
            // removals pass 0.
            return f.adjustStock({.stock = stock, .location = location, .material = material, .color = color,
                                  .variant = variant, .qty = qty, .value = qty > 0 ? qint64(qty * 100) : 0,
                                  .reason = qty > 0 ? "opening" : "damage", .date = date});
        };
        adjust("ready", u.shop, 5, "2023-01-15", {}, {}, u.shirtM);
        adjust("ready", u.godam, 3, "2023-06-30", {}, {}, u.shirtL);
        adjust("wip", u.godam, 7, "2023-06-30", {}, {}, u.shirtM);
        adjust("material", u.godam, 12.125, "2023-06-30", u.cloth);
        adjust("material", u.godam, 3.333, "2024-12-31", u.lining, u.red);
        adjust("ready", u.shop, -1, "2024-12-31", {}, {}, u.shirtM);
        adjust("wip", u.godam, -2, "2025-01-01", {}, {}, u.shirtM);
        adjust("ready", u.godam, 2, "2025-02-01", {}, {}, u.shirtL);
        f.voidDoc("adjustments", adjust("ready", u.godam, 4, "2025-02-01", {}, {}, u.shirtM));
        adjust("material", u.godam, -1.001, "2025-07-31", u.cloth);
        // This moves pieces between two locations of the unit; the expected query leaves transfers
        // out, so it must appear neither as in nor as out.
        f.transfer({.from = u.godam, .to = u.shop, .pieces = {{u.shirtL, 2}}, .date = "2025-07-31"});
        u.seed.creditSale("2025-07-31", u.bilal, u.shop, {SaleLine{u.shirtL, 1, 900, 50}});
        u.seed.creditSale("2025-12-31", u.bilal, u.shop, {SaleLine{u.shirtM, 1, 1000, 0}}, true);
        u.seed.posBill("2025-12-31", u.shop, {SaleLine{u.shirtM, 2, 1100, 0}, SaleLine{u.shirtL, 1, 1100, 100}});
        adjust("ready", u.shop, 6, "2026-03-01", {}, {}, u.shirtM);
        adjust("ready", u.shop, -2, "2026-03-31", {}, {}, u.shirtM);
        adjust("material", u.godam, 0.5, "2026-03-01", u.lining, u.red);
        // A fatal failure in SetUp keeps the test body from running, so no report is compared on
        // data that already breaks the invariants.
        ASSERT_TRUE(brokenInvariants(db).isEmpty()) << brokenInvariants(db).join('\n').toStdString();
    }

    // Stock In / Out as it summed every move of the kind.
    Rows movesSummed(const QString& stock, const QString& from, const QString& to) {
        // A CASE without ELSE yields NULL, which SUM skips, and COALESCE turns a sum of nothing
        // into 0. Rounding to three places removes floating-point residue while keeping
        // thousandths. Removals are negated, so q_out is positive and closing equals opening +
        // q_in - q_out.
        const QString sums =
            "ROUND(COALESCE(SUM(CASE WHEN x.doc_date < ?1 THEN x.qty END), 0), 3) AS opening, "
            "ROUND(COALESCE(SUM(CASE WHEN x.doc_date >= ?1 AND x.qty > 0 THEN x.qty END), 0), 3) AS q_in, "
            "ROUND(-COALESCE(SUM(CASE WHEN x.doc_date >= ?1 AND x.qty < 0 THEN x.qty END), 0), 3) AS q_out, "
            "ROUND(COALESCE(SUM(x.qty), 0), 3) AS closing";
        // Only the upper end limits the rows, since the opening needs everything before the
        // period. When the period ends before it begins, all rows left are older than its start
        // and land in the opening. HAVING drops goods with no opening and no movement but keeps
        // those that were merely in stock.
        const QString where =
            " WHERE x.unit_id = ?4 AND x.stock = ?3 AND x.source <> 'transfers' AND x.doc_date <= ?2 "
            "AND x.is_void = 0 GROUP BY x.material_id, x.color_id, x.variant_id "
            "HAVING opening <> 0 OR q_in <> 0 OR q_out <> 0 ORDER BY lower(item), lower(color), sort";
        // Colour is a LEFT JOIN for materials because some, like the cloth above, are booked
        // without one; an inner join would lose them.
        const QString sql =
            stock == "material"
                ? "SELECT m.uom, m.name AS item, c.name AS color, 0 AS sort, " + sums +
                      " FROM stock_moves x JOIN materials m ON m.id = x.material_id "
                      "LEFT JOIN colors c ON c.id = x.color_id" + where
                : "SELECT i.name AS item, c.name AS color, s.name AS size, s.sort_order AS sort, " + sums +
                      " FROM stock_moves x JOIN variants v ON v.id = x.variant_id "
                      "JOIN items i ON i.id = v.item_id JOIN colors c ON c.id = v.color_id "
                      "JOIN sizes s ON s.id = v.size_id" + where;
        // The order here must match the numbers ?1 to ?4 in the text, which uses some of them more
        // than once.
        return db.query(sql, {from, to, stock, db.unitId()});
    }

    // The item-wise sale as it joined the names to every line.
    Rows itemsJoined(const QString& kind, const QString& from, const QString& to) {
        // Mixed lists subtract returned pieces: 5 sold and 2 returned at one net rate give 3. A
        // list of returns alone shows them as positive.
        const QString f = kind == "return" ? QString() : "CASE d.kind WHEN 'return' THEN -1 ELSE 1 END * ";
        Args args{db.unitId(), from, to};
        // Must go with the optional kind condition in the query, or the number of values and
        // placeholders would differ.
        if (kind != "all") args << kind;
        // Grouping by net rate splits a variant sold at different prices into several rows, while
        // 1000 less 0 and 1100 less 100 share the row of 1000.
        return db.query("SELECT i.name AS item, c.name AS color, s.name AS size, l.rate - l.discount AS rate, SUM(" +
                            f + "l.qty) AS qty, SUM(" + f + "l.amount) AS amount, SUM(" + f +
                            "l.amount) - SUM(l.cost) AS profit FROM sales d JOIN sale_lines l ON l.doc_id = d.id "
                            "JOIN variants v ON v.id = l.variant_id JOIN items i ON i.id = v.item_id "
                            "JOIN colors c ON c.id = v.color_id JOIN sizes s ON s.id = v.size_id "
                            "WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? AND d.is_void = 0" +
                            (kind == "all" ? QString() : QString(" AND d.kind = ?")) +
                            " GROUP BY v.id, i.name, c.name, s.name, s.sort_order, l.rate - l.discount "
                            "ORDER BY lower(i.name), lower(c.name), s.sort_order",
                        args);
    }

    // Has to be declared before the references and the reports, which are initialised from it.
    SeededUnit u;
    AppDb& db = *u.db;
    Factory& f = *u.f;
    Reports r{db};
};

struct Period {
    // Serves only to name the period in a failure message.
    const char* what;
    QString from, to;
};

// The dates are compared as text, which gives even the last entry a defined result: "2025-07-31"
// sorts before "2025-1-5" and so belongs to the opening, while "2025-12-31" sorts after "2025-12"
// and is left out.
const QList<Period> kPeriods{
    {"a day", "2025-01-07", "2025-01-07"},
    {"a late day (the opening from every month less the later ones)", "2026-03-01", "2026-03-01"},
    {"the last day of a month", "2025-07-31", "2025-07-31"},
    {"over a month edge", "2025-01-31", "2025-02-01"},
    {"over a year edge", "2024-12-31", "2025-01-01"},
    {"a whole month", "2025-02-01", "2025-02-28"},
    {"a year", "2025-01-01", "2025-12-31"},
    {"five years", "2021-07-01", "2026-06-30"},
    {"late months", "2026-02-15", "2026-03-31"},
    {"before any entry", "2020-01-01", "2020-12-31"},
    {"after every entry", "2027-01-01", "2027-01-31"},
    {"ending before it begins", "2025-03-01", "2025-02-01"},
    {"ends that are not dates", "2025-1-5", "2025-12"},
};

TEST_F(Periods, StockInOutEqualsTheSumsOfTheMoves) {
    for (const Period& p : kPeriods)
        for (const char* stock : {"ready", "wip", "material"}) {
            SCOPED_TRACE(std::string(p.what) + ", " + stock);
            EXPECT_EQ(exactly(r.stockMoves(stock, p.from, p.to)), exactly(movesSummed(stock, p.from, p.to)));
        }
    // Not every period is empty.
    EXPECT_EQ(r.stockMoves("ready", "2021-07-01", "2026-06-30").size(), 2);
    // Goods without a move on that day still get a row if they have an opening.
    EXPECT_EQ(r.stockMoves("material", "2026-03-01", "2026-03-01").size(), 2);
}

TEST_F(Periods, ItemWiseSaleEqualsTheLinesJoinedToTheirNames) {
    for (const Period& p : kPeriods)
        for (const char* kind : {"all", "credit", "pos", "return"}) {
            SCOPED_TRACE(std::string(p.what) + ", " + kind);
            EXPECT_EQ(exactly(r.salesItems(kind, p.from, p.to)), exactly(itemsJoined(kind, p.from, p.to)));
        }
    // Shows that the comparisons above include a period with rows.
    EXPECT_EQ(r.salesItems("all", "2025-01-01", "2025-12-31").size(), 5);
}

TEST_F(Periods, ADocumentLookUpReadsOnlyTheColumnsAskedFor) {
    const Rows lines = r.ledger("1000", std::nullopt, "2025-01-01", "2025-12-31");
    const QStringList who{"customer_id", "staff_id", "walkin_name", "notes"};
    const QHash<QString, Row> docs = r.sources(lines, who, Reports::Missing::skip);
    // Without documents the loop below would check nothing and still pass.
    ASSERT_FALSE(docs.isEmpty());
    for (const Row& doc : docs) {
        QStringList held = doc.keys();
        // The id comes along although it was not asked for, so it is taken out before the check.
        held.removeOne("id");
        for (const QString& column : held) EXPECT_TRUE(who.contains(column)) << column.toStdString();
    }
    // The counter bill's walk-in name and the payment's staff member are read
    // where the table has them; with the default, a missing one is refused.
    EXPECT_TRUE(docs.value(u.bill).contains("walkin_name"));
    EXPECT_FALSE(docs.value(u.wages).contains("walkin_name"));
    // Also proves that the wages document was found: value() gives an empty Row for an unknown id,
    // which would satisfy the line above by itself.
    EXPECT_TRUE(docs.value(u.wages).contains("staff_id"));
    EXPECT_THROW(r.sources(lines, who), AppError);
}

}  // namespace
