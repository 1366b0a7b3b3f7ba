/*
 * Lays out PDF pages in two stages: drawing calls record ops in points on page lists, and finish
 * paints those lists through a QPdfWriter into a memory buffer. Recording first lets footers know
 * the page count and lets a growing page take its height from its content. The flowing calls, such
 * as paragraph, twoPart and drawTable, share the cursor y_ and ask for room before they record.
 * Text is measured with the same fonts and glyph advances that later paint it, which keeps widths,
 * wrapping and alignment in agreement. Progress and cancel requests are handled at page
 * boundaries.
 */
#include "layout.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace printing {

namespace {

constexpr int kResolution = 1200;  // the writer's dots per inch
// Stands for unlimited height, in points for a growing page and in device units for the wrapping
// box of textHeight.
constexpr double kBig = 1e7;

int alignFlags(Align a) {
    switch (a) {
    case Align::left: return Qt::AlignLeft;
    case Align::right: return Qt::AlignRight;
    case Align::center: return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

// Converts millimetres to points, 72 to the inch: A4 at 210 x 297 mm becomes about 595.3 x 841.9,
// and landscape swaps the two.
QSizeF pointsOf(const QPageSize& size, PdfBuilder::Orientation o) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    QSizeF pt(mm.width() * 72.0 / 25.4, mm.height() * 72.0 / 25.4);
    if (o == PdfBuilder::Orientation::landscape) pt.transpose();
    return pt;
}

}  // namespace

PdfBuilder::PdfBuilder(const std::optional<PdfFonts>& fonts, QPageSize pageSize,
                       Orientation orientation, QMarginsF margins, double footerSpace)
    : fonts_(fonts), pageSize_(std::move(pageSize)), orientation_(orientation),
      margins_(margins), footerSpace_(footerSpace) {
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(kResolution);
    // Device units per point: 1200 / 72 is about 16.67. Ops and the cursor stay in points; fonts
    // measure in device units, so their results are divided by k_ and painting multiplies by it.
    k_ = writer_->resolution() / 72.0;
    const QSizeF pt = pointsOf(pageSize_, orientation_);
    pageWidth_ = pt.width();
    pageHeight_ = pt.height();
    y_ = margins_.top();
    // The first page exists from the start, because the recording calls append to pages_[current_]
    // without checking.
    pages_.append(PdfPage{});
}

PdfBuilder::PdfBuilder(const std::optional<PdfFonts>& fonts, double width, QMarginsF margins)
    : fonts_(fonts), growing_(true), margins_(margins) {
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(kResolution);
    k_ = writer_->resolution() / 72.0;
    pageWidth_ = width;
    // With this height the content bottom is out of practical reach, so a growing document stays
    // on one page until finish sets the real height.
    pageHeight_ = kBig;
    y_ = margins_.top();
    pages_.append(PdfPage{});
}

PdfBuilder::~PdfBuilder() = default;

namespace {

// Packs a style into one number with the size in hundredths of a point: 9.5 bold gives 950 * 2 + 1
// = 1901. Sizes that round to the same hundredth share their cached metrics and widths.
quint64 styleKey(TextStyle s) { return (quint64(std::llround(s.size * 100)) << 1) | (s.bold ? 1 : 0); }

}  // namespace

// Builds the font, its metrics and its raw font on first use and keeps them per style. The shared
// pointer keeps the returned reference valid when later styles are added to the cache.
const PdfBuilder::Metric& PdfBuilder::metric(TextStyle s) const {
    const quint64 key = styleKey(s);
    auto it = metrics_.find(key);
    if (it != metrics_.end()) return **it;
    auto m = std::make_shared<Metric>();
    if (fonts_) {
        m->font = QFont(s.bold ? fonts_->boldFamily : fonts_->regularFamily);
        m->font.setStyleName(s.bold ? fonts_->boldStyle : fonts_->regularStyle);
    } else {
        // The standard faces; fontconfig serves them with the same metrics.
        // The standard face: Helvetica where it exists, else the faces with
        // its metrics (Arial on Windows, Liberation Sans through fontconfig).
        m->font = QFont(QStringLiteral("Helvetica"));
        m->font.setFamilies({QStringLiteral("Helvetica"), QStringLiteral("Arial"),
                             QStringLiteral("Liberation Sans")});
        m->font.setStyleHint(QFont::Helvetica);
        m->font.setWeight(s.bold ? QFont::Bold : QFont::Normal);
    }
    m->font.setPointSizeF(s.size);
    m->font.setHintingPreference(QFont::PreferNoHinting);
    // Measuring against the writer gives device units at its resolution, so the resolution has to
    // be set before the first style is measured.
    m->fm = std::make_unique<QFontMetricsF>(m->font, writer_.get());
    m->raw = QRawFont::fromFont(m->font);
    // The raw font is sized in device pixels to match: 12 points become 200 pixels at 1200 dots
    // per inch.
    if (m->raw.isValid()) m->raw.setPixelSize(s.size * k_);
    metrics_.insert(key, m);
    return *m;
}

QFont PdfBuilder::font(TextStyle s) const { return metric(s).font; }

// Fills glyphs and advances, in device units, when the text maps one character to one glyph, and
// otherwise returns false. textWidth and paint both branch on it, so a text is measured and drawn
// by the same route.
bool PdfBuilder::plainGlyphs(const Metric& m, const QString& text, QList<quint32>& glyphs,
                             QList<QPointF>& advances) {
    if (!m.raw.isValid() || text.isEmpty()) return false;
    // Latin letters, general punctuation (dashes, bullets) and currency
    // signs need no shaping; anything else goes through a text layout.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A newline (0x0A) is refused here as a control character, while an accented Latin letter
        // or the euro sign (0x20AC) passes.
        if (u < 0x20 || (u >= 0x250 && (u < 0x2000 || u > 0x20CF))) return false;
    }
    glyphs = m.raw.glyphIndexesForString(text);
    if (glyphs.size() != text.size()) return false;
    // Glyph 0 means the font lacks the character; the ordinary text route can then substitute
    // another font.
    for (quint32 g : glyphs)
        if (g == 0) return false;
    advances = m.raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances | QRawFont::KernedAdvances |
                                                         QRawFont::UseDesignMetrics);
    return advances.size() == glyphs.size();
}

