#pragma once
#include "form.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

// The rows a user can pick from: identifier and shown name, in the order
// they are listed.
using PickOptions = QList<QPair<QString, QString>>;

// The words of a search: lower case, split at blanks, no empty pieces.
QStringList searchWords(const QString& search);
// The indexes of the names (already in lower case) that contain every word
// anywhere, best first: names in which more of the words begin a word of
// the name (whole words before beginnings) come before names that hold them
// only inside a word, so "white l" puts "polo white l" before
// "polo white s"; equals keep their order. Every index, in order, when there
// are no words.
QList<int> pickMatches(const QStringList& lowerNames, const QStringList& words);

// The matches of a PickDialog as a list model.
class PickModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PickModel(const PickOptions& options, QObject* parent = nullptr);
    void setSearch(const QString& search);
    const QList<int>& matches() const { return matches_; }
    const PickOptions& options() const { return options_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    PickOptions options_;
    QStringList lower_;
    QList<int> matches_;
};

// The search dialog: a search input (focused, empty at first) over the
// list of the options whose names contain every typed word, the first of
// them lit. Up and Down in the search move the lit row. A click on a row or
// Enter (the lit row) closes it with that option's identifier; "Cancel" or
// Escape close it without one.
class PickDialog : public QDialog {
    Q_OBJECT
public:
    PickDialog(const QString& title, const QString& emptyText, const PickOptions& options,
               QWidget* parent = nullptr);

    void setSearch(const QString& search);
    QString search() const;
    // The identifier chosen; none until a choice closed the dialog.
    std::optional<QString> chosen() const { return chosen_; }
    // Names of the options listed now, in order.
    QStringList shownNames() const;
    // The text shown in place of the list, empty while the list shows.
    QString emptyShown() const;
    QLineEdit* searchInput() const { return search_; }
    QListView* list() const { return list_; }
    PickModel* model() const { return model_; }
    // The lit row among the matches; -1 when nothing matches.
    int highlighted() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void highlight(int match);
    void choose(int match);
    void refresh();
    PickModel* model_;
    QLineEdit* search_;
    QListView* list_;
    QLabel* empty_;
    QStackedWidget* stack_;
    QString emptyText_;
    std::optional<QString> chosen_;
};

// Opens the dialog titled "Item" over the options ("Nothing defined yet"
// when there are none); `done` gets the chosen identifier or none.
PickDialog* showPick(QWidget* context, const PickOptions& options,
                     std::function<void(const std::optional<QString>&)> done);

// A form input showing the chosen option's name; a tap opens the search
// dialog. The caller owns the value: the input only reports a choice (or
// none, from its clear button) through onChange, and the caller sets the
// new value back with setValue. A required input without a value fails
// its form's check with "Required".
class Pick : public FormField {
    Q_OBJECT
public:
    Pick(const QString& label, const QString& emptyText, const PickOptions& options,
         const std::optional<QString>& value, bool required = false, QWidget* parent = nullptr);

    std::function<void(const std::optional<QString>&)> onChange;

    const std::optional<QString>& value() const { return value_; }
    // Shows a new value and drops a message of an earlier check.
    void setValue(const std::optional<QString>& value);
    void setOptions(const PickOptions& options);
    const PickOptions& options() const { return options_; }
    bool isRequired() const { return required_; }
    // The name shown: empty when the value is none or not among the options.
    QString shownText() const;
    bool hasClearButton() const;
    bool hasDropDown() const;
    // What a tap does: opens the search dialog.
    PickDialog* openDialog();

protected:
    QString checkedText() const override;
    std::optional<QString> defaultCheck(const QString& text) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    QString title_;
    QString emptyText_;
    PickOptions options_;
    std::optional<QString> value_;
    bool required_;
    QWidget* box_;
    QLabel* text_;
    QLabel* arrow_;
    QToolButton* clear_;
};
