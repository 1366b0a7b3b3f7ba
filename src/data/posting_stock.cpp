// Stock adjustments, opening stock and transfers between locations.
#include "factory.h"

#include "accounts.h"
#include "clock.h"
#include "document_kinds.h"
#include "numbers.h"
#include "validation.h"

#include <cmath>

namespace {

// None becomes an invalid QVariant, which keeps a missing value apart from an empty string.
QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }

// Every kind other than "material" and "wip" ends up on the ready stock account, so a caller must
// have refused unknown kinds first, as adjustStock does.
QString stockAccount(const QString& stock) {
    if (stock == QLatin1String("material")) return account::kMaterialStock;
    if (stock == QLatin1String("wip")) return account::kCuttingStock;
    return account::kReadyStock;
}

}  // namespace

// The sign of the quantity picks the direction: above zero goes through _in at the caller's value,
// below zero through _out at the cost that _out gives back. All checks come before the number is
// drawn and the first move is written.
QString Factory::adjustStock(const AdjustArgs& a) {
    return db_.tx([&] {
        const bool opening = a.reason == QLatin1String("opening");
        // The reason is not checked yet here. An unknown one is asked for under STOCK and refused
        // further down.
        _allow(opening ? QStringLiteral("OPENING") : QStringLiteral("STOCK"), a.docNo);
        // The tests below use the result of q3 and not the raw input, so an amount that q3 turns
        // into 0 is refused as missing.
        const double qty = q3(a.qty);
        const QString enter = QStringLiteral("Enter the quantity.");
        if (qty == 0 || !limits::isQty(qty)) throw AppError(enter);
        limits::checkAmount(a.value, enter);
        if (opening && qty < 0) throw AppError(QStringLiteral("Opening stock cannot be negative."));
        const bool isMaterial = a.stock == QLatin1String("material");
        // Works for both signs: -3 truncates to -3 and passes, 2.5 truncates to 2 and is refused.
        // Only materials may have fractions.
        if (!isMaterial && std::trunc(qty) != qty)
            throw AppError(QStringLiteral("Pieces must be whole numbers."));
        static const QStringList reasons{"opening", "damage", "count", "other"};
        if (!reasons.contains(a.reason)) throw AppError(QStringLiteral("Select a reason."));
        if (!isMaterial && a.stock != QLatin1String("wip") && a.stock != QLatin1String("ready"))
            throw AppError(QStringLiteral("Select the kind of stock."));
        limits::checkDate(a.date);
        db_.get(QStringLiteral("locations"), a.location);

        StockKey key{.location = a.location, .stock = a.stock};
        if (isMaterial) {
            const Row material = db_.get(QStringLiteral("materials"), a.material.value_or(QString()));
            // The key starts with location and kind only. Just the fields that belong to the kind
            // are filled in, and the saved row takes its ids from this key and not from the
            // arguments.
            key.material = a.material;
            // A colour given for a material not kept by colour is ignored. Putting it in the key
            // would open a second bucket for the same material.
            if (material.integer(QStringLiteral("has_color")) == 1) {
                if (!a.color) throw AppError(QStringLiteral("Select a color."));
                db_.get(QStringLiteral("colors"), *a.color);
                key.color = a.color;
            }
        } else {
            db_.get(QStringLiteral("variants"), a.variant.value_or(QString()));
            key.variant = a.variant;
        }

        // The id is needed before the row exists, because the stock moves and journal lines carry
        // it as their source and _void finds them by it.
        const QString id = newId();
        // A document posted again keeps its saved number. Only a new one draws the next number,
        // with a prefix that depends on the reason.
        const QString docNo =
            a.docNo ? *a.docNo : db_.nextDocNo(docKindFor(QStringLiteral("adjustments"), a.reason).prefix);
        const QString src = QStringLiteral("adjustments");
        // Signed value of the change. Adding stock worth 900 books 900; removing 3 pieces for
        // which _out returns 450 books -450, whatever a.value holds.
        qint64 booked;
        if (qty > 0) {
            _in(key, qty, a.value, a.date, src, id);
            booked = a.value;
        } else {
            booked = -_out(key, -qty, a.date, src, id);
        }
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), a.date},
                            {QStringLiteral("notes"), opt(a.notes)},
                            {QStringLiteral("reason"), a.reason},
                            {QStringLiteral("stock"), a.stock},
                            {QStringLiteral("location_id"), a.location},
                            {QStringLiteral("material_id"), opt(key.material)},
                            {QStringLiteral("color_id"), opt(key.color)},
                            {QStringLiteral("variant_id"), opt(key.variant)},
                            {QStringLiteral("qty"), qty},
                            {QStringLiteral("value"), booked}});
        // The two lines cancel out. With -450 booked, the stock account is credited 450 and the
        // loss account debited 450; opening stock uses the opening account as the other side.
        _journal(a.date, src, id, docNo,
                 {PostingLine{stockAccount(a.stock), booked, std::nullopt},
                  PostingLine{opening ? account::kOpening : account::kStockLoss, -booked,
                              std::nullopt}});
        return id;
    });
}

// Moves ready pieces only. No journal lines are written, since the value taken out at one location
// goes in unchanged at the other.
QString Factory::transfer(const TransferArgs& a) {
    return db_.tx([&] {
        const DocKind& kind = docKindFor(QStringLiteral("transfers"));
        _allow(kind.module, a.docNo);
        if (a.from == a.to) throw AppError(QStringLiteral("Both locations are the same."));
        if (a.pieces.isEmpty()) throw AppError(QStringLiteral("Enter the number of pieces."));
        // The whole list is checked before anything is written. A variant may appear twice; each
        // entry then gets its own pair of moves and its own line.
        for (const auto& p : a.pieces)
            if (p.second < 1 || !limits::isPieces(p.second))
                throw AppError(QStringLiteral("Enter the number of pieces."));
        limits::checkDate(a.date);
        db_.get(QStringLiteral("locations"), a.from);
        db_.get(QStringLiteral("locations"), a.to);
        for (const auto& p : a.pieces) db_.get(QStringLiteral("variants"), p.first);

        const QString id = newId();
        const QString docNo = a.docNo ? *a.docNo : db_.nextDocNo(kind.prefix);
        const QString src = QStringLiteral("transfers");
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), a.date},
                            {QStringLiteral("notes"), opt(a.notes)},
                            {QStringLiteral("from_location_id"), a.from},
                            {QStringLiteral("to_location_id"), a.to}});
        for (const auto& [variant, pcs] : a.pieces) {
            const double qty = double(pcs);
            // _out has to run before _in because it supplies the cost. If it returns 1200 for 4
            // pieces, the target receives 4 pieces worth 1200 and the line stores the same two
            // figures.
            const qint64 value =
                _out(StockKey{.location = a.from, .stock = QStringLiteral("ready"), .variant = variant},
                     qty, a.date, src, id);
            _in(StockKey{.location = a.to, .stock = QStringLiteral("ready"), .variant = variant}, qty,
                value, a.date, src, id);
            db_.insert(QStringLiteral("transfer_lines"), Row{{QStringLiteral("doc_id"), id},
                                                              {QStringLiteral("variant_id"), variant},
                                                              {QStringLiteral("qty"), pcs},
                                                              {QStringLiteral("value"), value}});
        }
        return id;
    });
}
