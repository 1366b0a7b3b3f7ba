/*
 * Keeps the bill at the counter: its lines, the customer's texts, the extra discount and the
 * totals worked out from them. A scan goes through add(), which puts the line first; a quantity
 * below 0 stands for pieces coming back. data() reduces the bill to ids, quantities, discounts and
 * texts, and load() and loadHeld() rebuild the lines from the location's goods, so names, prices
 * and stock are those at the time of loading.
 */
#include "pos_bill.h"

#include "counter_goods.h"

#include "core/app.h"
#include "core/format.h"
#include "data/clock.h"
#include "data/numbers.h"
#include "data/reports.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

qint64 CartLine::stock() const { return std::llround(row.real(QStringLiteral("qty"))); }

QString CartLine::name() const {
    return row.text(QStringLiteral("item")) + QStringLiteral("  ") + row.text(QStringLiteral("color")) +
           QStringLiteral("  ") + row.text(QStringLiteral("size"));
}

AddOutcome PosBill::add(const Row& r) {
    if (r.integer(QStringLiteral("is_active")) != 1)
        return {false, Notice{QStringLiteral("This item is inactive and cannot be sold."), true}};
    if (r.integer(QStringLiteral("retail_price")) == 0)
        return {false, Notice{r.text(QStringLiteral("item")) + QStringLiteral(" has no retail price yet."), true}};
    if (returnMode && !app_.can(QStringLiteral("POS_RETURN"), QStringLiteral("add")))
        return {false, Notice{QStringLiteral("You do not have permission for returns."), true}};

    const int dir = returnMode ? -1 : 1;
    const QString id = r.text(QStringLiteral("id"));
    // A sale and a return of one variant stay on separate lines. A line found keeps its own row
    // and discount, and only its quantity moves, in return mode from -2 to -3.
    int found = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].variantId() == id && lines[i].isReturn() == returnMode) {
            found = i;
            break;
        }
    CartLine line;
    if (found < 0) {
        line = CartLine{r, dir, 0};
    } else {
        line = lines.takeAt(found);
        line.qty += dir;
    }
    lines.prepend(line);
    lastAdded = (returnMode ? QStringLiteral("RETURN ") : QString()) + line.name() + QStringLiteral("   Rs ") +
                money(line.price());
    // The line was just put first, hence place 0. Short stock only warns; the piece stays on the
    // bill.
    if (!returnMode && isShort(0))
        return {true, Notice{QStringLiteral("Low stock: only %1 in stock.").arg(lines[0].stock()), true}};
    return {true, std::nullopt};
}

AddOutcome PosBill::scan(const QString& text) {
    const QString code = text.trimmed();
    if (code.isEmpty()) return {};
    const QString at = location();
    // The goods read for the counter when they are current, else the one
    // variant of the barcode.
    if (const auto goods = CounterGoods::of(app_).current(at))
        if (const Row* row = goods->barcode(code)) return add(*row);
    // Also reached when the goods are current but lack the code, so a miss is settled by the
    // database.
    GoodsFilter filter;
    filter.barcode = code;
    const Rows rows = app_.reports().goods(at, filter);
    if (rows.isEmpty())
        return {false, Notice{QStringLiteral("No item found for \"") + code + QStringLiteral("\"."), true}};
    return add(rows.first());
}

void PosBill::step(int index, int delta) {
    if (index < 0 || index >= lines.size()) return;
    lines[index].qty += delta;
    // Goes at exactly 0, from either side: a sale of 1 stepped by -1, or a return of -1 stepped by
    // 1.
    if (lines[index].qty == 0) lines.removeAt(index);
}

void PosBill::remove(int index) {
    if (index >= 0 && index < lines.size()) lines.removeAt(index);
}

void PosBill::setDiscount(int index, qint64 perPiece) {
    if (index < 0 || index >= lines.size()) return;
    // With a retail price of 50000, a discount of 60000 becomes 50000 and one of -100 becomes 0.
    lines[index].discount = qBound<qint64>(0, perPiece, lines[index].retail());
}

void PosBill::clear() {
    lines.clear();
    phone.clear();
    name.clear();
    extra.clear();
    percent = false;
    returnMode = false;
    lastAdded.reset();
}

// The sign of qty carries the returns. returnMode and lastAdded are not kept.
QJsonObject PosBill::data() const {
    QJsonArray arr;
    for (const CartLine& l : lines)
        arr.append(QJsonObject{{QStringLiteral("id"), l.variantId()},
                               {QStringLiteral("qty"), l.qty},
                               {QStringLiteral("discount"), l.discount}});
    return QJsonObject{{QStringLiteral("phone"), phone},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("extra"), extra},
                       {QStringLiteral("percent"), percent},
                       {QStringLiteral("lines"), arr}};
}

std::shared_ptr<const GoodsList> PosBill::goods() const { return CounterGoods::of(app_).at(location()); }

