#pragma once
#include "doc_kinds.h"

#include <QByteArray>
#include <QList>
#include <QString>

class App;
class PrintService;

// The lines of saved documents as detail sections, and the prints that the
// document lists offer. Each builder reads at once and returns finished
// sections; each print builds the PDF and hands it to the print service,
// passing every failure to the caller.

// "Materials": material, color, qty, unit, rate, amount, in saved order.
QList<DetailSection> purchaseDetails(App& app, const Row& row);
// "Pieces" and "Material used" of a cutting or stitching document.
QList<DetailSection> productionDetails(App& app, const Row& row);
// "Items" of a credit sale, sale return or counter bill.
QList<DetailSection> saleDetails(App& app, const Row& row);
// "Pieces" of a stock transfer.
QList<DetailSection> transferDetails(App& app, const Row& row);

// A duplicate of the counter bill's receipt, as "Receipt <doc_no>".
void printReceiptCopy(App& app, const Row& row);
// The invoice or sale-return note of a credit sale, with the customer's
// previous and new balance.
void printInvoice(App& app, const Row& row);
// The payment receipt of a recovery.
void printRecovery(App& app, const Row& row);
// The stock-transfer note.
void printTransferNote(App& app, const Row& row);

// The print service that document prints go through: the system's own
// unless one was set (tests set a fake). Not owned; nullptr restores the
// system's.
PrintService& docPrintService();
void setDocPrintService(PrintService* service);

// Hands a PDF to the document print service: a receipt straight to this
// PC's receipt printer when one is chosen, else through the print dialog
// (over the host's window when there is one).
void sendDocToPrinter(App& app, const QByteArray& pdf, const QString& jobName, bool receipt);
