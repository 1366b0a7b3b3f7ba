/*
 * Turns one list row of a saved document into detail sections for the screen or into a printed
 * copy. The detail builders look up the lines by the row's id and pair the result with a column
 * list, whose keys have to match the names the query returns. The prints finish the whole PDF
 * before they call sendDocToPrinter, so an exception while building it leaves nothing sent. Prints
 * that state a balance fetch it first, because the PDF call takes it as an argument.
 */
#include "doc_details.h"

#include "core/app.h"
#include "core/pdf/documents.h"
#include "core/pdf/paper.h"
#include "core/pdf/receipt.h"
#include "core/print/doc_print.h"
#include "data/reports.h"

namespace {

// The key names a column of the section's rows. Text is the default kind, so a quantity or money
// column has to state its own.
DocCol col(const char* key, const char* label, C kind = C::text) {
    return DocCol{QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

QString idOf(const Row& row) { return row.text(QStringLiteral("id")); }

}  // namespace

// --- details -------------------------------------------------------------

QList<DetailSection> purchaseDetails(App& app, const Row& row) {
    // The lines in the order they were saved; rowid breaks a tie of
    // creation times.
    const Rows lines = app.db().query(
        QStringLiteral("SELECT m.name AS material, c.name AS color, l.qty, m.uom, l.rate, l.amount "
                       "FROM purchase_lines l JOIN materials m ON m.id = l.material_id "
                       "LEFT JOIN colors c ON c.id = l.color_id "
                       "WHERE l.doc_id = ? ORDER BY l.created_at, l.rowid"),
        {idOf(row)});
    // Colors are LEFT JOINed, so a line without a color stays in the list with a NULL color; an
    // inner join would drop it.
    return {{QStringLiteral("Materials"),
             {col("material", "Material"), col("color", "Color"), col("qty", "Qty", C::qty), col("uom", "Unit"),
              col("rate", "Rate", C::money), col("amount", "Amount", C::money)},
             lines}};
}

// A cost of 1000 over 3 pieces gives a per_pc of 333, so per_pc times qty can fall short of the
// cost. 5 bundles of 12 read "5 x 12", and a line without bundles gets an empty text.
QList<DetailSection> productionDetails(App& app, const Row& row) {
    // The cost per piece is whole paisa, cut toward zero (integer division).
    const Rows pieces = app.db().query(
        QStringLiteral("SELECT i.name AS item, c.name AS color, s.name AS size, l.qty, l.rate, l.wages, "
                       "l.cost / l.qty AS per_pc, "
                       "CASE WHEN l.bundles IS NULL THEN '' ELSE l.bundles || ' x ' || l.pcs_per_bundle END AS bundle "
                       "FROM production_lines l JOIN variants v ON v.id = l.variant_id "
                       "JOIN items i ON i.id = v.item_id JOIN colors c ON c.id = v.color_id "
                       "JOIN sizes s ON s.id = v.size_id "
                       "WHERE l.doc_id = ? ORDER BY i.name, c.name, s.sort_order, l.rowid"),
        {idOf(row)});
    // A query of its own, because materials belong to the document and not to a piece line. Joined
    // to the lines, 3 pieces and 4 materials would give 12 rows.
    const Rows materials = app.db().query(
        QStringLiteral("SELECT m.name AS material, c.name AS color, x.recipe_qty, x.used_qty, m.uom, x.value "
                       "FROM production_materials x JOIN materials m ON m.id = x.material_id "
                       "LEFT JOIN colors c ON c.id = x.color_id "
                       "WHERE x.doc_id = ? ORDER BY m.name, x.rowid"),
        {idOf(row)});
    return {{QStringLiteral("Pieces"),
             {col("item", "Item"), col("color", "Color"), col("size", "Size"), col("bundle", "Bundles"),
              col("qty", "Pcs", C::qty), col("rate", "Rate", C::money), col("wages", "Wages", C::money),
              col("per_pc", "Cost / pc", C::money)},
             pieces},
            {QStringLiteral("Material used"),
             {col("material", "Material"), col("color", "Color"), col("recipe_qty", "By Recipe", C::qty),
              col("used_qty", "Used", C::qty), col("uom", "Unit"), col("value", "Value", C::money)},
             materials}};
}

// There is no SELECT here: the keys must follow the column names that printing::saleLines returns.
QList<DetailSection> saleDetails(App& app, const Row& row) {
    return {{QStringLiteral("Items"),
             {col("item", "Item"), col("color", "Color"), col("size", "Size"), col("qty", "Pcs", C::qty),
              col("rate", "Rate", C::money), col("discount", "Disc / pc", C::money),
              col("amount", "Amount", C::money)},
             printing::saleLines(app.db(), idOf(row))}};
}

QList<DetailSection> transferDetails(App& app, const Row& row) {
    return {{QStringLiteral("Pieces"),
             {col("item", "Item"), col("color", "Color"), col("size", "Size"), col("qty", "Pcs", C::qty)},
             printing::transferLines(app.db(), idOf(row))}};
}

// --- prints --------------------------------------------------------------

void printReceiptCopy(App& app, const Row& row) {
    const QByteArray pdf = printing::receiptPdf(app.db(), idOf(row), true);
    sendDocToPrinter(app, pdf, QStringLiteral("Receipt ") + row.text(QStringLiteral("doc_no")), true);
}

// The balance is asked for at each print, with the row itself passed beside the customer's id.
void printInvoice(App& app, const Row& row) {
    const qint64 before = app.reports().balanceBefore(row.text(QStringLiteral("customer_id")), row);
    const QByteArray pdf = printing::invoicePdf(app.db(), row, before);
    sendDocToPrinter(app, pdf, row.text(QStringLiteral("doc_no")), false);
}

void printRecovery(App& app, const Row& row) {
    const qint64 before = app.reports().balanceBefore(row.text(QStringLiteral("customer_id")), row);
    const QByteArray pdf = printing::recoveryPdf(app.db(), row, before);
    sendDocToPrinter(app, pdf, row.text(QStringLiteral("doc_no")), false);
}

// A transfer has no customer, so no balance is fetched.
void printTransferNote(App& app, const Row& row) {
    const QByteArray pdf = printing::transferPdf(app.db(), row);
    sendDocToPrinter(app, pdf, row.text(QStringLiteral("doc_no")), false);
}