// Lenient, unlike loadHeld(): a line whose variant is not in the goods is skipped. A discount
// above the present retail price is cut to it. Lines are appended, so a caller that wants to
// replace the bill empties it first.
void PosBill::load(const QJsonObject& snap) {
    const std::shared_ptr<const GoodsList> goods = this->goods();
    for (const QJsonValue& v : snap.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject o = v.toObject();
        const Row* row = goods->row(o.value(QStringLiteral("id")).toString());
        if (!row) continue;
        const qint64 retail = row->integer(QStringLiteral("retail_price"));
        lines.append(CartLine{*row, o.value(QStringLiteral("qty")).toInteger(),
                              qMin(o.value(QStringLiteral("discount")).toInteger(), retail)});
    }
    phone = snap.value(QStringLiteral("phone")).toString();
    name = snap.value(QStringLiteral("name")).toString();
    extra = snap.value(QStringLiteral("extra")).toString();
    percent = snap.value(QStringLiteral("percent")).toBool();
}

namespace {

// A JSON number that is a whole number of safe size.
bool wholeNumber(const QJsonValue& v, qint64& out) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // Up to 9e15, just under 2 to the power 53, a double holds whole numbers exactly, so the cast
    // loses nothing. 1.5 is refused.
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9e15) return false;
    out = static_cast<qint64>(d);
    return true;
}

}  // namespace

// All or nothing: the lines are collected in read and the bill is touched only after the last one
// has passed, so false leaves it as it was. One unknown variant or one quantity of 0 is enough to
// refuse.
bool PosBill::loadHeld(const QString& data) {
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(data.toUtf8(), &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject snap = doc.object();
    const QJsonValue held = snap.value(QStringLiteral("lines"));
    if (!held.isArray() || held.toArray().isEmpty()) return false;
    const std::shared_ptr<const GoodsList> goods = this->goods();
    QList<CartLine> read;
    for (const QJsonValue& v : held.toArray()) {
        if (!v.isObject()) return false;
        const QJsonObject o = v.toObject();
        const Row* row = goods->row(o.value(QStringLiteral("id")).toString());
        qint64 qty = 0, discount = 0;
        if (!row || !wholeNumber(o.value(QStringLiteral("qty")), qty) || qty == 0 ||
            !wholeNumber(o.value(QStringLiteral("discount")), discount) || discount < 0)
            return false;
        read.append(CartLine{*row, qty, qMin(discount, row->integer(QStringLiteral("retail_price")))});
    }
    lines += read;
    phone = snap.value(QStringLiteral("phone")).toString();
    name = snap.value(QStringLiteral("name")).toString();
    extra = snap.value(QStringLiteral("extra")).toString();
    percent = snap.value(QStringLiteral("percent")).toBool();
    return true;
}

// The snapshot must be taken before the lines are cleared. Their order is kept, but prices follow
// the goods as well as stock, and a line whose variant has gone drops out.
void PosBill::refreshStock() {
    const QJsonObject snap = data();
    lines.clear();
    load(snap);
}

// Sets all lines of the variant, returns included, against its stock: 3 sold and 1 back need 2, so
// a stock of 2 is enough.
bool PosBill::isShort(int index) const {
    if (index < 0 || index >= lines.size()) return false;
    const CartLine& line = lines[index];
    if (line.qty <= 0) return false;
    qint64 need = 0;
    for (const CartLine& l : lines)
        if (l.variantId() == line.variantId()) need += l.qty;
    return line.stock() < need;
}

qint64 PosBill::gross() const {
    qint64 sum = 0;
    for (const CartLine& l : lines) sum = shownSum(sum, l.gross());
    return sum;
}

qint64 PosBill::lineDisc() const {
    qint64 sum = 0;
    for (const CartLine& l : lines) sum = shownSum(sum, shownProduct(l.qty, l.discount));
    return sum;
}

// extra is the text as typed: an amount, or a percentage of what is left after the line discounts.
// With a gross of 100000 and line discounts of 10000, the percentage is taken of 90000.
qint64 PosBill::extraValue() const {
    if (!percent) return paisa(numOf(extra));
    return percentOf(gross() - lineDisc(), extra);
}

// Returns count against sales: 3 sold and 1 back give 2.
qint64 PosBill::qty() const {
    qint64 sum = 0;
    for (const CartLine& l : lines) sum += l.qty;
    return sum;
}

bool PosBill::canDiscount() const { return app_.can(QStringLiteral("POS_DISCOUNT"), QStringLiteral("add")); }

// The set location counts only while it is active; otherwise godamId() is used. Both are looked up
// at each call, so a changed setting holds from the next scan or load.
QString PosBill::location() const {
    AppDb& db = app_.db();
    if (const auto id = db.setting(QStringLiteral("pos_location"))) {
        if (db.first(QStringLiteral("SELECT 1 FROM locations WHERE id = ? AND is_active = 1"), {*id}))
            return *id;
    }
    return db.godamId();
}

QList<SaleLine> PosBill::saleLines() const {
    QList<SaleLine> out;
    for (const CartLine& l : lines) out.append(SaleLine{l.variantId(), l.qty, l.retail(), l.discount});
    return out;
}

// Without a name or phone the time heads the title, so a bill can still be told from others.
QString PosBill::holdTitle() const {
    QStringList who;
    if (!name.trimmed().isEmpty()) who << name.trimmed();
    if (!phone.trimmed().isEmpty()) who << phone.trimmed();
    const QString head = who.isEmpty() ? showTime(nowTs()) : who.join(QLatin1Char(' '));
    return head + QStringLiteral("  (%1 pcs, Rs ").arg(qty()) + money(net()) + QStringLiteral(")");
}
