#pragma once
#include "core/print/print_service.h"

#include <QDialog>
#include <QList>
#include <optional>

class AppDb;
class QListWidget;

// The default printer first, then the others by name in plain text order.
QList<PrinterInfo> sortedPrinters(QList<PrinterInfo> printers);

// "Select Receipt Printer": one choice per available printer, in the given
// order, the default printer's name in italics. Choosing one closes the
// dialog with that printer; closing it any other way chooses none.
class ReceiptPrinterDialog : public QDialog {
    Q_OBJECT
public:
    ReceiptPrinterDialog(const QList<PrinterInfo>& printers, QWidget* parent = nullptr);
    const std::optional<PrinterInfo>& chosen() const { return chosen_; }
    QListWidget* list() const { return list_; }

private:
    QList<PrinterInfo> shown_;
    QListWidget* list_ = nullptr;
    std::optional<PrinterInfo> chosen_;
};

// Lets the user choose the receipt printer of this PC: from the listed
// printers when the service can list them, else through the service's own
// chooser. None when nothing was chosen or the asking screen is gone.
// Printers that cannot be listed throw (the caller shows
// "Could not list printers: " and the error).
std::optional<PrinterInfo> chooseReceiptPrinter(QWidget* context, PrintService& service);

// The same, then stores the choice in receipt_printer_url and
// receipt_printer_name; true when a printer was chosen and stored, false
// (settings unchanged) otherwise.
bool pickReceiptPrinter(QWidget* context, AppDb& db, PrintService& service);
