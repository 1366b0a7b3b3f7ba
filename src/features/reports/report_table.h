#pragma once
#include "core/report_types.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QStackedWidget;
class QTableView;

// The display texts of a report section: one line per row, each cell the
// column's display text, then the Total row when the section has sums
// ("Total" in an unsummed first column, other unsummed columns empty).
struct ReportGrid {
    QList<DocCol> columns;
    QList<QStringList> lines;
    bool hasTotal = false;  // the last line is the Total row
    // Lines drawn in bold besides the Total row (the daybook's opening and
    // closing rows).
    QList<int> boldLines;

    static ReportGrid of(const RepSection& section);
};

// A report section as a table model: numbers right-aligned, the Total row
// bold on the primary colour at 35% opacity.
class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void set(ReportGrid grid);
    const ReportGrid& grid() const { return grid_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    ReportGrid grid_;
};

// A card with a report section's table, or the empty text centred when the
// section has no rows. The heading row can be hidden (section cards).
class ReportTable : public QFrame {
    Q_OBJECT
public:
    ReportTable(const QString& emptyText, bool heading = true, QWidget* parent = nullptr);
    void setSection(const RepSection& section, const QList<int>& boldLines = {});
    // Fits the table's height to its rows (tables inside a scrolling list).
    void setFitRows(bool fit) { fit_ = fit; }
    QTableView* view() const { return view_; }
    ReportTableModel* model() const { return model_; }
    bool isEmptyShown() const;
    QString emptyText() const;

private:
    ReportTableModel* model_;
    QTableView* view_;
    QLabel* empty_;
    QStackedWidget* stack_;
    bool fit_ = false;
};
