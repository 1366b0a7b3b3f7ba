#pragma once
#include <QString>
#include <QStringList>

// The balance tables: sums of the live journal lines per unit, account and
// day and per month, of the live stock moves per bucket, and of each sale's
// lines and payments, and of the items sold per month, kept by SQLite
// triggers in the same transaction as the rows, so every writer (the
// engine, an edit, a void, pulled rows) keeps them right. They are local
// tables: never synchronised and never queued; a file without them (an
// older file, a restored backup) gets them built from its history.
namespace balances {

inline const QString kJournalDays = QStringLiteral("journal_day_totals");
inline const QString kJournalMonths = QStringLiteral("journal_month_totals");
inline const QString kStock = QStringLiteral("stock_totals");
inline const QString kStockMonths = QStringLiteral("stock_month_totals");
inline const QString kSales = QStringLiteral("sale_totals");
inline const QString kSaleItems = QStringLiteral("sale_item_months");

// Only rows whose amounts lie within the engine's bounds count in the
// tables: each summed amount an integer of at most a thousand times the
// amount ceiling (a cost the engine works out may pass the ceiling itself)
// and each quantity a finite number within the quantity ceiling
// (validation.h). A row an older version stored beyond them
// (an infinite quantity, an amount past the ceiling) is left out by the
// triggers and the fill alike, so the sums stay exact integers for every
// other row, and its document is named (keptout.h) so that it can be voided.
// The condition on the row of `source` read under `row` (NEW, OLD, or
// empty for the bare column names); "1" for a table whose rows always count.
QString counted(const QString& source, const QString& row);

// The live sales' counted lines grouped as sale_item_months holds them (its
// columns in order): what the table must equal.
QString saleItemsGrouped();

// For each table the sums read, a partial index of its live rows that do
// not count (empty in a sound file), by their document's id: naming such
// documents never reads the whole history.
struct KeptOutIndex {
    QString table;
    QString name;
    QString where;  // the index's condition, which a query repeats to use it
    QString sql;
};
const QList<KeptOutIndex>& keptOutIndexes();

// The search of one kind of stock's moves by date, for the days at the ends
// of a period that the month rows do not cover.
inline const QString kStockByDate = QStringLiteral("stock_moves_by_date");

// Covering searches of the names a report shows per bucket or per item
// sold: a variant's item, colour and size, and the item's name (one search
// of the index each, not one of the index and one of the table). The few
// colours and sizes sit on a page or two of their own tables.
inline const QString kVariantNames = QStringLiteral("names_of_variants");
inline const QString kItemNames = QStringLiteral("names_of_items");

// The tables, then their triggers on journal_lines, stock_moves, sale_lines
// and sale_payments, then the indexes of the rows that do not count and
// the moves by date and of the names.
const QStringList& ddl();
// The tables the triggers sit on and the fill (balance_fill.h) reads.
const QStringList& sources();
// The names of the tables and triggers that ddl() makes, with the statement
// SQLite keeps for each (sqlite_master.sql), to tell a file that holds
// exactly these from one that lacks or differs in any of them.
struct Object {
    QString type;  // "table", "trigger" or "index"
    QString name;
    QString sql;
};
const QList<Object>& objects();

// A period of doc_date texts, from..to both included, as the tables hold
// it: month rows, and at each end a run of day rows that is added to them
// or taken away from them, whichever reads fewer days (a period from the
// 3rd takes that month and takes away the 1st and the 2nd; one from the 29th
// adds the days from the 29th to the month's end). Every doc_date has the shape dddd-dd-dd (the column
// checks it), so a month row "yyyy-mm" holds exactly the dates from
// "yyyy-mm-00" to "yyyy-mm-99". An empty part has from > to.
struct Period {
    QString firstFrom, firstTo;  // day rows at the start
    qint64 firstSign = 1;        // 1: added, -1: taken away
    QString monthsFrom, monthsTo;
    QString lastFrom, lastTo;  // day rows at the end
    qint64 lastSign = 1;
};
// Both ends included; either may be any text (the dates are compared as
// texts, as the rows' own doc_date would be).
Period period(const QString& from, const QString& to);
// Every date before the day (doc_date < day).
Period before(const QString& day);

// The first date text of the period that counts from the beginning.
inline const QString kFirstDate = QStringLiteral("0000-00-00");

}  // namespace balances
