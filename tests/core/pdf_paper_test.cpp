/*
 * Checks the shared paper layout and its helpers: blank detection, folding of lines into size
 * rows, the choice of fonts, and the look of the printed page. invoiceLike() supplies a ready
 * PaperDoc that tests change before passing it to paperLayout, and PdfProbe reads positions, fonts
 * and text from the result. The fixture folder plays the Windows folder, with two font files of
 * clearly different families, so a test can tell from the PDF which file was used.
 */
#include "core/pdf/fonts.h"
#include "core/pdf/paper.h"
#include "data/app_error.h"
#include "pdf_probe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace printing;

namespace {

// Adjacent string literals are joined by the compiler, so LOOMDESK_SOURCE_DIR has to be defined as
// a quoted string. The path stands one level above Fonts, as WINDIR does.
const QString kFixtureWindows = QStringLiteral(LOOMDESK_SOURCE_DIR "/tests/fixtures/fonts");

// The defaults give a complete header; a test passes a null or blank value to see a line
// disappear.
Row unitRow(const QVariant& address = QStringLiteral("12 Mill Road"),
            const QVariant& phone = QStringLiteral("0300-1234567")) {
    return Row{{QStringLiteral("name"), QStringLiteral("Sunrise Stitching")},
               {QStringLiteral("address"), address},
               {QStringLiteral("phone"), phone}};
}

Row docRow(qint64 isVoid = 0, const QVariant& notes = {}) {
    return Row{{QStringLiteral("id"), QStringLiteral("d1")},
               {QStringLiteral("doc_no"), QStringLiteral("SAL-A-00042")},
               {QStringLiteral("doc_date"), QStringLiteral("2025-03-07")},
               {QStringLiteral("is_void"), isVoid},
               {QStringLiteral("notes"), notes}};
}

// Phone is empty and Address holds just spaces, so both should vanish from the print. No signs are
// set, which leaves the default signature boxes in force. Rows are numbered from 1, and with rows
// = 0 the heading is still filled in, so a test can check that it is not printed alone.
PaperDoc invoiceLike(int rows) {
    PaperDoc d;
    d.doc = docRow();
    d.title = QStringLiteral("INVOICE");
    d.info = {{QStringLiteral("Customer"), QStringLiteral("Bilal Traders")},
              {QStringLiteral("Phone"), QString()},
              {QStringLiteral("Address"), QStringLiteral("   ")}};
    d.head = {QStringLiteral("Item"), QStringLiteral("Color"), QStringLiteral("Sizes"),
              QStringLiteral("Pcs"), QStringLiteral("Rate"), QStringLiteral("Amount")};
    for (int i = 1; i <= rows; ++i)
        d.rows << QStringList{QStringLiteral("Shirt %1").arg(i), QStringLiteral("Blue"),
                              QStringLiteral("S: 2   M: 3"), QStringLiteral("5"),
                              QStringLiteral("1,200"), QStringLiteral("6,000")};
    d.textColumns = 3;
    d.totals = {{QStringLiteral("Total"), QStringLiteral("Rs 6,000")},
                {QStringLiteral("Previous balance"), QStringLiteral("0")},
                {QStringLiteral("New balance"), QStringLiteral("Rs 6,000")}};
    return d;
}

// Returns the words of the first line holding the needle. Splitting at spaces means a cell of two
// words would count as two entries, so it suits the one-word headings. With no match the list is
// empty, and the comparison fails with a readable message.
QStringList lineWith(const QString& text, const QString& needle) {
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (l.contains(needle)) return l.simplified().split(QLatin1Char(' '));
    return {};
}

}  // namespace

TEST(PdfHas, BlankValuesAreNotValues) {
    // A null, an empty string and plain white space count as nothing to print. Zero is a value, as
    // text and as a number, so a balance of 0 must not be dropped.
    EXPECT_FALSE(_has(QVariant()));
    EXPECT_FALSE(_has(QString()));
    EXPECT_FALSE(_has(QStringLiteral(" \t ")));
    EXPECT_TRUE(_has(QStringLiteral("0")));
    EXPECT_TRUE(_has(qint64(0)));
}

