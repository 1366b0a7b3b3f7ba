/*
 * Holds and works out the stock lines behind the screen. StockList::read fills either materials_
 * or goods_, and baseOf derives from them, on first use, one of two bases: the plain lines or the
 * item totals. Each base keeps qty, value and low marks in arrays with one index, the place, which
 * shown, value, row, isLow and totals share. The methods that take filters do not check them
 * against the read, so a caller asks holds first and calls read when it says no. The free
 * functions supply columns, cost rate and grouping, and turn a line into its bucket, title and
 * history.
 */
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

// A null column becomes nullopt, while an empty text stays an empty string, so the history query
// can tell the two apart.
std::optional<QString> optText(const Row& row, const QString& key) {
    const QVariant v = row.value(key);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

// Everything but "material" counts as goods.
bool goodsKind(const QString& kind) { return kind != QLatin1String("material"); }

}  // namespace

QString stockSearchKey(const QString& typed) { return typed.trimmed().toLower(); }

// Ready goods with money give eight columns: item, category, color, size, location, qty, rate and
// value. Item totals drop color and size and leave six. prepareSearch takes its text columns from
// here, so a new text column is searched as well.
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

// 1000 over 3 gives 333, and 5 over 2 gives 3, as halves round away from zero; -5 over 2 gives -3.
// The zero test has to come first, since the division would leave llround without a finite number.
qint64 costRate(qint64 value, double qty) {
    if (qty == 0) return 0;
    return qint64(std::llround(double(value) / qty));
}

