// Credit sales, sale returns and counter bills.
#include "factory.h"

#include "accounts.h"
#include "clock.h"
#include "document_kinds.h"
#include "validation.h"

#include <cmath>

namespace {

QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }

StockKey readyAt(const QString& location, const QString& variant) {
    return StockKey{.location = location, .stock = QStringLiteral("ready"), .variant = variant};
}

}  // namespace

// Checks the lines, moves the stock and works out the sums, but writes no sale rows itself. The
// caller inserts the header and then calls save() on the result. The product of sign and qty
// decides the direction: above zero goods leave, below zero they come back. A credit return of 3
// pieces with sign -1 and a counter line of -3 with sign +1 both bring 3 back.
Factory::SaleBody Factory::_saleBody(const QString& saleId, const QString& date,
                                     const QList<SaleLine>& lines, qint64 discount,
                                     const QString& locationId, int sign) {
    if (lines.isEmpty()) throw AppError(QStringLiteral("Enter the number of pieces."));
    for (const SaleLine& l : lines)
        if (l.qty == 0 || !limits::isPieces(l.qty))
            throw AppError(QStringLiteral("Enter the number of pieces."));
    for (const SaleLine& l : lines) limits::checkAmount(l.rate, QStringLiteral("Rate is not valid."));
    // The line discount is per piece and cannot exceed the rate, so the price after discount is
    // never negative.
    for (const SaleLine& l : lines)
        if (l.discount < 0 || l.discount > l.rate) throw AppError(QStringLiteral("Discount is not valid."));
    // Every line's amount is within the ceiling before any stock moves,
    // and the place and the goods are there.
    for (const SaleLine& l : lines) limits::amountOf(l.rate - l.discount, l.qty);
    db_.get(QStringLiteral("locations"), locationId);
    for (const SaleLine& l : lines) db_.get(QStringLiteral("variants"), l.variantId);

    const QString src = QStringLiteral("sales");
    QList<qint64> costs(lines.size(), 0);
    SaleBody body;
    // Pieces that come back are taken in first, so that an exchange of the
    // same variant on one bill can sell the piece it takes back.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SaleLine& l = lines[i];
        const qint64 movement = sign * l.qty;
        if (movement > 0) continue;
        const qint64 pieces = -movement;
        // Checked in double precision before it becomes an integer, so no
        // conversion can overflow; its size is bounded like any amount.
        const double worth = std::round(_unitCost(l.variantId) * double(pieces));
        // The negated comparison also refuses a result that is not a number, which must not reach
        // the conversion to an integer.
        if (!(std::fabs(worth) <= double(limits::kMaxAmount))) throw AppError(limits::amountTooLarge());
        const qint64 value = static_cast<qint64>(worth);
        _in(readyAt(locationId, l.variantId), double(pieces), value, date, src, saleId);
        // Cost is negative for goods that come back, so adding up the lines gives the net cost of
        // the bill.
        costs[i] = -value;
        // A counter line has a negative qty here and a credit return a positive one. qAbs makes
        // returned a positive sum in both cases.
        body.returned = limits::addAmount(body.returned, qAbs(limits::amountOf(l.rate - l.discount, l.qty)));
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SaleLine& l = lines[i];
        const qint64 movement = sign * l.qty;
        if (movement <= 0) continue;
        // Goods that leave cost what _out reports, while those that came back were valued above
        // from _unitCost.
        costs[i] = _out(readyAt(locationId, l.variantId), double(movement), date, src, saleId);
        body.sold = limits::addAmount(body.sold, limits::amountOf(l.rate - l.discount, l.qty));
    }

    // A bill discount never exceeds what the customer pays for the bill
    // (on a sale return, what the unit pays back), so it cannot turn into
    // money handed out.
    const qint64 bound = sign < 0 ? body.returned : body.sold - body.returned;
    // A bill that sells 1000 and takes back 300 allows a discount of up to 700. A discount of 0
    // always passes, even when more comes back than is sold and the bound is negative.
    if (discount < 0 || (discount > 0 && discount > bound))
        throw AppError(QStringLiteral("Bill discount is not valid."));

    Rows rows;
    rows.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SaleLine& l = lines[i];
        body.cost += costs[i];
        // Quantity and amount keep the sign in which the line was entered, while cost follows the
        // stock. A credit return therefore has a positive amount and a zero or negative cost.
        rows << Row{{QStringLiteral("doc_id"), saleId},
                    {QStringLiteral("variant_id"), l.variantId},
                    {QStringLiteral("qty"), l.qty},
                    {QStringLiteral("rate"), l.rate},
                    {QStringLiteral("discount"), l.discount},
                    {QStringLiteral("amount"), limits::amountOf(l.rate - l.discount, l.qty)},
                    {QStringLiteral("cost"), costs[i]}};
    }
    // The rows are captured by value because the function runs after this one has returned. It
    // also uses this, so it must be called while the Factory exists.
    body.save = [this, rows] {
        for (const Row& r : rows) db_.insert(QStringLiteral("sale_lines"), r);
    };
    return body;
}

