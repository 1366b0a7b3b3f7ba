// The balance tables: kept right by every kind of row event, built from
// history for files that lack them (opened or restored), never half built,
// read through their keys, and giving the statements and stock reads the
// same results as summing the rows.
#include "data/backup.h"
#include "data/balances.h"
#include "data/numbers.h"
#include "data/outbox.h"
#include "data/reports.h"
#include "data/schema.h"
#include "support/rows_text.h"
#include "support/invariants.h"
#include "support/journal_seed.h"
#include "support/restore_now.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

// Compares the stored totals of journal, stock and sales with the rows they sum, along the paths
// that could part them. The period tests check how a range of dates splits into months and days.
// RowEvents changes rows by postings, plain SQL and pulled rows, and checks totals and invariants
// after each step. Building strips a file of its totals and triggers and has an opening or a
// restore make them again, or makes that build fail midway. SameResults works out reports and
// stock reads from the rows or the v_stock view and wants equal results, types included.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The rows of the three tables, as text: what a change must (or must not)
// move. Buckets that count no row any more (the triggers keep them, a build
// from history has none) only when asked for.
QStringList totalsOf(AppDb& db, bool withEmpty = true) {
    // Four tables are read; the stock months and the sale items are not among them, so equal lists
    // say nothing about those two. No order is asked for, so the texts compare in the order SQLite
    // hands the rows out.
    QStringList out;
    for (const QString& table : {balances::kJournalDays, balances::kJournalMonths, balances::kStock, balances::kSales})
        for (const Row& r : db.query(QStringLiteral("SELECT * FROM ") + table)) {
            // Emptiness is judged by the last column alone, so the column order of the tables
            // matters here: a column added at the end would change which rows are left out.
            if (!withEmpty && r.entries().last().second.toLongLong() == 0) continue;
            QStringList cells{table};
            for (const auto& e : r.entries()) cells << e.second.toString();
            out << cells.join(QLatin1Char(' '));
        }
    return out;
}


// Runs SQL on a file with plain SQLite, outside the store.
void sqlOn(const QString& path, const QString& sql) {
    // sqlite3_exec runs all statements of the text in turn, which dropBalances relies on. A failed
    // ASSERT returns from this helper only; the calling test goes on, marked as failed.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// What a file made before the balance tables existed looks like: the schema
// of a new database and nothing more.
void dropBalances(const QString& path) {
    // Gathers one text of the form "DROP TABLE a; DROP TRIGGER b; ". There is no IF EXISTS, so
    // each object must still be there when its turn comes, or the assertion in sqlOn fails.
    QString sql;
    for (const balances::Object& o : balances::objects())
        sql += QStringLiteral("DROP ") + o.type.toUpper() + QLatin1Char(' ') + o.name + QStringLiteral("; ");
    sqlOn(path, sql);
}

// The fixed order lets two lists be compared directly. Only names are read: an object whose
// definition changed under the same name goes unnoticed here.
QStringList schemaNames(AppDb& db) {
    QStringList names;
    for (const Row& r : db.query("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"))
        names << r.text("name");
    return names;
}

// ---------------------------------------------------------------- periods

// How many times the period's parts count the date (days taken away
// count -1).
int counted(const balances::Period& p, const QString& date) {
    // The three parts are added, so an overlap has to cancel out. In the year from 2025-07-01 to
    // 2026-06-30 the date 2025-07-15 gets 1 from its month alone, while 2025-07-00 gets 1 from the
    // month and -1 from the first part, 0 in all.
    return (date >= p.firstFrom && date <= p.firstTo ? int(p.firstSign) : 0) +
           (date.left(7) >= p.monthsFrom && date.left(7) <= p.monthsTo ? 1 : 0) +
           (date >= p.lastFrom && date <= p.lastTo ? int(p.lastSign) : 0);
}

// Every date of the table, odd shapes included, is counted once when it
// lies in the period as texts compare, and not at all otherwise.
TEST(BalancePeriods, CountEveryDateOfThePeriodOnce) {
    // Days such as 00, 32 and 99 exist in no calendar, yet as text they lie within or at the edge
    // of a month's rows. A split that thinks in real days would miss them or count them twice.
    const QStringList dates{"0000-00-00", "0000-01-01", "2024-01-00", "2024-01-01", "2024-01-02", "2024-01-15",
                            "2024-01-16", "2024-01-29", "2024-01-31", "2024-01-32", "2024-01-99", "2024-02-00",
                            "2024-02-15", "2024-12-31", "2024-13-45", "2025-01-01", "2025-01-15", "2025-02-28",
                            "2025-03-01", "2099-99-99", "9999-99-99"};
    // Not all ends are dates. The empty text sorts before everything and "~" after every digit;
    // "2025/01/01" sorts after all texts starting with "2025-", because the slash follows the
    // dash. The split has to agree with plain text comparison for these as well.
    const QStringList ends{"",           "0000-01-01", "2024-01-01", "2024-01-02", "2024-01-15", "2024-01-16",
                           "2024-01-29", "2024-01-31", "2024-01-99", "2024-02-00", "2024-02-15", "2024-12-31",
                           "2025-01-01", "2025-01-15", "2025-03-01", "2025-13",    "2025-1",     "2025-01-0",
                           "2025-01-01x", "2025/01/01", "9999-99-99", "~"};
    for (const QString& from : ends)
        for (const QString& to : ends) {
            // All 22 by 22 pairs are tried, also those whose start lies after their end. No date
            // satisfies both bounds then, so the parts must add up to 0 for each date.
            const balances::Period p = balances::period(from, to);
            for (const QString& d : dates)
                EXPECT_EQ(counted(p, d), d >= from && d <= to ? 1 : 0)
                    << from.toStdString() << " .. " << to.toStdString() << " on " << d.toStdString();
        }
    for (const QString& day : ends) {
        // The bound is exclusive: the day itself must not count. Opening balances depend on this,
        // as they sum what lies strictly before a date.
        const balances::Period p = balances::before(day);
        for (const QString& d : dates) EXPECT_EQ(counted(p, d), d < day ? 1 : 0) << "before " << day.toStdString();
    }
    // A year from the first to the last day reads twelve month rows and
    // days that hold no real date (the 0th and the 31st of June).
    const balances::Period year = balances::period("2025-07-01", "2026-06-30");
    // Both end months are read whole, although the period's bounds cut off a few possible texts in
    // each. The first and last parts checked next name just those texts, to be taken away again.
    EXPECT_EQ(year.monthsFrom, "2025-07");
    EXPECT_EQ(year.monthsTo, "2026-06");
    EXPECT_EQ(year.firstFrom + " " + year.firstTo, "2025-07-00 2025-07-00");
    EXPECT_EQ(year.lastFrom + " " + year.lastTo, "2026-06-31 2026-06-99");
    // A few days inside a month are read as days.
    const balances::Period days = balances::period("2025-01-06", "2025-01-08");
    EXPECT_EQ(days.firstFrom + " " + days.firstTo, "2025-01-06 2025-01-08");
    // An empty month part is expressed as a start after its end, so that a condition with both
    // bounds matches no month and the days are not counted a second time.
    EXPECT_GT(days.monthsFrom, days.monthsTo);
}

// ---------------------------------------------------------------- row events

class RowEvents : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and db and f refer to objects that u
    // owns, so u has to stay first. For the same reason a test here must not replace u.db or u.f.
    PostingUnit u;
    AppDb& db = *u.db;
    Factory& f = *u.f;
    QString godam, shop, supplier, worker, cloth, lining, red, shirt, variant;
    QString purchase, cashPurchase, expense;

    // Leaves three live documents of one day for the events to work on: a credit purchase of cloth
    // without a colour, a cash purchase of lining with a colour and a fractional quantity, and an
    // expense. Between them they fill journal buckets and stock buckets with and without a colour.
    void SetUp() override {
        godam = u.b->godam();
        shop = u.b->location("Shop");
        supplier = u.b->supplier("Mills");
        worker = u.b->worker("Aslam");
        cloth = u.b->material("Cloth");
        lining = u.b->material("Lining", true);
        red = u.b->color("Red");
        shirt = u.b->item("Shirt", 10, 20);
        u.b->recipe(shirt, cloth, 1);
        variant = u.b->variant(shirt, u.b->size("M"), red);
        purchase = f.purchase({.date = "2025-01-06", .kind = "credit",
                               .lines = {PurchaseLine{cloth, std::nullopt, 20, 100}}, .supplierId = supplier});
        cashPurchase = f.purchase({.date = "2025-01-06", .kind = "cash",
                                   .lines = {PurchaseLine{lining, red, 10.125, 80}}});
        JournalSeed seed(db, f);
        expense = seed.payment("expense", "2025-01-06", 700, seed.expenseHead("Power"));
    }

    // The condition is pasted into the statement as SQL, while the source id is bound. The default
    // "1" is true for every row. The result is dereferenced unchecked, so a matching row has to
    // exist; of several, the one with the lowest rowid is taken.
    Row rowOf(const QString& table, const QString& sourceId, const QString& condition = "1") {
        return *db.first("SELECT * FROM " + table + " WHERE source_id = ? AND " + condition + " ORDER BY rowid",
                         {sourceId});
    }
    // The row as the server would send it back after another PC changed it.
    static Row changed(Row row, const Row& changes, const QString& updatedAt = "2025-01-06T12:00:00.000000Z") {
        // The row comes in by value, so the caller's copy keeps its old cells. updated_at is set
        // last and therefore wins over one given among the changes. The default stamp is for rows
        // that should be accepted; the rejected upsert passes one from the year 2000.
        for (const auto& [column, value] : changes.entries()) row.set(column, value);
        row.set("updated_at", updatedAt);
        return row;
    }
    // Goes through SyncStore instead of plain SQL, so that the rule on updated_at takes part. Both
    // sides of a journal entry are handed over in one call.
    void pull(const QList<PulledRow>& rows) { SyncStore(db).applyPulled(rows, 1); }
};

