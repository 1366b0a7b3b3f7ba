/*
 * Prints from a real test database and checks what the reading side adds: the order of lines, the
 * lookups of customer, location, shift and unit, and the error when a row is missing. The fixture
 * fills the unit with master data in SetUp(), and sale() adds a bill with its lines. Tests then
 * call receiptPdf, invoicePdf, transferPdf or reportPdf with the database and read the bytes back
 * through PdfProbe. Amounts are stored in hundredths of a rupee.
 */
#include "core/pdf/documents.h"
#include "core/pdf/paper.h"
#include "core/pdf/receipt.h"
#include "core/pdf/report_print.h"
#include "data/app_error.h"
#include "pdf_probe.h"
#include "support/unit_builder.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {

// A unit with one item in two colours and three sizes, an outlet, a
// customer, a till shift of the admin and a counter bill.
class PrintReads : public ::testing::Test {
protected:
    void SetUp() override {
        AppDb& db = *u.db;
        auto& b = *u.b;
        const QString blue = b.color(QStringLiteral("Blue"));
        const QString red = b.color(QStringLiteral("Red"));
        // The number is the size's sort order. It matters because by name L would come before M
        // and S, while the transfer note must list S first.
        const QString s = b.size(QStringLiteral("S"), 1);
        const QString m = b.size(QStringLiteral("M"), 2);
        const QString l = b.size(QStringLiteral("L"), 3);
        const QString shirt = b.item(QStringLiteral("Shirt"));
        // Four variants of one item: three blue sizes and one red. That is enough to tell sorting
        // by colour from sorting by size.
        blueS = b.variant(shirt, s, blue);
        blueM = b.variant(shirt, m, blue);
        blueL = b.variant(shirt, l, blue);
        redS = b.variant(shirt, s, red);
        outlet = b.location(QStringLiteral("Mall Outlet"));
        customer = b.customer(QStringLiteral("Bilal Traders"));
        db.tx([&] {
            // The admin gets a full name here because the receipt prints it as the cashier. The
            // shift below carries the same user id, which links bill and cashier.
            db.update(QStringLiteral("users"), *db.userId(), {{QStringLiteral("full_name"), QStringLiteral("Asma Khan")}});
            shift = db.insert(QStringLiteral("pos_shifts"),
                              {{QStringLiteral("doc_no"), QStringLiteral("TIL-A-00001")},
                               {QStringLiteral("doc_date"), QStringLiteral("2025-01-06")},
                               {QStringLiteral("device_id"), QStringLiteral("dev")},
                               {QStringLiteral("user_id"), *db.userId()},
                               {QStringLiteral("opened_at"), QStringLiteral("2025-01-06T09:00:00.000000Z")}});
        });
    }

    // Each tuple is variant, qty, rate and discount per piece, while the last parameter is a
    // discount on the whole bill. The document number is fixed for "pos" and for all other kinds,
    // so a test that needs two sales of one sort must not expect distinct numbers. Returns the id
    // of the new sales row.
    QString sale(const QString& kind, const QList<std::tuple<QString, qint64, qint64, qint64>>& lines,
                 qint64 discount = 0) {
        AppDb& db = *u.db;
        qint64 subtotal = 0;
        // The line discount comes off each piece: 2 pieces at 120000 less 10000 give 2 x 110000 =
        // 220000. The same formula fills the amount of each line below, so lines and subtotal
        // agree.
        for (const auto& [v, qty, rate, disc] : lines) subtotal += qty * (rate - disc);
        // Header, lines and payment are written in one transaction, and its result is the id that
        // the lambda returns.
        return db.tx([&] {
            // A counter bill has a shift and no customer; other kinds have a customer and no
            // shift. The test for missing rows relies on that lack of a shift.
            const bool pos = kind == QStringLiteral("pos");
            const QString id = db.insert(
                QStringLiteral("sales"),
                {{QStringLiteral("doc_no"), pos ? QStringLiteral("POS-A-00001") : QStringLiteral("SAL-A-00001")},
                 {QStringLiteral("doc_date"), QStringLiteral("2025-01-06")},
                 {QStringLiteral("kind"), kind},
                 {QStringLiteral("customer_id"), pos ? QVariant() : QVariant(customer)},
                 {QStringLiteral("location_id"), outlet},
                 {QStringLiteral("shift_id"), pos ? QVariant(shift) : QVariant()},
                 {QStringLiteral("subtotal"), subtotal},
                 {QStringLiteral("discount"), discount},
                 {QStringLiteral("total"), subtotal - discount},
                 {QStringLiteral("cost"), qint64(0)},
                 {QStringLiteral("tendered"), qint64(0)},
                 {QStringLiteral("change_given"), qint64(0)}});
            for (const auto& [v, qty, rate, disc] : lines)
                db.insert(QStringLiteral("sale_lines"), {{QStringLiteral("doc_id"), id},
                                                         {QStringLiteral("variant_id"), v},
                                                         {QStringLiteral("qty"), qty},
                                                         {QStringLiteral("rate"), rate},
                                                         {QStringLiteral("discount"), disc},
                                                         {QStringLiteral("amount"), qty * (rate - disc)},
                                                         {QStringLiteral("cost"), qint64(0)}});
            // A counter bill is paid in full with one cash payment, which the receipt prints as
            // its "Cash" line. A total of 0 gets no payment row.
            if (pos && subtotal - discount != 0)
                db.insert(QStringLiteral("sale_payments"), {{QStringLiteral("doc_id"), id},
                                                            {QStringLiteral("method"), QStringLiteral("cash")},
                                                            {QStringLiteral("amount"), subtotal - discount}});
            return id;
        });
    }

