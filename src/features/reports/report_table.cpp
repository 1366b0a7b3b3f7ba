/*
 * Turns a report section into display texts and shows them in a table card. ReportGrid::of makes
 * one line of texts for each row and adds a Total line when the section has sums. ReportTable
 * keeps that grid, and its hooks read text and look from it by line and column.
 */
#include "report_table.h"

#include "core/theme.h"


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

ReportTable::ReportTable(const QString& emptyText, bool heading, QWidget* parent)
    : RowTableCard(emptyText, parent) {
    setSelectable(false);
    setHeadingShown(heading);
    // The last column takes the width the others leave, so a table fills
    // its card.
    RowTableModel::Hooks hooks;
    // Reads grid_ when called, so setSection() has to fill it before show(). A column beyond the
    // line gives an empty text.
    hooks.text = [this](int place, int column) { return grid_.lines[place].value(column); };
    hooks.look = [this](int place, const DocCol&) {
        RowCellLook look;
        if (grid_.hasTotal && place == grid_.lines.size() - 1) {
            look.weight = QFont::ExtraBold;
            QColor c = theme::colors().primary;
            c.setAlphaF(0.35);
            look.background = c;
        } else if (grid_.boldLines.contains(place)) {
            look.weight = QFont::Bold;
        }
        return look;
    };
    model()->setHooks(hooks);
}

void ReportTable::setSection(const RepSection& section, const QList<int>& boldLines) {
    grid_ = ReportGrid::of(section);
    grid_.boldLines = boldLines;
    setColumns(grid_.columns);
    // Without rows no line is shown, not even a Total line, which leaves the card to its empty
    // text.
    show(nullptr, RowTableModel::allPlaces(section.rows.isEmpty() ? 0 : grid_.lines.size()));
}