TEST_F(RowEvents, EveryEventKeepsTheTablesEqualToTheLiveRows) {
    struct Event {
        const char* what;
        bool moves;  // whether the totals must change
        std::function<void()> run;
    };
    // The events run in this order on one database, and each starts from what the earlier ones
    // left. The un-void needs the void before it, and the later changes to cashPurchase need its
    // rows live again. Moving or removing an event can change what the following ones test.
    const QList<Event> events{
        {"insert live", true,
         [&] { f.cutting({.date = "2025-01-07", .staffId = worker, .lines = {WorkLine{.variantId = variant, .qty = 4}}}); }},
        {"insert void", false,
         [&] {
             // Account 6000 takes the debit of 50 and account 1000 the credit, so the entry
             // balances, and all three rows are void from the start. A trigger that added rows
             // without looking at is_void would move the totals here.
             db.tx([&] {
                 for (const char* account : {"6000", "1000"})
                     db.insert("journal_lines", {{"doc_date", "2025-01-07"}, {"account_code", account},
                                                 {"debit", QString(account) == "6000" ? 50 : 0},
                                                 {"credit", QString(account) == "1000" ? 50 : 0},
                                                 {"source", "payments"}, {"source_id", "gone"},
                                                 {"doc_no", "EXP-A-00099"}, {"is_void", 1}});
                 db.insert("stock_moves", {{"doc_date", "2025-01-07"}, {"stock", "material"}, {"location_id", godam},
                                           {"material_id", cloth}, {"qty", 1.0}, {"value", 100},
                                           {"source", "adjustments"}, {"source_id", "gone"}, {"is_void", 1}});
             });
         }},
        {"void", true, [&] { f.voidDoc("purchases", cashPurchase); }},
        {"un-void", true,
         [&] {
             // The document, its moves and its journal lines are turned live in one transaction,
             // so that they agree with each other when it ends. The triggers see plain updates of
             // is_void from 1 to 0 and have to add the rows back.
             db.tx([&] {
                 db.update("purchases", cashPurchase, {{"is_void", 0}});
                 db.exec("UPDATE stock_moves SET is_void = 0 WHERE source_id = ?", {cashPurchase});
                 db.exec("UPDATE journal_lines SET is_void = 0 WHERE source_id = ?", {cashPurchase});
             });
         }},
        {"a sync upsert that changes date, amount, account and location", true,
         [&] {
             // Each row leaves one bucket for another and may change its amount on the way: the
             // debit of 700 must come off its old day and account, and 800 must go on the new
             // ones. The credit goes to 800 as well, which keeps the entry balanced.
             const Row debit = rowOf("journal_lines", expense, "debit > 0");
             const Row credit = rowOf("journal_lines", expense, "credit > 0");
             const Row move = rowOf("stock_moves", cashPurchase);
             pull({{"journal_lines", changed(debit, {{"doc_date", "2025-02-01"}, {"account_code", "6100"}, {"debit", 800}})},
                   {"journal_lines", changed(credit, {{"doc_date", "2025-02-01"}, {"credit", 800}})},
                   {"stock_moves", changed(move, {{"doc_date", "2025-02-01"}, {"location_id", shop}, {"qty", 8.5}})}});
         }},
        {"updates of one column at a time", true,
         [&] {
             // Changing one column per statement shows a trigger that fails to react to just that
             // column, which a change of several at once would hide. The debit, the credit and the
             // stock value of cashPurchase all rise by the same 5, so journal and stock stay in
             // step.
             db.tx([&] {
                 db.exec("UPDATE journal_lines SET doc_date = '2025-03-03' WHERE source_id = ?", {expense});
                 db.exec("UPDATE journal_lines SET account_code = '6200' WHERE source_id = ? AND debit > 0", {expense});
                 db.exec("UPDATE journal_lines SET debit = debit + 5 WHERE source_id = ? AND debit > 0", {cashPurchase});
                 db.exec("UPDATE journal_lines SET credit = credit + 5 WHERE source_id = ? AND credit > 0",
                         {cashPurchase});
                 db.exec("UPDATE stock_moves SET value = value + 5 WHERE source_id = ?", {cashPurchase});
                 db.exec("UPDATE stock_moves SET qty = 9.5 WHERE source_id = ?", {cashPurchase});
                 db.exec("UPDATE stock_moves SET location_id = ? WHERE source_id = ?", {godam, cashPurchase});
                 // Moves the row from a coloured bucket to one without a colour. NULL equals
                 // nothing under "=", itself included, so finding that bucket takes a comparison
                 // that treats two NULLs as the same key.
                 db.exec("UPDATE stock_moves SET color_id = NULL WHERE source_id = ?", {cashPurchase});
                 db.exec("UPDATE stock_moves SET doc_date = '2025-03-04' WHERE source_id = ?", {cashPurchase});
             });
         }},
        {"an upsert the updated_at rule rejects", false,
         [&] {
             // The stamps are older than those of the stored rows, so the upsert has to leave the
             // rows alone. The totals must not react either, though a write to these rows was
             // attempted.
             const Row debit = rowOf("journal_lines", purchase, "debit > 0");
             const Row credit = rowOf("journal_lines", purchase, "credit > 0");
             pull({{"journal_lines", changed(debit, {{"debit", 1}}, "2000-01-01T00:00:00.000000Z")},
                   {"journal_lines", changed(credit, {{"credit", 1}}, "2000-01-01T00:00:00.000000Z")}});
         }},
        {"a pulled new id", true,
         [&] {
             // Copies the whole entry of the purchase under new ids and a new source, so the
             // copied debits and credits still balance. The date lies in a year without any rows
             // so far, which makes the triggers open new day and month buckets.
             QList<PulledRow> rows;
             for (const Row& line : db.query("SELECT * FROM journal_lines WHERE source_id = ? ORDER BY rowid", {purchase}))
                 rows << PulledRow{"journal_lines", changed(line, {{"id", newId()}, {"source_id", "pulled-doc"},
                                                                   {"doc_date", "2024-12-31"}})};
             rows << PulledRow{"stock_moves", changed(rowOf("stock_moves", purchase),
                                                      {{"id", newId()}, {"source_id", "pulled-doc"},
                                                       {"doc_date", "2024-12-31"}})};
             pull(rows);
         }},
        {"an edit", true,
         [&] {
             // The edit passes the document number to the callback, which posts the purchase again
             // under it. Date, quantity and rate all change: 20 at 100 on the 6th becomes 25 at 90
             // on the 8th, so the old amounts must come off and the new ones go on.
             f.edit("purchases", purchase, [&](const std::optional<QString>& docNo) {
                 return f.purchase({.date = "2025-01-08", .docNo = docNo, .kind = "credit",
                                    .lines = {PurchaseLine{cloth, std::nullopt, 25, 90}}, .supplierId = supplier});
             });
         }},
        {"a refused posting rolled back", false,
         [&] {
             // The posting for 1000 pieces throws. Whatever rows and totals it had written by then
             // must be undone together, which the comparison of totals and snapshot after the
             // event checks.
             EXPECT_THROW(f.cutting({.date = "2025-01-09", .staffId = worker,
                                     .lines = {WorkLine{.variantId = variant, .qty = 1000}}}),
                          AppError);
         }},
        {"INSERT OR REPLACE refused", false,
         [&] {
             // The selected row keeps its id, so the insert conflicts and SQLite would delete the
             // stored row first. As recursive triggers are on, that hidden delete fires the delete
             // guard, and the whole statement is undone. Without the guard's refusal the old
             // amount could vanish without being taken off the totals.
             try {
                 db.exec("INSERT OR REPLACE INTO journal_lines SELECT id, unit_id, doc_date, account_code, party_id, "
                         "debit + 1, credit, source, source_id, doc_no, memo, is_void, created_at, updated_at, "
                         "created_by FROM journal_lines WHERE source_id = ? AND debit > 0",
                         {expense});
                 ADD_FAILURE() << "not refused";
             } catch (const DbError& e) {
                 EXPECT_STREQ(e.what(), "Delete is not allowed: use is_void or is_active");
             }
         }},
    };
    // Checked before the first event, so that a later failure can be laid to the event named in
    // the trace.
    EXPECT_INVARIANTS(db);
    for (const Event& e : events) {
        SCOPED_TRACE(e.what);
        const QStringList before = totalsOf(db);
        const DbSnapshot rows = snapshot(db);
        e.run();
        // Works in both directions: totals that stay when they should move fail just like totals
        // that move when they should stay.
        EXPECT_EQ(totalsOf(db) != before, e.moves);
        // An event that leaves the totals alone must also leave the rows alone. The void insert is
        // the exception, as it does add rows, though none that count.
        if (!e.moves && e.what != QLatin1String("insert void")) EXPECT_TRUE(snapshot(db) == rows);
        EXPECT_INVARIANTS(db);
    }
}

