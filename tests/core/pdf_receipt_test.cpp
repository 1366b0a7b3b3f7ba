/*
 * Checks the printed till receipt by laying out made-up bills and reading the finished PDF back.
 * Small builders put together a ReceiptData, receiptLayout turns it into a PDF, and PdfProbe gives
 * back its text, words and page sizes. Money goes in as whole hundredths, so 50000 is printed as
 * 500. The first test compares lines of text, the later ones look at where things stand on the
 * page.
 */
#include "core/pdf/fonts.h"
#include "core/pdf/receipt.h"
#include "pdf_probe.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {

// Rate and discount are per piece and the amount is net of the discount: 2 pieces at 120000 less
// 10000 give 2 x 110000 = 220000, printed as 2,200. A negative qty makes a return and turns the
// amount negative too.
Row line(const char* item, qint64 qty, qint64 rate, qint64 disc) {
    return Row{{QStringLiteral("item"), QString::fromUtf8(item)},
               {QStringLiteral("color"), QStringLiteral("Blue")},
               {QStringLiteral("size"), QStringLiteral("M")},
               {QStringLiteral("qty"), qty},
               {QStringLiteral("rate"), rate},
               {QStringLiteral("discount"), disc},
               {QStringLiteral("amount"), qty * (rate - disc)}};
}

Row pay(const char* method, qint64 amount) {
    return Row{{QStringLiteral("method"), QString::fromUtf8(method)},
               {QStringLiteral("amount"), amount}};
}

// Total, tendered and change are stored as given, not worked out from the lines. With tendered 0
// the cash line shows the payment itself (Cash 500 for 50000), while 250000 tendered on 220000
// prints Cash 2,500 and Change 300.
ReceiptData bill(Rows lines, Rows payments, qint64 total, qint64 tendered, qint64 change) {
    ReceiptData d;
    d.unit = Row{{QStringLiteral("name"), QStringLiteral("Sunrise Stitching")},
                 {QStringLiteral("address"), QStringLiteral("12 Mill Road")},
                 {QStringLiteral("phone"), QStringLiteral("0300-1234567")}};
    // Dates go in as ISO text and come out as 07-Mar-2025. The walk-in fields start as null, which
    // keeps the Customer line off the receipt until a test sets one.
    d.sale = Row{{QStringLiteral("doc_no"), QStringLiteral("POS-A-00007")},
                 {QStringLiteral("doc_date"), QStringLiteral("2025-03-07")},
                 {QStringLiteral("created_at"), QStringLiteral("2025-03-07T09:05:00.000000Z")},
                 {QStringLiteral("is_void"), qint64(0)},
                 {QStringLiteral("walkin_name"), QVariant()},
                 {QStringLiteral("walkin_phone"), QVariant()},
                 {QStringLiteral("total"), total},
                 {QStringLiteral("tendered"), tendered},
                 {QStringLiteral("change_given"), change}};
    d.cashier = QStringLiteral("Asma Khan");
    d.lines = std::move(lines);
    d.payments = std::move(payments);
    return d;
}

// The text of the roll as lines with their runs of blanks made single.
QStringList textLines(const PdfProbe& pdf) {
    QStringList out;
    for (const QString& l : pdf.text().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) out << l.simplified();
    return out;
}

}  // namespace

