/*
 * Checks the printed report: page orientation, headings, total rows, footers and how a value is
 * written in its column. The layout tests build a RepData of sections, columns and rows, pass it
 * through print() and read the PDF back with PdfProbe; total cells and single column values are
 * asked for directly, without a PDF. Where columns() and rows() feed one section they need the
 * same n, because they share the field names m2, m3 and so on. Money is in hundredths.
 */
#include "core/pdf/report_print.h"
#include "pdf_probe.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {

const Row kUnit{{QStringLiteral("name"), QStringLiteral("Sunrise Stitching")}};

// Date and name are there whatever n is, so columns(7) gives those two and the money columns m2 to
// m6.
QList<DocCol> columns(int n) {
    QList<DocCol> cols{{QStringLiteral("doc_date"), QStringLiteral("Date"), C::date},
                       {QStringLiteral("name"), QStringLiteral("Name"), C::text}};
    for (int i = 2; i < n; ++i)
        cols << DocCol{QStringLiteral("m%1").arg(i), QStringLiteral("Col%1").arg(i), C::money};
    return cols;
}

Rows rows(int count, int n) {
    Rows out;
    for (int r = 0; r < count; ++r) {
        Row row{{QStringLiteral("doc_date"), QStringLiteral("2025-05-01")},
                {QStringLiteral("name"), QStringLiteral("Row %1").arg(r + 1)}};
        // The value depends on the column alone: m2 holds 300, printed as 3, and m3 holds 400.
        for (int i = 2; i < n; ++i) row.set(QStringLiteral("m%1").arg(i), qint64(100 * (i + 1)));
        out << row;
    }
    return out;
}

// The print date is passed in, so the footer reads Printed 09-Jun-2025 whatever day the tests run.
QByteArray print(const RepData& d) {
    return reportLayout(kUnit, std::nullopt, QStringLiteral("Item Wise Sale"),
                        QStringLiteral("01-May-2025 to 31-May-2025"), d, QStringLiteral("2025-06-09"));
}

}  // namespace

TEST(PdfReport, SevenColumnsPrintPortraitEightMakeEveryPageLandscape) {
    struct Case {
        const char* name;
        RepData data;
        bool landscape;
    };
    RepData wideEmpty = RepData::one(columns(7), rows(80, 7));
    // The 80 rows sit in the section of 7 columns and the section of 8 has none, so the widest
    // section must decide for all pages, with or without rows of its own.
    wideEmpty.sections << RepSection{QStringLiteral("Wide"), columns(8), {}, true};
    const QList<Case> cases{
        {"seven columns", RepData::one(columns(7), rows(80, 7)), false},
        {"eight columns", RepData::one(columns(8), rows(80, 8)), true},
        {"a wide section without rows still turns the whole print", wideEmpty, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reportIsLandscape(c.data), c.landscape) << c.name;
        PdfProbe pdf(print(c.data));
        const auto sizes = pdf.pageSizes();
        // More than one page is needed for the loop below to catch a print that turns just its
        // first page.
        ASSERT_GE(sizes.size(), 2) << c.name;
        for (const QSizeF& s : sizes) {
            // 595.28 by 841.89 points is A4.
            EXPECT_NEAR(s.width(), c.landscape ? 841.89 : 595.28, 0.5) << c.name;
            EXPECT_NEAR(s.height(), c.landscape ? 595.28 : 841.89, 0.5) << c.name;
        }
    }
}

