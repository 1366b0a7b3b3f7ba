#pragma once
#include "core/print/print_service.h"

#include <QByteArray>
#include <QString>
#include <optional>

class AppDb;
class QWidget;

// The receipt printer chosen on this PC: the local settings
// receipt_printer_url and receipt_printer_name.
struct ReceiptPrinterChoice {
    std::optional<QString> url;
    std::optional<QString> name;
    static ReceiptPrinterChoice of(AppDb& db);
};

// Every print of the system leaves through here. A counter receipt goes
// straight to the receipt printer chosen on this PC (named by its stored
// name or else by its identifier), on the 80 mm roll, without a dialog;
// everything else, and receipts on a PC without a chosen printer, opens the
// system print dialog (the roll for a receipt, A4 otherwise). Failures of
// the print service reach the caller.
void sendToPrinter(AppDb& db, PrintService& service, QWidget* parent, const QByteArray& pdf,
                   const QString& jobName, bool receipt = false);
void sendToPrinter(const ReceiptPrinterChoice& choice, PrintService& service, QWidget* parent,
                   const QByteArray& pdf, const QString& jobName, bool receipt = false);
