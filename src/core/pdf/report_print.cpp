/*
 * Lays a report out on A4, one table per section, followed by the extra lines and a footer on
 * every page. The orientation is chosen from the columns before the builder is made and holds for
 * the whole report. Body cells and totals are both formatted by the column's own show, so they
 * look alike.
 */
#include "report_print.h"

#include "core/format.h"
#include "core/pdf/layout.h"

namespace printing {

namespace {

// Used for the page margins and again to place the footer, so both move together.
constexpr double kMargin = 30;
const TextStyle kCell{9, false};
const TextStyle kHead{9, true};
const TextStyle kFooter{8, false};

Align alignOf(const DocCol& c) {
    if (c.numeric()) return Align::right;
    // These keys are set to the right even when the column does not count as numeric.
    if (c.key == QStringLiteral("in") || c.key == QStringLiteral("out") || c.key == QStringLiteral("pcs"))
        return Align::right;
    return Align::left;
}

}  // namespace

bool reportIsLandscape(const RepData& data) {
    for (const RepSection& s : data.sections)
        if (s.columns.size() > 7) return true;
    return false;
}

QStringList reportTotalCells(const RepSection& section) {
    const Row sums = section.sums();
    QStringList cells;
    // An empty list tells the caller to add no total row.
    if (sums.isEmpty()) return cells;
    for (qsizetype i = 0; i < section.columns.size(); ++i) {
        const DocCol& c = section.columns[i];
        // Wraps the sum in a one-value row so that show can format it. The word "Total" appears
        // only when the first column has no sum of its own; other columns without a sum stay
        // blank.
        if (sums.contains(c.key)) cells << c.show(Row{{c.key, sums.value(c.key)}});
        else cells << (i == 0 ? QStringLiteral("Total") : QString());
    }
    return cells;
}

QByteArray reportLayout(const Row& unit, const std::optional<PdfFonts>& fonts, const QString& title,
                        const QString& subtitle, const RepData& data, const QString& printedOn,
                        LayoutProgress* progress) {
    PdfBuilder b(fonts, QPageSize(QPageSize::A4),
                 reportIsLandscape(data) ? PdfBuilder::Orientation::landscape
                                         : PdfBuilder::Orientation::portrait,
                 QMarginsF(kMargin, kMargin, kMargin, kMargin), 0);
    b.setFooterSpace(b.lineHeight(kFooter) + 8);
    // Set before the first content, so that pages started from here on are reported and can be
    // stopped.
    b.setProgress(progress);

    b.paragraph(unit.text(QStringLiteral("name")), TextStyle{16, true});
    b.paragraph(title, TextStyle{13, true});
    b.paragraph(subtitle, TextStyle{9, false});
    b.advance(8);

    for (const RepSection& s : data.sections) {
        if (s.title) {
            // Keeps a title from standing alone at the foot of a page by asking for three cell
            // lines below it. This comes before the gap, which is dropped when the title lands at
            // the top of a page.
            b.ensure(8 + b.lineHeight(TextStyle{11, true}) + 4 + b.lineHeight(kCell) * 3);
            if (!b.atPageTop()) b.advance(8);
            b.paragraph(*s.title, TextStyle{11, true});
            b.advance(4);
        }
        if (s.rows.isEmpty()) {
            b.paragraph(QStringLiteral("Nothing in this period."), kCell);
            continue;
        }
        PdfTable t;
        t.headStyle = kHead;
        t.cellStyle = kCell;
        t.padding = QMarginsF(4, 3, 4, 3);
        for (const DocCol& c : s.columns) {
            t.head << c.label;
            t.aligns << alignOf(c);
        }
        t.rows.reserve(s.rows.size() + 1);
        for (const Row& r : s.rows) {
            // Filling the cells starts no pages, so the builder's own check does not run here. The
            // test looks once per 1024 rows: 2500 rows check at 1023 and 2047. A stop leaves this
            // function as LayoutCancelled.
            if ((t.rows.size() & 1023) == 1023) b.checkCancel();
            QStringList cells;
            cells.reserve(s.columns.size());
            for (const DocCol& c : s.columns) cells << c.show(r);
            t.rows << cells;
        }
        const QStringList total = reportTotalCells(s);
        if (!total.isEmpty()) {
            t.rows << total;
            // Row numbers start at 1, so after 40 body rows the total is row 41. Only that row
            // gets the heading style; the others keep the cell style.
            const int totalRowNo = int(s.rows.size()) + 1;
            t.cellStyleOf = [totalRowNo](int, const QString&, int rowNo) -> std::optional<TextStyle> {
                if (rowNo == totalRowNo) return kHead;
                return std::nullopt;
            };
        }
        drawTable(b, t);
    }

    if (!data.extra.isEmpty()) {
        b.advance(10);
        for (const auto& [label, value] : data.extra)
            b.paragraph(label + QStringLiteral(":  ") + value, TextStyle{11, true});
    }

    const QString printed = QStringLiteral("Printed ") + showDate(printedOn);
    // Both texts share one box across the page, the date at its left edge and the page number at
    // its right.
    return b.finish([&](PdfBuilder& p, int no, int count) {
        const double h = p.lineHeight(kFooter);
        const double y = p.pageHeight() - kMargin - h;
        p.text(QRectF(p.left(), y, p.width(), h), printed, kFooter, Align::left);
        p.text(QRectF(p.left(), y, p.width(), h),
               QStringLiteral("Page ") + QString::number(no) + QStringLiteral(" of ") +
                   QString::number(count),
               kFooter, Align::right);
    });
}

}  // namespace printing
