#pragma once
#include "doc_kinds.h"

#include "core/row_search.h"
#include "core/widgets/layout_parts.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class AppDb;

// --- what the list shows, without a window -------------------------------

// The rows of one kind over a period, as the list shows them.
struct DocListView {
    Rows rows;                 // the shown rows, newest first
    QList<QStringList> cells;  // DocCol::show of each list column, per shown row
    int counted = 0;           // shown rows that are not void
    TotalItems totals;         // "Entries", then each qty and money column's sum
};

// The search text as the list keeps it: trimmed, lower case.
QString docSearchKey(const QString& typed);
// The first day of today's month.
QString monthStart();
// Where the period of a kind starts when its list is first opened: the
// earliest date of the kind's table for the opening kinds (today's month
// when the table is empty), else the first of this month.
QString periodStart(AppDb& db, const DocConfig& config);
// The kind's documents dated from..to (both days included), void ones too:
// newest date first and within a date the latest made first. The list query
// gives each row its columns, then every part of the kind adds its own
// (read once for the period, grouped by document).
// Every column of the document table and of the list query.
Rows readDocRows(AppDb& db, const DocConfig& config, const QString& from, const QString& to);
// The same rows with only the columns a list shows, searches and acts on:
// id, doc_no, doc_date, is_void and the kind's list columns (a list of a
// year holds tens of thousands of rows).
Rows readDocListRows(AppDb& db, const DocConfig& config, const QString& from, const QString& to);
// The list query with d.* narrowed to those columns.
QString docListSql(const DocConfig& config);

// The documents of one kind over a period as read, kept until the next
// read: a search keystroke and "Show void" choose among them without a
// read. Void rows are never counted or summed.
class DocList {
public:
    explicit DocList(const DocConfig& config) : config_(config), listSql_(docListSql(config)) {}
    // The list's columns only (readDocListRows), or every column.
    void read(AppDb& db, const QString& from, const QString& to, bool allColumns = false);
    // Reads the list's columns of the documents dated from..to, all older
    // than the rows kept (a period read in slices, newest first), and keeps
    // them after those: the rows then are what read() gives for the whole.
    // Returns the rows added.
    qsizetype readOlder(AppDb& db, const QString& from, const QString& to);
    // Keeps these rows after the rows kept.
    void append(Rows rows);
    // A kept row with every column, read again (what a print, an edit or the
    // details get); the kept row itself when it is gone.
    Row fullRow(AppDb& db, const Row& kept) const;
    void clear();
    // The same, but what the list kept is freed on a worker of the global
    // thread pool: freeing a long period's rows holds the thread a while.
    void clearLater();
    const Rows& rows() const { return rows_; }
    bool isVoid(int place) const { return void_[size_t(place)] != 0; }
    // The places of the rows shown: not void (or all with showVoid), and a
    // list column's shown text contains the key (trimmed, lower case).
    const QList<int>& shown(const QString& key, bool showVoid);
    // Makes the texts the search looks in, unless they are made: the first
    // search does it, or the page once the list is drawn.
    void prepareSearch();
    // "Entries" with the shown rows that are not void, then the sum of each
    // qty and money column over them.
    TotalItems totals(const QList<int>& places) const;
    int counted(const QList<int>& places) const;

private:
    const DocConfig& config_;
    const QString listSql_;  // docListSql, made once
    Rows rows_;
    // The column names every kept row of the same shape points at, so a
    // column sits at one place in all of them, whichever read gave them.
    std::shared_ptr<const QStringList> names_;
    std::vector<char> void_;
    // Per summed column (its place in config.columns): each row's value.
    QList<QPair<qsizetype, std::vector<qint64>>> money_;
    QList<QPair<qsizetype, std::vector<double>>> qty_;
    RowSearch search_;
    bool searchable_ = false;
    QList<int> all_;
    QList<int> shown_;
};

// The rows read and kept by the search and show-void flag, with their
// texts: what the list shows, without a window.
DocListView readDocList(AppDb& db, const DocConfig& config, const QString& from, const QString& to,
                        const QString& searchKey, bool showVoid);
