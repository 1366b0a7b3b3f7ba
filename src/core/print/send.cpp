/*
 * Routes a finished PDF: a receipt with a non-empty url goes directly to that printer, anything
 * else to the print dialog. The receipt flag alone decides the format on both paths.
 */
#include "send.h"

void sendToPrinter(const ReceiptPrinterChoice& choice, PrintService& service, QWidget* parent,
                   const QByteArray& pdf, const QString& jobName, bool receipt) {
    const PrintFormat format = receipt ? PrintFormat::roll80 : PrintFormat::a4;
    if (receipt && choice.url && !choice.url->isEmpty()) {
        PrinterInfo printer;
        printer.id = *choice.url;
        printer.name = choice.name && !choice.name->isEmpty() ? *choice.name : *choice.url;
        service.printTo(printer, pdf, jobName, format);
        return;
    }
    service.printWithDialog(parent, pdf, jobName, format);
}
