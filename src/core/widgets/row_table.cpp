#include "row_table.h"

#include "../theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

// --- model --------------------------------------------------------------------

void RowTableModel::setColumns(const QList<DocCol>& columns, bool actionsColumn) {
    beginResetModel();
    columns_ = columns;
    actionsColumn_ = actionsColumn;
    endResetModel();
}

void RowTableModel::show(const Rows* rows, QList<int> places) {
    beginResetModel();
    rows_ = rows;
    places_ = std::move(places);
    endResetModel();
}

const Row* RowTableModel::rowAt(int row) const {
    if (!rows_ || row < 0 || row >= places_.size()) return nullptr;
    const int p = places_[row];
    return p >= 0 && p < rows_->size() ? &(*rows_)[p] : nullptr;
}

QString RowTableModel::text(int row, int column) const {
    if (row < 0 || row >= places_.size()) return {};
    if (column == actionsColumn()) return hooks_.actionText ? hooks_.actionText(places_[row]) : QString();
    if (column < 0 || column >= columns_.size()) return {};
    const DocCol& c = columns_[column];
    if (hooks_.value) return c.showValue(hooks_.value(places_[row], c));
    const Row* r = rowAt(row);
    return r ? c.show(*r) : QString();
}

QList<TableAction> RowTableModel::actions(int row) const {
    if (!actionsColumn_ || !hooks_.actions || row < 0 || row >= places_.size()) return {};
    return hooks_.actions(places_[row]);
}

int RowTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(places_.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size()) + (actionsColumn_ ? 1 : 0);
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= places_.size()) return {};
    const int c = index.column();
    const int place = places_[index.row()];
    const bool actions = c == actionsColumn();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), c);
    case Qt::TextAlignmentRole: {
        const bool right = actions || (c < columns_.size() && columns_[c].numeric());
        return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::FontRole: {
        const bool struck = !actions && hooks_.struck && hooks_.struck(place);
        const bool bold = !actions && c < columns_.size() && hooks_.look && hooks_.look(place, columns_[c]).bold;
        if (!struck && !bold) return {};
        QFont f = QApplication::font();
        f.setStrikeOut(struck);
        if (bold) f.setWeight(QFont::Bold);
        return f;
    }
    case Qt::ForegroundRole: {
        if (!actions && c < columns_.size() && hooks_.look)
            if (const std::optional<QColor> color = hooks_.look(place, columns_[c]).color) return *color;
        if (hooks_.struck && hooks_.struck(place)) return theme::colors().disabled;
        return {};
    }
    default:
        return {};
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const bool numeric = section < columns_.size() ? columns_[section].numeric() : true;
    if (role == Qt::TextAlignmentRole) return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role == Qt::DisplayRole) return section < columns_.size() ? columns_[section].label : QString();
    return {};
}

// --- delegate -----------------------------------------------------------------

void RowActionsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() != model_.actionsColumn()) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    const QList<TableAction> actions = model_.actions(index.row());
    const int n = int(actions.size());
    constexpr int pad = TableActionsDelegate::padding;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // The selection and hover backgrounds span the whole cell.
    QStyleOptionViewItem bg = option;
    initStyleOption(&bg, index);
    bg.text.clear();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bg, p, option.widget);
    QStyleOptionViewItem textOpt = option;
    initStyleOption(&textOpt, index);
    textOpt.rect = option.rect.adjusted(pad, 0, -pad - n * TableActionsDelegate::buttonSize, 0);
    textOpt.state &= ~QStyle::State_HasFocus;
    textOpt.backgroundBrush = Qt::NoBrush;
    style->drawControl(QStyle::CE_ItemViewItem, &textOpt, p, option.widget);
    for (int i = 0; i < n; ++i) {
        const QRect r = TableActionsDelegate::actionRect(option.rect, n, i).adjusted(5, 5, -5, -5);
        icon(actions[i].icon, theme::colors().muted, 18).paint(p, r);
    }
}

QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const int n = index.column() == model_.actionsColumn() ? int(model_.actions(index.row()).size()) : 0;
    s.setWidth(s.width() + 2 * TableActionsDelegate::padding + n * TableActionsDelegate::buttonSize);
    s.setHeight(std::max(s.height() + 8, TableActionsDelegate::buttonSize + 4));
    return s;
}

bool RowActionsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (index.column() == model_.actionsColumn()) {
        const QList<TableAction> actions = model_.actions(index.row());
        const int i = TableActionsDelegate::actionAt(option.rect, int(actions.size()), event->pos());
        if (i >= 0) {
            QToolTip::showText(event->globalPos(), actions[i].tooltip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- card ---------------------------------------------------------------------

RowTableCard::RowTableCard(const QString& emptyText, QWidget* parent) : QFrame(parent) {
    setObjectName("rowTable");
    theme::setKind(this, "card");
    auto* layout = new QVBoxLayout(this);
    // Inside the rounded corners of the card.
    layout->setContentsMargins(4, 4, 4, 4);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    model_ = new RowTableModel(this);
    view_ = new QTableView(stack_);
    view_->setObjectName("rowTable.table");
    view_->setModel(model_);
    view_->setItemDelegate(new RowActionsDelegate(*model_, view_));
    setUpCardTable(view_);
    fixCardTableSizes(view_);  // measured in fitColumns
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) { tap(i.row()); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (showing_) return;
                currentPlace_ = current.isValid() ? model_->place(current.row()) : -1;
                currentKey_ = currentPlace_ >= 0 && key_ ? key_(currentPlace_) : QString();
            });
    empty_ = makeCardEmptyLabel(stack_);
    empty_->setObjectName("rowTable.empty");
    stack_->addWidget(view_);
    stack_->addWidget(empty_);
    empty_->setText(emptyText);
    showRowsOrEmpty();
}

void RowTableCard::setColumns(const QList<DocCol>& columns, bool actionsColumn) {
    showing_ = true;
    model_->setColumns(columns, actionsColumn);
    QHeaderView* header = view_->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) header->setSectionResizeMode(c, QHeaderView::Fixed);
    showing_ = false;
    currentPlace_ = -1;
    currentKey_.clear();
    widthsStale_ = true;
    showRowsOrEmpty();
}