// Sales and returns share this path. A return enters its pieces as positive numbers, and isReturn
// alone turns the direction of stock and money.
QString Factory::creditSale(const CreditSaleArgs& a) {
    return db_.tx([&] {
        const DocKind& kind =
            docKindFor(QStringLiteral("sales"), a.isReturn ? QStringLiteral("return") : QStringLiteral("credit"));
        _allow(kind.module, a.docNo);
        for (const SaleLine& l : a.lines)
            if (l.qty < 1) throw AppError(QStringLiteral("Enter the number of pieces."));
        limits::checkDate(a.date);

        const QString id = newId();
        const QString docNo = a.docNo ? *a.docNo : db_.nextDocNo(kind.prefix);
        const SaleBody body = _saleBody(id, a.date, a.lines, a.discount, a.locationId, a.isReturn ? -1 : 1);

        const Row customer = db_.get(QStringLiteral("customers"), a.customerId);
        // All lines go the same way here, so either sold or returned is 0 and the sum picks the
        // other. Total is thus positive or zero for a return as well.
        const qint64 total = body.sold + body.returned - a.discount;
        const qint64 limit = customer.integer(QStringLiteral("credit_limit"));
        // A limit of 0 means none is set, and returns are not held to it. This sale is not in the
        // journal yet, so its total is added to the balance: with a limit of 5000 and 4200 owed,
        // 800 passes and 801 is refused.
        if (!a.isReturn && limit > 0 &&
            partyBalance(account::kReceivable, a.customerId) + total > limit)
            throw AppError(QStringLiteral("This goes over the customer's credit limit."));

        const QString src = QStringLiteral("sales");
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), a.date},
                            {QStringLiteral("notes"), opt(a.notes)},
                            {QStringLiteral("kind"), a.isReturn ? QStringLiteral("return") : QStringLiteral("credit")},
                            {QStringLiteral("customer_id"), a.customerId},
                            {QStringLiteral("location_id"), a.locationId},
                            {QStringLiteral("subtotal"), total + a.discount},
                            {QStringLiteral("discount"), a.discount},
                            {QStringLiteral("total"), total},
                            {QStringLiteral("cost"), body.cost}});
        body.save();

        _journal(a.date, src, id, docNo,
                 {PostingLine{account::kReceivable, a.isReturn ? -total : total, a.customerId},
                  a.isReturn ? PostingLine{account::kSalesReturns, total, std::nullopt}
                             : PostingLine{account::kCreditSales, -total, std::nullopt},
                  PostingLine{account::kCostOfSales, body.cost, std::nullopt},
                  PostingLine{account::kReadyStock, -body.cost, std::nullopt}});
        return id;
    });
}

