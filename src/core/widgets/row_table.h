#pragma once
#include "table_card.h"

#include "core/doc_col.h"
#include "data/row.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QTableView;

// How one cell is drawn beyond its text.
struct RowCellLook {
    bool bold = false;
    std::optional<QColor> color;
};

// Rows of a query shown through DocCol columns, with no object per row or
// cell: the model points at the rows the page keeps and shows some of them
// by their places; a cell's text is made when the view asks for it. Texts,
// alignment, strike-through and colours come from its roles. An optional
// last column holds a row's action buttons (and a short text before them).
class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // What the page tells about a row, by its place in the rows.
    struct Hooks {
        // The value a column shows; by default the row's value of its key.
        // With it the model needs no rows: a page may keep its lines in
        // another shape.
        std::function<QVariant(int place, const DocCol&)> value;
        // Drawn struck through in the disabled colour (void rows).
        std::function<bool(int place)> struck;
        // Bold or coloured cells (a low quantity).
        std::function<RowCellLook(int place, const DocCol&)> look;
        // The buttons of the actions column, in order, and its text.
        std::function<QList<TableAction>(int place)> actions;
        std::function<QString(int place)> actionText;
    };

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // The columns, and whether an actions column (without heading) follows.
    void setColumns(const QList<DocCol>& columns, bool actionsColumn = false);
    // Shows these places of the rows, in this order. The rows are the
    // page's; they must stay alive and unchanged while they are shown (none
    // when the value hook gives every value).
    void show(const Rows* rows, QList<int> places);

    const QList<DocCol>& columns() const { return columns_; }
    bool hasActions() const { return actionsColumn_; }
    int actionsColumn() const { return actionsColumn_ ? int(columns_.size()) : -1; }
    // The place in the rows of a shown row.
    int place(int row) const { return places_.value(row, -1); }
    const QList<int>& places() const { return places_; }
    const Rows* rows() const { return rows_; }
    const Row* rowAt(int row) const;
    QString text(int row, int column) const;
    QList<TableAction> actions(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:

    QList<DocCol> columns_;
    bool actionsColumn_ = false;
    const Rows* rows_ = nullptr;
    QList<int> places_;
    Hooks hooks_;
};

// Paints a row's action buttons at the right end of the actions column.
class RowActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RowActionsDelegate(const RowTableModel& model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), model_(model) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const RowTableModel& model_;
};

// A card holding a RowTableModel in a table, the empty text in its place
// when no row is shown. A tap on a row (or Enter) runs onTap with the row's
// place; an action button runs its own action instead. The current row
// stays current across show() while a row of the same key is shown. Column
// widths follow a sample of rows around the visible ones, measured once per
// show(), so a list of tens of thousands opens and filters quickly.
class RowTableCard : public QFrame {
    Q_OBJECT
public:
    RowTableCard(const QString& emptyText, QWidget* parent = nullptr);

    RowTableModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    void setColumns(const QList<DocCol>& columns, bool actionsColumn = false);
    // Shows these places of rows read anew; key gives a row's identity, and
    // the current row stays current when a row of its key is shown.
    void show(const Rows* rows, QList<int> places, std::function<QString(int place)> key = {});
    // Shows other places of the same rows (a search): the current row stays
    // current while it is shown.
    void filter(QList<int> places);
    void setEmptyText(const QString& text);
    QString emptyText() const;
    bool isEmptyShown() const;
    // The name column takes the width the others leave (else the last one
    // does).
    void setStretchColumn(int column);

    // What a tap on a row does, given its place; false when it does nothing.
    std::function<bool(int place)> onTap;
    // Taps the shown row; false when rows do not react.
    bool tap(int row);
    // Runs the action of that tooltip of the shown row; false without one.
    bool trigger(int row, const QString& tooltip);
    // The texts of one shown row, column by column (the actions column's
    // text last, when there is one).
    QStringList cells(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    void showRowsOrEmpty();
    void setCurrentPlace(int place, int column);
    RowTableModel* model_;
    QTableView* view_;
    QLabel* empty_;
    QStackedWidget* stack_;
    int stretch_ = -1;
    bool widthsStale_ = true;
    std::function<QString(int place)> key_;
    QString currentKey_;  // the key of the current row
    int currentPlace_ = -1;
    bool showing_ = false;
};
