// The fill of the balance tables from history: each from one read of the
// rows it sums, grouped in memory (grouped_sums.h), the stock tables from
// one read of the moves, the sale tables from one of the sales and their
// lines and payments, and the journal's months from its days.
#include "balance_fill.h"

#include "app_db.h"
#include "balances.h"
#include "grouped_sums.h"

#include <algorithm>
#include <vector>

namespace balances {

namespace {

QString where(const QString& table) { return QLatin1Char('(') + counted(table, QString()) + QLatin1Char(')'); }

// Every live counted journal line into its day's row; the months are the
// sums of the days.
void fillJournal(AppDb& db) {
    KeyTexts texts;
    GroupedSums<3, 3> days;  // unit, account, date: debit, credit, lines
    db.each(QStringLiteral("SELECT unit_id, account_code, doc_date, debit, credit FROM journal_lines "
                           "WHERE is_void = 0 AND ") +
                where(QStringLiteral("journal_lines")),
            {}, [&](const AppDb::Cells& c) {
                days.add({texts.of(c, 0), texts.of(c, 1), texts.of(c, 2)}, {c.integer(3), c.integer(4), 1});
            });
    days.write(db, kJournalDays, texts, {true, true, true});
    db.exec(QStringLiteral("INSERT INTO journal_month_totals SELECT unit_id, account_code, substr(doc_date, 1, 7), "
                           "SUM(debit), SUM(credit), SUM(lines) FROM journal_day_totals "
                           "GROUP BY unit_id, account_code, substr(doc_date, 1, 7)"));
}

// Every live counted move into its bucket of stock_totals and, when it is
// not a transfer, into its month's row and the row of every month ('') of
// stock_month_totals, in thousandths in and out.
void fillStock(AppDb& db) {
    KeyTexts texts;
    GroupedSums<6, 3> buckets;  // unit, stock, variant, location, material, colour: thousandths, value, moves
    GroupedSums<6, 3> months;   // unit, stock, month, material, colour, variant: in, out, moves
    const qint64 everyMonth = texts.of("");
    db.each(QStringLiteral("SELECT unit_id, stock, coalesce(variant_id, ''), location_id, coalesce(material_id, ''), "
                           "coalesce(color_id, ''), substr(doc_date, 1, 7), source <> 'transfers', "
                           "CAST(round(qty * 1000) AS INTEGER), value FROM stock_moves WHERE is_void = 0 AND ") +
                where(QStringLiteral("stock_moves")),
            {}, [&](const AppDb::Cells& c) {
                const qint64 unit = texts.of(c, 0), stock = texts.of(c, 1), variant = texts.of(c, 2),
                             material = texts.of(c, 4), color = texts.of(c, 5);
                const qint64 milli = c.integer(8);
                buckets.add({unit, stock, variant, texts.of(c, 3), material, color}, {milli, c.integer(9), 1});
                if (c.integer(7) == 0) return;
                const GroupedSums<6, 3>::Sums moved{std::max<qint64>(milli, 0), std::max<qint64>(-milli, 0), 1};
                months.add({unit, stock, texts.of(c, 6), material, color, variant}, moved);
                months.add({unit, stock, everyMonth, material, color, variant}, moved);
            });
    buckets.write(db, kStock, texts, {true, true, true, true, true, true});
    months.write(db, kStockMonths, texts, {true, true, true, true, true, true});
}

// Each sale's counted lines and payments under the sale's unit and date
// ('' and '' when the sale is not there), and the counted lines of live
// sales into their month's item rows.
void fillSales(AppDb& db) {
    KeyTexts texts;
    struct Sale {
        qint64 unit = -1, date = -1, month = -1, kind = -1;  // unit -1: no sale has the number as its id
        bool live = false;
    };
    std::vector<Sale> sales;  // by the number of the sale's id
    db.each(QStringLiteral("SELECT id, unit_id, doc_date, substr(doc_date, 1, 7), kind, is_void = 0 FROM sales"), {},
            [&](const AppDb::Cells& c) {
                const qint64 id = texts.of(c, 0);
                const Sale sale{texts.of(c, 1), texts.of(c, 2), texts.of(c, 3), texts.of(c, 4), c.integer(5) != 0};
                if (std::size_t(id) >= sales.size()) sales.resize(std::size_t(id) + 1);
                sales[std::size_t(id)] = sale;
            });
    const qint64 none = texts.of("");
    GroupedSums<3, 5> totals;  // unit, date, sale: lines, pieces, payments, cash, other
    totals.reserve(sales.size());  // about one group per sale
    GroupedSums<5, 4> items;   // unit, month, kind, variant, rate: pieces, amount, cost, lines
    auto saleOf = [&](qint64 id) -> const Sale* {
        return std::size_t(id) < sales.size() && sales[std::size_t(id)].unit >= 0 ? &sales[std::size_t(id)] : nullptr;
    };
    db.each(QStringLiteral("SELECT doc_id, variant_id, rate - discount, qty, amount, cost FROM sale_lines WHERE ") +
                where(QStringLiteral("sale_lines")),
            {}, [&](const AppDb::Cells& c) {
                const qint64 id = texts.of(c, 0), qty = c.integer(3);
                const Sale* s = saleOf(id);
                totals.add({s ? s->unit : none, s ? s->date : none, id}, {1, qty, 0, 0, 0});
                if (s && s->live)
                    items.add({s->unit, s->month, s->kind, texts.of(c, 1), c.integer(2)},
                              {qty, c.integer(4), c.integer(5), 1});
            });
    db.each(QStringLiteral("SELECT doc_id, method = 'cash', method <> 'cash', amount FROM sale_payments WHERE ") +
                where(QStringLiteral("sale_payments")),
            {}, [&](const AppDb::Cells& c) {
                const qint64 id = texts.of(c, 0), amount = c.integer(3);
                const Sale* s = saleOf(id);
                totals.add({s ? s->unit : none, s ? s->date : none, id},
                           {0, 0, 1, c.integer(1) != 0 ? amount : 0, c.integer(2) != 0 ? amount : 0});
            });
    sales = {};
    totals.write(db, kSales, texts, {true, true, true});
    items.write(db, kSaleItems, texts, {true, true, true, true, false});
}

}  // namespace

void fillFromHistory(AppDb& db) {
    fillJournal(db);
    fillStock(db);
    fillSales(db);
}

}  // namespace balances