// Returns points and remembers them by style and text, so repeated cells and the later painting
// cost one lookup. For plain glyphs the width is the sum of the kerned advances.
double PdfBuilder::textWidth(const QString& text, TextStyle s) const {
    QHash<QString, double>& known = widths_[styleKey(s)];
    if (auto it = known.constFind(text); it != known.constEnd()) return *it;
    const Metric& m = metric(s);
    QList<quint32> glyphs;
    QList<QPointF> advances;
    double w = 0;
    if (plainGlyphs(m, text, glyphs, advances)) {
        for (const QPointF& a : advances) w += a.x();
        w /= k_;
    } else {
        w = m.fm->horizontalAdvance(text) / k_;
    }
    known.insert(text, w);
    return w;
}

double PdfBuilder::lineHeight(TextStyle s) const { return metric(s).fm->height() / k_; }

// Text that fits in width and has no line break is one line high, as is empty text. Other text is
// wrapped in a box of unlimited height, and the result is not less than one line.
double PdfBuilder::textHeight(const QString& text, TextStyle s, double width) const {
    const Metric& m = metric(s);
    if (text.isEmpty()) return m.fm->height() / k_;
    if (textWidth(text, s) <= width && !text.contains(QLatin1Char('\n'))) return m.fm->height() / k_;
    const QRectF r = m.fm->boundingRect(QRectF(0, 0, width * k_, kBig),
                                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return std::max(r.height(), m.fm->height()) / k_;
}

double PdfBuilder::contentBottom() const {
    return pageHeight_ - margins_.bottom() - footerSpace_;
}

// At the top of a page nothing is gained by breaking again, so a block taller than a page is
// placed there and runs over instead of leaving a blank page.
void PdfBuilder::ensure(double h) {
    if (!fits(h) && !atPageTop()) newPage();
}

void PdfBuilder::newPage() {
    checkCancel();
    pages_.append(PdfPage{});
    // The page just opened is not yet done, so opening the third page reports 2. Relaxed order is
    // enough for a counter that publishes no other data.
    if (progress_) progress_->laidOut.store(int(pages_.size()) - 1, std::memory_order_relaxed);
    current_ = int(pages_.size()) - 1;
    y_ = margins_.top();
}

// Records a text without moving the cursor. An advance of zero or more is its width in points,
// already measured, and saves paint the lookup; a negative one makes paint measure it.
void PdfBuilder::text(const QRectF& box, const QString& t, TextStyle s, Align a, bool wrap,
                      double advance) {
    PdfOp op;
    op.kind = PdfOp::Kind::text;
    op.rect = box;
    op.text = t;
    op.style = s;
    op.align = a;
    op.wrap = wrap;
    op.advance = advance;
    pages_[current_].append(op);
}

void PdfBuilder::line(QPointF from, QPointF to, double thickness, QColor color) {
    PdfOp op;
    op.kind = PdfOp::Kind::line;
    // The rectangle merely carries the two end points as its top left and bottom right corners; a
    // vertical line has width 0.
    op.rect = QRectF(from, to);
    op.thickness = thickness;
    op.color = color;
    pages_[current_].append(op);
}

void PdfBuilder::fill(const QRectF& box, QColor color) {
    PdfOp op;
    op.kind = PdfOp::Kind::fill;
    op.rect = box;
    op.color = color;
    pages_[current_].append(op);
}

void PdfBuilder::paragraph(const QString& t, TextStyle s, Align a) {
    paragraph(t, s, a, left(), width());
}

void PdfBuilder::paragraph(const QString& t, TextStyle s, Align a, double x, double w) {
    const double h = textHeight(t, s, w);
    // Room is made before y_ is read, since a page break moves the cursor back to the top margin.
    ensure(h);
    text(QRectF(x, y_, w, h), t, s, a, true);
    y_ += h;
}

void PdfBuilder::twoPart(const QString& l, const QString& r, TextStyle s) {
    twoPart(l, r, s, left(), width());
}

// The right text gets its natural width first and the left one wraps in the rest: with w 200 and a
// right text 60 wide, the gap of 4 leaves 136. The left part keeps at least 1 point even when the
// right one takes the whole width. The row is as high as the taller side plus the padding.
void PdfBuilder::twoPart(const QString& l, const QString& r, TextStyle s, double x, double w,
                         double padTop, double padBottom, std::optional<TextStyle> rightStyle) {
    const TextStyle rs = rightStyle.value_or(s);
    const double rw = r.isEmpty() ? 0 : std::min(textWidth(r, rs), w);
    const double gap = r.isEmpty() ? 0 : 4;
    const double lw = std::max(1.0, w - rw - gap);
    const double h = std::max(textHeight(l, s, lw), lineHeight(rs)) + padTop + padBottom;
    ensure(h);
    const QRectF inner(x, y_ + padTop, w, h - padTop - padBottom);
    if (!l.isEmpty()) text(QRectF(inner.x(), inner.y(), lw, inner.height()), l, s, Align::left, true);
    if (!r.isEmpty())
        text(QRectF(inner.right() - rw, inner.y(), rw, lineHeight(rs)), r, rs, Align::right);
    y_ += h;
}

void PdfBuilder::divider(double thickness, double gapAbove, double gapBelow) {
    ensure(gapAbove + thickness + gapBelow);
    y_ += gapAbove;
    // A stroke is centred on its path, so the path runs through the middle of its thickness: from
    // y 100 with gap 4 and thickness 1 it lies at 104.5, and the gap below starts at 105.
    const double mid = y_ + thickness / 2;
    line(QPointF(left(), mid), QPointF(right(), mid), thickness);
    y_ += thickness + gapBelow;
}

void PdfBuilder::paint(QPainter& p, const PdfPage& page) const {
    QList<quint32> glyphs;
    QList<QPointF> advances;
    QList<QPointF> positions;
    const auto device = [this](const QRectF& r) {
        return QRectF(r.x() * k_, r.y() * k_, r.width() * k_, r.height() * k_);
    };
    // The grounds first, then the texts, then the lines, each kind together
    // so that the writer sets its font and pen once for a run of them (the
    // grounds lie under the texts; lines and texts do not overlap).
    for (const PdfOp& op : page)
        if (op.kind == PdfOp::Kind::fill) p.fillRect(device(op.rect), op.color);
    for (const PdfOp& op : page) {
        if (op.kind != PdfOp::Kind::text) continue;
        const QRectF r = device(op.rect);
        const Metric& m = metric(op.style);
        if (p.font() != m.font) p.setFont(m.font);
        // The painter keeps its state across pages, so the pen left by the previous page's lines
        // has to be put back to black before texts are drawn.
        if (p.pen().color() != Qt::black || p.pen().widthF() != 0) p.setPen(QPen(Qt::black, 0));
        const double w = (op.advance >= 0 ? op.advance : textWidth(op.text, op.style)) * k_;
        // An op that must not wrap stays on one line even when wider than its box; a wrapping one
        // takes this path when it fits and has no line break.
        if (!op.wrap || (w <= r.width() && !op.text.contains(QLatin1Char('\n')))) {
            // One line: place it by its own measures (cheaper than a
            // text layout per cell).
            double x = r.x();
            if (op.align == Align::right) x = r.right() - w;
            else if (op.align == Align::center) x = r.x() + (r.width() - w) / 2;
            // Centres the span from ascent to descent in the box: with the centre at 100, ascent
            // 90 and descent 20 the baseline is 135, so the text reaches from 45 to 155.
            const double baseline = r.center().y() + (m.fm->ascent() - m.fm->descent()) / 2;
            if (plainGlyphs(m, op.text, glyphs, advances)) {
                // Set glyph by glyph, as textWidth measured it.
                positions.resize(glyphs.size());
                double at = 0;
                for (qsizetype i = 0; i < glyphs.size(); ++i) {
                    // Positions are running sums of the advances: 10, 12 and 8 place the glyphs at
                    // 0, 10 and 22.
                    positions[i] = QPointF(at, 0);
                    at += advances[i].x();
                }
                QGlyphRun run;
                run.setRawFont(m.raw);
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
                p.drawGlyphRun(QPointF(x, baseline), run);
            } else {
                p.drawText(QPointF(x, baseline), op.text);
            }
        } else {
            p.drawText(r, alignFlags(op.align) | Qt::AlignVCenter | Qt::TextWordWrap, op.text);
        }
    }
    // Lines of one colour and width in one stroke.
    QList<QLineF> run;
    const PdfOp* runOf = nullptr;
    // Strokes the lines gathered so far with the pen of runOf, the latest op added to the run. It
    // therefore has to be called before runOf moves on to an op of another colour or thickness,
    // and once more after the loop for the last run.
    const auto flush = [&] {
        if (run.isEmpty()) return;
        QPen pen(runOf->color);
        pen.setWidthF(runOf->thickness * k_);
        // Square caps extend each end by half the thickness, which closes the corners where table
        // borders meet.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLines(run);
        run.clear();
    };
    for (const PdfOp& op : page) {
        if (op.kind != PdfOp::Kind::line) continue;
        if (runOf && (runOf->color != op.color || runOf->thickness != op.thickness)) flush();
        runOf = &op;
        const QRectF r = device(op.rect);
        run.append(QLineF(r.topLeft(), r.bottomRight()));
    }
    flush();
}

// Completes the document and returns its bytes. The page size is settled first, then footers are
// recorded, then the pages are painted. The buffer is closed at the end, so a builder yields one
// document.
QByteArray PdfBuilder::finish(
    const std::function<void(PdfBuilder&, int pageNo, int pageCount)>& footer) {
    if (growing_) {
        // A growing page ends at the cursor plus the bottom margin: content down to 300 with a
        // margin of 10 gives a page 310 points high.
        pageHeight_ = y_ + margins_.bottom();
        // An exact match keeps Qt from replacing the measured size with a standard one that is
        // nearly the same.
        pageSize_ = QPageSize(QSizeF(pageWidth_, pageHeight_), QPageSize::Point, QString(),
                              QPageSize::ExactMatch);
        orientation_ = Orientation::portrait;
    }
    checkCancel();
    if (progress_) {
        progress_->laidOut.store(pageCount(), std::memory_order_relaxed);
        progress_->toWrite.store(pageCount(), std::memory_order_relaxed);
    }
    if (footer) {
        const int n = pageCount();
        for (int i = 0; i < n; ++i) {
            // Pointing current_ at the page sends the footer's ops to it. The cursor y_ is not
            // moved, so a footer has to place itself by coordinates, and a page added from within
            // it would not be in n.
            current_ = i;
            footer(*this, i + 1, n);
        }
    }
    // Set before the painter begins so that it already holds for the first page. The writer's
    // margins are zero because the recorded coordinates include the builder's own.
    writer_->setPageLayout(QPageLayout(pageSize_,
                                       orientation_ == Orientation::landscape
                                           ? QPageLayout::Landscape
                                           : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0)));
    {
        QPainter p;
        if (!p.begin(writer_.get())) throw std::runtime_error("The PDF writer could not start.");
        for (int i = 0; i < pages_.size(); ++i) {
            checkCancel();
            // Beginning the painter opens the first page, so a new one is asked for just between
            // pages.
            if (i > 0) writer_->newPage();
            paint(p, pages_[i]);
            if (progress_) progress_->written.store(i + 1, std::memory_order_relaxed);
        }
        // Ending the painter writes the rest of the PDF, which has to happen before the buffer is
        // closed.
        p.end();
    }
    buffer_.close();
    return buffer_.data();
}