// A sale's totals follow its lines and payments through every kind of
// event, whether or not the sale itself is there or live.
TEST_F(RowEvents, SaleTotalsFollowTheLinesAndPayments) {
    const QString customer = u.b->customer("Bilal");
    f.adjustStock({.stock = "ready", .location = godam, .variant = variant, .qty = 50, .value = 5000,
                   .reason = "opening", .date = "2025-01-06"});
    f.openTill("2025-01-07", 0);
    const QString bill = f.posSale({.date = "2025-01-07", .lines = {SaleLine{variant, 3, 2000, 0}}, .locationId = godam,
                                    .pays = {Pay{"cash", 4000}, Pay{"card", 2000}}});
    const QString sale = f.creditSale({.customerId = customer, .date = "2025-01-07",
                                       .lines = {SaleLine{variant, 2, 2000, 0}, SaleLine{variant, 1, 2000, 0}},
                                       .locationId = godam});
    // The sale's key date, its lines, pieces, payments, cash and the rest.
    auto totals = [&](const QString& doc) {
        // The bucket's key holds the sale's date, so a sale left in two buckets would show as two
        // texts joined by a bar. Buckets that count neither a line nor a payment are passed over,
        // since the triggers may leave one behind when the date changes.
        QStringList rows;
        for (const Row& r : db.query("SELECT doc_date, lines, qty, payments, cash, other FROM sale_totals "
                                     "WHERE doc_id = ? AND NOT (lines = 0 AND payments = 0)",
                                     {doc})) {
            QStringList cells;
            for (const auto& e : r.entries()) cells << e.second.toString();
            rows << cells.join(' ');
        }
        return rows.isEmpty() ? QString("none") : rows.join(" | ");
    };
    // Reads as one line of 3 pieces and two payments, 4000 in cash and 2000 by card, which add up
    // to 3 at 2000. The credit sale below has two lines, 2 and 1 pieces, and no payment.
    EXPECT_EQ(totals(bill), "2025-01-07 1 3 2 4000 2000");
    EXPECT_EQ(totals(sale), "2025-01-07 2 3 0 0 0");
    EXPECT_INVARIANTS(db);

    // These copies are taken before any event and serve as patterns for the pulled rows. Changes
    // made later, such as the void of the sale or the new method of the card payment, are
    // therefore not in them.
    const Row header = *db.first("SELECT * FROM sales WHERE id = ?", {sale});
    const Row line = *db.first("SELECT * FROM sale_lines WHERE doc_id = ? ORDER BY rowid", {sale});
    const Row card = *db.first("SELECT * FROM sale_payments WHERE doc_id = ? AND method = 'card'", {bill});
    const QString pulled = newId();
    struct Event {
        const char* what;
        std::function<void()> run;
        QString bill, sale, pulled;  // the totals after it
    };
    // The expected texts build on each other. The line of 2 pieces becomes 5, so the sale holds 5
    // + 1 = 6; moved to the bill it makes 3 + 5 = 8 there and leaves 1. The card payment turned
    // into 1500 in cash gives 4000 + 1500 = 5500 and nothing in the last column.
    const QList<Event> events{
        {"a line's pieces changed",
         [&] { db.exec("UPDATE sale_lines SET qty = 5, amount = 5 * rate WHERE id = ?", {line.text("id")}); },
         "2025-01-07 1 3 2 4000 2000", "2025-01-07 2 6 0 0 0", "none"},
        {"a line moved to the other sale",
         [&] { db.exec("UPDATE sale_lines SET doc_id = ? WHERE id = ?", {bill, line.text("id")}); },
         "2025-01-07 2 8 2 4000 2000", "2025-01-07 1 1 0 0 0", "none"},
        {"a payment's method and amount changed",
         [&] { db.exec("UPDATE sale_payments SET method = 'cash', amount = 1500 WHERE id = ?", {card.text("id")}); },
         "2025-01-07 2 8 2 5500 0", "2025-01-07 1 1 0 0 0", "none"},
        {"the sale voided (its rows still count; the list strikes it)", [&] { f.voidDoc("sales", sale); },
         "2025-01-07 2 8 2 5500 0", "2025-01-07 1 1 0 0 0", "none"},
        {"the sale's date changed", [&] { db.exec("UPDATE sales SET doc_date = '2025-01-09' WHERE id = ?", {sale}); },
         "2025-01-07 2 8 2 5500 0", "2025-01-09 1 1 0 0 0", "none"},
        {"a pulled upsert of the sale that keeps its date",
         [&] { pull({{"sales", changed(*db.first("SELECT * FROM sales WHERE id = ?", {sale}), {{"notes", "x"}})}}); },
         "2025-01-07 2 8 2 5500 0", "2025-01-09 1 1 0 0 0", "none"},
        {"a pulled line and payment of a sale that has not come yet",
         [&] {
             // With no sale to take a date from, the bucket's date is empty, which is why the
             // expected text starts with a blank. The payment is copied from the card payment as
             // it first was, so its 700 counts under the rest and not under cash.
             pull({{"sale_lines",
                    changed(line, {{"id", newId()}, {"doc_id", pulled}, {"qty", 4}, {"amount", 8000}})},
                   {"sale_payments", changed(card, {{"id", newId()}, {"doc_id", pulled}, {"amount", 700}})}});
         },
         "2025-01-07 2 8 2 5500 0", "2025-01-09 1 1 0 0 0", " 1 4 1 0 700"},
        {"the pulled sale coming after them",
         [&] {
             // The sums gathered under the empty date must move to the sale's own date unchanged.
             // A second bucket left behind would show up in the text.
             pull({{"sales", changed(header, {{"id", pulled}, {"doc_no", "SAL-B-00001"}, {"doc_date", "2025-01-08"}})}});
         },
         "2025-01-07 2 8 2 5500 0", "2025-01-09 1 1 0 0 0", "2025-01-08 1 4 1 0 700"},
        {"a pulled change to a line",
         [&] { pull({{"sale_lines", changed(line, {{"doc_id", sale}, {"qty", 7}, {"amount", 14000}})}}); },
         "2025-01-07 1 3 2 5500 0", "2025-01-09 2 8 0 0 0", "2025-01-08 1 4 1 0 700"},
    };
    for (const Event& e : events) {
        SCOPED_TRACE(e.what);
        e.run();
        // All three sales are read after each event, so one that disturbs the totals of a sale it
        // should not touch is noticed too.
        EXPECT_EQ(totals(bill), e.bill);
        EXPECT_EQ(totals(sale), e.sale);
        EXPECT_EQ(totals(pulled), e.pulled);
        EXPECT_INVARIANTS(db);
    }
}

