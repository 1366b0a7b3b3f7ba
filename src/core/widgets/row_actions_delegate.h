#pragma once
#include "icons.h"
#include "row_table_model.h"

#include <QHash>
#include <QRect>
#include <QStyledItemDelegate>

class QFontMetrics;

// Paints the cells of a RowTableModel with 12 on each side (24 between
// columns) and a row's action buttons at the right end of its actions
// column, and tells which button a point hits.
class RowActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int padding = 12;
    static constexpr int buttonSize = 28;      // an icon button, square
    static constexpr int textButtonHeight = 30;
    static constexpr int textButtonGap = 6;    // after a text button
    static constexpr int rowHeight = buttonSize + 8;

    explicit RowActionsDelegate(const RowTableModel& model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), model_(model) {}

    // The buttons' places in a cell, right-aligned, in order.
    static QList<QRect> actionRects(const QRect& cell, const QList<TableAction>& actions, const QFontMetrics& fm);
    // The index of the button under pos in a cell, or -1.
    static int actionAt(const QRect& cell, const QList<TableAction>& actions, const QFontMetrics& fm,
                        const QPoint& pos);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The icon of a button, drawn once for the delegate: a new icon for
    // every row painted would leave a pixmap behind in the application's
    // pixmap cache each time.
    const QIcon& buttonIcon(Icon which, const QColor& color) const;

    const RowTableModel& model_;
    mutable QHash<QPair<int, QRgb>, QIcon> icons_;
};