// ---- tables

namespace {

// The style of one body cell (row number from 1).
TextStyle cellStyle(const PdfTable& t, int column, const QString& text, int rowNo) {
    if (t.cellStyleOf)
        if (auto o = t.cellStyleOf(column, text, rowNo)) return *o;
    return t.cellStyle;
}

// Every cell measured once: its style and width in points, row by row
// (the heading row first), with the natural width of each column.
struct Measures {
    int columns = 0;
    QList<TextStyle> styles;  // (rows + 1) * columns
    QList<double> widths;     // the same cells
    QList<double> natural;    // per column, padding included
};

// Sizes the table by its longest row, heading included; cells missing from shorter rows count as
// empty. The width of a column is that of its widest cell plus the padding.
Measures measure(const PdfBuilder& b, const PdfTable& t) {
    Measures m;
    m.columns = int(t.head.size());
    for (const QStringList& r : t.rows) m.columns = std::max(m.columns, int(r.size()));
    const int n = m.columns;
    const qsizetype cells = (t.rows.size() + 1) * n;
    m.styles.resize(cells);
    m.widths.resize(cells);
    m.natural = QList<double>(n, 0.0);
    const double pad = t.padding.left() + t.padding.right();
    for (int c = 0; c < n; ++c) {
        const QString text = c < t.head.size() ? t.head[c] : QString();
        m.styles[c] = t.headStyle;
        m.widths[c] = text.isEmpty() ? 0 : b.textWidth(text, t.headStyle);
        m.natural[c] = std::max(m.natural[c], m.widths[c] + pad);
    }
    for (int r = 0; r < t.rows.size(); ++r) {
        const QStringList& row = t.rows[r];
        for (int c = 0; c < n; ++c) {
            // Index in the flat lists, where the heading is row 0: with 3 columns, the second body
            // row and last column give 2 * 3 + 2 = 8.
            const qsizetype at = qsizetype(r + 1) * n + c;
            const QString text = c < row.size() ? row[c] : QString();
            const TextStyle s = cellStyle(t, c, text, r + 1);
            m.styles[at] = s;
            m.widths[at] = text.isEmpty() ? 0 : b.textWidth(text, s);
            if (c < row.size()) m.natural[c] = std::max(m.natural[c], m.widths[at] + pad);
        }
    }
    return m;
}

// Makes the columns add up to total. Stretching 50 and 100 to 300 gives 100 and 200. Shrinking 40,
// 200 and 300 to 400 keeps 40, which is under the share of 133.3, and splits the remaining 360
// into 144 and 216.
QList<double> fitWidths(QList<double> natural, double total, double pad) {
    const int n = int(natural.size());
    // Leaves at least one point for text inside the padding, also in a column with no content,
    // before any scaling.
    for (double& w : natural) w = std::max(w, pad + 1);
    double sum = 0;
    for (double w : natural) sum += w;
    QList<double> widths = natural;
    if (n == 0) return widths;
    if (sum <= total) {
        // Stretch: every column grows in proportion to its content.
        for (double& w : widths) w *= total / sum;
        return widths;
    }
    // Shrink: columns narrower than a fair share keep their width; the
    // others share what is left in proportion to their content.
    QList<bool> fixed(n, false);
    double left = total;
    int open = n;
    bool changed = true;
    while (changed && open > 0) {
        changed = false;
        // Fixing a narrow column leaves its unused share to the others, so the fair share can grow
        // and let further columns through; the passes repeat until none is fixed.
        const double share = left / open;
        for (int c = 0; c < n; ++c)
            if (!fixed[c] && natural[c] <= share) {
                fixed[c] = true;
                left -= natural[c];
                --open;
                changed = true;
            }
    }
    double openSum = 0;
    for (int c = 0; c < n; ++c)
        if (!fixed[c]) openSum += natural[c];
    for (int c = 0; c < n; ++c)
        if (!fixed[c]) widths[c] = openSum > 0 ? natural[c] * left / openSum : 0;
    return widths;
}

}  // namespace

