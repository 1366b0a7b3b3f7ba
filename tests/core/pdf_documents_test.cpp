/*
 * Builds invoices, payment receipts and transfer notes from hand-made rows and checks the PaperDoc
 * that comes out and, in two tests, the printed page as well. The row helpers take the place of
 * database reads, so no database is opened here. invoiceDoc, recoveryDoc and transferDoc turn rows
 * into a title, info pairs, table rows and totals; paperLayout turns those into PDF bytes, which
 * PdfProbe reads back as text. Money goes in as whole numbers in hundredths of a rupee, so 590000
 * is expected back as "Rs 5,900".
 */
#include "core/pdf/documents.h"
#include "pdf_probe.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {

// The total is worked out here, so a case cannot state one that disagrees with its parts: 590000
// less 40000 gives 550000. The customer id matches the row from customer(), and notes is a null
// QVariant, not an empty string.
Row saleRow(const char* kind, qint64 subtotal, qint64 discount) {
    return Row{{QStringLiteral("id"), QStringLiteral("s1")},
               {QStringLiteral("doc_no"), QStringLiteral("SAL-A-00003")},
               {QStringLiteral("doc_date"), QStringLiteral("2025-04-01")},
               {QStringLiteral("kind"), QString::fromUtf8(kind)},
               {QStringLiteral("customer_id"), QStringLiteral("c1")},
               {QStringLiteral("subtotal"), subtotal},
               {QStringLiteral("discount"), discount},
               {QStringLiteral("total"), subtotal - discount},
               {QStringLiteral("is_void"), qint64(0)},
               {QStringLiteral("notes"), QVariant()}};
}

// Phone and address are QVariants so that a test can pass a null for a detail the customer never
// gave.
Row customer(const QVariant& phone, const QVariant& address) {
    return Row{{QStringLiteral("id"), QStringLiteral("c1")},
               {QStringLiteral("name"), QStringLiteral("Bilal Traders")},
               {QStringLiteral("phone"), phone},
               {QStringLiteral("address"), address}};
}

// The line discount stays 0, so the amount is simply qty times rate: 2 pieces at 100000 give
// 200000.
Row saleLine(const char* size, qint64 qty, qint64 rate) {
    return Row{{QStringLiteral("item"), QStringLiteral("Shirt")},
               {QStringLiteral("color"), QStringLiteral("Blue")},
               {QStringLiteral("size"), QString::fromUtf8(size)},
               {QStringLiteral("qty"), qty},
               {QStringLiteral("rate"), rate},
               {QStringLiteral("discount"), qint64(0)},
               {QStringLiteral("amount"), qty * rate}};
}

// With a null address and phone here, a phone label found on the page cannot be blamed on test
// data.
Row unit() {
    return Row{{QStringLiteral("name"), QStringLiteral("Sunrise Stitching")},
               {QStringLiteral("address"), QVariant()},
               {QStringLiteral("phone"), QVariant()}};
}

}  // namespace

TEST(PdfDocuments, InvoiceAndReturnTitlesAndTotals) {
    // S and M share a rate and L has its own, so folding must give two rows: 200000 + 300000 =
    // 500000 and 90000. Together they make the 590000 that the cases use as their subtotal.
    const Rows lines{saleLine("S", 2, 100000), saleLine("M", 3, 100000), saleLine("L", 1, 90000)};
    struct Case {
        const char* name;
        Row sale;
        qint64 previous;
        QString title;
        LabelValues totals;
    };
    // Without a discount the Subtotal and Discount lines drop out and Total comes first. With one,
    // 590000 - 40000 = 550000, and the previous 150000 brings the new balance to 700000, "Rs
    // 7,000". A return is taken off instead: 1000000 - 590000 = 410000, "Rs 4,100".
    const QList<Case> cases{
        {"first invoice, no discount", saleRow("credit", 590000, 0), 0, "INVOICE",
         {{"Total", "Rs 5,900"}, {"Previous balance", "0"}, {"New balance", "Rs 5,900"}}},
        {"invoice with a discount", saleRow("credit", 590000, 40000), 150000, "INVOICE",
         {{"Subtotal", "5,900"}, {"Discount", "-400"}, {"Total", "Rs 5,500"},
          {"Previous balance", "1,500"}, {"New balance", "Rs 7,000"}}},
        {"sale return lowers the balance", saleRow("return", 590000, 0), 1000000, "SALE RETURN",
         {{"Total", "Rs 5,900"}, {"Previous balance", "10,000"}, {"New balance", "Rs 4,100"}}},
    };
    for (const Case& c : cases) {
        const PaperDoc d = invoiceDoc(c.sale, customer(QStringLiteral("0300-1"), QVariant()), lines, c.previous);
        EXPECT_EQ(d.title, c.title) << c.name;
        EXPECT_EQ(d.totals, c.totals) << c.name;
        EXPECT_EQ(d.head, (QStringList{"Item", "Color", "Sizes", "Pcs", "Rate", "Amount"}));
        // Item, Color and Sizes are text; from Pcs on the columns hold numbers, which the layout
        // sets to the right.
        EXPECT_EQ(d.textColumns, 3);
        // One row per rate: S and M share theirs.
        EXPECT_EQ(d.rows, (QList<QStringList>{{"Shirt", "Blue", "S: 2   M: 3", "5", "1,000", "5,000"},
                                              {"Shirt", "Blue", "L: 1", "1", "900", "900"}}))
            << c.name;
        EXPECT_EQ(d.signs, (QStringList{"Prepared by", "Received by"}));
    }
}

