#include "stock_state.h"

#include "doc_types.h"

#include "core/format.h"
#include "data/reports.h"

#include <QHash>
#include <cmath>

namespace {

const QString kQty = QStringLiteral("qty");
const QString kValue = QStringLiteral("value");

std::optional<QString> optText(const Row& row, const QString& key) {
    const QVariant v = row.value(key);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

bool goodsKind(const QString& kind) { return kind != QLatin1String("material"); }

}  // namespace

QString stockSearchKey(const QString& typed) { return typed.trimmed().toLower(); }

QList<DocCol> stockColumns(const StockFilters& f, bool money) {
    QList<DocCol> cols;
    if (!goodsKind(f.kind)) {
        cols << DocCol{"material", "Material", C::text} << DocCol{"color", "Color", C::text}
             << DocCol{"uom", "Unit", C::text};
    } else {
        cols << DocCol{"item", "Item", C::text} << DocCol{"category", "Category", C::text};
        if (!f.itemTotals) cols << DocCol{"color", "Color", C::text} << DocCol{"size", "Size", C::text};
        if (f.kind == QLatin1String("ready")) cols << DocCol{"location", "Location", C::text};
    }
    cols << DocCol{"qty", "Qty", C::qty};
    if (money) cols << DocCol{"rate", "Cost Rate", C::money} << DocCol{"value", "Value", C::money};
    return cols;
}

qint64 costRate(qint64 value, double qty) {
    if (qty == 0) return 0;
    return qint64(std::llround(double(value) / qty));
}

Rows itemTotals(const Rows& lines) {
    Rows out;
    QHash<QString, qsizetype> at;  // item and location -> line of out
    for (const Row& line : lines) {
        // Item and location names are unique in a unit; the ids make sure.
        const QString group = line.text(QStringLiteral("item")) + QLatin1Char('\n') +
                              line.text(QStringLiteral("location_id"));
        const auto found = at.constFind(group);
        if (found == at.constEnd()) {
            Row first = line;
            first.set(QStringLiteral("size"), QString());
            first.set(QStringLiteral("color"), QString());
            first.set(kQty, line.real(kQty));
            first.set(kValue, line.integer(kValue));
            at.insert(group, out.size());
            out << first;
        } else {
            Row& sum = out[*found];
            sum.set(kQty, sum.real(kQty) + line.real(kQty));
            sum.set(kValue, sum.integer(kValue) + line.integer(kValue));
        }
    }
    return out;
}

Rows searchLines(const Rows& lines, const QList<DocCol>& columns, const QString& key) {
    if (key.isEmpty()) return lines;
    Rows out;
    for (const Row& line : lines)
        for (const DocCol& c : columns)
            if ((c.kind == C::text || c.kind == C::date) && c.show(line).toLower().contains(key)) {
                out << line;
                break;
            }
    return out;
}

StockView readStock(Reports& reports, const StockFilters& f, bool money) {
    StockView v;
    v.columns = stockColumns(f, money);
    const bool goods = goodsKind(f.kind);
    Rows lines;
    if (!goods) {
        for (const Row& r : reports.materialStock()) {
            const bool low = r.integer(QStringLiteral("is_low")) == 1;
            if (r.real(kQty) == 0 && !low) continue;
            if (f.lowOnly && !low) continue;
            lines << r;
        }
    } else {
        const bool ready = f.kind == QLatin1String("ready");
        lines = reports.goodsStock(f.kind, f.category, ready ? f.location : std::nullopt);
        if (f.itemTotals) {
            lines = itemTotals(lines);
            v.tappable = false;
        }
    }
    for (Row& r : lines) r.set(QStringLiteral("rate"), costRate(r.integer(kValue), r.real(kQty)));
    v.lines = searchLines(lines, v.columns, f.search);

    double pcs = 0;
    qint64 value = 0;
    for (const Row& r : v.lines) {
        pcs += r.real(kQty);
        value += r.integer(kValue);
    }
    v.totals << qMakePair(QStringLiteral("Lines"), QString::number(v.lines.size()));
    if (goods) v.totals << qMakePair(QStringLiteral("Pcs"), qtyTotal(pcs));
    if (money) v.totals << qMakePair(QStringLiteral("Value Rs"), ::money(value));
    return v;
}

StockBucket bucketOf(const QString& kind, const Row& line) {
    StockBucket b;
    b.kind = kind;
    b.location = line.text(QStringLiteral("location_id"));
    b.material = optText(line, QStringLiteral("material_id"));
    if (!goodsKind(kind)) b.color = optText(line, QStringLiteral("color_id"));
    b.variant = optText(line, QStringLiteral("variant_id"));
    return b;
}

QString historyTitle(const Row& line) {
    QStringList parts;
    const QString name = line.contains(QStringLiteral("material")) ? line.text(QStringLiteral("material"))
                                                                   : line.text(QStringLiteral("item"));
    for (const QString& p : {name, line.text(QStringLiteral("color")), line.text(QStringLiteral("size"))})
        if (!p.isEmpty()) parts << p;
    return QStringLiteral("Stock History: ") + parts.join(QStringLiteral("  "));
}

QList<HistoryLine> readHistory(Reports& reports, const StockBucket& b) {
    QList<HistoryLine> out;
    for (const Row& m : reports.stockHistory(b.kind, b.location, b.color, b.material, b.variant)) {
        const double qty = m.real(kQty);
        HistoryLine h;
        h.date = showDate(m.value(QStringLiteral("doc_date")));
        h.detail = docDetail(m.text(QStringLiteral("doc_no")));
        if (qty > 0) h.in = qtyTotal(qty);
        if (qty < 0) h.out = qtyTotal(-qty);
        h.balance = qtyTotal(m.real(QStringLiteral("balance")));
        out << h;
    }
    return out;
}