// Gives the widths drawTable would use when total equals the builder's width, without recording
// anything.
QList<double> tableColumnWidths(const PdfBuilder& b, const PdfTable& t, double total) {
    return fitWidths(measure(b, t).natural, total, t.padding.left() + t.padding.right());
}

namespace {

const QColor kBorder(0x75, 0x75, 0x75);
const QColor kHeadGround(0xEE, 0xEE, 0xEE);
constexpr double kBorderWidth = 0.4;

// One row of a table (0: the heading) with its measured cells.
class TableRows {
public:
    TableRows(PdfBuilder& b, const PdfTable& t) : b_(b), t_(t), m_(measure(b, t)) {
        widths_ = fitWidths(m_.natural, b.width(), t.padding.left() + t.padding.right());
    }

    // Starts from one line of the base style, so a row of empty cells keeps its height. Each cell
    // is then measured in its own style within its column's width less the padding, and the
    // tallest sets the row.
    double height(int rowNo) const {
        const int n = m_.columns;
        const double padX = t_.padding.left() + t_.padding.right();
        const QStringList& cells = rowNo == 0 ? t_.head : t_.rows[rowNo - 1];
        double h = b_.lineHeight(rowNo == 0 ? t_.headStyle : t_.cellStyle);
        for (int c = 0; c < n; ++c) {
            const qsizetype at = qsizetype(rowNo) * n + c;
            const double room = std::max(1.0, widths_[c] - padX);
            const TextStyle s = m_.styles[at];
            const QString& text = c < cells.size() ? cells[c] : QString();
            // A text that fits its cell on one line is one line high.
            if (m_.widths[at] <= room && !text.contains(QLatin1Char('\n'))) h = std::max(h, b_.lineHeight(s));
            else h = std::max(h, b_.textHeight(text, s, room));
        }
        return h + t_.padding.top() + t_.padding.bottom();
    }