TEST(PdfReceipt, LinesTotalsAndPaymentsOfEachKindOfBill) {
    struct Case {
        const char* name;
        ReceiptData data;
        QStringList want;     // these lines, in this order
        QStringList absent;   // no line contains these
    };
    ReceiptData named = bill({line("Shirt", 1, 50000, 0)}, {pay("cash", 50000)}, 50000, 0, 0);
    named.sale.set(QStringLiteral("walkin_phone"), QStringLiteral("0311-5550000"));
    ReceiptData footer = bill({line("Shirt", 1, 50000, 0)}, {pay("card", 50000)}, 50000, 0, 0);
    // bill() sets no footer, and the receipt then prints its thank-you line; a text set here takes
    // its place.
    footer.footer = QStringLiteral("No exchange without receipt");
    const QList<Case> cases{
        {"sale with a per-piece discount, cash and change",
         bill({line("Shirt", 2, 120000, 10000)}, {pay("cash", 220000)}, 220000, 250000, 30000),
         {"Sunrise Stitching", "12 Mill Road", "Ph: 0300-1234567", "Bill: POS-A-00007 07-Mar-2025",
          "Cashier: Asma Khan", "Shirt (Blue M)", "2 x 1,200 disc 100 2,200", "Lines: 1 Qty: 2",
          "Gross 2,400", "Discount -200", "NET TOTAL Rs 2,200", "Cash 2,500", "Change 300",
          "Thank you for shopping with us!"},
         {"Customer:", "DUPLICATE", "VOID", "Card"}},
        {"no discount prints no discount line",
         bill({line("Shirt", 1, 50000, 0)}, {pay("cash", 50000)}, 50000, 0, 0),
         {"Gross 500", "NET TOTAL Rs 500", "Cash 500"},
         {"Discount", "disc", "Change"}},
        {"card only", bill({line("Shirt", 1, 50000, 0)}, {pay("card", 50000)}, 50000, 0, 0),
         {"NET TOTAL Rs 500", "Card 500"},
         {"Cash ", "Change"}},
        {"split: cash first, then each card payment in order",
         bill({line("Shirt", 1, 90000, 0)}, {pay("card", 30000), pay("cash", 40000), pay("card", 20000)},
              90000, 50000, 10000),
         {"Cash 500", "Card 300", "Card 200", "Change 100"},
         {}},
        {"return only with per-piece discounts: one sign on the discount",
         bill({line("Shirt", -2, 120000, 10000)}, {pay("cash", -220000)}, -220000, 0, 0),
         {"RETURN Shirt (Blue M)", "-2 x 1,200 disc 100 -2,200", "Lines: 1 Qty: -2", "Gross -2,400",
          "Discount 200", "NET TOTAL Rs -2,200", "Cash refund -2,200"},
         {"--", "Change"}},
        {"a phone alone prints the customer line", named,
         {"Cashier: Asma Khan", "Customer: 0311-5550000"}, {}},
        {"the PC's own footer", footer, {"No exchange without receipt"}, {"Thank you"}},
    };
    for (const Case& c : cases) {
        PdfProbe pdf(receiptLayout(c.data, std::nullopt));
        const QStringList got = textLines(pdf);
        // This is the first line still open to the next match, which enforces the order: in the
        // split bill Card 200 has to stand below Card 300. A missing text leaves it where it was,
        // so the later texts are still looked for and reported on their own.
        qsizetype at = 0;
        for (const QString& w : c.want) {
            qsizetype found = -1;
            for (qsizetype i = at; i < got.size(); ++i)
                if (got[i].startsWith(w)) { found = i; break; }
            EXPECT_GE(found, 0) << c.name << ": missing or out of order: " << w.toStdString() << "\n"
                                << got.join('\n').toStdString();
            if (found >= 0) at = found + 1;
        }
        // Unlike the prefix match above, this also catches text in mid-line. The card bill bans
        // "Cash " with its blank because the line Cashier: Asma Khan would match without it.
        for (const QString& a : c.absent)
            for (const QString& l : got)
                EXPECT_FALSE(l.contains(a)) << c.name << ": " << l.toStdString();
    }
}

TEST(PdfReceipt, OnePageOfTheRollTallEnoughForItsLines) {
    Rows few{line("Shirt", 1, 50000, 0)};
    Rows many;
    for (int i = 0; i < 40; ++i) many << line("Kurta with a rather long embroidered name", 1, 50000, 0);
    double shortHeight = 0;
    // The short bill has to come first, as its page height is kept for the comparison with the
    // long one.
    for (const Rows& lines : {few, many}) {
        PdfProbe pdf(receiptLayout(bill(lines, {pay("cash", 50000)}, 50000 * lines.size(), 0, 0),
                                   fontsFrom(QStringLiteral(LOOMDESK_SOURCE_DIR "/tests/fixtures/fonts"))));
        ASSERT_EQ(pdf.pages(), 1);
        const QSizeF size = pdf.pageSizes().value(0);
        // 226.77 points are 80 mm at 72 points to the inch.
        EXPECT_NEAR(size.width(), 226.77, 0.5);
        const auto words = pdf.words();
        double lowest = 0;
        // Tops grow downwards, so the largest one belongs to the lowest text.
        for (const auto& w : words) lowest = std::max(lowest, w.top);
        const auto footer = pdf.find(QStringLiteral("Thank you"));
        EXPECT_EQ(footer.top, lowest);
        // The footer stands on the page, above the 5 mm bottom margin.
        EXPECT_LT(footer.top + 7.5, size.height() - 14.17 + 1);
        // Limits the blank space: on a page much taller than its content the footer would stand
        // more than 30 points above the margin.
        EXPECT_GT(footer.top, size.height() - 14.17 - 30);
        if (lines.size() == 1) {
            shortHeight = size.height();
        } else {
            // The 39 extra lines must add over 800 points, a little more than 20 each, so the
            // height has to follow the lines.
            EXPECT_GT(size.height(), shortHeight + 40 * 20);
        }
    }
}

TEST(PdfReceipt, DuplicateAndVoidMarksStandUnderTheUnitLinesDuplicateFirst) {
    ReceiptData d = bill({line("Shirt", 1, 50000, 0)}, {pay("cash", 50000)}, 50000, 0, 0);
    d.duplicate = true;
    d.sale.set(QStringLiteral("is_void"), qint64(1));
    PdfProbe pdf(receiptLayout(d, std::nullopt));
    const auto phone = pdf.find(QStringLiteral("Ph: "));
    const auto dup = pdf.find(QStringLiteral("DUPLICATE COPY"));
    const auto voided = pdf.find(QStringLiteral("*** VOID ***"));
    const auto billLine = pdf.find(QStringLiteral("Bill: "));
    // The comparisons of position below mean nothing for a mark that was not found, so the test
    // stops here in that case.
    ASSERT_GT(dup.page, 0);
    ASSERT_GT(voided.page, 0);
    EXPECT_LT(phone.top, dup.top);
    EXPECT_LT(dup.top, voided.top);
    EXPECT_LT(voided.top, billLine.top);
    EXPECT_TRUE(dup.bold);
    EXPECT_TRUE(voided.bold);
}