// The items sold per month follow a sale's lines, and the sale itself: its
// month, kind and void take its lines along; a line before its sale counts
// once the sale comes.
TEST_F(RowEvents, SaleItemMonthsFollowTheLinesAndTheirSale) {
    const QString customer = u.b->customer("Bilal");
    f.adjustStock({.stock = "ready", .location = godam, .variant = variant, .qty = 50, .value = 5000,
                   .reason = "opening", .date = "2025-01-06"});
    const QString sale = f.creditSale({.customerId = customer, .date = "2025-01-07",
                                       .lines = {SaleLine{variant, 2, 2000, 0}, SaleLine{variant, 1, 2000, 100}},
                                       .locationId = godam});
    // Month, kind, rate, pieces, amount and lines of each row that holds any.
    auto items = [&] {
        // Sorted by month, kind and rate, so the joined text is the same on each run. The rate is
        // the one after the discount, and buckets whose lines have all gone are left out.
        QStringList rows;
        for (const Row& r : db.query("SELECT month, kind, rate, qty, amount, lines FROM sale_item_months "
                                     "WHERE lines <> 0 ORDER BY month, kind, rate")) {
            QStringList cells;
            for (const auto& e : r.entries()) cells << e.second.toString();
            rows << cells.join(' ');
        }
        return rows.join(" | ");
    };
    // The line with a discount of 100 counts under 2000 - 100 = 1900, apart from the one at 2000:
    // 1 piece for 1900 and 2 pieces for 4000.
    EXPECT_EQ(items(), "2025-01 credit 1900 1 1900 1 | 2025-01 credit 2000 2 4000 1");
    EXPECT_INVARIANTS(db);

    // The header and the undiscounted line are kept as they are before the events. That is why the
    // pulled sale later arrives as a credit sale with a rate of 2000, although the stored sale is
    // a return by then and its line was set to 1900.
    const Row header = *db.first("SELECT * FROM sales WHERE id = ?", {sale});
    const Row line = *db.first("SELECT * FROM sale_lines WHERE doc_id = ? AND discount = 0", {sale});
    const QString pulled = newId();
    const QList<std::pair<const char*, std::function<void()>>> events{
        {"a line's rate changed",
         [&] { db.exec("UPDATE sale_lines SET rate = 1900, amount = 2 * 1900 WHERE id = ?", {line.text("id")}); }},
        {"the sale moved to another month",
         [&] { db.exec("UPDATE sales SET doc_date = '2025-02-03' WHERE id = ?", {sale}); }},
        {"the sale moved within its month",
         [&] { db.exec("UPDATE sales SET doc_date = '2025-02-04' WHERE id = ?", {sale}); }},
        {"the sale turned into a return", [&] { db.exec("UPDATE sales SET kind = 'return' WHERE id = ?", {sale}); }},
        {"a pulled line of a sale that has not come yet",
         [&] { pull({{"sale_lines", changed(line, {{"id", newId()}, {"doc_id", pulled}, {"qty", 4}, {"amount", 8000}})}}); }},
        {"the pulled sale coming after it",
         [&] { pull({{"sales", changed(header, {{"id", pulled}, {"doc_no", "SAL-B-00001"}, {"doc_date", "2025-03-01"}})}}); }},
        {"the sale voided", [&] { db.exec("UPDATE sales SET is_void = 1 WHERE id = ?", {sale}); }},
    };
    // Each text belongs to the event at the same position, so both lists must grow together. After
    // the first event both lines share the rate 1900: 2 + 1 = 3 pieces and 3800 + 1900 = 5700. The
    // pulled line changes nothing until its sale supplies a month and a kind; the void then takes
    // the older sale out.
    const QStringList after{
        "2025-01 credit 1900 3 5700 2",
        "2025-02 credit 1900 3 5700 2",
        "2025-02 credit 1900 3 5700 2",
        "2025-02 return 1900 3 5700 2",
        "2025-02 return 1900 3 5700 2",
        "2025-02 return 1900 3 5700 2 | 2025-03 credit 2000 4 8000 1",
        "2025-03 credit 2000 4 8000 1",
    };
    for (qsizetype i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(events[i].first);
        events[i].second();
        EXPECT_EQ(items(), after[i]);
        EXPECT_INVARIANTS(db);
    }
}

