#pragma once
#include "doc_kinds.h"
#include "doc_list.h"
#include "doc_list_load.h"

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

