/*
 * Turns the rows of a sale, a payment or a stock transfer into a PaperDoc: title, info pairs,
 * table, totals and signature captions. Nothing here reads the database or draws; the caller
 * passes in the rows and, for customers, the balance before the document. The new balance is
 * worked out from that earlier balance, so passing one that already includes the document would
 * count it twice.
 */
#include "documents.h"

#include "data/accounts.h"
#include "core/format.h"

namespace printing {

namespace {

// A null column prints as a blank, so a customer without a phone or address still gets the info
// line.
QString textOrEmpty(const Row& r, const QString& key) {
    return r.isNull(key) ? QString() : r.text(key);
}

}  // namespace

PaperDoc invoiceDoc(const Row& sale, const Row& customer, const Rows& lines, qint64 previousBalance) {
    const bool isReturn = sale.text(QStringLiteral("kind")) == QStringLiteral("return");
    PaperDoc d;
    d.doc = sale;
    d.title = isReturn ? QStringLiteral("SALE RETURN") : QStringLiteral("INVOICE");
    d.info = {{QStringLiteral("Customer"), textOrEmpty(customer, QStringLiteral("name"))},
              {QStringLiteral("Phone"), textOrEmpty(customer, QStringLiteral("phone"))},
              {QStringLiteral("Address"), textOrEmpty(customer, QStringLiteral("address"))}};
    d.head = {QStringLiteral("Item"), QStringLiteral("Color"), QStringLiteral("Sizes"),
              QStringLiteral("Pcs"), QStringLiteral("Rate"), QStringLiteral("Amount")};
    d.rows = _sizeRows(lines, true);
    // Counts the leading Item, Color and Sizes headings, so it has to follow a change in head.
    d.textColumns = 3;
    const qint64 discount = sale.integer(QStringLiteral("discount"));
    const qint64 total = sale.integer(QStringLiteral("total"));
    // Without a discount the subtotal would equal what Total is meant to show, so both extra lines
    // are left out.
    if (discount != 0) {
        d.totals << qMakePair(QStringLiteral("Subtotal"), money(sale.integer(QStringLiteral("subtotal"))));
        d.totals << qMakePair(QStringLiteral("Discount"), QStringLiteral("-") + money(discount));
    }
    d.totals << qMakePair(QStringLiteral("Total"), QStringLiteral("Rs ") + money(total));
    d.totals << qMakePair(QStringLiteral("Previous balance"), money(previousBalance));
    // A sale adds to what the customer owes and a return takes off: with 500 before and a total of
    // 200, an invoice gives 700 and a return 300.
    d.totals << qMakePair(QStringLiteral("New balance"),
                          QStringLiteral("Rs ") +
                              money(isReturn ? previousBalance - total : previousBalance + total));
    return d;
}

// A receipt has no item table, so head and rows keep their defaults. An account code other than
// cash is printed as Bank.
PaperDoc recoveryDoc(const Row& payment, const Row& customer, qint64 previousBalance) {
    PaperDoc d;
    d.doc = payment;
    d.title = QStringLiteral("PAYMENT RECEIPT");
    d.info = {{QStringLiteral("Received from"), textOrEmpty(customer, QStringLiteral("name"))},
              {QStringLiteral("Phone"), textOrEmpty(customer, QStringLiteral("phone"))},
              {QStringLiteral("Paid by"),
               payment.text(QStringLiteral("account_code")) == account::kCash
                   ? QStringLiteral("Cash")
                   : QStringLiteral("Bank")}};
    const qint64 amount = payment.integer(QStringLiteral("amount"));
    // An overpayment takes the balance below zero: 300 before and 500 received gives -200.
    d.totals = {{QStringLiteral("Previous balance"), money(previousBalance)},
                {QStringLiteral("Amount received"), QStringLiteral("Rs ") + money(amount)},
                {QStringLiteral("New balance"), QStringLiteral("Rs ") + money(previousBalance - amount)}};
    d.signs = {QStringLiteral("Received by")};
    return d;
}

PaperDoc transferDoc(const Row& transfer, const Row& from, const Row& to, const Rows& lines) {
    PaperDoc d;
    d.doc = transfer;
    d.title = QStringLiteral("STOCK TRANSFER (STR)");
    d.info = {{QStringLiteral("From"), textOrEmpty(from, QStringLiteral("name"))},
              {QStringLiteral("To"), textOrEmpty(to, QStringLiteral("name"))}};
    d.head = {QStringLiteral("Item"), QStringLiteral("Color"), QStringLiteral("Sizes"), QStringLiteral("Pcs")};
    d.rows = _sizeRows(lines, false);
    d.textColumns = 3;
    double pieces = 0;
    for (const Row& l : lines) pieces += l.real(QStringLiteral("qty"));
    d.totals = {{QStringLiteral("Total pcs"), qtyText(pieces)}};
    d.signs = {QStringLiteral("Sent by"), QStringLiteral("Received by")};
    return d;
}

}  // namespace printing
