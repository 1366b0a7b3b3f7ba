/*
 * Shows rows of text and icon buttons as a table in a card, or a centred message when there are no
 * rows. TableModel holds the columns and rows, and the view and delegate read them through its
 * roles and cell(). One geometry function, actionRect, places the buttons for painting, tooltips
 * and clicks alike. Clicks and Enter end in callbacks stored in the rows, and such a callback may
 * replace those very rows, so it is copied before it runs. Each change of the model is followed by
 * showRowsOrEmpty.
 */
#include "table_card.h"

#include "../theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

// --- model ------------------------------------------------------------------

void TableModel::set(const QList<TableColumn>& columns, const QList<TableRow>& rows) {
    // The reset makes attached views drop their current index and selection. Pointers got earlier
    // from cell() must not be used after this. A caller may pass the model's own columns_ or rows_
    // back in, as TableCard does: assigning a list to itself leaves it unchanged.
    beginResetModel();
    columns_ = columns;
    rows_ = rows;
    endResetModel();
}

// Gives a pointer into rows_, valid until the next set(). A row may hold fewer cells than there
// are columns: with 4 columns and 3 cells, column 3 gives null and data() answers with an empty
// value.
const TableCell* TableModel::cell(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows_.size()) return nullptr;
    const auto& cells = rows_[index.row()].cells;
    return index.column() < cells.size() ? &cells[index.column()] : nullptr;
}

// The table is flat: a valid parent is a cell, and cells have no children.
int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    const TableCell* c = cell(index);
    if (!c) return {};
    switch (role) {
    case Qt::DisplayRole:
        return c->text;
    case Qt::ToolTipRole:
        return {};
    case Qt::TextAlignmentRole: {
        const bool numeric = index.column() < columns_.size() && columns_[index.column()].numeric;
        // Cells with actions are right-aligned even in a text column, so their text ends beside
        // the buttons.
        return int((numeric || !c->actions.isEmpty() ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    }
    case Qt::FontRole: {
        // An empty value leaves the view's own font in use; a font is built only for struck or
        // bold cells.
        if (!c->struck && !c->bold) return {};
        QFont f = QApplication::font();
        f.setStrikeOut(c->struck);
        if (c->bold) f.setWeight(QFont::Bold);
        return f;
    }
    case Qt::ForegroundRole:
        // A cell's own colour wins over the muted one of a struck cell.
        if (c->color) return *c->color;
        if (c->struck) return theme::colors().disabled;
        return {};
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_[section].heading;
    if (role == Qt::TextAlignmentRole)
        return int((columns_[section].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

// --- delegate ---------------------------------------------------------------

namespace {
// Null when the index belongs to another kind of model; the delegate then treats the cell as one
// without buttons.
const TableCell* cellOf(const QModelIndex& index) {
    auto* m = qobject_cast<const TableModel*>(index.model());
    return m ? m->cell(index) : nullptr;
}
}  // namespace

// Buttons are packed against the right padding, action 0 leftmost. In a cell at x 0, 200 wide,
// with 2 actions, right is 199 - 12 + 1 = 188, so the buttons start at 188 - 56 = 132 and 188 - 28
// = 160. The + 1 is there because QRect::right() is the last pixel inside, not the edge after it.
QRect TableActionsDelegate::actionRect(const QRect& rect, int count, int i) {
    const int right = rect.right() - padding + 1;
    const int x = right - (count - i) * buttonSize;
    return QRect(x, rect.center().y() - buttonSize / 2 + 1, buttonSize, buttonSize);
}

// Tests the whole 28 pixel square, not just the smaller icon drawn in it.
int TableActionsDelegate::actionAt(const QRect& rect, int count, const QPoint& pos) {
    for (int i = 0; i < count; ++i)
        if (actionRect(rect, count, i).contains(pos)) return i;
    return -1;
}

void TableActionsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const TableCell* c = cellOf(index);
    const int n = c ? int(c->actions.size()) : 0;
    QStyleOptionViewItem o = option;
    // The text area stops where the first button begins: 200 wide with 2 actions, its last pixel
    // is 199 - 12 - 56 = 131.
    o.rect = option.rect.adjusted(padding, 0, -padding - n * buttonSize, 0);
    // The selection and hover backgrounds span the whole cell.
    QStyleOptionViewItem bg = option;
    bg.text.clear();
    initStyleOption(&bg, index);
    // initStyleOption fills the text in again from the model, so it is cleared after that call.
    bg.text.clear();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bg, p, option.widget);
    QStyleOptionViewItem textOpt = o;
    initStyleOption(&textOpt, index);
    textOpt.rect = o.rect;
    // Otherwise a focus frame could be drawn around the narrowed text area instead of the cell.
    textOpt.state &= ~QStyle::State_HasFocus;
    textOpt.backgroundBrush = Qt::NoBrush;
    style->drawControl(QStyle::CE_ItemViewItem, &textOpt, p, option.widget);
    for (int i = 0; i < n; ++i) {
        // Five pixels off each side leave 28 - 10 = 18, the size the icon is asked for.
        const QRect r = actionRect(option.rect, n, i).adjusted(5, 5, -5, -5);
        icon(c->actions[i].icon, theme::colors().muted, 18).paint(p, r);
    }
}

QSize TableActionsDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const TableCell* c = cellOf(index);
    const int n = c ? int(c->actions.size()) : 0;
    // Must reserve what paint() takes away, or text is cut short in columns sized to their
    // contents. Two actions add 24 + 56 = 80 pixels.
    s.setWidth(s.width() + 2 * padding + n * buttonSize);
    s.setHeight(std::max(s.height() + 8, n ? buttonSize + 4 : 0));
    return s;
}

bool TableActionsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    const TableCell* c = cellOf(index);
    if (c && !c->actions.isEmpty()) {
        // The event position and option.rect are both in viewport coordinates, so they compare
        // directly.
        const int i = actionAt(option.rect, int(c->actions.size()), event->pos());
        if (i >= 0) {
            QToolTip::showText(event->globalPos(), c->actions[i].tooltip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- card -------------------------------------------------------------------

void setUpCardTable(QTableView* view) {
    view->setFrameShape(QFrame::NoFrame);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setHighlightSections(false);
}

namespace {
constexpr int kWidthSampleRows = 200;
}  // namespace

void fixCardTableSizes(QTableView* view) {
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // 28 + 8 = 36 pixels, which leaves 4 above and below a button.
    view->verticalHeader()->setDefaultSectionSize(TableActionsDelegate::buttonSize + 8);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Limits how many rows are measured when a column is resized to its contents; in Fixed mode
    // that happens only when asked for.
    view->horizontalHeader()->setResizeContentsPrecision(kWidthSampleRows);
}

QLabel* makeCardEmptyLabel(QWidget* parent) {
    auto* empty = new QLabel(parent);
    // Text that looks like markup is shown as typed.
    empty->setTextFormat(Qt::PlainText);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setMargin(24);
    return empty;
}

TableCard::TableCard(const QList<TableColumn>& columns, const QList<TableRow>& rows,
                     const QString& emptyText, QWidget* parent)
    : QFrame(parent) {
    setObjectName("tableCard");
    theme::setKind(this, "card");
    auto* layout = new QVBoxLayout(this);
    // Inside the rounded corners of the card.
    layout->setContentsMargins(4, 4, 4, 4);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    model_ = new TableModel(this);
    view_ = new QTableView(stack_);
    view_->setObjectName("tableCard.table");
    view_->setModel(model_);
    view_->setItemDelegate(new TableActionsDelegate(view_));
    setUpCardTable(view_);
    // Here the header measures the columns itself, unlike after fixCardTableSizes.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Mouse presses arrive at the viewport but key presses at the view, so both are watched.
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) { tap(i.row()); });
    empty_ = makeCardEmptyLabel(stack_);
    empty_->setObjectName("tableCard.empty");
    stack_->addWidget(view_);
    stack_->addWidget(empty_);
    empty_->setText(emptyText);
    model_->set(columns, rows);
    showRowsOrEmpty();
}

void TableCard::setRows(const QList<TableRow>& rows) {
    // The key is read before the model is reset, because the reset clears the view's current
    // index. If the current row has key "b" and "b" is third in the new rows, row 2 becomes
    // current. The first match wins among equal keys, and an empty key is never restored.
    QString currentKey;
    const QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cur.row() < model_->rows().size())
        currentKey = model_->rows()[cur.row()].key;
    model_->set(model_->columns(), rows);
    if (!currentKey.isEmpty()) {
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].key == currentKey) {
                view_->setCurrentIndex(model_->index(r, std::max(0, cur.column())));
                break;
            }
    }
    showRowsOrEmpty();
}

