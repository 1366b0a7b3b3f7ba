/*
 * Maps view rows to places and places to cell content, taken from the hooks or from rows the model
 * only points at. setColumns and show swap that state inside a model reset, so an attached view
 * drops its indexes, selection and current cell each time. data and headerData then answer role by
 * role, with the actions column, when there is one, just past the end of columns_.
 */
#include "row_table_model.h"

#include "../theme.h"

#include <QApplication>
#include <numeric>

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

QList<int> RowTableModel::allPlaces(qsizetype count) {
    QList<int> out(count);
    std::iota(out.begin(), out.end(), 0);
    return out;
}

// The view row is checked against places_, then the place against the rows. With places {4, 7}
// over 6 rows, row 0 gives the row at 4 and row 1 gives null.
const Row* RowTableModel::rowAt(int row) const {
    if (!rows_ || row < 0 || row >= places_.size()) return nullptr;
    const int p = places_[row];
    return p >= 0 && p < rows_->size() ? &(*rows_)[p] : nullptr;
}

QString RowTableModel::text(int row, int column) const {
    if (row < 0 || row >= places_.size()) return {};
    // Tested before the range check, which would turn this column away: its index equals
    // columns_.size().
    if (column == actionsColumn()) return hooks_.actionText ? hooks_.actionText(places_[row]) : QString();
    if (column < 0 || column >= columns_.size()) return {};
    // The hooks come first and get the place without a look at rows_, so they work while rows_ is
    // null; only the last fallback needs a row.
    if (hooks_.text) return hooks_.text(places_[row], column);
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

// The actions column has no DocCol to hand to the hook, so it keeps the default look.
RowCellLook RowTableModel::look(int place, int column) const {
    return hooks_.look && column >= 0 && column < columns_.size() ? hooks_.look(place, columns_[column])
                                                                  : RowCellLook{};
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= places_.size()) return {};
    const int c = index.column();
    const int place = places_[index.row()];
    const bool inColumns = c >= 0 && c < columns_.size();
    const auto struck = [&] { return inColumns && hooks_.struck && hooks_.struck(place, columns_[c]); };
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), c);
    case Qt::TextAlignmentRole: {
        const bool right = !inColumns || columns_[c].numeric();
        return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::FontRole: {
        const bool strike = struck();
        const QFont::Weight weight = look(place, c).weight;
        // An empty answer leaves the view's own font in use; only struck or weighted cells get a
        // font built from the application's.
        if (!strike && weight == QFont::Normal) return {};
        QFont f = QApplication::font();
        f.setStrikeOut(strike);
        f.setWeight(weight);
        return f;
    }
    case Qt::ForegroundRole: {
        // The hook's colour wins over the disabled colour, and such a cell is still struck through
        // by its font.
        if (const std::optional<QColor> color = look(place, c).color) return *color;
        if (struck()) return theme::colors().disabled;
        return {};
    }
    case Qt::BackgroundRole:
        if (const std::optional<QColor> background = look(place, c).background) return *background;
        return {};
    default:
        return {};
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    // With 3 columns and an actions column, section 3 passes the check above and gets right
    // alignment and an empty heading.
    const bool numeric = section < columns_.size() ? columns_[section].numeric() : true;
    if (role == Qt::TextAlignmentRole) return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role == Qt::DisplayRole) return section < columns_.size() ? columns_[section].label : QString();
    return {};
}
