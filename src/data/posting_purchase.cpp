// Material purchases (credit and cash) and purchase returns.
#include "factory.h"

#include "accounts.h"
#include "clock.h"
#include "document_kinds.h"
#include "numbers.h"
#include "validation.h"

#include <cmath>

namespace {
QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }
}  // namespace

// Keeps two sums apart: total is what the bill says at its rates, stockTotal is the value by which
// the material stock changes. They are equal for purchases but may differ for returns.
QString Factory::purchase(const PurchaseArgs& a) {
    return db_.tx([&] {
        _allow(QStringLiteral("PURCHASE"), a.docNo);
        const QString enter = QStringLiteral("Enter quantity and rate.");
        if (a.lines.isEmpty()) throw AppError(enter);
        qint64 total = 0;
        for (const auto& l : a.lines) {
            // The test is on the rounded quantity, so one that rounds to 0 is refused, and the
            // negated form also refuses a value that is not a number.
            if (!(q3(l.qty) > 0) || !limits::isQty(l.qty)) throw AppError(enter);
            limits::checkAmount(l.rate, enter);
            // Uses the same rounded quantity as the line rows below, so the total on the header
            // equals the sum of the line amounts.
            total = limits::addAmount(total, limits::amountOf(l.rate, q3(l.qty)));
        }
        if (a.kind != QLatin1String("credit") && a.kind != QLatin1String("cash") &&
            a.kind != QLatin1String("return"))
            throw AppError(QStringLiteral("Unknown purchase type: ") + a.kind);
        limits::checkDate(a.date);
        const bool isReturn = a.kind == QLatin1String("return");
        // A cash purchase may go without a supplier, since nothing stays owed. The other two kinds
        // post to a supplier's balance and need one.
        if (a.kind != QLatin1String("cash") && !a.supplierId)
            throw AppError(QStringLiteral("Select a supplier."));
        if (a.supplierId) db_.get(QStringLiteral("suppliers"), *a.supplierId);

        const QString id = newId();
        const QString docNo =
            a.docNo ? *a.docNo : db_.nextDocNo(docKindFor(QStringLiteral("purchases"), a.kind).prefix);
        const QString godam = db_.godamId();
        const QString src = QStringLiteral("purchases");

        qint64 stockTotal = 0;
        QList<Row> lineRows;
        for (const auto& l : a.lines) {
            const Row material = db_.get(QStringLiteral("materials"), l.materialId);
            std::optional<QString> color;
            // A material with colours must have one, as stock is kept per colour. For the others a
            // colour given on the line is dropped, so it cannot split their stock.
            if (material.integer(QStringLiteral("has_color")) == 1) {
                if (!l.colorId)
                    throw AppError(QStringLiteral("Select a color for \"") +
                                   material.text(QStringLiteral("name")) + QStringLiteral("\"."));
                color = l.colorId;
                db_.get(QStringLiteral("colors"), *color);
            }
            const double qty = q3(l.qty);
            const qint64 amount = limits::amountOf(l.rate, qty);
            const StockKey key{.color = color, .location = godam, .material = l.materialId,
                               .stock = QStringLiteral("material")};
            // Returned goods leave at the value _out gives, not at the rate on the bill. The line
            // row still records the billed amount.
            if (isReturn)
                stockTotal += _out(key, qty, a.date, src, id);
            else {
                _in(key, qty, amount, a.date, src, id);
                stockTotal += amount;
            }
            lineRows << Row{{QStringLiteral("doc_id"), id},
                            {QStringLiteral("material_id"), l.materialId},
                            {QStringLiteral("color_id"), opt(color)},
                            {QStringLiteral("qty"), qty},
                            {QStringLiteral("rate"), l.rate},
                            {QStringLiteral("amount"), amount}};
        }

        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), a.date},
                            {QStringLiteral("notes"), opt(a.notes)},
                            {QStringLiteral("kind"), a.kind},
                            {QStringLiteral("supplier_id"), opt(a.supplierId)},
                            {QStringLiteral("bill_no"), opt(a.bill)},
                            {QStringLiteral("total"), total}});
        for (const auto& r : lineRows) db_.insert(QStringLiteral("purchase_lines"), r);

        QList<PostingLine> j;
        j << PostingLine{account::kMaterialStock, isReturn ? -stockTotal : stockTotal, std::nullopt};
        // Cash purchases leave the supplier's balance alone, even when a supplier is named on the
        // row.
        if (a.kind == QLatin1String("cash"))
            j << PostingLine{account::kCash, -total, std::nullopt};
        else
            j << PostingLine{account::kPayable, isReturn ? total : -total, a.supplierId};
        // Takes up the gap between bill and stock value. Goods billed back at 500 but held at 460
        // post -460 material, +500 payables and -40 here, which add up to zero.
        if (isReturn) j << PostingLine{account::kReturnDifference, stockTotal - total, std::nullopt};
        _journal(a.date, src, id, docNo, j);
        return id;
    });
}
