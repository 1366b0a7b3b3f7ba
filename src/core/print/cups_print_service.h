#pragma once
#include "core/print/print_service.h"

// The print service of this system: printers listed and jobs sent through
// libcups (the PDF bytes unchanged, as application/pdf), and the Qt print
// dialog for choosing a printer. A printer is identified by its CUPS
// destination name, with "/instance" for an instance.
class CupsPrintService : public PrintService {
public:
    bool canListPrinters() const override { return true; }
    QList<PrinterInfo> printers() override;
    void printTo(const PrinterInfo& printer, const QByteArray& pdf, const QString& jobName,
                 PrintFormat format) override;
    void printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                         PrintFormat format) override;
    std::optional<PrinterInfo> choosePrinter(QWidget* parent) override;

    // Sends with a number of copies (the print dialog's choice).
    void printCopies(const PrinterInfo& printer, const QByteArray& pdf, const QString& jobName,
                     int copies);
};