TEST(PdfSizeRows, FoldsLinesByItemColourAndRate) {
    // The amount is passed in, not computed, so that a case can make it differ from qty times
    // rate.
    auto sale = [](const char* item, const char* color, const char* size, qint64 qty, qint64 rate,
                   qint64 amount) {
        return Row{{QStringLiteral("item"), QString::fromUtf8(item)},
                   {QStringLiteral("color"), QString::fromUtf8(color)},
                   {QStringLiteral("size"), QString::fromUtf8(size)},
                   {QStringLiteral("qty"), qty},
                   {QStringLiteral("rate"), rate},
                   {QStringLiteral("discount"), qint64(0)},
                   {QStringLiteral("amount"), amount}};
    };
    struct Case {
        const char* name;
        Rows lines;
        // True adds the Rate and Amount columns, giving six cells in a row; false stops after the
        // pieces, giving four.
        bool money;
        QList<QStringList> want;
    };
    // In the first case the amounts add up to 230000 + 345000 = 575000, "5,750", while 5 pieces at
    // 120000 would wrongly give "6,000". In the separator case both lines would become "A|B|C" if
    // item and colour were simply joined with a bar, so the grouping key has to keep the parts
    // apart. A row keeps the place of its first line, even when a later line joins it.
    const QList<Case> cases{
        {"one rate gives one row; the amount is the lines' sum, not pieces x rate",
         {sale("Shirt", "Blue", "S", 2, 120000, 230000), sale("Shirt", "Blue", "M", 3, 120000, 345000)},
         true,
         {{"Shirt", "Blue", "S: 2   M: 3", "5", "1,200", "5,750"}}},
        {"two rates give two rows",
         {sale("Shirt", "Blue", "S", 2, 120000, 240000), sale("Shirt", "Blue", "M", 3, 100000, 300000)},
         true,
         {{"Shirt", "Blue", "S: 2", "2", "1,200", "2,400"}, {"Shirt", "Blue", "M: 3", "3", "1,000", "3,000"}}},
        {"lines apart still make one row at the place of the first",
         {sale("Shirt", "Blue", "S", 1, 100, 100), sale("Pant", "Black", "L", 1, 100, 100),
          sale("Shirt", "Blue", "XL", 4, 100, 400)},
         false,
         {{"Shirt", "Blue", "S: 1   XL: 4", "5"}, {"Pant", "Black", "L: 1", "1"}}},
        {"names holding the separator never merge",
         {sale("A|B", "C", "S", 1, 100, 100), sale("A", "B|C", "M", 2, 100, 200)},
         false,
         {{"A|B", "C", "S: 1", "1"}, {"A", "B|C", "M: 2", "2"}}},
        {"returned pieces keep their sign", {sale("Shirt", "Blue", "S", -2, 100, -200)}, true,
         {{"Shirt", "Blue", "S: -2", "-2", "1", "-2"}}},
        {"no lines, no rows", {}, true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(_sizeRows(c.lines, c.money), c.want) << c.name;

    // Transfer lines carry no rate: only item and colour count.
    const Rows transfer{Row{{QStringLiteral("item"), QStringLiteral("Shirt")},
                            {QStringLiteral("color"), QStringLiteral("Blue")},
                            {QStringLiteral("size"), QStringLiteral("S")},
                            {QStringLiteral("qty"), qint64(3)}},
                        Row{{QStringLiteral("item"), QStringLiteral("Shirt")},
                            {QStringLiteral("color"), QStringLiteral("Blue")},
                            {QStringLiteral("size"), QStringLiteral("M")},
                            {QStringLiteral("qty"), qint64(2)}}};
    EXPECT_EQ(_sizeRows(transfer, false),
              (QList<QStringList>{{"Shirt", "Blue", "S: 3   M: 2", "5"}}));
}

TEST(PdfFonts, BothFixtureFilesAreEmbeddedAndBoldComesFromTheBoldFile) {
    const auto fonts = fontsFrom(kFixtureWindows);
    ASSERT_TRUE(fonts);
    // The checks below tell the two files apart by family, so they mean nothing unless the
    // families differ.
    EXPECT_NE(fonts->regularFamily, fonts->boldFamily);
    PdfProbe pdf(paperLayout(unitRow(), fonts, invoiceLike(3)));
    const auto list = pdf.fonts();
    ASSERT_FALSE(list.isEmpty());
    for (const auto& f : list) EXPECT_TRUE(f.embedded) << f.name.toStdString();
    const QStringList names = pdf.fontNames();
    EXPECT_TRUE(names.contains(QStringLiteral("DejaVuSerif"))) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("LiberationMono-Bold"))) << names.join(',').toStdString();
    // LiberationSans is what the standard fonts show up as, so finding it here would mean that
    // some text did not use the fixture files.
    for (const QString& n : names) EXPECT_FALSE(n.startsWith(QStringLiteral("LiberationSans")));
    // The title is bold, the customer line regular.
    const auto title = pdf.find(QStringLiteral("INVOICE"));
    EXPECT_EQ(title.family, QStringLiteral("LiberationMono"));
    EXPECT_TRUE(title.bold);
    const auto customer = pdf.find(QStringLiteral("Bilal Traders"));
    EXPECT_EQ(customer.family, QStringLiteral("DejaVuSerif"));
    EXPECT_FALSE(customer.bold);
}