// Lines of one item and location with qty 5, value 500 and qty 3, value 270 become one line with 8
// and 770, for which costRate gives 96. The other columns, variant included, are those of the
// first line and do not speak for the group.
Rows itemTotals(const Rows& lines) {
    Rows out;
    QHash<QString, qsizetype> at;  // item and location -> line of out
    for (const Row& line : lines) {
        // Item and location names are unique in a unit; the ids make sure.
        const QString group = line.text(QStringLiteral("item")) + QLatin1Char('\n') +
                              line.text(QStringLiteral("location_id"));
        // The newline between name and id keeps "A1" with "2" apart from "A" with "12".
        const auto found = at.constFind(group);
        if (found == at.constEnd()) {
            Row first = line;
            first.set(QStringLiteral("size"), QString());
            first.set(QStringLiteral("color"), QString());
            first.set(kQty, line.real(kQty));
            first.set(kValue, line.integer(kValue));
            // The size before the append is the index the new line is about to get. An index stays
            // right while out grows, where a pointer might not.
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
                // One match is enough; going on would add the line again for each further column
                // that matches.
                break;
            }
    return out;
}

// Search, low stock and item totals are not compared, as they are applied to lines already read.
// The category counts for goods only and the location for ready goods only, so a changed location
// does not make cut goods read again.
bool StockList::holds(const StockFilters& f) const {
    if (!read_ || read_->kind != f.kind) return false;
    if (!goodsKind(f.kind)) return true;
    if (read_->category != f.category) return false;
    return f.kind != QLatin1String("ready") || read_->location == f.location;
}

void StockList::clear() {
    read_.reset();
    materials_.clear();
    goods_.clear();
    // A fresh Base also drops the made and indexed marks, so neither sums nor search texts of the
    // old lines survive.
    plain_ = Base{};
    totals_ = Base{};
    shown_.clear();
}

// Clears first and sets read_ last: if a query throws in between, read_ stays empty, holds says no
// and the next showing reads again.
void StockList::read(AppDb& db, Reports& reports, const StockFilters& f) {
    clear();
    if (!goodsKind(f.kind)) {
        materials_ = reports.materialStock();
    } else {
        // The names come before the lines, because goodsLines is given them and the lines later
        // refer to them by number.
        names_.readIfChanged(db);
        const bool ready = f.kind == QLatin1String("ready");
        // A location chosen under ready goods stays in the filters while cut goods are shown, so
        // it is held back here.
        goods_ = goodsLines(reports, names_, f.kind, f.category, ready ? f.location : std::nullopt);
    }
    read_ = f;
}

// Expects the lines or rows to be in place already, and a Base fresh from clear. Goods return
// early with every low mark at the zero that resize gave it.
void StockList::fill(Base& b) {
    b.made = true;
    const qsizetype n = b.count();
    b.qty.resize(size_t(n));
    b.value.resize(size_t(n));
    b.low.resize(size_t(n));
    b.all.resize(n);
    if (b.goods) {
        for (qsizetype i = 0; i < n; ++i) {
            b.qty[size_t(i)] = b.lines[size_t(i)].qty;
            b.value[size_t(i)] = b.lines[size_t(i)].value;
            b.all[i] = int(i);
        }
        return;
    }
    // The rows of one read share their column names: a column sits at one
    // place in every row (grouped rows are looked up by name).
    const QStringList keys = n ? b.rows.first().keys() : QStringList();
    // The positions are looked up once for the whole base, not per row; a missing column gives -1.
    const qsizetype q = keys.indexOf(kQty), v = keys.indexOf(kValue), l = keys.indexOf(QStringLiteral("is_low"));
    for (qsizetype i = 0; i < n; ++i) {
        const Row& r = b.rows[i];
        const bool shared = r.sharesNamesWith(b.rows.first());
        // A position is valid only for a row that shares its names with the first one. Other rows,
        // and columns at -1, are looked up by name.
        auto at = [&](qsizetype place, const QString& key) { return shared && place >= 0 ? r.values()[place] : r.value(key); };
        b.qty[size_t(i)] = at(q, kQty).toDouble();
        b.value[size_t(i)] = at(v, kValue).toLongLong();
        b.low[size_t(i)] = at(l, QStringLiteral("is_low")).toLongLong() == 1 ? 1 : 0;
        b.all[i] = int(i);
    }
}

// Item totals apply to goods only; with materials the filter is ignored and the plain base is
// used. Each base is built once per read, so switching the chip back and forth sums nothing again.
StockList::Base& StockList::baseOf(const StockFilters& f) {
    if (goodsKind(f.kind) && f.itemTotals) {
        if (!totals_.made) {
            Rows lines;
            lines.reserve(qsizetype(goods_.size()));
            // Grouping works on rows, so the numbered goods lines are turned into rows here. goods
            // stays false in this base, and value and row then read from rows.
            for (const GoodsLine& l : goods_) lines << goodsRow(names_, l);
            totals_.rows = itemTotals(lines);
            fill(totals_);
        }
        return totals_;
    }
    if (!plain_.made) {
        if (goodsKind(f.kind)) {
            plain_.goods = true;
            // A copy, since goods_ is still needed to build the item totals later.
            plain_.lines = goods_;
        } else {
            // A material whose stock nets to zero stays while it counts as low.
            for (const Row& r : materials_)
                if (r.real(kQty) != 0 || r.integer(QStringLiteral("is_low")) == 1) plain_.rows << r;
        }
        fill(plain_);
    }
    return plain_;
}

qsizetype StockList::baseCount(const StockFilters& f) { return baseOf(f).count(); }

// A place out of range gives an invalid QVariant. Goods columns are looked up through names_ at
// each call, the rest come from the stored row.
QVariant StockList::value(const StockFilters& f, int place, const QString& key) {
    Base& b = baseOf(f);
    if (place < 0 || place >= b.count()) return {};
    if (b.goods) return goodsValue(names_, b.lines[size_t(place)], key);
    return b.rows[place].value(key);
}

Row StockList::row(const StockFilters& f, int place) {
    Base& b = baseOf(f);
    if (place < 0 || place >= b.count()) return {};
    return b.goods ? goodsRow(names_, b.lines[size_t(place)]) : b.rows[place];
}

bool StockList::isLow(const StockFilters& f, int place) {
    Base& b = baseOf(f);
    return place >= 0 && place < b.count() && b.low[size_t(place)];
}

bool StockList::tappable(const StockFilters& f) const { return !(goodsKind(f.kind) && f.itemTotals); }

void StockList::prepareSearch(const StockFilters& f) {
    Base& b = baseOf(f);
    // Only the shown text columns are searched; numbers never are.
    QList<DocCol> searched;
    for (const DocCol& c : stockColumns(f, false))
        if (c.kind == C::text || c.kind == C::date) searched << c;
    // The texts are made again only if the searched columns differ in number, key or order from
    // those indexed.
    if (b.indexed && b.searched.size() == searched.size() &&
        std::equal(searched.cbegin(), searched.cend(), b.searched.cbegin(),
                   [](const DocCol& x, const DocCol& y) { return x.key == y.key; }))
        return;
    if (!b.goods) {
        b.search.index(b.rows, searched);
    } else {
        // The goods lines' texts are the masters' names: numbered already.
        std::vector<RowSearch::Coded> coded;
        for (const DocCol& c : searched) {
            // A coded column holds one number per line and one list of texts the numbers point
            // into, so a name used by many lines is stored once.
            RowSearch::Coded col;
            col.code.resize(b.lines.size());
            const QString& k = c.key;
            const StockNames& n = names_;
            for (size_t i = 0; i < b.lines.size(); ++i) {
                const GoodsLine& l = b.lines[i];
                const StockNames::Variant& v = n.variants[l.variant];
                // The last branch takes every key not named before it as the location. A further
                // text column in stockColumns needs its own branch here and in the choice of texts
                // below, or it would search location names.
                col.code[i] = k == QLatin1String("item")       ? v.item
                              : k == QLatin1String("category") ? n.items[v.item].category
                              : k == QLatin1String("color")    ? v.color
                              : k == QLatin1String("size")     ? v.size
                                                               : l.location;
            }
            // Item names sit inside the Item records and are gathered in their order, so that
            // v.item still points at the right text.
            if (k == QLatin1String("item"))
                for (const StockNames::Item& item : n.items) col.texts << item.name;
            else
                col.texts = k == QLatin1String("category") ? n.categories
                            : k == QLatin1String("color")  ? n.colors
                            : k == QLatin1String("size")   ? n.sizes
                                                           : n.locations;
            coded.push_back(std::move(col));
        }
        b.search.index(b.count(), std::move(coded));
    }
    b.searched = searched;
    b.indexed = true;
}

// Search comes first, then low stock: if the search finds places 1, 3 and 4 and only 3 is low, the
// result is 3. The list returned is shown_ itself, which the next call overwrites.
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

// Sums the shown lines only, so a search changes the totals. It calls shown and thereby refills
// shown_.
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
    // The parameter money hides the function of that name, hence the leading colons.
    if (money) t << qMakePair(QStringLiteral("Value Rs"), ::money(value));
    return t;
}