// The invariant itself sees a table that drifted from the rows, either way.
TEST_F(RowEvents, TheInvariantSeesATableThatDrifted) {
    // A changed row is reported twice: the table holds a row that the live rows do not give, and
    // lacks the one they do. A deleted row is merely lacking. Both statements need rows to hit,
    // which the purchases of the fixture provide.
    db.exec("UPDATE journal_day_totals SET debit = debit + 1 WHERE account_code = '1200'");
    db.exec("DELETE FROM stock_totals WHERE material_id = ?", {lining});
    const QString broken = brokenInvariants(db).join('\n');
    EXPECT_TRUE(broken.contains("journal_day_totals holds")) << broken.toStdString();
    EXPECT_TRUE(broken.contains("journal_day_totals lacks")) << broken.toStdString();
    EXPECT_TRUE(broken.contains("stock_totals lacks")) << broken.toStdString();
}

// With recursive triggers on (a REPLACE fires the delete guards), a trigger
// that wrote a table with triggers of its own could fire itself again:
// none does.
TEST_F(RowEvents, NoTriggerWritesATableThatHasTriggers) {
    // Without this setting a REPLACE would delete rows without firing the delete triggers, and the
    // guard tested above would not hold.
    EXPECT_EQ(db.intOf("PRAGMA recursive_triggers"), 1);
    QSet<QString> guarded;
    for (const Row& r : db.query("SELECT DISTINCT tbl_name FROM sqlite_master WHERE type = 'trigger'"))
        guarded.insert(r.text("tbl_name"));
    // Captures the table name after INSERT INTO, INSERT OR something INTO, UPDATE or DELETE FROM,
    // in any letter case.
    static const QRegularExpression writes(R"(\b(?:INSERT\s+(?:OR\s+\w+\s+)?INTO|UPDATE|DELETE\s+FROM)\s+(\w+))",
                                           QRegularExpression::CaseInsensitiveOption);
    int triggers = 0;
    for (const Row& r : db.query("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'")) {
        ++triggers;
        QString body = r.text("sql");
        // Only the part from BEGIN on is searched. The head of a trigger names its own table and
        // event, and words such as "UPDATE ON" there would be taken for a write.
        body = body.mid(body.indexOf(" BEGIN "));
        for (auto it = writes.globalMatch(body); it.hasNext();) {
            const QString table = it.next().captured(1);
            EXPECT_FALSE(guarded.contains(table)) << r.text("name").toStdString() << " writes " << table.toStdString();
        }
    }
    // The count is exact, so adding or losing a trigger fails here until this number is looked at
    // again. It also shows that the loop above had triggers to check.
    EXPECT_EQ(triggers, 3 * tables().size() + 22);
}

// ---------------------------------------------------------------- building

class Building : public ::testing::Test {
protected:
    // Some history through the engine, then a file as an older program
    // left it: no balance tables, no triggers.
    void SetUp() override {
        // The history spreads over three months and has material and ready goods, a quantity with
        // a fraction and a voided purchase, so that a build has to split by month, by kind of
        // stock and by is_void.
        path = u.dir.filePath("unit.db");
        const QString godam = u.b->godam(), cloth = u.b->material("Cloth"), supplier = u.b->supplier("Mills");
        const QString shirt = u.b->item("Shirt", 10, 20);
        u.b->recipe(shirt, cloth, 1.5);
        const QString v = u.b->variant(shirt, u.b->size("M"), u.b->color("Red"));
        u.f->purchase({.date = "2025-01-06", .kind = "credit", .lines = {PurchaseLine{cloth, std::nullopt, 40.5, 100}},
                       .supplierId = supplier});
        u.f->cutting({.date = "2025-02-03", .staffId = u.b->worker("Aslam"), .lines = {WorkLine{.variantId = v, .qty = 6}}});
        u.f->voidDoc("purchases", u.f->purchase({.date = "2025-02-04", .kind = "cash",
                                                  .lines = {PurchaseLine{cloth, std::nullopt, 2, 100}}}));
        u.f->adjustStock({.stock = "ready", .location = godam, .variant = v, .qty = 3, .value = 900,
                          .reason = "opening", .date = "2025-03-01"});
        // Empty buckets are left out because the two sides differ in them: the triggers keep the
        // day of the voided purchase with nothing in it, while a build from the live rows does not
        // make it. The list has to be taken now, before the tables are dropped.
        expected = totalsOf(*u.db, false);
        userId = *u.db->userId();
        // The store is closed before plain SQLite drops the objects, so the file then has no other
        // connection from this fixture. The user id was read first, as it can't be asked for
        // afterwards.
        u.db.reset();
        dropBalances(path);
    }
    void reopen() {
        // The new store is opened before an old one that is still there is let go. The user id is
        // set again on it, and the factory is made anew because it is built on the database object
        // just replaced.
        u.db = AppDb::open(path);
        u.db->setUserId(userId);
        u.f = std::make_unique<Factory>(*u.db);
    }

    PostingUnit u;
    QString path, userId;
    QStringList expected;
};

