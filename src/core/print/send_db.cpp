/*
 * Reads the receipt printer settings on every call and passes them to the sendToPrinter overload
 * that takes a ReceiptPrinterChoice, where the route is decided.
 */
#include "core/print/send.h"
#include "data/app_db.h"

// The reads of the local settings that printing needs.

ReceiptPrinterChoice ReceiptPrinterChoice::of(AppDb& db) {
    return {db.setting(QStringLiteral("receipt_printer_url")),
            db.setting(QStringLiteral("receipt_printer_name"))};
}

void sendToPrinter(AppDb& db, PrintService& service, QWidget* parent, const QByteArray& pdf,
                   const QString& jobName, bool receipt) {
    sendToPrinter(ReceiptPrinterChoice::of(db), service, parent, pdf, jobName, receipt);
}
