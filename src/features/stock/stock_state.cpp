#include "stock_state.h"

#include "doc_types.h"

#include "core/format.h"
#include "data/reports.h"

#include <QHash>
#include <algorithm>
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

bool StockList::holds(const StockFilters& f) const {
    if (!read_ || read_->kind != f.kind) return false;
    if (!goodsKind(f.kind)) return true;
    if (read_->category != f.category) return false;
    return f.kind != QLatin1String("ready") || read_->location == f.location;
}

void StockList::clear() {
    read_.reset();
    lines_.clear();
    plain_ = Base{};
    totals_ = Base{};
    shown_.clear();
}

void StockList::read(Reports& reports, const StockFilters& f) {
    clear();
    if (!goodsKind(f.kind)) {
        lines_ = reports.materialStock();
    } else {
        const bool ready = f.kind == QLatin1String("ready");
        lines_ = reports.goodsStock(f.kind, f.category, ready ? f.location : std::nullopt);
    }
    read_ = f;
}

void StockList::fill(Base& b, Rows lines) {
    b.made = true;
    b.lines = std::move(lines);
    const qsizetype n = b.lines.size();
    b.qty.resize(size_t(n));
    b.value.resize(size_t(n));
    b.low.resize(size_t(n));
    b.all.resize(n);
    // The lines of one read share their column names: a column sits at one
    // place in every line (grouped lines are looked up by name).
    const QStringList names = n ? b.lines.first().keys() : QStringList();
    const qsizetype q = names.indexOf(kQty), v = names.indexOf(kValue), l = names.indexOf(QStringLiteral("is_low"));
    for (qsizetype i = 0; i < n; ++i) {
        const Row& r = b.lines[i];
        const bool shared = r.sharesNamesWith(b.lines.first());
        auto at = [&](qsizetype place, const QString& key) { return shared && place >= 0 ? r.values()[place] : r.value(key); };
        b.qty[size_t(i)] = at(q, kQty).toDouble();
        b.value[size_t(i)] = at(v, kValue).toLongLong();
        b.low[size_t(i)] = at(l, QStringLiteral("is_low")).toLongLong() == 1 ? 1 : 0;
        b.all[i] = int(i);
    }
}

StockList::Base& StockList::baseOf(const StockFilters& f) {
    if (goodsKind(f.kind) && f.itemTotals) {
        if (!totals_.made) fill(totals_, itemTotals(lines_));
        return totals_;
    }
    if (!plain_.made) {
        if (goodsKind(f.kind)) {
            fill(plain_, lines_);
        } else {
            // A material whose stock nets to zero stays while it counts as low.
            Rows kept;
            for (const Row& r : lines_)
                if (r.real(kQty) != 0 || r.integer(QStringLiteral("is_low")) == 1) kept << r;
            fill(plain_, std::move(kept));
        }
    }
    return plain_;
}

const Rows& StockList::base(const StockFilters& f) { return baseOf(f).lines; }

bool StockList::tappable(const StockFilters& f) const { return !(goodsKind(f.kind) && f.itemTotals); }

void StockList::prepareSearch(const StockFilters& f) {
    Base& b = baseOf(f);
    // Only the shown text columns are searched; numbers never are.
    QList<DocCol> searched;
    for (const DocCol& c : stockColumns(f, false))
        if (c.kind == C::text || c.kind == C::date) searched << c;
    if (!b.indexed || b.searched.size() != searched.size() ||
        !std::equal(searched.cbegin(), searched.cend(), b.searched.cbegin(),
                    [](const DocCol& x, const DocCol& y) { return x.key == y.key; })) {
        b.search.index(b.lines, searched);
        b.searched = searched;
        b.indexed = true;
    }
}

const QList<int>& StockList::shown(const StockFilters& f) {
    Base& b = baseOf(f);
    if (!f.search.isEmpty()) prepareSearch(f);
    const QList<int>& found = f.search.isEmpty() ? b.all : b.search.matches(f.search);
    const bool lowOnly = !goodsKind(f.kind) && f.lowOnly;
    if (!lowOnly) {
        shown_ = found;
    } else {
        shown_.clear();
        for (int i : found)
            if (b.low[size_t(i)]) shown_ << i;
    }
    return shown_;
}

TotalItems StockList::totals(const StockFilters& f, bool money) {
    Base& b = baseOf(f);
    const QList<int>& places = shown(f);
    double pcs = 0;
    qint64 value = 0;
    for (int i : places) {
        pcs += b.qty[size_t(i)];
        value += b.value[size_t(i)];
    }
    TotalItems t;
    t << qMakePair(QStringLiteral("Lines"), QString::number(places.size()));
    if (goodsKind(f.kind)) t << qMakePair(QStringLiteral("Pcs"), qtyTotal(pcs));
    if (money) t << qMakePair(QStringLiteral("Value Rs"), ::money(value));
    return t;
}

StockView StockList::view(const StockFilters& f, bool money) {
    StockView v;
    v.columns = stockColumns(f, money);
    v.tappable = tappable(f);
    const Rows& lines = base(f);
    for (int i : shown(f)) v.lines << lines[i];
    v.totals = totals(f, money);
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
