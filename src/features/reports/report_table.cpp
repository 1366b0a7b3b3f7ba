#include "report_table.h"

#include "core/theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

ReportGrid ReportGrid::of(const RepSection& section) {
    ReportGrid g;
    g.columns = section.columns;
    for (const Row& r : section.rows) {
        QStringList line;
        for (const DocCol& c : section.columns) line << c.show(r);
        g.lines << line;
    }
    const Row sums = section.sums();
    if (!sums.isEmpty()) {
        QStringList line;
        for (qsizetype i = 0; i < section.columns.size(); ++i) {
            const DocCol& c = section.columns[i];
            if (sums.contains(c.key))
                line << c.show(sums);
            else
                line << (i == 0 ? QStringLiteral("Total") : QString());
        }
        g.lines << line;
        g.hasTotal = true;
    }
    return g;
}

void ReportTableModel::set(ReportGrid grid) {
    beginResetModel();
    grid_ = std::move(grid);
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_.lines.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_.columns.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= grid_.lines.size() || index.column() >= grid_.columns.size())
        return {};
    const bool total = grid_.hasTotal && index.row() == grid_.lines.size() - 1;
    switch (role) {
    case Qt::DisplayRole:
        return grid_.lines[index.row()].value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (grid_.columns[index.column()].numeric() ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        if (total || grid_.boldLines.contains(index.row())) {
            QFont f = theme::body();
            f.setWeight(total ? QFont::ExtraBold : QFont::Bold);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        if (total) {
            QColor c = theme::colors().primary;
            c.setAlphaF(0.35);
            return c;
        }
        return {};
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= grid_.columns.size()) return {};
    if (role == Qt::DisplayRole) return grid_.columns[section].label;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (grid_.columns[section].numeric() ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

ReportTable::ReportTable(const QString& emptyText, bool heading, QWidget* parent) : QFrame(parent) {
    theme::setKind(this, "card");
    model_ = new ReportTableModel(this);
    view_ = new QTableView;
    view_->setModel(model_);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(38);
    view_->horizontalHeader()->setVisible(heading);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setStretchLastSection(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setFrameShape(QFrame::NoFrame);
    empty_ = new QLabel(emptyText);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    stack_ = new QStackedWidget;
    stack_->addWidget(view_);
    stack_->addWidget(empty_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(stack_);
}

void ReportTable::setSection(const RepSection& section, const QList<int>& boldLines) {
    ReportGrid grid = ReportGrid::of(section);
    grid.boldLines = boldLines;
    model_->set(std::move(grid));
    stack_->setCurrentWidget(section.rows.isEmpty() ? static_cast<QWidget*>(empty_) : view_);
    view_->resizeColumnsToContents();
    for (int c = 0; c < model_->columnCount(); ++c)
        view_->setColumnWidth(c, view_->columnWidth(c) + 20);
    if (fit_) {
        const int rows = model_->rowCount();
        // Measured before the table is first shown: ask whether the heading
        // is hidden, not whether it is visible yet.
        const int h = (view_->horizontalHeader()->isHidden() ? 0 : view_->horizontalHeader()->sizeHint().height()) +
                      rows * view_->verticalHeader()->defaultSectionSize() + 2 * view_->frameWidth();
        view_->setFixedHeight(section.rows.isEmpty() ? 0 : h);
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // As tall as what it shows (a stack would take the table's own,
        // larger size hint).
        stack_->setFixedHeight(section.rows.isEmpty() ? empty_->sizeHint().height() : h);
    }
}

bool ReportTable::isEmptyShown() const { return stack_->currentWidget() == empty_; }
QString ReportTable::emptyText() const { return empty_->text(); }