    // GoogleTest makes a new fixture object for each test, so each one works on its own
    // PostingUnit.
    PostingUnit u;
    QString blueS, blueM, blueL, redS, outlet, customer, shift;
};

}  // namespace

TEST_F(PrintReads, SaleAndTransferLinesComeInPrintedOrder) {
    // The lines are neither in colour nor in size order, so the expected list can come out right
    // just by keeping the order in which they were made.
    const QString id = sale(QStringLiteral("credit"), {{blueM, 1, 1000, 0}, {redS, 2, 1000, 0}, {blueS, 3, 900, 0}});
    QStringList got;
    for (const Row& r : saleLines(*u.db, id))
        got << QStringLiteral("%1 %2 %3 %4 %5").arg(r.text("item"), r.text("color"), r.text("size"),
                                                   r.text("qty"), r.text("amount"));
    // Creation order first (each line was made a tick later).
    EXPECT_EQ(got, (QStringList{"Shirt Blue M 1 1000", "Shirt Red S 2 2000", "Shirt Blue S 3 2700"}));
    // Names and order of the columns are both fixed here. They are the keys that the folding into
    // size rows and the receipt work from.
    EXPECT_EQ(saleLines(*u.db, id).first().keys(),
              (QStringList{"item", "color", "size", "qty", "rate", "discount", "amount"}));

    AppDb& db = *u.db;
    const QString transfer = db.tx([&] {
        const QString t = db.insert(QStringLiteral("transfers"), {{QStringLiteral("doc_no"), QStringLiteral("STR-A-00001")},
                                                                  {QStringLiteral("doc_date"), QStringLiteral("2025-01-06")},
                                                                  {QStringLiteral("from_location_id"), db.godamId()},
                                                                  {QStringLiteral("to_location_id"), outlet}});
        // Inserted as L, red S, blue S, so neither creation order nor its reverse gives the
        // expected Blue S, Blue L, Red S.
        for (const auto& [v, q] : QList<QPair<QString, qint64>>{{blueL, 1}, {redS, 4}, {blueS, 3}})
            db.insert(QStringLiteral("transfer_lines"), {{QStringLiteral("doc_id"), t},
                                                         {QStringLiteral("variant_id"), v},
                                                         {QStringLiteral("qty"), q}});
        return t;
    });
    got.clear();
    for (const Row& r : transferLines(db, transfer))
        got << QStringLiteral("%1 %2 %3").arg(r.text("color"), r.text("size"), r.text("qty"));
    // Item, colour, then the size's sort order.
    EXPECT_EQ(got, (QStringList{"Blue S 3", "Blue L 1", "Red S 4"}));

    // Blue S and L fold into one row of 3 + 1 = 4 pieces, and with the 4 red ones the total is 8.
    // The location names are looked up from the ids in the transfer row.
    PdfProbe pdf(transferPdf(db, db.get(QStringLiteral("transfers"), transfer)));
    const QString text = pdf.text().simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("From: Godam"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("To: Mall Outlet")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shirt Blue S: 3 L: 1 4")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total pcs 8")));
}

