/*
 * Wraps items into lines with one routine, doLayout, that both measures and places them.
 * heightForWidth runs it without moving anything and setGeometry runs it to place the items, so
 * the height asked for matches the lines laid out. The layout owns its items until takeAt hands
 * one out; empty ones, such as hidden widgets, take no room.
 */
#include "flow_layout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpace_(hSpacing), vSpace_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }
int FlowLayout::count() const { return int(items_.size()); }
QLayoutItem* FlowLayout::itemAt(int index) const { return items_.value(index); }
QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}
Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }
int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }
QSize FlowLayout::sizeHint() const { return minimumSize(); }

// As narrow as the widest single item allows; the extra height of wrapped lines is reported
// through heightForWidth only.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

// With width 100, gaps of 10 and 5, no margins, and items 40, 40 and 30 wide and 20 high, the
// first line takes 40 + 10 + 40 = 90. The third item would make it 130, so it wraps, and the
// result is 20 + 5 + 20 = 45.
int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int y = area.y();
    int i = 0;
    const int n = int(items_.size());
    while (i < n) {
        // Collect one line.
        int lineWidth = 0, lineHeight = 0, j = i;
        for (; j < n; ++j) {
            if (items_[j]->isEmpty()) continue;
            const int w = items_[j]->sizeHint().width();
            const int next = lineWidth == 0 ? w : lineWidth + hSpace_ + w;
            // An item wider than the area still gets a line of its own, and is narrowed to fit
            // when placed.
            if (lineWidth > 0 && next > area.width()) break;
            lineWidth = next;
            lineHeight = std::max(lineHeight, items_[j]->sizeHint().height());
        }
        if (apply) {
            // From the first item aligned right, the rest of the line sits
            // against the right edge.
            int right = -1, rightWidth = 0;
            for (int k = i; k < j; ++k) {
                if (items_[k]->isEmpty()) continue;
                if (right < 0 && (items_[k]->alignment() & Qt::AlignRight)) right = k;
                if (right >= 0) rightWidth += (rightWidth > 0 ? hSpace_ : 0) + items_[k]->sizeHint().width();
            }
            int x = area.x();
            for (int k = i; k < j; ++k) {
                if (items_[k]->isEmpty()) continue;
                // In an area 200 wide, with items of 50, 40 and 30, gaps of 10 and the second
                // aligned right, the tail is 80 wide and starts at 120.
                if (k == right) x = std::max(x, area.x() + area.width() - rightWidth);
                const QSize s = items_[k]->sizeHint();
                const int w = std::min(s.width(), area.width());
                items_[k]->setGeometry(QRect(x, y + (lineHeight - s.height()) / 2, w, s.height()));
                x += w + hSpace_;
            }
        }
        if (j == i) ++j;  // only empty items left
        i = j;
        y += lineHeight + vSpace_;
    }
    return std::max(0, y - vSpace_ - rect.y() + m.bottom());
}
