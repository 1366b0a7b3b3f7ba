/*
 * Gathers the rows for each print and passes them to a layout that gives the PDF bytes. Invoices,
 * recoveries and transfers become a PaperDoc and share paperPdf, which adds the unit row and the
 * fonts; receipts and reports go to layouts of their own. Errors from a read pass through to the
 * caller before any layout starts.
 */
#include "core/pdf/paper.h"
#include "core/pdf/receipt.h"
#include "core/pdf/documents.h"
#include "core/pdf/report_print.h"
#include "core/pdf/background_layout.h"
#include "core/format.h"
#include "data/app_db.h"

#include <stdexcept>

// The thin layer between the prints and the store: every read a print needs
// happens here, then the pure layouts take over.

namespace printing {

Row _unit(AppDb& db) {
    // With several units the oldest is used, and rowid settles equal times, so the heading does
    // not change between prints.
    const OptRow row = db.first(QStringLiteral(
        "SELECT * FROM units ORDER BY created_at, rowid LIMIT 1"));
    if (!row) throw std::runtime_error("The unit row is missing.");
    return *row;
}

Rows saleLines(AppDb& db, const QString& saleId) {
    // The aliases are the keys that _sizeRows and receiptLayout read, so they must change
    // together. The inner joins leave out a line whose variant, item, colour or size row is gone.
    // Sizes follow sort_order rather than their names, and rowid makes the order of equal lines
    // fixed.
    return db.query(QStringLiteral(
        "SELECT i.name AS item, c.name AS color, s.name AS size, l.qty, l.rate, l.discount, l.amount "
        "FROM sale_lines l JOIN variants v ON v.id = l.variant_id "
        "JOIN items i ON i.id = v.item_id JOIN colors c ON c.id = v.color_id "
        "JOIN sizes s ON s.id = v.size_id WHERE l.doc_id = ? "
        "ORDER BY l.created_at, i.name, c.name, s.sort_order, l.rowid"),
                    {saleId});
}

Rows transferLines(AppDb& db, const QString& transferId) {
    // No rate is selected, so _sizeRows groups these lines by item and colour alone. Time of entry
    // plays no part in the order, unlike on a sale.
    return db.query(QStringLiteral(
        "SELECT i.name AS item, c.name AS color, s.name AS size, l.qty "
        "FROM transfer_lines l JOIN variants v ON v.id = l.variant_id "
        "JOIN items i ON i.id = v.item_id JOIN colors c ON c.id = v.color_id "
        "JOIN sizes s ON s.id = v.size_id WHERE l.doc_id = ? "
        "ORDER BY i.name, c.name, s.sort_order, l.rowid"),
                    {transferId});
}

QByteArray paperPdf(AppDb& db, const PaperDoc& d) {
    const Row unit = _unit(db);
    return paperLayout(unit, _theme(), d);
}

QByteArray receiptPdf(AppDb& db, const QString& saleId, bool duplicate) {
    ReceiptData d;
    d.sale = db.get(QStringLiteral("sales"), saleId);
    // Each read needs the row before it: the sale names the shift, and the shift names the user
    // who is printed as cashier.
    const Row shift = db.get(QStringLiteral("pos_shifts"), d.sale.text(QStringLiteral("shift_id")));
    const Row user = db.get(QStringLiteral("users"), shift.text(QStringLiteral("user_id")));
    d.cashier = user.text(QStringLiteral("full_name"));
    d.lines = saleLines(db, saleId);
    d.payments = db.query(QStringLiteral("SELECT method, amount FROM sale_payments "
                                         "WHERE doc_id = ? ORDER BY created_at, rowid"),
                          {saleId});
    d.unit = _unit(db);
    // May come back without a value; receiptLayout then puts in its default text.
    d.footer = db.setting(QStringLiteral("receipt_footer"));
    d.duplicate = duplicate;
    return receiptLayout(d, _theme());
}

// The sale row comes from the caller and must hold id and customer_id. The previous balance is
// passed on as given, not worked out here.
QByteArray invoicePdf(AppDb& db, const Row& sale, qint64 previousBalance) {
    const Row customer = db.get(QStringLiteral("customers"), sale.text(QStringLiteral("customer_id")));
    const Rows lines = saleLines(db, sale.text(QStringLiteral("id")));
    return paperPdf(db, invoiceDoc(sale, customer, lines, previousBalance));
}

QByteArray recoveryPdf(AppDb& db, const Row& payment, qint64 previousBalance) {
    const Row customer = db.get(QStringLiteral("customers"), payment.text(QStringLiteral("customer_id")));
    return paperPdf(db, recoveryDoc(payment, customer, previousBalance));
}

QByteArray transferPdf(AppDb& db, const Row& transfer) {
    const Row from = db.get(QStringLiteral("locations"), transfer.text(QStringLiteral("from_location_id")));
    const Row to = db.get(QStringLiteral("locations"), transfer.text(QStringLiteral("to_location_id")));
    const Rows lines = transferLines(db, transfer.text(QStringLiteral("id")));
    return paperPdf(db, transferDoc(transfer, from, to, lines));
}

QByteArray reportPdf(AppDb& db, const QString& title, const QString& subtitle, const RepData& data) {
    const Row unit = _unit(db);
    return reportLayout(unit, _theme(), title, subtitle, data, today());
}

std::optional<QByteArray> reportPdfBesideTheLoop(QWidget* parent, AppDb& db, const QString& title,
                                                 const QString& subtitle, const RepData& data) {
    // Unit row, fonts and date are all fetched before the layout is started, so the work below
    // needs no access to the store.
    const Row unit = _unit(db);
    const std::optional<PdfFonts> fonts = _theme();
    const QString printedOn = today();
    // Captures by value: the layout works on its own copies of title, subtitle and data, and db is
    // not captured. Using db inside would carry store access into the running layout.
    return layOutBesideTheLoop(parent, [=](LayoutProgress& progress) {
        return reportLayout(unit, fonts, title, subtitle, data, printedOn, &progress);
    });
}

}  // namespace printing
