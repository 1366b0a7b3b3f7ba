#pragma once
#include "close_guard.h"
#include "data/row.h"
#include "form.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ErrorBox;
class Totals;

// The full page in which a document with lines is entered: a top bar with
// the title and a back button, the form's parts in a scrolling column at
// most 1150 wide under an error box, and a bottom bar with the totals,
// "Cancel" and "Save Entry". "Save Entry" checks the fields, then runs
// onSave; when that returns the page closes as saved, when it throws the
// page stays with the error's text at the top. Leaving always asks first.
//
// The page does not remove itself: whoever opened it listens to closed()
// and takes it off the screen.
class EntryPage : public QWidget, public UnsavedInput {
    Q_OBJECT
public:
    EntryPage(const QString& title, std::function<void()> onSave,
              const QList<QWidget*>& children, Totals* totals = nullptr,
              QWidget* parent = nullptr);

    void addChild(QWidget* child);
    Totals* totals() const { return totals_; }
    QString errorText() const;
    bool isOpen() const { return open_; }
    // The result it closed with; none while it is open.
    std::optional<bool> result() const { return result_; }

    // "Save Entry".
    void save();
    // "Cancel", the back button and the back key: asks "Leave without
    // saving?" and closes as not saved only on "Leave".
    void leave();

    // Closing the window asks the same question while the page is open.
    bool hasUnsavedInput() const override { return open_; }
    QDialog* askToLeave(std::function<void(bool leave)> answered) override;

signals:
    void closed(bool saved);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(bool saved);
    std::function<void()> onSave_;
    Form form_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    ErrorBox* error_;
    Totals* totals_;
    bool open_ = true;
    std::optional<bool> result_;
};

// The dialog in which a document without lines is entered, 460 wide.
// "Save" checks the fields, runs onSave and closes with true; "Save & New"
// (only with onNew) saves, resets the field checks, runs onNew and counts
// the entry; a failure keeps the dialog open with its text in the error
// box. "Cancel" (before any save) or "Close" (after) closes at once, with
// true when at least one entry was saved.
class EntryDialog : public QDialog {
    Q_OBJECT
public:
    EntryDialog(const QString& title, std::function<void()> onSave, std::function<void()> onNew,
                const QList<QWidget*>& children, QWidget* parent = nullptr);

    void addChild(QWidget* child);
    int savedCount() const { return saved_; }
    QString errorText() const;

    // "Save", and "Save & New" with next set.
    void save(bool next);
    void reject() override;

private:
    void redraw();
    std::function<void()> onSave_;
    std::function<void()> onNew_;
    Form form_;
    QVBoxLayout* column_;
    ErrorBox* error_;
    QLabel* count_;
    QPushButton* close_;
    int saved_ = 0;
};

// The posting of a form: given the document number to use (none = take the
// next one), posts the document and returns the new row's identifier.
using PostFn = std::function<QString(const std::optional<QString>& docNo)>;
// The engine's edit: voids the saved document of that table and id and
// posts it again through the posting function under its saved number,
// keeping its first creation time, in one transaction.
using EditFn = std::function<void(const QString& table, const QString& id, const PostFn& post)>;

// Saves a document: a new one (no saved row) through post with no number,
// a saved one through edit with its table and id. Errors pass through.
void saveDoc(const QString& table, const OptRow& saved, const PostFn& post, const EditFn& edit);

// The same with the posting engine (or anything with that edit operation).
template <class Engine>
void saveDoc(Engine& engine, const QString& table, const OptRow& saved, const PostFn& post) {
    saveDoc(table, saved, post, [&engine](const QString& t, const QString& id, const PostFn& p) {
        engine.edit(t, id, p);
    });
}
