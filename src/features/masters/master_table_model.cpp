/*
 * Serves a MasterList to a Qt table view and draws the row buttons. show() swaps in the indexes
 * that passed the search together with the rights, and data() turns a table row into a list index
 * through indexes_ before asking the list for text and state. The columns are the list fields,
 * then the recipe column for items, then a buttons column that has no text: the delegate paints it
 * from buttons() and finds tooltips through the same list. As indexes_ holds positions in the
 * list's rows, show() has to be called again after the list is read again.
 */
#include "master_table_model.h"

#include "core/theme.h"
#include "core/widgets/table_card.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QAbstractItemView>
#include <QToolTip>

// The list is held by reference and must outlive the model.
MasterTableModel::MasterTableModel(const MasterList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), items_(list.definition().key == QLatin1String("items")) {}

void MasterTableModel::show(QList<int> indexes, bool canEdit, bool canDelete) {
    // Indexes and rights change inside one reset, so a view never sees new rows with old buttons;
    // the reset also clears the view's selection.
    beginResetModel();
    indexes_ = std::move(indexes);
    canEdit_ = canEdit;
    canDelete_ = canDelete;
    endResetModel();
}

QList<MasterTableModel::Button> MasterTableModel::buttons(int row) const {
    QList<Button> out;
    // A row outside the table has no buttons, which lets the delegate ask without checking.
    if (row < 0 || row >= indexes_.size()) return out;
    if (canEdit_) out.append({Icon::edit, QStringLiteral("Edit")});
    if (list_.definition().managed) {
        const bool active = list_.isActive(indexes_[row]);
        if (active && canDelete_) out.append({Icon::block, QStringLiteral("Deactivate")});
        else if (!active && canEdit_) out.append({Icon::restore, QStringLiteral("Activate")});
    }
    return out;
}

int MasterTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gives 0, as Qt expects of flat models.
    return parent.isValid() ? 0 : int(indexes_.size());
}

int MasterTableModel::columnCount(const QModelIndex& parent) const {
    // Items with five list fields have 5 + 1 + 1 = 7 columns: 0 to 4 the fields, 5 the recipe, 6
    // the buttons. Other masters with five fields have 6.
    return parent.isValid() ? 0 : int(list_.listFields().size()) + (items_ ? 1 : 0) + 1;
}

bool MasterTableModel::isRecipeColumn(int column) const {
    return items_ && column == int(list_.listFields().size());
}

QVariant MasterTableModel::data(const QModelIndex& index, int role) const {
    // isValid() already rules out negative rows, so only the upper end is checked.
    if (!index.isValid() || index.row() >= indexes_.size()) return {};
    const int i = indexes_[index.row()];
    const int c = index.column();
    const int fields = int(list_.listFields().size());
    if (c < fields) {
        switch (role) {
        case Qt::DisplayRole:
            return list_.shown(i, c);
        case Qt::TextAlignmentRole:
            return int((list_.listFields()[c]->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::FontRole:
            // An empty value leaves the font to the view; inactive rows get the application font
            // struck out.
            if (list_.isActive(i)) return {};
            {
                QFont f = QApplication::font();
                f.setStrikeOut(true);
                return f;
            }
        case Qt::ForegroundRole:
            if (list_.isActive(i)) return {};
            return theme::colors().disabled;
        default:
            return {};
        }
    }
    // This branch has no font role, so the recipe text of an inactive item is not struck through.
    if (isRecipeColumn(c)) {
        const bool defined = list_.hasRecipe(i);
        if (role == Qt::DisplayRole) return defined ? QStringLiteral("Defined") : QStringLiteral("Missing");
        if (role == Qt::ForegroundRole && !defined) return theme::colors().error;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    // The buttons column offers only its alignment, as its delegate does the drawing.
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant MasterTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const int fields = int(list_.listFields().size());
    const bool numeric = section < fields && list_.listFields()[section]->isNumeric();
    if (role == Qt::TextAlignmentRole) return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    if (section < fields) return list_.listFields()[section]->heading();
    if (isRecipeColumn(section)) return QStringLiteral("Recipe");
    return QString();
}

// --- buttons ------------------------------------------------------------------

void MasterButtonsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem bg = option;
    initStyleOption(&bg, index);
    bg.text.clear();
    // An option without a widget falls back to the application's style.
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bg, p, option.widget);
    const QList<MasterTableModel::Button> buttons = model_.buttons(index.row());
    const int n = int(buttons.size());
    for (int i = 0; i < n; ++i) {
        // The 5 pixel inset on each side shrinks the icon inside its button's rectangle.
        const QRect r = TableActionsDelegate::actionRect(option.rect, n, i).adjusted(5, 5, -5, -5);
        icon(buttons[i].icon, theme::colors().muted, 18).paint(p, r);
    }
}

QSize MasterButtonsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int n = int(model_.buttons(index.row()).size());
    // The width follows the row's own button count, so a row without buttons asks for the two
    // paddings alone.
    return {2 * TableActionsDelegate::padding + n * TableActionsDelegate::buttonSize,
            TableActionsDelegate::buttonSize + 4};
}

bool MasterButtonsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QList<MasterTableModel::Button> buttons = model_.buttons(index.row());
    // Uses the same button count as paint(), so the index found matches the icon under the mouse;
    // a negative one leaves the event to the base class.
    const int i = TableActionsDelegate::actionAt(option.rect, int(buttons.size()), event->pos());
    if (i >= 0) {
        QToolTip::showText(event->globalPos(), buttons[i].tooltip, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