// Keeps the rows but still resets the model, and unlike setRows does not bring the current row
// back.
void TableCard::setColumns(const QList<TableColumn>& columns) {
    model_->set(columns, model_->rows());
    showRowsOrEmpty();
}

void TableCard::setEmptyText(const QString& text) { empty_->setText(text); }
QString TableCard::emptyText() const { return empty_->text(); }
bool TableCard::isEmptyShown() const { return stack_->currentWidget() == empty_; }

void TableCard::showRowsOrEmpty() {
    // The cast gives both branches a common type; a label and a table view pointer have none by
    // themselves.
    stack_->setCurrentWidget(model_->rowCount() == 0 ? static_cast<QWidget*>(empty_) : view_);
}

bool TableCard::tap(int row) {
    if (row < 0 || row >= model_->rows().size()) return false;
    const auto tapAction = model_->rows()[row].onTap;  // a copy: the action may reload
    if (!tapAction) return false;
    tapAction();
    return true;
}

bool TableCard::trigger(int row, const QString& tooltip) {
    if (row < 0 || row >= model_->rows().size()) return false;
    // Takes the first action with this exact tooltip that has a callback; a match without one is
    // passed over.
    for (const TableCell& c : model_->rows()[row].cells)
        for (const TableAction& a : c.actions)
            if (a.tooltip == tooltip && a.run) {
                // Copied because the action may replace the rows, destroying the stored function
                // while it runs. The loop's references may then be dangling too, so return at
                // once.
                const auto run = a.run;
                run();
                return true;
            }
    return false;
}

bool TableCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // indexAt, visualRect and the event position share viewport coordinates, so scrolling
        // needs no correction.
        const QModelIndex index = view_->indexAt(me->position().toPoint());
        if (const TableCell* c = model_->cell(index); c && !c->actions.isEmpty()) {
            const int i = TableActionsDelegate::actionAt(view_->visualRect(index),
                                                         int(c->actions.size()),
                                                         me->position().toPoint());
            if (i >= 0 && me->button() == Qt::LeftButton) {
                // Copied for the same reason as in trigger; c must not be used after the call. A
                // button without a callback still swallows the press.
                const auto run = c->actions[i].run;
                if (run) run();
                return true;  // an action button never taps the row
            }
        }
    }
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            view_->currentIndex().isValid()) {
            // The result is ignored: Enter is consumed even when the row has no tap action.
            tap(view_->currentIndex().row());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
