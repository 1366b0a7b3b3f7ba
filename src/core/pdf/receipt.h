#pragma once
#include "core/pdf/fonts.h"
#include "data/row.h"

#include <QByteArray>
#include <QString>
#include <optional>

class AppDb;

namespace printing {

// What the receipt of one counter bill prints.
struct ReceiptData {
    Row unit;      // name, address, phone
    Row sale;      // doc_no, doc_date, created_at, is_void, walkin_name, walkin_phone,
                   // total, tendered, change_given
    QString cashier;               // the till shift's user's full name
    Rows lines;                    // saleLines of the sale
    Rows payments;                 // method, amount; in recorded order
    std::optional<QString> footer;  // the receipt_footer setting
    bool duplicate = false;
};

// The default footer when the PC has none.
inline const QString kReceiptFooter = QStringLiteral("Thank you for shopping with us!");

// One page of the 80 mm roll whose height follows the content.
QByteArray receiptLayout(const ReceiptData& d, const std::optional<PdfFonts>& fonts);
// Reads the bill, its till shift and cashier, lines, payments and the footer
// setting, then lays it out. A missing sale, shift or user is the store's
// "Record not found" error.
QByteArray receiptPdf(AppDb& db, const QString& saleId, bool duplicate);

}  // namespace printing