// One bill can sell and take back goods at once, with negative quantities for what comes back. It
// needs an open till, and the payments must match the net sum exactly, including when that sum is
// negative.
QString Factory::posSale(const PosSaleArgs& a) {
    return db_.tx([&] {
        const DocKind& kind = docKindFor(QStringLiteral("sales"), QStringLiteral("pos"));
        db_.require(kind.module, QStringLiteral("add"));
        const OptRow shift = currentShift();
        if (!shift) throw AppError(QStringLiteral("Please open the till first."));
        // A discount on the bill or on one line is enough to need the extra right, and so is a
        // single negative quantity for returns. Both rights are asked before any stock moves.
        bool discounted = a.discount > 0, returns = false;
        for (const SaleLine& l : a.lines) {
            discounted = discounted || l.discount > 0;
            returns = returns || l.qty < 0;
        }
        if (discounted) db_.require(QStringLiteral("POS_DISCOUNT"), QStringLiteral("add"));
        if (returns) db_.require(QStringLiteral("POS_RETURN"), QStringLiteral("add"));
        limits::checkDate(a.date);
        for (const Pay& p : a.pays) {
            if (p.method != QLatin1String("cash") && p.method != QLatin1String("card") &&
                p.method != QLatin1String("bank") && p.method != QLatin1String("wallet"))
                throw AppError(QStringLiteral("Unknown payment method: ") + p.method);
            limits::checkCeiling(p.amount);
        }
        limits::checkAmount(a.tendered, QStringLiteral("Cash received is not valid."));

        const QString id = newId();
        const QString docNo = db_.nextDocNo(kind.prefix);
        const SaleBody body = _saleBody(id, a.date, a.lines, a.discount, a.locationId);

        // Selling 1000 and taking back 1200 gives a net of -200, and the payments must then add up
        // to -200 as well.
        const qint64 net = body.sold - body.returned - a.discount;
        // Each part is within the ceiling, so the sums cannot overflow for
        // any bill that could ever be entered; a sum beyond it is refused.
        qint64 paid = 0, cashDue = 0;
        for (const Pay& p : a.pays) {
            paid = limits::addAmount(paid, p.amount);
            // Only the cash part counts for the change, since the other methods are paid to the
            // exact amount.
            if (p.method == QLatin1String("cash")) cashDue = limits::addAmount(cashDue, p.amount);
        }
        if (paid != net) throw AppError(QStringLiteral("Payment does not equal the bill total."));
        // A tendered sum of 0 means none was stated and is accepted. Any other must cover the cash
        // part.
        if (a.tendered != 0 && a.tendered < cashDue)
            throw AppError(QStringLiteral("Cash received is less than the amount due."));
        // Only cash to be paid is handed over: a bill paid by card alone, or
        // one that pays money back, keeps no tendered cash and gives no change.
        const qint64 tendered = cashDue > 0 ? a.tendered : 0;
        // For a bill of 850 paid with 350 by card and 500 in cash, 1000 tendered gives 500 change.
        const qint64 change = tendered != 0 ? tendered - cashDue : 0;

        const QString src = QStringLiteral("sales");
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), a.date},
                            {QStringLiteral("notes"), QVariant()},
                            {QStringLiteral("kind"), QStringLiteral("pos")},
                            {QStringLiteral("location_id"), a.locationId},
                            {QStringLiteral("shift_id"), shift->text(QStringLiteral("id"))},
                            {QStringLiteral("walkin_name"), opt(a.customerName)},
                            {QStringLiteral("walkin_phone"), opt(a.customerPhone)},
                            {QStringLiteral("subtotal"), net + a.discount},
                            {QStringLiteral("discount"), a.discount},
                            {QStringLiteral("total"), net},
                            {QStringLiteral("cost"), body.cost},
                            {QStringLiteral("tendered"), tendered},
                            {QStringLiteral("change_given"), change}});
        body.save();
        for (const Pay& p : a.pays) {
            // Methods left at zero get no payment row.
            if (p.amount == 0) continue;
            db_.insert(QStringLiteral("sale_payments"), Row{{QStringLiteral("doc_id"), id},
                                                            {QStringLiteral("method"), p.method},
                                                            {QStringLiteral("amount"), p.amount},
                                                            {QStringLiteral("reference"), opt(p.reference)}});
        }

        QList<PostingLine> j;
        // Card, bank and wallet all go to the bank account. Cash is posted at the amount due, not
        // the amount tendered, so the change never enters the books.
        for (const Pay& p : a.pays)
            j << PostingLine{p.method == QLatin1String("cash") ? account::kCash : account::kBank,
                             p.amount, std::nullopt};
        // Sales are posted after the bill discount, and returns stand on a line of their own. With
        // 1000 sold, 300 returned and a discount of 50, the payments are +650, sales -950 and
        // returns +300, which add up to zero. The two cost lines cancel each other.
        j << PostingLine{account::kCashSales, a.discount - body.sold, std::nullopt}
          << PostingLine{account::kSalesReturns, body.returned, std::nullopt}
          << PostingLine{account::kCostOfSales, body.cost, std::nullopt}
          << PostingLine{account::kReadyStock, -body.cost, std::nullopt};
        _journal(a.date, src, id, docNo, j);
        return id;
    });
}