TEST(PdfDocuments, InvoicePrintLeavesOutMissingCustomerDetails) {
    const PaperDoc d = invoiceDoc(saleRow("credit", 200000, 0), customer(QVariant(), QVariant()),
                                  {saleLine("S", 2, 100000)}, 0);
    PdfProbe pdf(paperLayout(unit(), std::nullopt, d));
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Customer: Bilal Traders")));
    // "Phone" and "Address" would come from the customer, "Ph:" from the unit's header. All of
    // these values are null, and a label must not be printed without its value.
    EXPECT_FALSE(text.contains(QStringLiteral("Phone")));
    EXPECT_FALSE(text.contains(QStringLiteral("Address")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ph:")));
    EXPECT_TRUE(text.contains(QStringLiteral("S: 2")));
}

TEST(PdfDocuments, PaymentReceiptNamesTheAccountAndBalances) {
    struct Case {
        const char* account;
        QString paidBy;
    };
    // The account code decides the wording: 1000 must read Cash and 1010 Bank.
    for (const Case& c : QList<Case>{{"1000", "Cash"}, {"1010", "Bank"}}) {
        // The payment is void, yet the expected balances still take its amount off: 700000 -
        // 250000 = 450000, "Rs 4,500". Voiding does not change the sums on the receipt.
        const Row payment{{QStringLiteral("id"), QStringLiteral("p1")},
                          {QStringLiteral("doc_no"), QStringLiteral("REC-A-00001")},
                          {QStringLiteral("doc_date"), QStringLiteral("2025-04-02")},
                          {QStringLiteral("customer_id"), QStringLiteral("c1")},
                          {QStringLiteral("amount"), qint64(250000)},
                          {QStringLiteral("account_code"), QString::fromUtf8(c.account)},
                          {QStringLiteral("is_void"), qint64(1)},
                          {QStringLiteral("notes"), QVariant()}};
        const PaperDoc d = recoveryDoc(payment, customer(QStringLiteral("0300-1"), QVariant()), 700000);
        EXPECT_EQ(d.title, QStringLiteral("PAYMENT RECEIPT"));
        EXPECT_EQ(d.info, (LabelValues{{"Received from", "Bilal Traders"}, {"Phone", "0300-1"},
                                       {"Paid by", c.paidBy}}));
        EXPECT_EQ(d.totals, (LabelValues{{"Previous balance", "7,000"}, {"Amount received", "Rs 2,500"},
                                         {"New balance", "Rs 4,500"}}));
        EXPECT_EQ(d.signs, QStringList{"Received by"});
        EXPECT_TRUE(d.rows.isEmpty());
    }
}

TEST(PdfDocuments, TransferNoteFoldsSizesAndCountsPieces) {
    const Row transfer{{QStringLiteral("id"), QStringLiteral("t1")},
                       {QStringLiteral("doc_no"), QStringLiteral("STR-A-00001")},
                       {QStringLiteral("doc_date"), QStringLiteral("2025-04-03")},
                       {QStringLiteral("is_void"), qint64(0)},
                       {QStringLiteral("notes"), QStringLiteral("Van 2")}};
    // Transfer lines have no rate, discount or amount, so the document must not depend on those
    // keys.
    auto line = [](const char* size, qint64 qty) {
        return Row{{QStringLiteral("item"), QStringLiteral("Shirt")},
                   {QStringLiteral("color"), QStringLiteral("Blue")},
                   {QStringLiteral("size"), QString::fromUtf8(size)},
                   {QStringLiteral("qty"), qty}};
    };
    const PaperDoc d = transferDoc(transfer, Row{{QStringLiteral("name"), QStringLiteral("Main Godam")}},
                                   Row{{QStringLiteral("name"), QStringLiteral("Mall Outlet")}},
                                   {line("S", 3), line("M", 2)});
    EXPECT_EQ(d.title, QStringLiteral("STOCK TRANSFER (STR)"));
    EXPECT_EQ(d.info, (LabelValues{{"From", "Main Godam"}, {"To", "Mall Outlet"}}));
    EXPECT_EQ(d.rows, (QList<QStringList>{{"Shirt", "Blue", "S: 3   M: 2", "5"}}));
    EXPECT_EQ(d.totals, (LabelValues{{"Total pcs", "5"}}));
    EXPECT_EQ(d.signs, (QStringList{"Sent by", "Received by"}));

    PdfProbe pdf(paperLayout(unit(), std::nullopt, d));
    // The laid-out text pads columns with runs of spaces. Collapsing them lets a needle such as
    // "S: 3 M: 2 5" match across cells, though the cell itself holds three spaces between sizes.
    const QString text = pdf.text().simplified();
    for (const char* s : {"STOCK TRANSFER (STR)", "From: Main Godam", "To: Mall Outlet", "Notes: Van 2",
                          "Item Color Sizes Pcs", "Shirt Blue S: 3 M: 2 5", "Total pcs 5", "Sent by",
                          "Received by"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // "Total pcs" is the last totals line, so it is bold.
    EXPECT_TRUE(pdf.find(QStringLiteral("Total pcs")).bold);
}
