#include "row_table.h"

#include "../theme.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Rows around the visible ones that column widths are measured from.
constexpr int kWidthSampleRows = 200;
// A column cut for a long text keeps at least this width.
constexpr int kLeastCutWidth = 96;
}  // namespace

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
    view_->setFrameShape(QFrame::NoFrame);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Headings never highlighted; widths measured in fitColumns, not by the
    // header on every layout pass.
    QHeaderView* header = view_->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setResizeContentsPrecision(kWidthSampleRows);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(RowActionsDelegate::rowHeight);
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) { tap(i.row()); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (showing_) return;
                currentPlace_ = current.isValid() ? model_->place(current.row()) : -1;
                currentKey_ = currentPlace_ >= 0 && key_ ? key_(currentPlace_) : QString();
            });
    empty_ = new QLabel(stack_);
    empty_->setObjectName("rowTable.empty");
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setMargin(24);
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
    // Places are mostly shown in the order of the rows.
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
    if (fitRows_) fitHeight();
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
    natural_.assign(n, 0);
    for (int c = 0; c < n; ++c)
        if (c != stretch_ && (stretching || stretch_ == noStretch || c + 1 < n)) {
            view_->resizeColumnToContents(c);
            natural_[c] = header->sectionSize(c);
        }
    capColumns();
}

int RowTableCard::contentWidth(int column) const {
    // The heading and the rows in sight.
    int w = view_->horizontalHeader()->isHidden() ? 0 : view_->horizontalHeader()->sectionSizeHint(column);
    QStyleOptionViewItem option;
    option.initFrom(view_);
    option.font = view_->font();
    option.fontMetrics = view_->fontMetrics();
    const int first = std::max(0, view_->rowAt(0));
    const int last = std::min(model_->rowCount(), first + 60);
    for (int r = first; r < last; ++r)
        w = std::max(w, view_->itemDelegate()->sizeHint(option, model_->index(r, column)).width());
    return w;
}

void RowTableCard::capColumns() {
    // A long text (a name of 140 letters) never pushes the other columns
    // and the row's buttons out of sight: when the measured widths exceed
    // the view, the widest columns are cut to one common width, which
    // elides their texts (shown whole in a tooltip). The column that takes
    // the spare width and the buttons keep what they need.
    QHeaderView* header = view_->horizontalHeader();
    const int n = model_->columnCount();
    if (int(natural_.size()) != n || n == 0 || !view_->isVisible()) return;
    const int stretching = stretch_ >= 0 && stretch_ < n ? stretch_ : stretch_ == -1 ? n - 1 : -1;
    int room = view_->viewport()->width();
    QList<int> cut;
    for (int c = 0; c < n; ++c) {
        if (c == stretching || c == model_->actionsColumn()) {
            // A stretched last section never goes below the header's
            // default size.
            const int need = natural_[c] > 0 ? natural_[c]
                                             : std::max(contentWidth(c), header->defaultSectionSize());
            room -= c == model_->actionsColumn() ? need : std::min(need, kLeastCutWidth);
        } else {
            cut << c;
        }
    }
    QList<int> widths;
    for (int c : cut) widths << natural_[c];
    std::sort(widths.begin(), widths.end());
    int total = 0;
    for (int w : widths) total += w;
    int cap = -1;  // none
    if (total > room) {
        // The largest common width at which the cut columns fit.
        int before = 0;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const int left = int(widths.size() - i);
            const int even = (room - before) / left;
            if (even < widths[i]) {
                cap = std::max(even, kLeastCutWidth);
                break;
            }
            before += widths[i];
        }
    }
    for (int c : cut) {
        const int w = cap < 0 ? natural_[c] : std::min(natural_[c], cap);
        if (header->sectionSize(c) != w) header->resizeSection(c, w);
    }
}

void RowTableCard::fitHeight() {
    const bool none = model_->rowCount() == 0;
    QHeaderView* header = view_->horizontalHeader();
    // Measured before the table is first shown: ask whether the heading is
    // hidden, not whether it is visible yet.
    const int h = (header->isHidden() ? 0 : header->sizeHint().height()) +
                  model_->rowCount() * view_->verticalHeader()->defaultSectionSize() + 2 * view_->frameWidth();
    view_->setFixedHeight(none ? 0 : h);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as what it shows (a stack would take the table's own, larger
    // size hint).
    stack_->setFixedHeight(none ? empty_->sizeHint().height() : h);
}

void RowTableCard::setStretchColumn(int column) {
    stretch_ = column;
    view_->horizontalHeader()->setStretchLastSection(column == -1);
    widthsStale_ = true;
}

void RowTableCard::setSelectable(bool selectable) {
    view_->setSelectionMode(selectable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    view_->setFocusPolicy(selectable ? Qt::StrongFocus : Qt::NoFocus);
}

void RowTableCard::setHeadingShown(bool shown) {
    view_->horizontalHeader()->setVisible(shown);
    if (fitRows_) fitHeight();
}

void RowTableCard::setFitRows(bool fit) {
    fitRows_ = fit;
    if (fit) fitHeight();
}

bool RowTableCard::tap(int row) {
    if (!onTap || row < 0 || row >= model_->rowCount()) return false;
    const auto run = onTap;  // a copy: the tap may reload
    return run(model_->place(row));
}

bool RowTableCard::trigger(int row, const QString& name) {
    for (const TableAction& a : model_->actions(row))
        if ((a.tooltip == name || (!a.label.isEmpty() && a.label == name)) && a.run) {
            if (!a.enabled) return false;
            const auto run = a.run;  // a copy: the action may reload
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
    // A scroll bar that comes or goes narrows or widens the rows' room.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) capColumns();
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        const QModelIndex index = view_->indexAt(pos);
        if (index.isValid() && index.column() == model_->actionsColumn()) {
            const QList<TableAction> actions = model_->actions(index.row());
            const int i = RowActionsDelegate::actionAt(view_->visualRect(index), actions, view_->fontMetrics(), pos);
            if (i >= 0) {
                const auto run = actions[i].run;
                if (me->button() == Qt::LeftButton && actions[i].enabled && run) run();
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
