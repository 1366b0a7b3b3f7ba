/*
 * Prints one counter bill down a paper roll: heading, bill facts, lines, totals, payments and
 * closing text. Each call moves the builder's y, so the statements stand in printed order. Gross
 * and pieces are added up while the lines are drawn and are used by the totals after them. The
 * page grows with its content, so no step has to ask for room or break a page.
 */
#include "receipt.h"

#include "core/format.h"
#include "core/pdf/layout.h"
#include "core/pdf/paper.h"

namespace printing {

namespace {

const TextStyle kSmall{7.5, false};

QString signedWhole(qint64 v) { return QString::number(v); }

}  // namespace

QByteArray receiptLayout(const ReceiptData& d, const std::optional<PdfFonts>& fonts) {
    using namespace pageformat;
    // The two margins leave 226.77 - 2 x 14.17 = 198.43 points for text.
    PdfBuilder b(fonts, rollWidth, QMarginsF(rollMargin, rollMargin, rollMargin, rollMargin));
    const Row& s = d.sale;

    b.paragraph(d.unit.text(QStringLiteral("name")), TextStyle{12, true}, Align::center);
    if (_has(d.unit.value(QStringLiteral("address"))))
        b.paragraph(d.unit.text(QStringLiteral("address")), kSmall, Align::center);
    if (_has(d.unit.value(QStringLiteral("phone"))))
        b.paragraph(QStringLiteral("Ph: ") + d.unit.text(QStringLiteral("phone")), kSmall, Align::center);
    if (d.duplicate) b.paragraph(QStringLiteral("DUPLICATE COPY"), TextStyle{9, true}, Align::center);
    if (s.integer(QStringLiteral("is_void")) == 1)
        b.paragraph(QStringLiteral("*** VOID ***"), TextStyle{9, true}, Align::center);
    b.advance(4);

    b.twoPart(QStringLiteral("Bill: ") + s.text(QStringLiteral("doc_no")),
              showDate(s.value(QStringLiteral("doc_date"))) + QLatin1Char(' ') +
                  showTime(s.value(QStringLiteral("created_at"))),
              kSmall);
    b.twoPart(QStringLiteral("Cashier: ") + d.cashier, QString(), kSmall);
    const QVariant name = s.value(QStringLiteral("walkin_name"));
    const QVariant phone = s.value(QStringLiteral("walkin_phone"));
    // Either value is enough for the line; with only a phone, the name stays blank and the phone
    // stands at the right.
    if (_has(name) || _has(phone))
        b.twoPart(QStringLiteral("Customer: ") + (name.isNull() ? QString() : name.toString()),
                  phone.isNull() ? QString() : phone.toString(), kSmall);
    b.divider(0.5, 3, 3);

    qint64 gross = 0;
    qint64 pieces = 0;
    for (const Row& l : d.lines) {
        const qint64 qty = l.integer(QStringLiteral("qty"));
        const qint64 rate = l.integer(QStringLiteral("rate"));
        const qint64 disc = l.integer(QStringLiteral("discount"));
        // Gross is taken before discounts, and returned lines count against it: 2 x 500 and -1 x
        // 300 give a gross of 700 and 1 piece.
        gross += qty * rate;
        pieces += qty;
        b.paragraph((qty < 0 ? QStringLiteral("RETURN ") : QString()) + l.text(QStringLiteral("item")) +
                        QStringLiteral(" (") + l.text(QStringLiteral("color")) + QLatin1Char(' ') +
                        l.text(QStringLiteral("size")) + QLatin1Char(')'),
                    TextStyle{8.5, false});
        QString detail = QStringLiteral("  ") + signedWhole(qty) + QStringLiteral(" x ") + money(rate);
        if (disc != 0) detail += QStringLiteral("  disc ") + money(disc);
        // Prints the recorded amount; it is not worked out again from quantity, rate and discount.
        b.twoPart(detail, money(l.integer(QStringLiteral("amount"))), kSmall);
    }
    b.divider(0.5, 3, 3);

    const qint64 total = s.integer(QStringLiteral("total"));
    // Taken from the totals, not from the line discounts, so the printed figures add up. A refund
    // with gross -1000 and total -800 gives -200, which prints as 200: -1000 + 200 = -800.
    const qint64 discount = gross - total;
    b.twoPart(QStringLiteral("Lines: ") + QString::number(d.lines.size()) + QStringLiteral("   Qty: ") +
                  QString::number(pieces),
              QString(), kSmall);
    b.twoPart(QStringLiteral("Gross"), money(gross), TextStyle{8.5, false});
    // The discount line shows what it does to the gross, with one sign:
    // "-200" on a sale, "200" on a refund whose pieces carried a discount
    // (which lowers the money paid back), so Gross + Discount = NET TOTAL.
    if (discount != 0) b.twoPart(QStringLiteral("Discount"), money(-discount), TextStyle{8.5, false});
    b.twoPart(QStringLiteral("NET TOTAL"), QStringLiteral("Rs ") + money(total), TextStyle{11, true});
    b.advance(3);

    // Cash payments are added into one line, which is left out when they cancel to zero.
    qint64 cash = 0;
    for (const Row& p : d.payments)
        if (p.text(QStringLiteral("method")) == QStringLiteral("cash")) cash += p.integer(QStringLiteral("amount"));
    if (cash != 0) {
        // The money handed over is shown in place of the cash recorded, to agree with the change
        // below: 850 recorded, 1000 tendered and 150 change print as Cash 1000 and Change 150.
        const qint64 tendered = s.integer(QStringLiteral("tendered"));
        b.twoPart(cash < 0 ? QStringLiteral("Cash refund") : QStringLiteral("Cash"),
                  money(tendered != 0 ? tendered : cash), kSmall);
    }
    // Every method other than "cash" prints as "Card", one line per payment without adding them
    // up.
    for (const Row& p : d.payments)
        if (p.text(QStringLiteral("method")) != QStringLiteral("cash"))
            b.twoPart(QStringLiteral("Card"), money(p.integer(QStringLiteral("amount"))), kSmall);
    const qint64 change = s.integer(QStringLiteral("change_given"));
    if (change != 0) b.twoPart(QStringLiteral("Change"), money(change), kSmall);
    b.advance(6);
    // The default replaces only a missing setting; a stored text is printed as it is, even when
    // empty.
    b.paragraph(d.footer.value_or(kReceiptFooter), kSmall, Align::center);
    return b.finish();
}

}  // namespace printing
