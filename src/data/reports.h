#pragma once
#include "app_db.h"
#include "row.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace balances {
struct Period;
}

// Profit and loss of a period. Account rows carry code, name, type, net
// (debit minus credit) and amount (the net as the statement shows it).
struct ProfitLoss {
    Rows expenses;
    Rows income;
    qint64 profit = 0;  // income less expenses; negative for a loss
};

// Balance sheet at the end of a day. The last equity row is the profit
// ("Net Profit", empty code) from the beginning up to that day.
struct BalanceSheet {
    Rows assets;
    Rows equity;
    Rows liabilities;
    qint64 totalAssets = 0;
    qint64 totalLiabilitiesEquity = 0;
};

// The optional narrowing of the goods look-up.
struct GoodsFilter {
    std::optional<QString> barcode{};  // only the variant with exactly this barcode
    std::optional<QString> without{};  // leave out the stock moves of this document
    std::optional<QStringList> variants{};  // only these variants
};

// The shared read-only accounting and stock queries: statements, ledgers,
// the daybook figures, stock and party balances. Nothing is cached; every
// call reads the database again. Only rows that are not void count.
//
// Statements whose index begins with unit_id (the journal by account and
// date, stock by kind, documents by date) bind the unit of this PC, so the
// index serves them whether or not the planner has statistics. Statements
// that start from a party, variant or document id need no unit.
//
// Sums over history (the statements, the daybook's cash, an account's
// opening, stock in hand) come from the balance tables (balances.h), whose
// keys begin with the unit; lists of lines and moves come from the rows.
class Reports {
public:
    explicit Reports(AppDb& db) : db_(db) {}
    AppDb& db() { return db_; }

    // What a look-up of document columns does with a column that a table
    // lacks: refuses it, or leaves it out of that table's rows.
    enum class Missing { refuse, skip };

    // A row read in place, valid only while the callback it is handed to runs.
    using Cells = AppDb::Cells;

    // Every query of this object goes through here, or through _each for
    // rows read in place.
    Rows _q(const QString& sql, const Args& args = {});
    void _each(const QString& sql, const Args& args, const std::function<void(const Cells&)>& fn);

    // ---- accounts
    // One row per account with live journal lines dated from..to (both
    // included): code, name, type, net; in code order.
    Rows _accounts(const QString& from, const QString& to);
    ProfitLoss profitLoss(const QString& from, const QString& to);
    BalanceSheet balanceSheet(const QString& date);
    // Accounts whose net up to the date is not 0: code, name, type, net,
    // debit, credit.
    Rows trialBalance(const QString& date);
    // The opening row (doc_date, doc_no "Opening", debit, credit, balance),
    // then every line of the account (or of both accounts) of the party (or
    // of everyone) dated from..to: doc_date, doc_no, source, source_id,
    // debit, credit, balance (running debit minus credit).
    Rows ledger(const QString& account, const std::optional<QString>& partyId, const QString& from,
                const QString& to, const std::optional<QString>& secondAccount = std::nullopt);
    // The ledger's balance before from: the opening that ledger() shows.
    qint64 ledgerOpening(const QString& account, const std::optional<QString>& partyId, const QString& from,
                         const std::optional<QString>& secondAccount = std::nullopt);
    // The lines of ledger() in the same order, each handed to fn as it is
    // read: doc_date, doc_no, source, source_id, debit, credit.
    void ledgerLines(const QString& account, const std::optional<QString>& partyId, const QString& from,
                     const QString& to, const std::optional<QString>& secondAccount,
                     const std::function<void(const Cells&)>& fn);
    // The customer's balance on 1100 before the document (its id, doc_date
    // and created_at are read); the document's own lines never count.
    qint64 balanceBefore(const QString& customerId, const Row& doc);

    // ---- the day
    // The 22 figures of one day, in their fixed order (pieces or paisa).
    Row daybook(const QString& day);
    // Pieces and wages per worker of one stage (cutting or stitching) from
    // from..to: staff_id, worker, pcs, wages; by the worker's name.
    Rows work(const QString& stage, const QString& from, const QString& to);

    // ---- stock and party balances
    // Buckets of wip or ready goods whose quantity is not 0: variant_id,
    // location_id, location, item, category, segment, size, color, qty, value.
    Rows goodsStock(const QString& stock, const std::optional<QString>& categoryId = std::nullopt,
                    const std::optional<QString>& locationId = std::nullopt);
    // Every material bucket that ever moved: location_id, color_id,
    // material_id, material, color, uom, min_qty, qty, value, is_low.
    Rows materialStock();
    // The buckets of goodsStock without their names, in no order, handed to
    // each as they are read: variant_id, location_id, color_id ('' for
    // none), qty_milli (whole thousandths) and value. A screen that keeps
    // the masters' names by id joins them itself.
    void goodsBuckets(const QString& stock, const std::optional<QString>& locationId,
                      const std::function<void(const Cells&)>& each);
    // Every variant with its ready pieces at the location: id, item_id,
    // barcode, item, size, color, wholesale_price, retail_price, is_active, qty;
    // by lower(item), lower(color), the size's sort_order and the id.
    Rows goods(const QString& locationId, const GoodsFilter& filter = {});
    // The live moves of exactly one bucket (none matches only none), newest
    // first, each with every stock_moves column, doc_no and balance.
    Rows stockHistory(const QString& stock, const QString& locationId,
                      const std::optional<QString>& colorId, const std::optional<QString>& materialId,
                      const std::optional<QString>& variantId);
    // Suppliers with a balance on 2000 (positive = the unit owes them).
    Rows payables();
    // Customers with a balance on 1100 (positive = they owe the unit).
    Rows receivables();
    // Every staff member: id, name, is_active, wages_due, advance, net_due.
    Rows staffBalances();

