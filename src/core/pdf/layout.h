#pragma once
#include "fonts.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The building blocks every print is laid out with. Measures are PDF points
// (72 to the inch); the builder converts them to the writer's resolution
// and measures text at that resolution: a plain line of Latin text from the
// face's own glyph advances (and drawn from the same glyphs), anything else
// with QFontMetricsF. Each distinct text is measured once per document.

namespace printing {

enum class Align { left, right, center };

struct TextStyle {
    double size = 12;
    bool bold = false;
    bool operator==(const TextStyle& o) const { return size == o.size && bold == o.bold; }
};

// Followed by a layout that runs beside the event loop: the pages laid out
// and written so far, and the request to stop. The builder checks the
// request at every page and throws LayoutCancelled once it is set.
struct LayoutProgress {
    std::atomic<int> laidOut{0};
    std::atomic<int> written{0};
    std::atomic<int> toWrite{0};  // the page count, once the writing starts
    std::atomic<bool> cancel{false};
};

// Thrown by a builder whose progress asked it to stop; no bytes come out.
struct LayoutCancelled : std::exception {
    const char* what() const noexcept override { return "The print was cancelled."; }
};

// Page formats, in points.
namespace pageformat {
inline constexpr double a4Width = 595.28;
inline constexpr double a4Height = 841.89;
inline constexpr double rollWidth = 226.77;   // 80 mm
inline constexpr double rollMargin = 14.17;   // 5 mm
}  // namespace pageformat

// One thing drawn on a page.
struct PdfOp {
    enum class Kind { text, line, fill };
    Kind kind = Kind::text;
    QRectF rect;        // text box or filled box; a line runs topLeft -> bottomRight
    QString text;
    TextStyle style;
    Align align = Align::left;
    bool wrap = false;
    double advance = -1;  // the text's width in points when already measured
    double thickness = 0;
    QColor color = Qt::black;
};
using PdfPage = QList<PdfOp>;

// Lays text, lines and boxes out onto pages that flow from top to bottom,
// then paints them all on a QPdfWriter. A growing builder has one page whose
// height follows its content (the receipt roll); otherwise a block that
// does not fit starts a new page of the fixed size.
class PdfBuilder {
public:
    enum class Orientation { portrait, landscape };

    // A fixed page format (size in points as it is held, orientation applied
    // on top); footerSpace is kept free above the bottom margin.
    PdfBuilder(const std::optional<PdfFonts>& fonts, QPageSize pageSize, Orientation orientation,
               QMarginsF margins, double footerSpace);
    // A page of the given width whose height follows the content.
    PdfBuilder(const std::optional<PdfFonts>& fonts, double width, QMarginsF margins);
    ~PdfBuilder();
    PdfBuilder(const PdfBuilder&) = delete;
    PdfBuilder& operator=(const PdfBuilder&) = delete;

    // ---- metrics, in points
    QFont font(TextStyle s) const;
    double textWidth(const QString& text, TextStyle s) const;
    double lineHeight(TextStyle s) const;
    // Height of the text broken into lines of at most `width`.
    double textHeight(const QString& text, TextStyle s, double width) const;

    // ---- the flow
    double left() const { return margins_.left(); }
    double right() const { return pageWidth_ - margins_.right(); }
    double width() const { return right() - left(); }
    double pageWidth() const { return pageWidth_; }
    double pageHeight() const { return pageHeight_; }
    double y() const { return y_; }
    void advance(double dy) { y_ += dy; }
    double contentBottom() const;
    // Room kept free above the bottom margin on every page (the footer).
    void setFooterSpace(double h) { footerSpace_ = h; }
    bool atPageTop() const { return y_ <= margins_.top() + 0.001; }
    bool fits(double h) const { return growing_ || y_ + h <= contentBottom() + 0.001; }
    // Starts a new page when h does not fit below y (unless the page is
    // still empty, so an oversized block cannot loop).
    void ensure(double h);
    void newPage();
    int pageCount() const { return int(pages_.size()); }
    int currentPage() const { return current_; }
    void setCurrentPage(int index) { current_ = index; }