TEST_F(Building, AnOlderFileGetsTheTablesFromItsHistoryWhenOpened) {
    {
        // Opening with Balances::later makes nothing, so the file can be looked at as it was left.
        // The enclosing block closes this store before the normal opening that does the build.
        auto later = AppDb::open(path, AppDb::Balances::later);
        EXPECT_TRUE(later->needsBalances());
        EXPECT_EQ(later->intOf("SELECT COUNT(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"),
                  sqliteDdl().size());  // the schema of a new database and nothing else
    }
    reopen();
    EXPECT_FALSE(u.db->needsBalances());
    EXPECT_EQ(totalsOf(*u.db, false), expected);
    EXPECT_INVARIANTS(*u.db);
    // The build adds tables and triggers without raising the file's version number.
    EXPECT_EQ(u.db->userVersion(), 1);
    EXPECT_EQ(u.db->intOf("PRAGMA temp_store"), 2);  // in memory again after the build

    // A table of another shape (an older build's) is made anew.
    u.db->exec("DROP TRIGGER totals_stock_moves_update_new");
    // The trigger has the right name but another body. Names alone would make the file look
    // complete, so needsBalances has to compare definitions as well.
    u.db->execScript("CREATE TRIGGER totals_stock_moves_update_new AFTER UPDATE ON stock_moves BEGIN SELECT 1; END");
    EXPECT_TRUE(u.db->needsBalances());
    reopen();
    EXPECT_FALSE(u.db->needsBalances());
    EXPECT_EQ(totalsOf(*u.db, false), expected);
}

TEST_F(Building, ABackupWithoutTheTablesIsRestoredWithThem) {
    const QString backupPath = u.dir.filePath("old-backup.db");
    // The copy has to be made before reopen, which would build the tables into the file, and while
    // no store is open, so that the one file holds everything.
    QFile::copy(path, backupPath);
    reopen();
    // Business after the backup was taken, which the restore takes away.
    u.f->adjustStock({.stock = "material", .location = u.db->godamId(),
                      .material = u.db->scalar("SELECT id FROM materials").toString(), .qty = 7, .value = 70,
                      .reason = "count", .date = "2025-03-02"});
    // Makes sure the later business did move the totals. If it had not, finding the expected
    // totals after the restore would prove nothing.
    ASSERT_NE(totalsOf(*u.db, false), expected);

    Backup backup(*u.db, u.dir.filePath("backups"));
    restoreNow(backup, backupPath);
    // Read through the same store object that was open before the restore, so this also shows that
    // it now sees the restored file.
    EXPECT_FALSE(u.db->needsBalances());
    EXPECT_EQ(totalsOf(*u.db, false), expected);
    EXPECT_INVARIANTS(*u.db);
}

// On years of history the build takes seconds: the restore's worker makes
// the tables in the file it stages, so the swap on the event loop finds
// them there and writes nothing.
TEST_F(Building, TheRestoreBuildsTheTablesOnItsWorkerNotAtTheSwap) {
    const QString backupPath = u.dir.filePath("old-backup.db");
    QFile::copy(path, backupPath);
    reopen();
    Backup backup(*u.db, u.dir.filePath("backups"));
    restoreNow(backup, backupPath);
    EXPECT_FALSE(u.db->needsBalances());
    EXPECT_EQ(totalsOf(*u.db, false), expected);
    // A build at the swap would have gone into the live file's log.
    const OptRow log = u.db->first("PRAGMA wal_checkpoint(PASSIVE)");
    ASSERT_TRUE(log);
    // The column gives the number of frames in the write-ahead log. Reading adds none, so the
    // checks above don't disturb it. Without such a log SQLite would answer -1, which would fail
    // here as well.
    EXPECT_EQ(log->integer("log"), 0) << "the event loop's connection wrote after the swap";
}

TEST_F(Building, ABuildThatFailsMidwayLeavesTheFileAsItWas) {
    // A table under the name of the last index the build makes: the tables
    // and triggers are made, then the build fails.
    sqlOn(path, "CREATE TABLE kept_out_sale_payments (x)");
    QStringList names, rows;
    {
        // The build is called by hand on a store opened without it, so names and counts can be
        // noted just before the failure and compared on the same connection.
        auto db = AppDb::open(path, AppDb::Balances::later);
        names = schemaNames(*db);
        rows = exactly(db->query("SELECT (SELECT COUNT(*) FROM stock_moves), (SELECT COUNT(*) FROM journal_lines), "
                                 "(SELECT TOTAL(value) FROM stock_moves)"));
        EXPECT_THROW(db->buildBalances(), DbError);
        // The failed build must also end its transaction. Left open, it would still show the old
        // state to this connection while holding back later work.
        EXPECT_EQ(db->txDepth(), 0);
        // SQLite undoes CREATE statements with their transaction, so the tables and triggers made
        // before the failing index must be gone again.
        EXPECT_EQ(schemaNames(*db), names);
    }
    // A normal opening runs into the same obstacle and has to throw, not hand out a store without
    // its tables. The opening after it uses a new connection and so reads what is really in the
    // file.
    EXPECT_THROW(AppDb::open(path), DbError);
    auto db = AppDb::open(path, AppDb::Balances::later);
    EXPECT_EQ(schemaNames(*db), names);
    EXPECT_EQ(exactly(db->query("SELECT (SELECT COUNT(*) FROM stock_moves), (SELECT COUNT(*) FROM journal_lines), "
                                "(SELECT TOTAL(value) FROM stock_moves)")),
              rows);
    EXPECT_TRUE(db->needsBalances());
}

// ---------------------------------------------------------------- same results

// The seeded unit with business on the edges of months and years, a void
// that empties a day, and a size sharing its sort order with another.
class SameResults : public ::testing::Test {
protected:
    // Entries lie on both sides of a year's end and of a month's end, where a split into month
    // rows and day rows is most easily off by one. The drawing of the 10th of February is voided
    // at once and leaves its day without a live line.
    void SetUp() override {
        JournalSeed& s = u.seed;
        s.payment("owner_capital", "2024-12-31", 5000, std::nullopt);
        s.payment("expense", "2025-01-01", 120, u.electricity);
        s.payment("customer_receipt", "2025-01-31", 300, u.bilal);
        s.payment("expense", "2025-02-01", 90, u.electricity, true);
        s.voidDoc("payments", s.payment("owner_drawing", "2025-02-10", 400, std::nullopt));
        s.payment("supplier_payment", "2025-02-28", 250, u.mills);
        s.payment("owner_drawing", "2026-01-02", 75, std::nullopt);
        f.purchase({.date = "2025-02-01", .kind = "cash", .lines = {PurchaseLine{u.lining, u.blue, 3.333, 70}}});
        const QString m2 = u.b->size("M2", 1);
        tied = u.b->variant(u.shirt, m2, u.blue);
        f.adjustStock({.stock = "ready", .location = u.shop, .variant = tied, .qty = 2, .value = 500,
                       .reason = "opening", .date = "2025-02-01"});
        f.adjustStock({.stock = "ready", .location = u.shop, .variant = u.shirtL, .qty = 1, .value = 300,
                       .reason = "opening", .date = "2025-02-01"});
        f.voidDoc("adjustments", f.adjustStock({.stock = "material", .location = u.godam, .material = u.lining,
                                                .color = u.red, .qty = 1, .value = 10, .reason = "count",
                                                .date = "2025-02-10"}));
        // A material bucket whose only move is void.
        const QString thread = u.b->material("Thread");
        // The kept table then has a bucket with no live move for this material. The stock reads
        // must still agree with the view, so it has to have no effect.
        f.voidDoc("adjustments", f.adjustStock({.stock = "material", .location = u.godam, .material = thread,
                                                .qty = 4, .value = 40, .reason = "opening", .date = "2025-02-10"}));
        unit = db.setting("unit_id").value();
        // A fatal failure in SetUp keeps the test body from running, so the comparisons below
        // start from tables that agree with the rows.
        ASSERT_TRUE(brokenInvariants(db).isEmpty()) << brokenInvariants(db).join('\n').toStdString();
    }