    // Draws the row at y with its horizontal lines; the column lines are
    // drawn once per page by closeSegment.
    void draw(int rowNo, double height, bool topLine) {
        const int n = m_.columns;
        const QStringList& cells = rowNo == 0 ? t_.head : t_.rows[rowNo - 1];
        const double y = b_.y();
        const double x0 = b_.left();
        const double x1 = b_.right();
        // The first row drawn on a page marks where its column lines will begin.
        if (segmentTop_ < 0) segmentTop_ = y;
        if (rowNo == 0) b_.fill(QRectF(x0, y, x1 - x0, height), kHeadGround);
        double x = x0;
        for (int c = 0; c < n; ++c) {
            const qsizetype at = qsizetype(rowNo) * n + c;
            const QRectF cell(x + t_.padding.left(), y + t_.padding.top(),
                              std::max(1.0, widths_[c] - t_.padding.left() - t_.padding.right()),
                              height - t_.padding.top() - t_.padding.bottom());
            if (c < cells.size() && !cells[c].isEmpty())
                b_.text(cell, cells[c], m_.styles[at], c < t_.aligns.size() ? t_.aligns[c] : Align::left, true,
                        m_.widths[at]);
            x += widths_[c];
        }
        // A body row's upper border is the bottom line of the row before it, so the heading alone
        // asks for a top line.
        if (topLine) b_.line(QPointF(x0, y), QPointF(x1, y), kBorderWidth, kBorder);
        b_.line(QPointF(x0, y + height), QPointF(x1, y + height), kBorderWidth, kBorder);
        b_.advance(height);
    }