    // ---- drawing onto the current page
    void text(const QRectF& box, const QString& text, TextStyle s, Align a = Align::left,
              bool wrap = false, double advance = -1);
    void line(QPointF from, QPointF to, double thickness, QColor color = Qt::black);
    void fill(const QRectF& box, QColor color);
    // A block of text across [x, x + w] at y, wrapping; advances y.
    void paragraph(const QString& text, TextStyle s, Align a = Align::left);
    void paragraph(const QString& text, TextStyle s, Align a, double x, double w);
    // A line with a left text taking the free width (wrapping) and a right
    // text at the right edge of [x, x + w]; advances y.
    void twoPart(const QString& leftText, const QString& rightText, TextStyle s);
    void twoPart(const QString& leftText, const QString& rightText, TextStyle s, double x,
                 double w, double padTop = 0, double padBottom = 0,
                 std::optional<TextStyle> rightStyle = std::nullopt);
    // A horizontal divider across the width; advances y by gapAbove +
    // thickness + gapBelow.
    void divider(double thickness, double gapAbove, double gapBelow);

    // Adds a footer through `footer` on every page (knowing the count),
    // paints every page and gives the PDF bytes.
    QByteArray finish(const std::function<void(PdfBuilder&, int pageNo, int pageCount)>& footer = {});

    const QList<PdfPage>& pages() const { return pages_; }

    // Reports pages to `progress` and stops when it asks (none: neither).
    void setProgress(LayoutProgress* progress) { progress_ = progress; }
    // Throws LayoutCancelled when the progress asks to stop.
    void checkCancel() const {
        if (progress_ && progress_->cancel.load(std::memory_order_relaxed)) throw LayoutCancelled();
    }

private:
    struct Metric {
        QFont font;
        std::unique_ptr<QFontMetricsF> fm;
        // The face itself at the writer's resolution: a plain line of Latin
        // text is set glyph by glyph from it, without a text layout.
        QRawFont raw;
    };
    const Metric& metric(TextStyle s) const;
    // The glyphs of a plain line and their advances (device units); false
    // when the text needs a text layout (other scripts, a glyph the face
    // lacks, a line break).
    static bool plainGlyphs(const Metric& m, const QString& text, QList<quint32>& glyphs,
                            QList<QPointF>& advances);
    void paint(QPainter& p, const PdfPage& page) const;

    std::optional<PdfFonts> fonts_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    double k_ = 1;  // device units per point
    bool growing_ = false;
    QPageSize pageSize_;
    Orientation orientation_ = Orientation::portrait;
    double pageWidth_ = 0;
    double pageHeight_ = 0;
    QMarginsF margins_;
    double footerSpace_ = 0;
    double y_ = 0;
    QList<PdfPage> pages_;
    int current_ = 0;
    mutable QHash<quint64, std::shared_ptr<Metric>> metrics_;
    // Widths of texts already measured, per style: a report repeats its
    // dates, names and round amounts on many rows.
    mutable QHash<quint64, QHash<QString, double>> widths_;
    LayoutProgress* progress_ = nullptr;
};

// A bordered table: heading row on a light grey ground, repeated at the top
// of every further page the table runs onto; lines 0.4 wide in #757575
// around it and between all rows and columns; columns as wide as their
// content, stretched to the full width.
struct PdfTable {
    QStringList head;
    QList<QStringList> rows;
    QList<Align> aligns;  // per column; missing ones are left
    TextStyle headStyle{10, true};
    TextStyle cellStyle{10, false};
    QMarginsF padding{5, 5, 5, 5};
    // Asked for each body cell (column, text, row number from 1); a style it
    // gives replaces the cell style.
    std::function<std::optional<TextStyle>(int column, const QString& text, int rowNo)> cellStyleOf;
};

// Column widths for the content, filling exactly `total` points.
QList<double> tableColumnWidths(const PdfBuilder& b, const PdfTable& t, double total);
// Draws the table at y across the builder's width; advances y.
void drawTable(PdfBuilder& b, const PdfTable& t);

}  // namespace printing
