/*
 * Checks where a finished PDF is sent: straight to a printer or to the print dialog. sendToPrinter
 * takes the route from the receipt flag and the stored printer choice, given either directly or
 * through the database, and hands the bytes to the print service. FakePrintService records each
 * job with its route, format, printer and parent window, and the tests read those records.
 */
#include "core/pdf/receipt.h"
#include "core/print/send.h"
#include "support/fake_print_service.h"
#include "support/temp_db.h"
#include "data/app_error.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

QByteArray someReceipt() {
    printing::ReceiptData d;
    d.unit = Row{{QStringLiteral("name"), QStringLiteral("Sunrise Stitching")}};
    d.sale = Row{{QStringLiteral("doc_no"), QStringLiteral("POS-A-00007")},
                 {QStringLiteral("doc_date"), QStringLiteral("2025-03-07")},
                 {QStringLiteral("total"), qint64(0)}};
    return printing::receiptLayout(d, std::nullopt);
}

}  // namespace

TEST(PrintSend, ReceiptsGoStraightToTheChosenPrinterEverythingElseToTheDialog) {
    const QByteArray pdf = someReceipt();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QWidget window;
    // One call and the job it has to produce. The printer is compared for direct jobs only and the
    // parent window for dialog jobs only, so dialog cases leave printer empty.
    struct Case {
        const char* name;
        ReceiptPrinterChoice choice;
        bool receipt;
        QString job;
        bool direct;
        PrintFormat format;
        PrinterInfo printer;
    };
    // Going direct takes both a receipt and a chosen identifier. The format follows the receipt
    // flag alone: a receipt without a printer goes to the dialog and is still roll80, while an
    // invoice is a4 even where a receipt printer is set. A missing name is filled from the
    // identifier, so "Thermal" without a name is expected as "Thermal" twice.
    const QList<Case> cases{
        {"receipt with a chosen printer", {QStringLiteral("Thermal/80"), QStringLiteral("Counter Printer")},
         true, QStringLiteral("Receipt POS-A-00007"), true, PrintFormat::roll80,
         {QStringLiteral("Thermal/80"), QStringLiteral("Counter Printer"), false, true}},
        {"receipt printer without its name is named by its identifier",
         {QStringLiteral("Thermal"), std::nullopt}, true, QStringLiteral("Receipt POS-A-00008"), true,
         PrintFormat::roll80, {QStringLiteral("Thermal"), QStringLiteral("Thermal"), false, true}},
        {"receipt on a PC without a chosen printer", {std::nullopt, std::nullopt}, true,
         QStringLiteral("Receipt POS-A-00009"), false, PrintFormat::roll80, {}},
        {"an invoice never uses the receipt printer", {QStringLiteral("Thermal"), QStringLiteral("T")}, false,
         QStringLiteral("SAL-A-00003"), false, PrintFormat::a4, {}},
        {"a report print", {QStringLiteral("Thermal"), QStringLiteral("T")}, false,
         QStringLiteral("Item Wise Sale"), false, PrintFormat::a4, {}},
        {"a daybook print", {std::nullopt, std::nullopt}, false, QStringLiteral("Daybook 2025-03-07"), false,
         PrintFormat::a4, {}},
    };
    for (const Case& c : cases) {
        // A new fake for each case, so that exactly one recorded job means this call sent once.
        FakePrintService fake;
        sendToPrinter(c.choice, fake, &window, pdf, c.job, c.receipt);
        ASSERT_EQ(fake.jobs.size(), 1) << c.name;
        const auto& job = fake.jobs.first();
        EXPECT_EQ(job.pdf, pdf) << c.name;  // the bytes, unchanged
        EXPECT_EQ(job.name, c.job) << c.name;
        EXPECT_EQ(job.direct, c.direct) << c.name;
        EXPECT_EQ(job.format, c.format) << c.name;
        if (c.direct) {
            EXPECT_EQ(job.printer, c.printer) << c.name;
        } else {
            EXPECT_EQ(job.parent, &window) << c.name;
        }
    }
}

TEST(PrintSend, AFailingReceiptPrinterReachesTheCaller) {
    FakePrintService fake;
    // Makes the fake refuse direct jobs. The same text has to arrive unchanged in the AppError
    // that the caller catches.
    fake.directError = QStringLiteral("The printer Thermal is not available.");
    try {
        sendToPrinter(ReceiptPrinterChoice{QStringLiteral("Thermal"), std::nullopt}, fake, nullptr,
                      someReceipt(), QStringLiteral("Receipt POS-A-00007"), true);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The printer Thermal is not available."));
    }
    EXPECT_TRUE(fake.jobs.isEmpty());  // no fallback to the dialog or a file
}

TEST(PrintSend, ReadsTheReceiptPrinterFromTheLocalSettings) {
    TempDb db;
    FakePrintService fake;
    const QByteArray pdf = someReceipt();
    // Nothing is stored yet, so this receipt takes the way through the dialog and becomes jobs[0].
    sendToPrinter(*db, fake, nullptr, pdf, QStringLiteral("Receipt POS-A-00001"), true);
    db->tx([&] {
        db->setSetting(QStringLiteral("receipt_printer_url"), QStringLiteral("Thermal"));
        db->setSetting(QStringLiteral("receipt_printer_name"), QStringLiteral("Counter Printer"));
    });
    // The same call after the settings were written goes direct. The choice is thus read anew for
    // each job, and a change takes effect without a restart.
    sendToPrinter(*db, fake, nullptr, pdf, QStringLiteral("Receipt POS-A-00002"), true);
    // Stops the test if a job is missing, since the lines below index both.
    ASSERT_EQ(fake.jobs.size(), 2);
    EXPECT_FALSE(fake.jobs[0].direct);
    EXPECT_TRUE(fake.jobs[1].direct);
    EXPECT_EQ(fake.jobs[1].printer.id, QStringLiteral("Thermal"));
    EXPECT_EQ(fake.jobs[1].printer.name, QStringLiteral("Counter Printer"));
}
