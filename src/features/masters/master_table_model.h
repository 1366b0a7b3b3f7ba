#pragma once
#include "master_list.h"

#include "core/widgets/icons.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStyledItemDelegate>

// The rows a master list shows, straight from its MasterList: no object per
// row or cell, so a list of tens of thousands opens and filters quickly.
// Texts, alignment, strike-through and colours come from the roles.
class MasterTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The row buttons of one row, in order.
    struct Button {
        Icon icon;
        QString tooltip;  // "Edit", "Deactivate" or "Activate"
    };

    MasterTableModel(const MasterList& list, QObject* parent = nullptr);

    // Shows the rows of these indexes of the list with buttons for the rights.
    void show(QList<int> indexes, bool canEdit, bool canDelete);
    // The list's index of a table row.
    int listIndex(int row) const { return indexes_[row]; }
    const QList<int>& indexes() const { return indexes_; }
    QList<Button> buttons(int row) const;
    int buttonsColumn() const { return columnCount() - 1; }
    bool canEdit() const { return canEdit_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    bool isRecipeColumn(int column) const;

    const MasterList& list_;
    QList<int> indexes_;
    bool items_;
    bool canEdit_ = false;
    bool canDelete_ = false;
};

// Draws a row's buttons at the right end of the buttons column.
class MasterButtonsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MasterButtonsDelegate(const MasterTableModel& model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), model_(model) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const MasterTableModel& model_;
};