void RowTableCard::setCurrentPlace(int place, int column) {
    // Places are shown in the order of the rows.
    const QList<int>& places = model_->places();
    const auto it = std::lower_bound(places.cbegin(), places.cend(), place);
    int row = -1;
    if (it != places.cend() && *it == place) row = int(it - places.cbegin());
    else
        for (int r = 0; r < places.size(); ++r)
            if (places[r] == place) row = r;
    if (row >= 0) view_->setCurrentIndex(model_->index(row, column));
}

void RowTableCard::show(const Rows* rows, QList<int> places, std::function<QString(int)> key) {
    const QString keep = currentKey_;
    const int column = std::max(0, view_->currentIndex().column());
    showing_ = true;
    model_->show(rows, std::move(places));
    key_ = std::move(key);
    showing_ = false;
    currentPlace_ = -1;
    currentKey_.clear();
    if (!keep.isEmpty() && key_) {
        const QList<int>& shown = model_->places();
        for (int r = 0; r < shown.size(); ++r)
            if (key_(shown[r]) == keep) {
                view_->setCurrentIndex(model_->index(r, column));
                break;
            }
    }
    widthsStale_ = true;
    showRowsOrEmpty();
}

void RowTableCard::filter(QList<int> places) {
    const int keep = currentPlace_;
    const int column = std::max(0, view_->currentIndex().column());
    showing_ = true;
    model_->show(model_->rows(), std::move(places));
    showing_ = false;
    currentPlace_ = -1;
    currentKey_.clear();
    if (keep >= 0) setCurrentPlace(keep, column);
    widthsStale_ = true;
    showRowsOrEmpty();
}

void RowTableCard::setEmptyText(const QString& text) { empty_->setText(text); }
QString RowTableCard::emptyText() const { return empty_->text(); }
bool RowTableCard::isEmptyShown() const { return stack_->currentWidget() == empty_; }

void RowTableCard::showRowsOrEmpty() {
    stack_->setCurrentWidget(model_->rowCount() == 0 ? static_cast<QWidget*>(empty_) : view_);
    if (widthsStale_) fitColumns();
}

void RowTableCard::fitColumns() {
    // A hidden table measures with the fonts it will have once shown.
    if (!view_->isVisible()) {
        widthsStale_ = true;
        return;
    }
    widthsStale_ = false;
    QHeaderView* header = view_->horizontalHeader();
    const int n = model_->columnCount();
    const bool stretching = stretch_ >= 0 && stretch_ < n;
    if (stretching) header->setSectionResizeMode(stretch_, QHeaderView::Stretch);
    for (int c = 0; c < n; ++c)
        if (c != stretch_ && (stretching || c + 1 < n)) view_->resizeColumnToContents(c);
}

void RowTableCard::setStretchColumn(int column) {
    stretch_ = column;
    view_->horizontalHeader()->setStretchLastSection(column < 0);
    widthsStale_ = true;
}

bool RowTableCard::tap(int row) {
    if (!onTap || row < 0 || row >= model_->rowCount()) return false;
    const auto run = onTap;  // a copy: the tap may reload
    return run(model_->place(row));
}

bool RowTableCard::trigger(int row, const QString& tooltip) {
    for (const TableAction& a : model_->actions(row))
        if (a.tooltip == tooltip && a.run) {
            const auto run = a.run;
            run();
            return true;
        }
    return false;
}

QStringList RowTableCard::cells(int row) const {
    QStringList out;
    for (int c = 0; c < model_->columnCount(); ++c) out << model_->text(row, c);
    return out;
}

bool RowTableCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        const QModelIndex index = view_->indexAt(pos);
        if (index.isValid() && index.column() == model_->actionsColumn()) {
            const QList<TableAction> actions = model_->actions(index.row());
            const int i = TableActionsDelegate::actionAt(view_->visualRect(index), int(actions.size()), pos);
            if (i >= 0 && me->button() == Qt::LeftButton) {
                const auto run = actions[i].run;
                if (run) run();
                return true;  // an action button never taps the row
            }
        }
    }
    if (watched == view_) {
        switch (event->type()) {
        case QEvent::Show:
            if (widthsStale_) fitColumns();
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
            fitColumns();
            break;
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && view_->currentIndex().isValid()) {
                tap(view_->currentIndex().row());
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
