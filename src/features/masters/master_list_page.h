#pragma once
#include "master_defs.h"
#include "master_list.h"

#include "core/widgets/row_table_model.h"

#include <QWidget>
#include <functional>

class ChangeFollower;
class App;
class PageFrame;
class QLineEdit;
class QPushButton;
class QTableView;
class RowTableCard;

// The one list page of every master: its rows in a table, a search over the
// shown texts, "Show inactive", "New ..." and the edit, deactivate and
// activate buttons that the user's rights allow. It reads the database again
// on every change notice while shown (and when shown again after one),
// keeping the search text and the selected row.
class MasterListPage : public QWidget {
    Q_OBJECT
public:
    MasterListPage(App& app, const MasterDef& def, QWidget* parent = nullptr);

    const MasterDef& definition() const { return list_.definition(); }
    const MasterList& list() const { return list_; }
    // Reads the rows and rights again and shows them.
    void reload();

    // The add form (no row) or the edit form of a listed row, read again in
    // full; the list is read again when it closes, and a save is announced.
    void openRow(const OptRow& listed);
    // Deactivates an active row after asking, or activates an inactive one.
    void toggle(const Row& row);

    // What a click on a table row does (opens it with the edit right);
    // false when the row does not react.
    bool tap(int row);
    // Presses the row's button of that tooltip; false when it has none.
    bool trigger(int row, const QString& tooltip);
    // The tooltips of the row's buttons, in order.
    QStringList buttons(int row) const;
    // The listed row shown at a table row.
    const Row& rowAt(int row) const;

    PageFrame* frame() const { return frame_; }
    RowTableCard* table() const { return table_; }
    QTableView* view() const;
    RowTableModel* model() const;
    QLineEdit* searchInput() const { return search_; }
    QPushButton* showInactiveChip() const { return inactive_; }
    QPushButton* newButton() const { return new_; }
    QString emptyText() const;
    bool isEmptyShown() const;

private:
    // Shows the rows that match the search, read anew or not.
    void filter(bool read);
    // The columns of the list, the recipe one for items.
    QList<DocCol> columns() const;
    QList<TableAction> actions(int place);

    App& app_;
    MasterList list_;
    PageFrame* frame_;
    RowTableCard* table_;
    QLineEdit* search_ = nullptr;
    QPushButton* inactive_ = nullptr;
    QPushButton* new_ = nullptr;
    QString key_;  // the search, trimmed and in lower case
    bool showInactive_ = false;
    ChangeFollower* follower_ = nullptr;
    bool canEdit_ = false;
    bool canDelete_ = false;
};
