/*
 * Draws table cells whose text shares the room with buttons at the right end, and answers tooltips
 * for them. actionRects() is the one source of the button places: painting, hit testing and the
 * room left for the text all use it, so what is drawn and what is hit agree. sizeHint() asks for
 * enough width for the text and the buttons together.
 */
#include "row_actions_delegate.h"

#include "../theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

// Places the buttons from the right edge leftwards, last action first, but returns them in the
// order of the actions. Icon buttons touch each other; a text button leaves textButtonGap on its
// left.
QList<QRect> RowActionsDelegate::actionRects(const QRect& cell, const QList<TableAction>& actions,
                                             const QFontMetrics& fm) {
    QList<QRect> out(actions.size());
    // QRect::right() is the last pixel inside, so 1 is added to get the edge: a cell at 0 and 200
    // wide has right() 199, and the buttons end at 200 - padding.
    int right = cell.right() - padding + 1;
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        const TableAction& a = actions[i];
        if (a.label.isEmpty()) {
            // center() rounds down for even heights: a cell at 0 and 40 high gives 19, and the
            // added 1 makes the middle 20.
            out[i] = QRect(right - buttonSize, cell.center().y() - buttonSize / 2 + 1, buttonSize, buttonSize);
            right -= buttonSize;
        } else {
            const int w = fm.horizontalAdvance(a.label) + 2 * padding;
            out[i] = QRect(right - w, cell.center().y() - textButtonHeight / 2 + 1, w, textButtonHeight);
            right -= w + textButtonGap;
        }
    }
    return out;
}

// Returns the index of the action under pos, or -1 over the text, a gap or the padding. It needs
// the cell and font metrics used for painting, or the places would differ.
int RowActionsDelegate::actionAt(const QRect& cell, const QList<TableAction>& actions, const QFontMetrics& fm,
                                 const QPoint& pos) {
    const QList<QRect> rects = actionRects(cell, actions, fm);
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos)) return int(i);
    return -1;
}

void RowActionsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QList<TableAction> actions =
        index.column() == model_.actionsColumn() ? model_.actions(index.row()) : QList<TableAction>{};
    const QList<QRect> rects = actionRects(option.rect, actions, option.fontMetrics);
    // The text ends where the first button begins, or at the right padding when there are no
    // buttons.
    const int left = rects.isEmpty() ? option.rect.right() - padding + 1 : rects.first().left();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // The selection and hover backgrounds span the whole cell.
    QStyleOptionViewItem bg = option;
    initStyleOption(&bg, index);
    // Only the panel is wanted here; the text is drawn below in its narrower rectangle.
    bg.text.clear();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bg, p, option.widget);
    QStyleOptionViewItem textOpt = option;
    initStyleOption(&textOpt, index);
    // This constructor takes the last pixel inside, hence left - 1.
    textOpt.rect = QRect(QPoint(option.rect.left() + padding, option.rect.top()),
                         QPoint(left - 1, option.rect.bottom()));
    // No focus frame around the text part alone, and no second painting of the cell's own
    // background brush.
    textOpt.state &= ~QStyle::State_HasFocus;
    textOpt.backgroundBrush = Qt::NoBrush;
    style->drawControl(QStyle::CE_ItemViewItem, &textOpt, p, option.widget);
    if (actions.isEmpty()) return;

    const theme::Colors& c = theme::colors();
    // The view uses the same painter for further cells, so pen, font and render hint must be put
    // back.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const TableAction& a = actions[i];
        const QRect& r = rects[i];
        if (a.label.isEmpty()) {
            buttonIcon(a.icon, a.enabled ? c.muted : c.disabled).paint(p, r.adjusted(5, 5, -5, -5));
            continue;
        }
        if (a.tonal) {
            QColor fill = a.enabled ? c.primary : c.disabled;
            // Out of 255, so the fill is a tint of about 14 percent, or 16 when disabled, behind
            // the full-strength label.
            fill.setAlpha(a.enabled ? 36 : 40);
            QPainterPath path;
            // A radius of half the height makes both ends round.
            path.addRoundedRect(QRectF(r), textButtonHeight / 2.0, textButtonHeight / 2.0);
            p->fillPath(path, fill);
        }
        p->setPen(a.enabled ? c.primary : c.disabled);
        p->setFont(option.font);
        p->drawText(r, Qt::AlignCenter, a.label);
    }
    p->restore();
}

// Draws each icon once per colour and keeps it, so enabled and disabled looks are separate
// entries. The caller should use the reference at once, before another icon is added.
const QIcon& RowActionsDelegate::buttonIcon(Icon which, const QColor& color) const {
    const QPair<int, QRgb> key(int(which), color.rgba());
    auto it = icons_.find(key);
    if (it == icons_.end()) it = icons_.insert(key, icon(which, color, 18));
    return *it;
}

QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    int buttons = 0;
    if (index.column() == model_.actionsColumn())
        for (const TableAction& a : model_.actions(index.row()))
            buttons += a.label.isEmpty() ? buttonSize
                                         : option.fontMetrics.horizontalAdvance(a.label) + 2 * padding + textButtonGap;
    // Each text button counted its gap, the leftmost too, so its gap stands between it and the
    // text.
    s.setWidth(s.width() + 2 * padding + buttons);
    s.setHeight(std::max(s.height() + 8, rowHeight - 4));
    return s;
}

bool RowActionsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (index.column() == model_.actionsColumn()) {
        const QList<TableAction> actions = model_.actions(index.row());
        const int i = actionAt(option.rect, actions, option.fontMetrics, event->pos());
        // A labelled button explains itself. It and an icon without a tooltip go on to the check
        // for cut text.
        if (i >= 0 && actions[i].label.isEmpty() && !actions[i].tooltip.isEmpty()) {
            QToolTip::showText(event->globalPos(), actions[i].tooltip, view);
            return true;
        }
    }
    // A text cut short (an elided name) shows whole in a plain tooltip.
    const QString text = index.data(Qt::DisplayRole).toString();
    const QList<TableAction> actions =
        index.column() == model_.actionsColumn() ? model_.actions(index.row()) : QList<TableAction>{};
    const QList<QRect> rects = actionRects(option.rect, actions, option.fontMetrics);
    // The same width paint() gives the text, less the focus frame margin on both sides. If the
    // text's place there changes, this must follow, or tooltips come for whole texts and miss cut
    // ones.
    const int room = (rects.isEmpty() ? option.rect.right() - padding + 1 : rects.first().left()) -
                     (option.rect.left() + padding) - 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) > room) {
        QToolTip::showText(event->globalPos(), text.toHtmlEscaped(), view, option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