TEST_F(PrintReads, ReceiptOfASavedBill) {
    // One line of 2 x (120000 - 10000) = 220000, which must appear as both the net total and the
    // cash paid, "2,200".
    const QString id = sale(QStringLiteral("pos"), {{blueS, 2, 120000, 10000}});
    PdfProbe plain(receiptPdf(*u.db, id, false));
    const QString text = plain.text().simplified();
    for (const char* s : {"Test Unit", "Bill: POS-A-00001", "Cashier: Asma Khan", "Shirt (Blue S)",
                          "NET TOTAL Rs 2,200", "Cash 2,200", "Thank you for shopping with us!"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("DUPLICATE")));

    // The first print had no footer setting and showed the default thanks; once the setting is
    // saved, the next print must use it in place of the default.
    u.db->tx([&] { u.db->setSetting(QStringLiteral("receipt_footer"), QStringLiteral("See you again")); });
    // The last argument marks the print as a duplicate; the sale itself is unchanged.
    const QString again = PdfProbe(receiptPdf(*u.db, id, true)).text();
    EXPECT_TRUE(again.contains(QStringLiteral("DUPLICATE COPY")));
    EXPECT_TRUE(again.contains(QStringLiteral("See you again")));
}

TEST_F(PrintReads, MissingRowsFailBeforeAnyLayout) {
    // This sale exists but has no shift, so printing it as a receipt must fail at the shift, not
    // at the sale.
    const QString credit = sale(QStringLiteral("credit"), {{blueS, 1, 1000, 0}});
    struct Case {
        const char* name;
        // The lambdas capture by reference and run later in the loop, while the fixture and the
        // local sale id are still alive.
        std::function<void()> print;
        QString sentence;
    };
    const QList<Case> cases{
        {"no such sale", [&] { receiptPdf(*u.db, QStringLiteral("nope"), false); },
         QStringLiteral("Record not found (sales).")},
        {"a credit sale has no till shift", [&] { receiptPdf(*u.db, credit, false); },
         QStringLiteral("Record not found (pos_shifts).")},
        {"invoice of a vanished customer",
         [&] {
             // Changes a local row, not the database, to point at a customer that does not exist.
             // invoicePdf must take the customer id from the row it is given.
             Row s = u.db->get(QStringLiteral("sales"), credit);
             s.set(QStringLiteral("customer_id"), QStringLiteral("gone"));
             invoicePdf(*u.db, s, 0);
         },
         QStringLiteral("Record not found (customers).")},
        {"transfer to a vanished location",
         [&] {
             // The row is made by hand and never saved. The first location exists and the second
             // does not, so the error has to come from the lookup of the receiving side.
             transferPdf(*u.db, Row{{QStringLiteral("id"), QStringLiteral("t")},
                                    {QStringLiteral("from_location_id"), outlet},
                                    {QStringLiteral("to_location_id"), QStringLiteral("gone")}});
         },
         QStringLiteral("Record not found (locations).")},
    };
    for (const Case& c : cases) {
        try {
            c.print();
            // Reached just when the print returned normally. It records the failure without ending
            // the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AppError& e) {
            // The message names the table, which tells the cases apart: a receipt that failed at
            // the wrong lookup would give another sentence.
            EXPECT_EQ(e.message(), c.sentence) << c.name;
        }
    }
}

TEST_F(PrintReads, InvoiceAndReportPrintTheUnitRow) {
    // Lines of 200000 and 300000 make 500000; less the bill discount of 50000 that is 450000. With
    // the previous balance of 150000 the new one is 600000, "Rs 6,000".
    const QString id = sale(QStringLiteral("credit"), {{blueS, 2, 100000, 0}, {blueM, 3, 100000, 0}}, 50000);
    // The previous balance is handed in by the caller, so invoicePdf does not have to find it
    // among the customer's postings.
    PdfProbe invoice(invoicePdf(*u.db, u.db->get(QStringLiteral("sales"), id), 150000));
    const QString text = invoice.text().simplified();
    for (const char* s : {"Test Unit", "INVOICE", "SAL-A-00001", "06-Jan-2025", "Customer: Bilal Traders",
                          "Shirt Blue S: 2 M: 3 5 1,000 5,000", "Subtotal 5,000", "Discount -500",
                          "Total Rs 4,500", "Previous balance 1,500", "New balance Rs 6,000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    // Even with empty report data the page must carry its title and the unit's name, which is read
    // from the database.
    const QString report = PdfProbe(reportPdf(*u.db, QStringLiteral("DAYBOOK"), QStringLiteral("06-Jan-2025"),
                                              RepData{}))
                               .text();
    EXPECT_TRUE(report.contains(QStringLiteral("Test Unit")));
    EXPECT_TRUE(report.contains(QStringLiteral("DAYBOOK")));
}
