/*
 * Runs the printer choice and, when it yields a printer, writes its id and name as two settings
 * inside one db.tx call.
 */
#include "core/print/receipt_printer.h"
#include "data/app_db.h"

bool pickReceiptPrinter(QWidget* context, AppDb& db, PrintService& service) {
    const std::optional<PrinterInfo> chosen = chooseReceiptPrinter(context, service);
    if (!chosen) return false;
    db.tx([&] {
        db.setSetting(QStringLiteral("receipt_printer_url"), chosen->id);
        db.setSetting(QStringLiteral("receipt_printer_name"), chosen->name);
    });
    return true;
}