    // ---- source documents
    // The document rows that stock moves or journal lines point at through
    // their source and source_id, keyed by source_id: one query per table
    // (in chunks of bound ids). The table name comes from the data, so only
    // the document tables are read; another name is refused, and so is a
    // row that is not there. With columns, only id and those are read; a
    // column a table lacks is refused, or with Missing::skip left out of
    // that table's rows.
    QHash<QString, Row> sources(const Rows& rows, const QStringList& columns = {},
                                Missing missing = Missing::refuse);
    // The documents of one document table for a list of ids (one per line
    // that points at the table; an id may repeat), read in place: for every
    // entry of ids, fn gets its place in the list and its document, with
    // the id at place 0 and columns from place 1 (NULL where the table
    // lacks one, with Missing::skip). With from and to, the ids are most of
    // the documents dated from..to (all lines of an account so dated): many
    // of them are read by those dates, and what that misses by id; without,
    // all by id. Refused as sources() refuses: a table outside the document
    // tables, a column it lacks (Missing::refuse), an id that is not there.
    void eachDocument(const QString& table, const QList<QByteArray>& ids, const QString& from, const QString& to,
                      const QStringList& columns, Missing missing,
                      const std::function<void(const Cells&, qsizetype)>& fn);

    // ---- the lists of the report catalogue, one statement each. A
    // grouping is one of the fixed choices "day", "month" or "customer";
    // a sale kind is "all", "credit", "pos" or "return".
    // Sales lines by variant and net rate: item, color, size, rate, qty,
    // amount, profit (returns count against sales unless listed alone).
    // The SQL grouping expression of a day or month choice over documents d.
    static QString _when(const QString& groupBy);
    Rows salesItems(const QString& kind, const QString& from, const QString& to);
    // The bill discounts of the same sales, signed as salesItems.
    qint64 saleDiscounts(const QString& kind, const QString& from, const QString& to);
    // label, bills, credit, pos, ret, net, profit per group.
    Rows salesSummary(const QString& groupBy, const QString& from, const QString& to);
    // Recoveries of one customer or of all: the payments rows with party
    // and via ("Cash" or "Bank"); or per group label, entries, amount, cash, bank.
    Rows recoveryList(const std::optional<QString>& customerId, const QString& from, const QString& to);
    Rows recoveryTotals(const QString& groupBy, const std::optional<QString>& customerId, const QString& from,
                        const QString& to);
    // Customers owing or owed at the end of the day: name, phone, balance,
    // s (last credit sale) and p (last payment); the largest first.
    Rows customerBalances(const QString& date);
    // Suppliers the unit owes or is owed at the end of the day: name, phone, balance.
    Rows supplierBalances(const QString& date);
    // Pieces of the day's sales of one kind.
    qint64 salePieces(const QString& kind, const QString& day);

    // Per worker: worker, cut, cut_wages, stitch, stitch_wages, wages.
    Rows workSummary(const QString& from, const QString& to);
    // The lines of one stage, of one worker or of all.
    Rows workDetail(const QString& stage, const std::optional<QString>& staffId, const QString& from,
                    const QString& to);
    // Per variant: item, color, size, cut, stitch, wages.
    Rows productionItems(const QString& from, const QString& to);
    // Per staff member: name, opening, earned, cut, debited, closing, advance.
    Rows wagesSheet(const QString& from, const QString& to);

    // Purchases: the documents with party, amount and kind_name; per
    // supplier (label, credit, cash, ret, net); per material and color.
    Rows purchaseList(const QString& from, const QString& to);
    Rows purchasesBySupplier(const QString& from, const QString& to);
    Rows purchasesByMaterial(const QString& from, const QString& to);
    // Material of the production documents: material, color, uom, recipe, used, value.
    Rows materialUsed(const QString& from, const QString& to);
    // Per bucket of one stock kind, transfers left out: opening, q_in, q_out,
    // closing. The whole months come from the stock month totals
    // (balances.h), only the days at the ends of the period from the moves.
    Rows stockMoves(const QString& stock, const QString& from, const QString& to);
    // Every transferred line with its locations and variant.
    Rows transferLines(const QString& from, const QString& to);

    // Payments made, of one kind or "all" (receipts and capital left out).
    Rows paymentsMade(const QString& kind, const QString& from, const QString& to);
    // Per expense head: label, entries, amount.
    Rows expenseHeads(const QString& from, const QString& to);
    // The net of an account's live lines before the day, summed from the lines.
    qint64 netBefore(const QString& account, const QString& from);
    // The account's lines per number prefix: prefix, entries, cash_in, cash_out.
    Rows flowByType(const QString& account, const QString& from, const QString& to);
    // The name of a master row; the table is checked against the catalogue.
    QString nameOf(const QString& table, const QString& id);

private:
    // The unit whose rows the unit_id-led indexes are searched for.
    QString unit();
    qint64 sumOf(const QString& sql, const Args& args);
    // Debit minus credit of the live lines of one account (or of two read
    // together) dated in the period, from the balance tables.
    qint64 _net(const QString& account, const QString& second, const balances::Period& period);
    // Which lines a ledger reads: the condition on journal_lines and its
    // arguments, the period's dates not included.
    struct LedgerScope {
        QString where;
        Args args;
    };
    LedgerScope _ledgerScope(const QString& account, const std::optional<QString>& partyId,
                             const QString& second);

    AppDb& db_;
};