TEST(PdfReport, TotalRowCells) {
    const QList<DocCol> cols{{QStringLiteral("label"), QStringLiteral("Item"), C::text},
                             {QStringLiteral("qty"), QStringLiteral("Qty"), C::qty},
                             {QStringLiteral("rate"), QStringLiteral("Rate"), C::rate},
                             {QStringLiteral("n"), QStringLiteral("Used"), C::num},
                             {QStringLiteral("amount"), QStringLiteral("Amount"), C::money}};
    const Rows rs{Row{{QStringLiteral("label"), QStringLiteral("A")},
                      {QStringLiteral("qty"), 0.1},
                      {QStringLiteral("rate"), qint64(100)},
                      {QStringLiteral("n"), 2.0},
                      {QStringLiteral("amount"), qint64(150050)}},
                  Row{{QStringLiteral("label"), QStringLiteral("B")},
                      {QStringLiteral("qty"), 0.2},  // 0.1 + 0.2 is 0.30000000000000004 in doubles
                      {QStringLiteral("rate"), qint64(100)}}};  // no amount: counts 0
    // Cells line up with the columns. Item comes first and is not summed, so it takes the word
    // Total; qty loses the rounding tail of the doubles; rate and num stay blank; amount is 150050
    // + 0, printed as 1,500.50.
    EXPECT_EQ(reportTotalCells(RepSection{std::nullopt, cols, rs, true}),
              (QStringList{"Total", "0.3", "", "", "1,500.50"}));
    // A summed first column carries no "Total" word.
    const QList<DocCol> firstSummed{{QStringLiteral("qty"), QStringLiteral("Qty"), C::qty},
                                    {QStringLiteral("label"), QStringLiteral("Item"), C::text}};
    EXPECT_EQ(reportTotalCells(RepSection{std::nullopt, firstSummed, rs, true}), (QStringList{"0.3", ""}));
    // No total row when it is not asked for or there are no rows.
    EXPECT_TRUE(reportTotalCells(RepSection{std::nullopt, cols, rs, false}).isEmpty());
    EXPECT_TRUE(reportTotalCells(RepSection{std::nullopt, cols, {}, true}).isEmpty());
}