    // The column lines of the rows drawn on this page, top to bottom.
    void closeSegment() {
        if (segmentTop_ < 0) return;
        const double bottom = b_.y();
        double x = b_.left();
        b_.line(QPointF(x, segmentTop_), QPointF(x, bottom), kBorderWidth, kBorder);
        for (double w : widths_) {
            x += w;
            b_.line(QPointF(x, segmentTop_), QPointF(x, bottom), kBorderWidth, kBorder);
        }
        segmentTop_ = -1;
    }

private:
    PdfBuilder& b_;
    const PdfTable& t_;
    Measures m_;
    QList<double> widths_;
    double segmentTop_ = -1;
};

}  // namespace

void drawTable(PdfBuilder& b, const PdfTable& t) {
    TableRows rows(b, t);
    const double head = rows.height(0);
    if (t.rows.isEmpty()) {
        b.ensure(head);
        rows.draw(0, head, true);
        rows.closeSegment();
        return;
    }
    double h = rows.height(1);
    // Room is asked for the heading and first row together, so a heading is not left alone at the
    // foot of a page.
    b.ensure(head + h);
    rows.draw(0, head, true);
    for (int i = 1; i <= t.rows.size(); ++i) {
        if (i > 1) h = rows.height(i);
        // A row that does not fit moves whole to a new page under a repeated heading. It is not
        // split or tested again there, so one taller than the page runs past the bottom.
        if (!b.fits(h)) {
            rows.closeSegment();
            b.newPage();
            rows.draw(0, head, true);
        }
        rows.draw(i, h, false);
    }
    rows.closeSegment();
}

}  // namespace printing
