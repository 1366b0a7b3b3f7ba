#pragma once
#include "icons.h"

#include "core/doc_col.h"
#include "data/row.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A button in a row's actions cell: an icon button named by its tooltip, or
// a text button when it has a label.
struct TableAction {
    TableAction() = default;
    // An icon button.
    TableAction(Icon i, QString tip, std::function<void()> r)
        : icon(i), tooltip(std::move(tip)), run(std::move(r)) {}
    // A text button.
    static TableAction text(QString label, std::function<void()> run, bool tonal, bool enabled) {
        TableAction a;
        a.run = std::move(run);
        a.label = std::move(label);
        a.tonal = tonal;
        a.enabled = enabled;
        return a;
    }

    Icon icon = Icon::edit;
    QString tooltip;
    std::function<void()> run;
    QString label;        // a text button with this label
    bool tonal = false;   // a text button on a tinted pill
    bool enabled = true;  // drawn in the disabled colour; a press does nothing
};

// How one cell is drawn beyond its text.
struct RowCellLook {
    QFont::Weight weight = QFont::Normal;
    std::optional<QColor> color;
    std::optional<QColor> background;
};

// Rows shown through DocCol columns, with no object per row or cell: the
// model points at the rows the page keeps and shows some of them by their
// places; a cell's text is made when the view asks for it. Texts,
// alignment, strike-through, weights and colours come from its roles. An
// optional last column holds a row's action buttons (and a short text
// before them).
class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // What the page tells about a row, by its place in the rows.
    struct Hooks {
        // The text a column shows, made by the page (before the value hook).
        std::function<QString(int place, int column)> text;
        // The value a column shows; by default the row's value of its key.
        // With text or value the model needs no rows: a page may keep its
        // lines in another shape.
        std::function<QVariant(int place, const DocCol&)> value;
        // Drawn struck through in the disabled colour (void, inactive).
        std::function<bool(int place, const DocCol&)> struck;
        // Bold, coloured or tinted cells (a low quantity, a Total row).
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
    // when a hook gives every text).
    void show(const Rows* rows, QList<int> places);
    // The places of all of count rows, in order.
    static QList<int> allPlaces(qsizetype count);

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
    RowCellLook look(int place, int column) const;

    QList<DocCol> columns_;
    bool actionsColumn_ = false;
    const Rows* rows_ = nullptr;
    QList<int> places_;
    Hooks hooks_;
};