TEST(PdfReport, SectionsTotalsExtraLinesAndFooter) {
    const QList<DocCol> day{{QStringLiteral("label"), QStringLiteral("Type"), C::text},
                            {QStringLiteral("pcs"), QStringLiteral("Pcs"), C::text},
                            {QStringLiteral("amount"), QStringLiteral("Amount"), C::money}};
    Rows many;
    // 120 rows carry the table over a page break, and 120 x 10000 = 1200000 gives the 12,000
    // looked for below.
    for (int i = 0; i < 120; ++i)
        many << Row{{QStringLiteral("label"), QStringLiteral("Entry %1").arg(i + 1)},
                    {QStringLiteral("pcs"), QStringLiteral("3")},
                    {QStringLiteral("amount"), qint64(10000)}};
    RepData d;
    d.sections << RepSection{std::nullopt, day, many, true};
    // A total is asked for here too, but without rows the section prints its title and a notice
    // instead.
    d.sections << RepSection{QStringLiteral("Returns"), day, {}, true};
    d.extra = {{QStringLiteral("Closing balance"), QStringLiteral("Rs 1,500 (we have to pay)")}};
    d.message = QStringLiteral("Not printed");
    PdfProbe pdf(print(d));
    const int n = pdf.pages();
    ASSERT_GE(n, 2);
    for (int p = 1; p <= n; ++p) {
        const QString page = pdf.text(p).simplified();
        EXPECT_TRUE(page.contains(QStringLiteral("Printed 09-Jun-2025"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(p).arg(n))) << p;
        // The repeated heading is asked of pages with entries, since the last page may hold
        // nothing but what follows the table.
        if (page.contains(QStringLiteral("Entry "))) {
            EXPECT_TRUE(page.contains(QStringLiteral("Type Pcs Amount"))) << p;
        }
    }
    const QString all = pdf.text().simplified();
    for (const char* s : {"Sunrise Stitching", "Item Wise Sale", "01-May-2025 to 31-May-2025",
                          "Total 12,000", "Returns", "Nothing in this period.",
                          "Closing balance: Rs 1,500 (we have to pay)"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(all.contains(QStringLiteral("Not printed")));
    EXPECT_EQ(all.count(QStringLiteral("Total")), 1);  // the empty section has none
    // The unit lines stand on the first page only.
    EXPECT_FALSE(pdf.text(2).contains(QStringLiteral("Sunrise Stitching")));

    const auto words = pdf.words();
    // A word here is a run of text that may hold blanks, such as Entry 1. The full text is
    // compared: a search for a part would find 3 in the 31-May-2025 of the period line, and Entry
    // 1 in Entry 10. With no match an empty Word comes back.
    auto first = [&](const QString& t) {
        for (const auto& w : words)
            if (w.text.trimmed() == t) return w;
        return PdfProbe::Word{};
    };
    EXPECT_TRUE(first(QStringLiteral("Total")).bold);
    EXPECT_TRUE(first(QStringLiteral("12,000")).bold);
    EXPECT_FALSE(first(QStringLiteral("Entry 1")).bold);
    EXPECT_TRUE(pdf.find(QStringLiteral("Closing balance")).bold);
    // "pcs" is a text column but right-aligned: its cells end where its heading ends.
    const auto head = first(QStringLiteral("Pcs"));
    const auto cell = first(QStringLiteral("3"));
    // Right edges are compared, with 1.5 points of slack; left edges would differ, as Pcs is wider
    // than 3.
    EXPECT_NEAR(head.left + head.width, cell.left + cell.width, 1.5);
    EXPECT_GT(cell.left, first(QStringLiteral("Entry 1")).left + 50);
}

TEST(PdfReport, UntitledSectionStartsWithItsTableAndNoExtraLines) {
    PdfProbe pdf(print(RepData::one(columns(3), rows(2, 3))));
    QStringList lines;
    for (const QString& l : pdf.text().split('\n'))
        if (!l.trimmed().isEmpty()) lines << l.simplified();
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Sunrise Stitching"));
    EXPECT_EQ(lines[1], QStringLiteral("Item Wise Sale"));
    EXPECT_EQ(lines[2], QStringLiteral("01-May-2025 to 31-May-2025"));
    // The table head follows directly on the three title lines; a section title would have pushed
    // it down.
    EXPECT_EQ(lines[3], QStringLiteral("Date Name Col2"));
    EXPECT_EQ(lines[4], QStringLiteral("01-May-2025 Row 1 3"));
    // Two rows of 300 add up to 600, printed as 6. Index 5 is the second row.
    EXPECT_EQ(lines[6], QStringLiteral("Total 6"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Printed 09-Jun-2025")));
}

TEST(PdfReport, ColumnValuesAsPrinted) {
    struct Case {
        C kind;
        QVariant value;
        QString shown;
    };
    // Null prints as nothing in a text column but as 0 for money and qty. The two real amounts
    // tell cutting from rounding: 1999.9 would round to 20, and -1999.9 would round down to -20.
    // Whole amounts drop their decimals, so the rate -150000 is -1,500 while 123450 is 1,234.50.
    const QList<Case> cases{
        {C::text, QVariant(), ""},
        {C::text, QStringLiteral("Bilal"), "Bilal"},
        {C::text, qint64(42), "42"},
        {C::date, QStringLiteral("2025-12-05"), "05-Dec-2025"},
        {C::money, qint64(123450), "1,234.50"},
        {C::money, QVariant(), "0"},
        {C::money, 1999.9, "19.99"},     // a real number is cut toward zero
        {C::money, -1999.9, "-19.99"},
        {C::rate, qint64(-150000), "-1,500"},
        {C::qty, 12.0, "12"},
        {C::qty, 12.5, "12.5"},
        {C::qty, QVariant(), "0"},
        {C::num, 0.125, "0.125"},
    };
    for (const Case& c : cases) {
        // show() looks its value up by the column's key, so the row below has to use the same v.
        const DocCol col{QStringLiteral("v"), QStringLiteral("V"), c.kind};
        EXPECT_EQ(col.show(Row{{QStringLiteral("v"), c.value}}), c.shown)
            << int(c.kind) << " " << c.value.toString().toStdString();
    }
    // Only money and qty are added up; all but text and date are numbers.
    EXPECT_TRUE((DocCol{"a", "A", C::money}).summed());
    EXPECT_TRUE((DocCol{"a", "A", C::qty}).summed());
    EXPECT_FALSE((DocCol{"a", "A", C::rate}).summed());
    EXPECT_FALSE((DocCol{"a", "A", C::num}).summed());
    EXPECT_TRUE((DocCol{"a", "A", C::num}).numeric());
    EXPECT_FALSE((DocCol{"a", "A", C::date}).numeric());
}
