#pragma once
#include "core/pdf/paper.h"

#include <QByteArray>

class AppDb;

namespace printing {

// What the A4 documents hand to the document frame. The previous balance is
// the customer's receivable balance before the document (the report
// queries' balanceBefore), which the caller reads.
PaperDoc invoiceDoc(const Row& sale, const Row& customer, const Rows& lines, qint64 previousBalance);
PaperDoc recoveryDoc(const Row& payment, const Row& customer, qint64 previousBalance);
PaperDoc transferDoc(const Row& transfer, const Row& from, const Row& to, const Rows& lines);

// The same documents as PDF bytes, reading the customer or the locations,
// the lines, the unit row and the fonts. A missing customer or location is
// the store's "Record not found" error.
QByteArray invoicePdf(AppDb& db, const Row& sale, qint64 previousBalance);
QByteArray recoveryPdf(AppDb& db, const Row& payment, qint64 previousBalance);
QByteArray transferPdf(AppDb& db, const Row& transfer);

}  // namespace printing