StockView StockList::view(const StockFilters& f, bool money) {
    StockView v;
    v.columns = stockColumns(f, money);
    v.tappable = tappable(f);
    // The loop walks shown_ itself, which row leaves alone; totals refills it and so comes after
    // the loop.
    for (int i : shown(f)) v.lines << row(f, i);
    v.totals = totals(f, money);
    return v;
}

StockBucket bucketOf(const QString& kind, const Row& line) {
    StockBucket b;
    b.kind = kind;
    b.location = line.text(QStringLiteral("location_id"));
    b.material = optText(line, QStringLiteral("material_id"));
    // Goods need no colour of their own here, as the variant already carries it.
    if (!goodsKind(kind)) b.color = optText(line, QStringLiteral("color_id"));
    b.variant = optText(line, QStringLiteral("variant_id"));
    return b;
}

// The title is made from whichever name column the row has. Empty parts are left out before
// joining, so an item without colour gives "Stock History: Shirt  XL" with no gap.
QString historyTitle(const Row& line) {
    QStringList parts;
    const QString name = line.contains(QStringLiteral("material")) ? line.text(QStringLiteral("material"))
                                                                   : line.text(QStringLiteral("item"));
    for (const QString& p : {name, line.text(QStringLiteral("color")), line.text(QStringLiteral("size"))})
        if (!p.isEmpty()) parts << p;
    return QStringLiteral("Stock History: ") + parts.join(QStringLiteral("  "));
}

// The sign of qty picks the column: -4 leaves "in" empty and puts qtyTotal(4) in "out", and 0
// leaves both empty. Order and balance are taken from the query as they come; nothing is sorted or
// added up here.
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
