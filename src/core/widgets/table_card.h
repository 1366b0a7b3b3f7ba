#pragma once
#include "icons.h"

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

struct TableColumn {
    QString heading;
    bool numeric = false;  // right-aligned
};

// An icon button inside a cell, at the cell's right end.
struct TableAction {
    Icon icon = Icon::edit;
    QString tooltip;
    std::function<void()> run;
};

struct TableCell {
    TableCell() = default;
    TableCell(const QString& t) : text(t) {}
    TableCell(const char* t) : text(QString::fromUtf8(t)) {}
    QString text;
    bool struck = false;          // drawn struck through (void, inactive)
    std::optional<QColor> color;  // text colour; the theme's when none
    bool bold = false;
    QList<TableAction> actions;
};

struct TableRow {
    QString key;                  // identifies the row across reloads
    QList<TableCell> cells;
    std::function<void()> onTap;  // the row does not react without one
};

// The rows of a TableCard as a table model: texts, alignment, strike-through
// and colours come from its roles.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int CellRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;
    void set(const QList<TableColumn>& columns, const QList<TableRow>& rows);
    const QList<TableRow>& rows() const { return rows_; }
    const QList<TableColumn>& columns() const { return columns_; }
    const TableCell* cell(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QList<TableColumn> columns_;
    QList<TableRow> rows_;
};

// Paints a cell's action buttons and tells which one a point hits.
class TableActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int buttonSize = 28;
    static constexpr int padding = 12;  // each side: 24 between columns
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The index of the action under pos in a cell drawn in rect, or -1.
    static int actionAt(const QRect& rect, int count, const QPoint& pos);
    static QRect actionRect(const QRect& rect, int count, int i);
};

// What every card's data table has: no frame or grid, one line per cell,
// one whole row selected at a time, nothing edited in place, scrolling by
// pixel, no row numbers, the last column stretched, headings never
// highlighted.
void setUpCardTable(QTableView* view);
// The text a card shows centred in place of a table without rows (plain
// text, wrapped).
QLabel* makeCardEmptyLabel(QWidget* parent);
// Fixed column widths that the card measures itself each time its rows
// change (from the rows around the visible ones, not all of a list that may
// hold tens of thousands), not the header on every layout pass; rows of a
// fixed height that fits the action buttons.
void fixCardTableSizes(QTableView* view);

// A card holding a data table: one heading per column, the rows below, 24
// between columns; the table fills the card's width and scrolls both ways.
// With no rows the card shows its empty text centred instead. A row with a
// tap action runs it when clicked (or on Enter); an action button runs its
// own action instead.
class TableCard : public QFrame {
    Q_OBJECT
public:
    TableCard(const QList<TableColumn>& columns, const QList<TableRow>& rows,
              const QString& emptyText, QWidget* parent = nullptr);

    // Shows new rows; the current row is kept when a row of the same key is
    // still there.
    void setRows(const QList<TableRow>& rows);
    void setColumns(const QList<TableColumn>& columns);
    void setEmptyText(const QString& text);
    QString emptyText() const;
    bool isEmptyShown() const;

    QTableView* view() const { return view_; }
    TableModel* model() const { return model_; }
    // Runs the row's tap action; false when it has none.
    bool tap(int row);
    // Runs the action of that tooltip in the row; false when there is none.
    bool trigger(int row, const QString& tooltip);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRowsOrEmpty();
    TableModel* model_;
    QTableView* view_;
    QLabel* empty_;
    QStackedWidget* stack_;
};