    // The statements that summed the rows before the balance tables.
    Rows rowAccounts(const QString& from, const QString& to, const QString& type = {}) {
        // The type condition is pasted in and must start with AND and end with a blank. CROSS JOIN
        // makes SQLite read accounts in the outer loop. An account without a live line in the
        // range is missing from the result, while one whose lines cancel out stays with a net of
        // 0.
        return db.query("SELECT a.code, a.name, a.type, SUM(j.debit - j.credit) AS net "
                        "FROM accounts a CROSS JOIN journal_lines j "
                        "ON j.unit_id = a.unit_id AND j.account_code = a.code WHERE a.unit_id = ? " +
                            type + "AND j.doc_date >= ? AND j.doc_date <= ? AND j.is_void = 0 "
                                   "GROUP BY a.code ORDER BY a.code",
                        {unit, from, to});
    }
    qint64 rowOpening(const QString& account, const QString& second, const QString& before) {
        // A single account is asked for by passing it twice. The date is exclusive. Over no rows
        // the sums are NULL, which COALESCE turns into 0.
        return db.intOf("SELECT COALESCE(SUM(debit) - SUM(credit), 0) FROM journal_lines WHERE unit_id = ? "
                        "AND account_code IN (?, ?) AND doc_date < ? AND is_void = 0",
                        {unit, account, second, before});
    }

    SeededUnit u;
    AppDb& db = *u.db;
    Factory& f = *u.f;
    Reports r{db};
    QString unit, tied;
};

// Account rows with their amounts, debit and credit as the statements add them.
Rows shownAs(const Rows& rows, const std::function<QVariant(const Row&)>& amount) {
    Rows out;
    for (Row a : rows) {
        a.set("amount", amount(a));
        out << a;
    }
    return out;
}

TEST_F(SameResults, StatementsDaybookAndOpeningsOnATableOfDates) {
    struct Period {
        const char* what;
        QString from, to;
    };
    // The ranges are chosen for the split: a whole month, days inside one month, and a stretch
    // that begins and ends mid-month with whole months between. As text, 0000-01-01 lies before
    // any entry, so that range starts from nothing.
    const QList<Period> periods{
        {"first day of a month", "2025-02-01", "2025-02-01"},
        {"last day of a month", "2025-01-31", "2025-01-31"},
        {"a range inside one month", "2025-01-06", "2025-01-08"},
        {"a whole month", "2025-01-01", "2025-01-31"},
        {"across a year end", "2024-12-15", "2026-01-10"},
        {"before any entry", "2020-01-01", "2020-12-31"},
        {"an empty day after a void", "2025-02-10", "2025-02-10"},
        {"from the beginning", "0000-01-01", "2025-02-28"},
    };
    for (const Period& p : periods) {
        SCOPED_TRACE(p.what);
        // Compared first and on its own, since a difference here tells that the sums are wrong and
        // not what a statement makes of them.
        EXPECT_EQ(exactly(r._accounts(p.from, p.to)), exactly(rowAccounts(p.from, p.to)));

        const Rows incomeAndExpense = rowAccounts(p.from, p.to, "AND a.type IN ('income', 'expense') ");
        const ProfitLoss pl = r.profitLoss(p.from, p.to);
        Rows income, expenses;
        qint64 profit = 0;
        for (const Row& a : incomeAndExpense) {
            (a.text("type") == "income" ? income : expenses) << a;
            // Net is debit less credit. An income account with a net of -1000 raises the profit by
            // 1000, and an expense with a net of 120 lowers it by 120.
            profit -= a.integer("net");  // income is a credit, expenses a debit
        }
        EXPECT_EQ(exactly(pl.income), exactly(shownAs(income, [](const Row& a) { return -a.integer("net"); })));
        EXPECT_EQ(exactly(pl.expenses), exactly(shownAs(expenses, [](const Row& a) { return a.integer("net"); })));
        EXPECT_EQ(pl.profit, profit);

        for (const QString& date : {p.from, p.to}) {
            const Rows upTo = rowAccounts("0000-01-01", date);
            Rows trial;
            for (Row a : upTo) {
                const qint64 net = a.integer("net");
                // rowAccounts returns accounts whose lines cancel out, but the trial balance does
                // not show them.
                if (net == 0) continue;
                // A net of -300 becomes debit 0 and credit 300. The zero is written as qint64 so
                // that both columns are integers of one type, which the exact comparison looks at.
                a.set("debit", net > 0 ? net : qint64(0));
                a.set("credit", net < 0 ? -net : qint64(0));
                trial << a;
            }
            EXPECT_EQ(exactly(r.trialBalance(date)), exactly(trial)) << date.toStdString();
            const BalanceSheet bs = r.balanceSheet(date);
            qint64 assets = 0;
            for (const Row& a : upTo)
                if (a.text("type") == "asset") assets += a.integer("net");
            EXPECT_EQ(bs.totalAssets, assets);
            // Debits equal credits over all accounts, so the other side of the sheet must come to
            // the same sum. It is compared with the assets taken from the rows, not with the
            // report's own total.
            EXPECT_EQ(bs.totalLiabilitiesEquity, assets);

            const Row day = r.daybook(date);
            EXPECT_EQ(day.integer("cash_opening"), rowOpening("1000", "1000", date));
            EXPECT_EQ(day.integer("cash_in"),
                      db.intOf("SELECT COALESCE(SUM(debit), 0) FROM journal_lines WHERE account_code = '1000' "
                               "AND doc_date = ? AND is_void = 0", {date}));
            EXPECT_EQ(day.integer("cash_out"),
                      db.intOf("SELECT COALESCE(SUM(credit), 0) FROM journal_lines WHERE account_code = '1000' "
                               "AND doc_date = ? AND is_void = 0", {date}));
            // Comparing the number alone would let a floating-point value pass, so the type is
            // checked too.
            EXPECT_EQ(day.value("cash_opening").typeId(), QMetaType::LongLong);

            for (const auto& [account, second] : QList<std::pair<QString, QString>>{
                     {"1000", "1000"}, {"1010", "1010"}, {"2100", "1300"}, {"1100", "1100"}}) {
                // The ledger's first row carries the opening balance, everything before the date.
                // The pair 2100 and 1300 is one ledger over two accounts; the other pairs name one
                // account twice, which counts its lines once.
                const Rows ledger = r.ledger(account, std::nullopt, date, p.to, second);
                EXPECT_EQ(ledger.first().value("balance"), QVariant(rowOpening(account, second, date)))
                    << account.toStdString();
            }
        }
    }
}