TEST(PdfFonts, StandardFontsWhenAFileOrTheFolderIsMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Fonts")));
    // Copying the regular file without arialbd.ttf shows that one font alone is not enough:
    // fontsFrom must return nothing instead of a half-filled pair.
    ASSERT_TRUE(QFile::copy(kFixtureWindows + "/Fonts/arial.ttf", dir.path() + "/Fonts/arial.ttf"));
    EXPECT_FALSE(fontsFrom(dir.path()));
    EXPECT_FALSE(fontsFrom(std::nullopt));
    EXPECT_FALSE(fontsFrom(dir.path() + QStringLiteral("/nowhere")));

    // Goes through the result of fontsFrom, not a literal nullopt, so the path from a missing file
    // to the standard fonts is tested as a whole. Those fonts must be embedded too.
    PdfProbe pdf(paperLayout(unitRow(), fontsFrom(dir.path()), invoiceLike(2)));
    const QStringList names = pdf.fontNames();
    EXPECT_TRUE(names.contains(QStringLiteral("LiberationSans"))) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("LiberationSans-Bold"))) << names.join(',').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("DejaVuSerif")));
    for (const auto& f : pdf.fonts()) EXPECT_TRUE(f.embedded) << f.name.toStdString();
}

// A missing file quietly leads to the standard fonts, but a file that exists and cannot be read as
// a font is an error.
TEST(PdfFonts, AFileThatIsNoFontFailsThePrint) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Fonts")));
    ASSERT_TRUE(QFile::copy(kFixtureWindows + "/Fonts/arial.ttf", dir.path() + "/Fonts/arial.ttf"));
    QFile bad(dir.path() + QStringLiteral("/Fonts/arialbd.ttf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a font at all");
    // Closing flushes the buffered bytes to disk; until then fontsFrom could find an empty file.
    bad.close();
    EXPECT_THROW(fontsFrom(dir.path()), AppError);
}

TEST(PdfFonts, ThemeReadsTheWindowsFolderFromTheEnvironment) {
    // The variable belongs to the whole process, so its value is kept and put back for the tests
    // that follow. A null result means it was not set, in which case it stays unset at the end.
    const QByteArray saved = qgetenv("WINDIR");
    qputenv("WINDIR", kFixtureWindows.toUtf8());
    // EXPECT, not ASSERT, in both checks: a failure must not leave the test before the variable is
    // restored. The second call has to read the environment afresh, so _theme() may not keep its
    // first answer.
    EXPECT_TRUE(_theme());
    qunsetenv("WINDIR");
    EXPECT_FALSE(_theme());
    if (!saved.isNull()) qputenv("WINDIR", saved);
}

