#pragma once
#include "doc_kinds.h"
#include "doc_list_load.h"

#include "core/row_search.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/row_table_model.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class App;
class AppDb;
class ChangeFollower;
class DateField;
class PageFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class RowTableCard;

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

// --- opening entry forms -------------------------------------------------

// Shows a form made by makeForm and calls done with whether it saved once
// it has closed. A QDialog form opens as a modal dialog over the context; any
// other form covers the context's window as a full page until it emits
// closed(bool). done is not called when the form closes without a result.
void openForm(QWidget* context, QWidget* form, std::function<void(bool saved)> done);

// --- the screen ----------------------------------------------------------

// The list of one document kind over a period: the kind's "New" buttons,
// the period, a search over the shown texts, "Show void", the table with
// Print, Edit and Void per row as the rights allow, and the totals line.
// Tapping a row of a kind with details opens them. It reads the database
// when the period changes, after every form or void, and on a change
// notice (while shown, else once shown again); a search keystroke and "Show
// void" choose among the rows read. The table is its own model over them.
class DocListPage : public QWidget {
    Q_OBJECT
public:
    DocListPage(App& app, const DocConfig& config, QWidget* parent = nullptr);
    // The rows read are freed beside the event loop (DocList::clearLater).
    ~DocListPage() override;

    const DocConfig& config() const { return config_; }
    // Reads the period's documents again and shows them: the newest at
    // once, the rest of a long period in slices the event loop runs
    // between, each shown as it comes (search, "Show void" and the totals
    // over what is read so far), with a line telling how far it has come.
    void reload();
    const DocList& list() const { return list_; }
    // Slices of the period are still to be read.
    bool loading() const { return !load_.done(); }
    // The rows every slice holds (without a time budget) and those read
    // before the page first shows, from the next reload on.
    void setSlices(int sliceRows, int firstRows);

    QString from() const { return from_; }
    QString to() const { return to_; }
    // What the date fields, "Today" and "This Month" do.
    void setPeriod(const QString& from, const QString& to);

    // The tooltips of the action buttons of a shown row, in order.
    QStringList actions(int row) const;
    // Presses a shown row's action ("Print", "Edit", "Void"); false when
    // the row has no such action.
    bool trigger(int row, const QString& tooltip);
    // Taps a shown row: its details when the kind has them; false otherwise.
    bool tap(int row);
    // The "New" buttons, in the kind's order (hidden without the right or
    // without a form).
    const QList<QPushButton*>& newButtons() const { return newButtons_; }

    // The steps behind the buttons.
    void openNew(const NewForm& form);
    void openEdit(const Row& row);
    void voidDoc(const Row& row);
    void printDoc(const Row& row);
    QDialog* openDetails(const Row& row);

    RowTableCard* table() const { return table_; }
    Totals* totals() const { return totals_; }

signals:
    // The period is read to its first day.
    void loaded();

private:
    // Reads the next slice of the period, unless a reload came since.
    void readMore(quint64 load);
    // Shows the rows read so far, the totals and how far the read has come.
    void showRead();
    // Shows the rows read that the search and "Show void" keep.
    void filter();
    QList<TableAction> rowActions(int place);
    void open(const FormRequest& request);
    bool canEdit() const;

    App& app_;
    const DocConfig& config_;
    DocList list_;
    DocListLoad load_;
    quint64 loadCount_ = 0;  // the reloads so far: a slice due for an earlier one is dropped
    int sliceRows_ = DocListLoad::kSliceRows;
    int firstRows_ = DocListLoad::kFirstRows;
    int budgetMs_ = DocListLoad::kBudgetMs;
    // Rows read since the table last took them; when it did.
    bool unshown_ = false;
    QElapsedTimer shownAt_;
    static constexpr int kShowEveryMs = 200;
    QString from_;
    QString to_;
    QString search_;
    bool showVoid_ = false;
    ChangeFollower* follower_;
    bool canAdd_ = false;
    bool canEdit_ = false;
    bool canDelete_ = false;
    bool canPrint_ = false;

    PageFrame* frame_;
    QList<QPushButton*> newButtons_;
    DateField* fromField_;
    DateField* toField_;
    QLineEdit* searchInput_;
    QPushButton* showVoidChip_;
    RowTableCard* table_;
    Totals* totals_;
    QLabel* loadingText_;
};

// The details of a saved row: a summary line of the shown columns after
// date and number, the notes, and the kind's detail sections.
class DocDetailsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 760;
    DocDetailsDialog(App& app, const DocConfig& config, const Row& row, QWidget* parent = nullptr);
    // The summary line's text.
    static QString summary(const DocConfig& config, const Row& row);
};

// One menu entry per document kind, each opening its DocListPage.