TEST_F(SameResults, StockInHandTheGoodsLookUpAndTheEngineReads) {
    // The stock reads as they summed the moves, through the view.
    const QString goodsSql =
        "SELECT st.variant_id, st.location_id, l.name AS location, i.name AS item, g.name AS category, "
        "i.segment, s.name AS size, c.name AS color, st.qty, st.value FROM v_stock st "
        "JOIN locations l ON l.id = st.location_id JOIN variants v ON v.id = st.variant_id "
        "JOIN items i ON i.id = v.item_id JOIN categories g ON g.id = i.category_id "
        "JOIN sizes s ON s.id = v.size_id JOIN colors c ON c.id = v.color_id "
        "WHERE st.unit_id = ? AND st.stock = ? AND st.qty <> 0 AND (?3 IS NULL OR st.location_id = ?3) "
        "AND (?4 IS NULL OR i.category_id = ?4) ORDER BY i.name, s.sort_order, c.name, l.name";
    // An unset location or category is bound as NULL and switches its condition off in the
    // statement. With two stocks, three locations and two categories this makes twelve
    // comparisons.
    const QString category = db.scalar("SELECT category_id FROM items WHERE id = ?", {u.shirt}).toString();
    for (const char* stock : {"ready", "wip"})
        for (const QVariant& location : {QVariant(), QVariant(u.shop), QVariant(u.godam)})
            for (const QVariant& cat : {QVariant(), QVariant(category)}) {
                SCOPED_TRACE(std::string(stock) + " " + location.toString().toStdString());
                std::optional<QString> loc, c;
                if (!location.isNull()) loc = location.toString();
                if (!cat.isNull()) c = cat.toString();
                EXPECT_EQ(exactly(r.goodsStock(stock, c, loc)),
                          exactly(db.query(goodsSql, {unit, stock, location, cat})));
            }
    // Unlike the goods, materials are not filtered by quantity, so a bucket that stands at 0
    // remains listed. The outer join keeps materials without a colour, and a quantity equal to the
    // minimum already counts as low.
    EXPECT_EQ(exactly(r.materialStock()),
              exactly(db.query("SELECT st.location_id, st.color_id, st.material_id, mat.name AS material, "
                               "c.name AS color, mat.uom, mat.min_qty, st.qty, st.value, "
                               "CASE WHEN st.qty <= mat.min_qty THEN 1 ELSE 0 END AS is_low "
                               "FROM v_stock st JOIN materials mat ON mat.id = st.material_id "
                               "LEFT JOIN colors c ON c.id = st.color_id "
                               "WHERE st.unit_id = ? AND st.stock = 'material' ORDER BY mat.name, c.name",
                               {unit})));

    const QString goodsOf =
        "SELECT v.id, v.item_id, v.barcode, i.name AS item, s.name AS size, c.name AS color, "
        "i.wholesale_price, i.retail_price, v.is_active * i.is_active AS is_active, "
        "(SELECT TOTAL(sm.qty) FROM stock_moves sm WHERE sm.variant_id = v.id AND sm.stock = 'ready' "
        "AND sm.location_id = ? AND sm.is_void = 0 AND sm.source_id IS NOT ?) AS qty "
        "FROM variants v JOIN items i ON i.id = v.item_id JOIN sizes s ON s.id = v.size_id "
        "JOIN colors c ON c.id = v.color_id WHERE v.unit_id = ? AND (?4 IS NULL OR v.barcode = ?4) "
        "ORDER BY lower(i.name), lower(c.name), s.sort_order, v.id";
    const QString barcode = db.scalar("SELECT barcode FROM variants WHERE id = ?", {u.shirtM}).toString();
    for (const QString& location : {u.shop, u.godam})
        for (const QVariant& without : {QVariant(), QVariant(u.bill), QVariant(u.sale1), QVariant(u.transfer)}) {
            // The left-out document is bound to "source_id IS NOT ?". With NULL this lets each
            // move that has a source through; with an id it drops that document's moves. TOTAL
            // gives 0.0 for a variant without moves, so it is still listed.
            std::optional<QString> w;
            if (!without.isNull()) w = without.toString();
            EXPECT_EQ(exactly(r.goods(location, {.without = w})),
                      exactly(db.query(goodsOf, {location, without, unit, QVariant()})));
            EXPECT_EQ(exactly(r.goods(location, {.barcode = barcode, .without = w})),
                      exactly(db.query(goodsOf, {location, without, unit, barcode})));
        }

    // Every bucket that ever moved, and one that never did.
    Rows buckets = db.query("SELECT DISTINCT stock, location_id, material_id, color_id, variant_id FROM stock_moves");
    buckets << Row{{"stock", "ready"}, {"location_id", u.shop}, {"material_id", QVariant()},
                   {"color_id", QVariant()}, {"variant_id", u.b->variant(u.shirt, u.sizeL, u.red)}};
    for (const Row& b : buckets) {
        const StockKey key = Factory::_keyOf(b);
        for (const std::optional<QString>& without :
             {std::optional<QString>(), std::optional<QString>(u.cutting), std::optional<QString>(u.bill)}) {
            // The order follows the marks of the statement below, and the query for one document's
            // own moves reuses the list with one value added. Unused parts of the key are NULL,
            // hence IS in place of "=".
            const Args args{unit, key.stock, key.location, b.value("material_id"), b.value("color_id"),
                            b.value("variant_id")};
            const OptRow view = db.first("SELECT qty, value FROM v_stock WHERE unit_id = ? AND stock = ? "
                                         "AND location_id = ? AND material_id IS ? AND color_id IS ? "
                                         "AND variant_id IS ?",
                                         args);
            double qty = view ? view->real("qty") : 0;
            qint64 value = view ? view->integer("value") : 0;
            // The view has already summed the document's live moves, so just those are taken off
            // again. For a bucket the document never touched TOTAL gives 0.0 and nothing changes.
            if (without) {
                const Row mine = *db.first("SELECT TOTAL(qty) AS qty, TOTAL(value) AS value FROM stock_moves "
                                           "WHERE unit_id = ? AND stock = ? AND location_id = ? AND material_id IS ? "
                                           "AND color_id IS ? AND variant_id IS ? AND source_id = ? AND is_void = 0",
                                           args + Args{*without});
                qty -= mine.real("qty");
                value -= qint64(mine.real("value"));
            }
            const auto [gotQty, gotValue] = f.stockOf(key, without);
            // Seventeen significant digits tell any two different doubles apart, so this is an
            // exact comparison with a readable message. The expected quantity goes through q3
            // because the subtraction above can leave a tiny remainder.
            EXPECT_EQ(QString::number(gotQty, 'g', 17), QString::number(q3(qty), 'g', 17));
            EXPECT_EQ(gotValue, value);
        }
    }
    for (const Row& v : db.query("SELECT id FROM variants")) {
        const Row view = *db.first("SELECT SUM(qty) AS qty, SUM(value) AS value FROM v_stock WHERE unit_id = ? "
                                   "AND stock = 'ready' AND variant_id = ?",
                                   {unit, v.text("id")});
        const double cost = f._unitCost(v.text("id"));
        // The cost is taken over all locations together. Both sides divide the same two sums, so
        // exact equality can be asked for. A variant with no stock has NULL sums, which read as 0,
        // and is passed over before any division.
        if (view.real("qty") > 0) EXPECT_EQ(cost, double(view.integer("value")) / view.real("qty"));
    }
}

}  // namespace