TEST(PdfPaper, HeaderInfoTotalsAndSignatures) {
    // Changes the sample document to a void one with notes and four totals, so that "Total" stands
    // in the middle and the bold rule can be told apart from the rule for the last line.
    PaperDoc d = invoiceLike(2);
    d.doc = docRow(1, QStringLiteral("Deliver by Friday"));
    d.totals = {{QStringLiteral("Subtotal"), QStringLiteral("6,500")},
                {QStringLiteral("Total"), QStringLiteral("Rs 6,000")},
                {QStringLiteral("Previous balance"), QStringLiteral("0")},
                {QStringLiteral("New balance"), QStringLiteral("Rs 6,000")}};
    PdfProbe pdf(paperLayout(unitRow(), fontsFrom(kFixtureWindows), d));
    const QString text = pdf.text();
    for (const char* s : {"Sunrise Stitching", "12 Mill Road", "Ph: 0300-1234567", "INVOICE",
                          "SAL-A-00042", "07-Mar-2025", "VOID", "Customer: Bilal Traders",
                          "Notes: Deliver by Friday", "Prepared by", "Received by",
                          "Page 1 of 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // Blank info values print no line at all.
    EXPECT_FALSE(text.contains(QStringLiteral("Phone:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Address:")));
    // "Total" and the last line are bold, the others regular.
    const auto words = pdf.words();
    // Compares the whole trimmed piece, where find() would accept any piece containing the label.
    // Reading the words once also saves a run of pdftohtml for each label. An unknown label gives
    // an empty family, which fails the checks below.
    auto familyOf = [&](const QString& label) {
        for (const auto& w : words)
            if (w.text.trimmed() == label) return w.family;
        return QString();
    };
    EXPECT_EQ(familyOf(QStringLiteral("Total")), QStringLiteral("LiberationMono"));
    EXPECT_EQ(familyOf(QStringLiteral("New balance")), QStringLiteral("LiberationMono"));
    EXPECT_EQ(familyOf(QStringLiteral("Subtotal")), QStringLiteral("DejaVuSerif"));
    EXPECT_EQ(familyOf(QStringLiteral("Previous balance")), QStringLiteral("DejaVuSerif"));
    // Signature boxes: the first at the left margin, the last ending at the right one.
    const auto prepared = pdf.find(QStringLiteral("Prepared by"));
    const auto received = pdf.find(QStringLiteral("Received by"));
    EXPECT_LT(prepared.left, received.left);
    // The label is centred in its box, so its middle is compared, not its left edge: 36 + 75 = 111
    // points for the first box and 595.28 - 36 - 75 = 484.28 for the last, give or take 2.
    EXPECT_NEAR(prepared.left + prepared.width / 2, 36 + 75, 2);
    EXPECT_NEAR(received.left + received.width / 2, 595.28 - 36 - 75, 2);
}

TEST(PdfPaper, NoRowsPrintNoTableAndNoHeadingRow) {
    // The heading cells are set but there are no rows, so the absence of "Item" shows that the
    // layout goes by the rows.
    PaperDoc d = invoiceLike(0);
    d.doc = docRow(0);
    // Replaces the default pair of boxes, which is why "Prepared by" must be gone.
    d.signs = {QStringLiteral("Received by")};
    // The unit has a null address and a phone of one space; both must be treated as blank in the
    // header, as they are in the info lines.
    PdfProbe pdf(paperLayout(unitRow(QVariant(), QStringLiteral(" ")), std::nullopt, d));
    const QString text = pdf.text();
    EXPECT_FALSE(text.contains(QStringLiteral("Item")));
    EXPECT_FALSE(text.contains(QStringLiteral("VOID")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ph:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Prepared by")));
    // A single box stands at the left margin.
    const auto received = pdf.find(QStringLiteral("Received by"));
    EXPECT_NEAR(received.left + received.width / 2, 36 + 75, 2);
}

TEST(PdfPaper, LongTableRepeatsItsHeadingWithPageNumbers) {
    PdfProbe pdf(paperLayout(unitRow(), fontsFrom(kFixtureWindows), invoiceLike(60)));
    const int n = pdf.pages();
    // Stops here on a single page, since the checks below read page 2.
    ASSERT_GE(n, 2);
    const auto sizes = pdf.pageSizes();
    ASSERT_EQ(sizes.size(), n);
    for (const QSizeF& s : sizes) {
        // 595.28 by 841.89 points is A4 upright.
        EXPECT_NEAR(s.width(), 595.28, 0.5);
        EXPECT_NEAR(s.height(), 841.89, 0.5);
    }
    for (int p = 1; p <= n; ++p) {
        const QString page = pdf.text(p);
        // Every page the table runs onto starts it with the heading row.
        if (page.contains(QStringLiteral("Shirt "))) {
            // Runs just on pages that hold table rows, because the last page may carry nothing but
            // totals and signatures.
            EXPECT_EQ(lineWith(page, QStringLiteral("Sizes")),
                      (QStringList{"Item", "Color", "Sizes", "Pcs", "Rate", "Amount"}))
                << "page " << p;
        }
        // Looks for the document number followed by the page number, so the number in the first
        // page's header does not count. The closing \b keeps "of 2" from matching "of 20".
        EXPECT_EQ(page.count(QRegularExpression(QStringLiteral("SAL-A-00042\\s+Page %1 of %2\\b").arg(p).arg(n))), 1)
            << page.toStdString();
    }
    // Makes sure the heading check above really met a continued table and was not skipped on each
    // later page.
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("Shirt ")));
    // Text is black throughout, also after the grey borders.
    for (const auto& w : pdf.words()) EXPECT_EQ(w.color, QStringLiteral("#000000")) << w.text.toStdString();
    // The header band stands on the first page only; every row is printed once.
    EXPECT_FALSE(pdf.text(2).contains(QStringLiteral("Sunrise Stitching")));
    const QString all = pdf.text();
    // The \b keeps "Shirt 1" from also counting "Shirt 10" to "Shirt 19". A count of 1 catches
    // both rows lost at a page break and rows printed twice.
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Shirt %1\\b").arg(i))), 1) << i;
    // Text columns left, numbers right: "Pcs" ends where its column ends.
    const auto head = pdf.find(QStringLiteral("Amount"));
    // The heading's right edge should lie at 595.28 - 36 - 5 = 554.28 points, which holds just
    // when the column is set to the right.
    EXPECT_NEAR(head.left + head.width, 595.28 - 36 - 5, 2);
}
