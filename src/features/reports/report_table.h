#pragma once
#include "core/report_types.h"

#include "core/widgets/row_table.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// A card with a report section's table, or the empty text centred when the
// section has no rows: numbers right-aligned, nothing selected, the Total
// row extra bold on the primary colour at 35% opacity. The heading row can
// be hidden (section cards).
class ReportTable : public RowTableCard {
    Q_OBJECT
public:
    ReportTable(const QString& emptyText, bool heading = true, QWidget* parent = nullptr);
    void setSection(const RepSection& section, const QList<int>& boldLines = {});

private:
    ReportGrid grid_;
};
