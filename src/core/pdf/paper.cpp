/*
 * Draws the A4 frame shared by the printed documents and folds sale or transfer lines into table
 * rows. paperLayout owns one PdfBuilder and hands it to the helpers in printed order; each draws
 * at the builder's y and moves it down, so the order of the calls is the order on paper. The page
 * footer waits for finish, because the page count is known only then. Nothing here reads the
 * store.
 */
#include "paper.h"

#include "core/format.h"
#include "core/pdf/layout.h"

#include <tuple>

namespace printing {

bool _has(const QVariant& value) {
    return !value.isNull() && !value.toString().trimmed().isEmpty();
}

// order and groups run in parallel: the key at index i owns the lines at groups[i]. The groups
// hold pointers into `lines`, which must stay unchanged until the rows are built.
QList<QStringList> _sizeRows(const Rows& lines, bool withMoney) {
    // The key is the tuple itself, never a joined text, so names holding
    // the separator cannot run two groups together.
    using Key = std::tuple<QString, QString, bool, qint64>;
    QList<Key> order;
    QList<QList<const Row*>> groups;
    for (const Row& line : lines) {
        // The presence of a rate is part of the key, so a line without one never joins a line
        // whose rate is 0.
        const bool hasRate = line.contains(QStringLiteral("rate"));
        const Key key{line.text(QStringLiteral("item")), line.text(QStringLiteral("color")), hasRate,
                      hasRate ? line.integer(QStringLiteral("rate")) : 0};
        const qsizetype at = order.indexOf(key);
        if (at < 0) {
            order.append(key);
            groups.append({&line});
        } else {
            groups[at].append(&line);
        }
    }
    QList<QStringList> out;
    for (const auto& g : groups) {
        QStringList sizes;
        double pieces = 0;
        qint64 amount = 0;
        for (const Row* l : g) {
            const double q = l->real(QStringLiteral("qty"));
            // A size that occurs twice in a group is listed twice, not added up. Lines of S 2 and
            // M 3 at rate 500 with amounts 1000 and 1400 give "S: 2   M: 3", 5 pieces and 2400.
            // The amount is summed as recorded, so discounts can make it differ from pieces times
            // rate.
            sizes << l->text(QStringLiteral("size")) + QStringLiteral(": ") + qtyText(q);
            pieces += q;
            amount += l->integer(QStringLiteral("amount"));
        }
        QStringList row{g.first()->text(QStringLiteral("item")),
                        g.first()->text(QStringLiteral("color")),
                        sizes.join(QStringLiteral("   ")), qtyText(pieces)};
        if (withMoney) row << money(g.first()->integer(QStringLiteral("rate"))) << money(amount);
        out << row;
    }
    return out;
}

namespace {

constexpr double kMargin = 36;
constexpr double kFooterSize = 8;
const TextStyle kBase{12, false};
const TextStyle kBold{12, true};

// Sets the unit on the left and the document facts on the right, both starting at the same y.
void header(PdfBuilder& b, const Row& unit, const PaperDoc& d) {
    const TextStyle titleStyle{15, true};
    struct Line {
        QString text;
        TextStyle style;
    };
    QList<Line> right{{d.title, titleStyle},
                      {d.doc.text(QStringLiteral("doc_no")), kBase},
                      {showDate(d.doc.value(QStringLiteral("doc_date"))), kBase}};
    if (d.doc.integer(QStringLiteral("is_void")) == 1) right.append({QStringLiteral("VOID"), kBold});
    QList<Line> left{{unit.text(QStringLiteral("name")), TextStyle{18, true}}};
    if (_has(unit.value(QStringLiteral("address"))))
        left.append({unit.text(QStringLiteral("address")), kBase});
    if (_has(unit.value(QStringLiteral("phone"))))
        left.append({QStringLiteral("Ph: ") + unit.text(QStringLiteral("phone")), kBase});

    // The right column is as wide as its widest text, but at most half the width, and longer texts
    // wrap. With 523.28 points between the margins and a widest text of 120, the left column gets
    // 523.28 - 120 - 12 = 391.28.
    double rightWidth = 0;
    for (const Line& l : right) rightWidth = std::max(rightWidth, b.textWidth(l.text, l.style));
    rightWidth = std::min(rightWidth, b.width() / 2);
    const double gap = 12;
    const double leftWidth = b.width() - rightWidth - gap;
    const double top = b.y();
    double yl = top;
    for (const Line& l : left) {
        const double h = b.textHeight(l.text, l.style, leftWidth);
        b.text(QRectF(b.left(), yl, leftWidth, h), l.text, l.style, Align::left, true);
        yl += h;
    }
    double yr = top;
    for (const Line& l : right) {
        const double h = b.textHeight(l.text, l.style, rightWidth);
        b.text(QRectF(b.right() - rightWidth, yr, rightWidth, h), l.text, l.style, Align::right, true);
        yr += h;
    }
    // The two columns kept their own y, so the flow moves past the taller one: 60 and 45 points
    // advance it by 60.
    b.advance(std::max(yl, yr) - top);
}

void totalsBlock(PdfBuilder& b, const LabelValues& totals) {
    const double w = std::min(230.0, b.width());
    const double x = b.right() - w;
    for (qsizetype i = 0; i < totals.size(); ++i) {
        // The last row is bold whatever its label, so a closing balance stands out as well as
        // "Total".
        const bool bold = totals[i].first == QStringLiteral("Total") || i == totals.size() - 1;
        b.twoPart(totals[i].first, totals[i].second, bold ? kBold : kBase, x, w, 2, 2);
    }
}

void signatures(PdfBuilder& b, const QStringList& signs) {
    if (signs.isEmpty()) return;
    const double boxW = 150;
    const double h = 0.5 + 4 + b.lineHeight(kBase);
    // Line and caption must stay on one page. y is read only after this call, which may have
    // started a new page.
    b.ensure(h);
    const int n = int(signs.size());
    // Spreads the boxes so that the last one ends at the right margin: two boxes over 523.28
    // points give a step of 373.28. A single box stays at the left, and the test also avoids
    // dividing by zero.
    const double step = n > 1 ? (b.width() - boxW) / (n - 1) : 0;
    const double y = b.y();
    for (int i = 0; i < n; ++i) {
        const double x = b.left() + i * step;
        b.line(QPointF(x, y + 0.25), QPointF(x + boxW, y + 0.25), 0.5);
        b.text(QRectF(x, y + 0.5 + 4, boxW, b.lineHeight(kBase)), signs[i], kBase, Align::center);
    }
    b.advance(h);
}

}  // namespace

QByteArray paperLayout(const Row& unit, const std::optional<PdfFonts>& fonts, const PaperDoc& d) {
    const TextStyle footerStyle{kFooterSize, false};
    PdfBuilder page(fonts, QPageSize(QPageSize::A4), PdfBuilder::Orientation::portrait,
                    QMarginsF(kMargin, kMargin, kMargin, kMargin), 0);
    // The line height can be measured only once the builder exists, and the space must be set
    // before anything flows, or content could run into the footer.
    page.setFooterSpace(page.lineHeight(footerStyle) + 8);

    header(page, unit, d);
    page.divider(1, 6, 8);
    for (const auto& [label, value] : d.info)
        if (_has(value)) page.paragraph(label + QStringLiteral(": ") + value, kBase);
    if (_has(d.doc.value(QStringLiteral("notes"))))
        page.paragraph(QStringLiteral("Notes: ") + d.doc.text(QStringLiteral("notes")), kBase);
    page.advance(10);
    if (!d.rows.isEmpty()) {
        PdfTable t;
        t.head = d.head;
        t.rows = d.rows;
        // Counts the widest of heading and rows, so longer rows also get their alignment. With
        // textColumns 3 and six cells, the first three are left and the last three right.
        int n = int(d.head.size());
        for (const QStringList& r : d.rows) n = std::max(n, int(r.size()));
        for (int c = 0; c < n; ++c) t.aligns << (c < d.textColumns ? Align::left : Align::right);
        t.headStyle = TextStyle{10, true};
        t.cellStyle = TextStyle{10, false};
        t.padding = QMarginsF(5, 5, 5, 5);
        drawTable(page, t);
    }
    page.advance(10);
    totalsBlock(page, d.totals);
    // Leaves 50 points to sign in. When they do not fit, the new page takes the place of the gap.
    if (page.fits(50)) page.advance(50);
    else page.newPage();
    signatures(page, d.signs);

    const QString docNo = d.doc.text(QStringLiteral("doc_no"));
    // finish calls this for each page before it returns, so capturing locals by reference holds.
    // The position comes from the page height, not from y, which belongs to the flow.
    return page.finish([&](PdfBuilder& p, int no, int count) {
        const double h = p.lineHeight(footerStyle);
        const double y = p.pageHeight() - kMargin - h;
        p.text(QRectF(p.left(), y, p.width(), h),
               docNo + QStringLiteral("   Page ") + QString::number(no) + QStringLiteral(" of ") +
                   QString::number(count),
               footerStyle, Align::left);
    });
}

}  // namespace printing
