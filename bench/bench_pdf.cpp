// Laying out and writing two prints: a 500-line report (goal: under 200 ms)
// and a 40-line invoice (goal: under 20 ms), with the fixture fonts so the
// embedding of two font subsets is part of the figure. For scale, the same
// run also writes a bare QPdfWriter page of 500 text lines with no layout.
#include "core/pdf/documents.h"
#include "core/pdf/fonts.h"
#include "core/pdf/paper.h"
#include "core/pdf/report_print.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Loaded on the first call and shared by the three benchmarks. The first call comes after main has
// built the QApplication, and each benchmark calls this before its timed loop, so reading the font
// files is not part of the figures.
std::optional<PdfFonts> fixtureFonts() {
    // The fixture folder of the tests.
    static const auto fonts = printing::fontsFrom(QStringLiteral(LOOMDESK_SOURCE_DIR "/tests/fixtures/fonts"));
    return fonts;
}

const Row kUnit{{QStringLiteral("name"), QStringLiteral("Sunrise Stitching")},
                {QStringLiteral("address"), QStringLiteral("12 Mill Road")},
                {QStringLiteral("phone"), QStringLiteral("0300-1234567")}};

// The values depend only on the row number, so each run lays out the same report. Dates cycle
// through 28 days to stay valid: row 0 and row 28 both get 2025-03-01. The 37 customer names also
// repeat.
RepData report500() {
    const QList<DocCol> cols{{QStringLiteral("doc_date"), QStringLiteral("Date"), C::date},
                             {QStringLiteral("doc_no"), QStringLiteral("No"), C::text},
                             {QStringLiteral("name"), QStringLiteral("Customer"), C::text},
                             {QStringLiteral("pcs"), QStringLiteral("Pcs"), C::qty},
                             {QStringLiteral("amount"), QStringLiteral("Amount"), C::money},
                             {QStringLiteral("balance"), QStringLiteral("Balance"), C::rate}};
    Rows rows;
    for (int i = 0; i < 500; ++i)
        rows << Row{{QStringLiteral("doc_date"), QStringLiteral("2025-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                    {QStringLiteral("doc_no"), QStringLiteral("SAL-A-%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                    {QStringLiteral("name"), QStringLiteral("Customer number %1").arg(i % 37)},
                    {QStringLiteral("pcs"), qint64(i % 9 + 1)},
                    {QStringLiteral("amount"), qint64(123450 + i * 100)},
                    {QStringLiteral("balance"), qint64(1000000 + i * 1234)}};
    return RepData::one(cols, rows, {{QStringLiteral("Closing balance"), QStringLiteral("Rs 1,616,999")}});
}

// The totals are written by hand and must agree with the lines: 3 x 120000 = 360000 a line, and 40
// lines give 14400000 with no discount. Changing the count, quantity or rate means changing
// subtotal and total too.
printing::PaperDoc invoice40() {
    Rows lines;
    // Each item takes two lines, Red on the even and Blue on the odd one, so 40 lines show 20
    // items, Shirt 0 to Shirt 19.
    for (int i = 0; i < 40; ++i)
        lines << Row{{QStringLiteral("item"), QStringLiteral("Shirt %1").arg(i / 2)},
                     {QStringLiteral("color"), i % 2 ? QStringLiteral("Blue") : QStringLiteral("Red")},
                     {QStringLiteral("size"), QStringLiteral("M")},
                     {QStringLiteral("qty"), qint64(3)},
                     {QStringLiteral("rate"), qint64(120000)},
                     {QStringLiteral("discount"), qint64(0)},
                     {QStringLiteral("amount"), qint64(360000)}};
    const Row sale{{QStringLiteral("id"), QStringLiteral("s")},
                   {QStringLiteral("doc_no"), QStringLiteral("SAL-A-00042")},
                   {QStringLiteral("doc_date"), QStringLiteral("2025-03-07")},
                   {QStringLiteral("kind"), QStringLiteral("credit")},
                   {QStringLiteral("subtotal"), qint64(14400000)},
                   {QStringLiteral("discount"), qint64(0)},
                   {QStringLiteral("total"), qint64(14400000)},
                   {QStringLiteral("is_void"), qint64(0)}};
    const Row customer{{QStringLiteral("name"), QStringLiteral("Bilal Traders")},
                       {QStringLiteral("phone"), QStringLiteral("0300-1")}};
    return printing::invoiceDoc(sale, customer, lines, 250000);
}

void BM_ReportPrint500(benchmark::State& state) {
    const RepData data = report500();
    const auto fonts = fixtureFonts();
    // After SkipWithError the loop below runs no iteration, so the empty fonts never reach the
    // layout; the function itself goes on to its end.
    if (!fonts) state.SkipWithError("fixture fonts missing");
    for (auto _ : state) {
        const QByteArray pdf = printing::reportLayout(kUnit, fonts, QStringLiteral("Item Wise Sale"),
                                                      QStringLiteral("01-Mar-2025 to 31-Mar-2025"), data,
                                                      QStringLiteral("2025-04-01"));
        benchmark::DoNotOptimize(pdf.data());
        // Assigned, not added up, so the counter holds the size of the last PDF.
        state.counters["bytes"] = double(pdf.size());
    }
}
BENCHMARK(BM_ReportPrint500)->Unit(benchmark::kMillisecond);

// The document is built once outside the loop; the figure covers only turning it into PDF bytes.
void BM_Invoice40(benchmark::State& state) {
    const printing::PaperDoc doc = invoice40();
    const auto fonts = fixtureFonts();
    if (!fonts) state.SkipWithError("fixture fonts missing");
    for (auto _ : state) {
        const QByteArray pdf = printing::paperLayout(kUnit, fonts, doc);
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_Invoice40)->Unit(benchmark::kMillisecond);

// The floor: QPdfWriter drawing 500 lines of text at fixed places.
void BM_BareWriter500Lines(benchmark::State& state) {
    const auto fonts = fixtureFonts();
    if (!fonts) state.SkipWithError("fixture fonts missing");
    // The fallback is needed because the code goes on after SkipWithError: without it an empty
    // optional would be read here.
    QFont font(fonts ? fonts->regularFamily : QStringLiteral("Helvetica"));
    font.setPointSizeF(9);
    for (auto _ : state) {
        // A new buffer and writer in each iteration, so that every pass writes a whole PDF, its
        // font data included.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Set before the painter begins, and equal to the 1200 in k below; the two must change
        // together.
        writer.setResolution(1200);
        QPainter p(&writer);
        p.setFont(font);
        // Device units per point: 1200 / 72 = 16.67, so the left edge of 30 points lands at 500
        // units.
        const double k = 1200 / 72.0;
        for (int i = 0; i < 500; ++i) {
            if (i > 0 && i % 50 == 0) writer.newPage();
            p.drawText(QPointF(30 * k, (40 + (i % 50) * 15) * k),
                       QStringLiteral("01-Mar-2025  SAL-A-%1  Customer number %2  3  1,234.50  10,000")
                           .arg(i + 1)
                           .arg(i % 37));
        }
        // Ending the painter finishes the PDF, so the buffer is complete before it is read.
        p.end();
        benchmark::DoNotOptimize(buffer.data().data());
    }
}
BENCHMARK(BM_BareWriter500Lines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform while the QApplication is built, so the variable has to be set before
    // that. A value from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The library takes its own flags out of argv; whatever is left after Qt and the library have
    // taken theirs ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
