#pragma once
#include "doc_kinds.h"

#include <QByteArray>
#include <QList>
#include <QString>

class App;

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
