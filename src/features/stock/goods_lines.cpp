#include "goods_lines.h"

#include "data/app_db.h"
#include "data/reports.h"

#include <algorithm>
#include <numeric>

namespace {

// The ranks of names as SQLite's BINARY collation orders them: by the bytes
// of their UTF-8 text.
std::vector<int> ranksOf(const QStringList& names) {
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(names.size()));
    for (const QString& n : names) bytes.push_back(n.toUtf8());
    std::vector<int> order(bytes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return bytes[size_t(a)] < bytes[size_t(b)]; });
    std::vector<int> rank(bytes.size());
    int r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && bytes[size_t(order[i])] != bytes[size_t(order[i - 1])]) ++r;
        rank[size_t(order[i])] = r;
    }
    return rank;
}

const std::initializer_list<const char*> kMasters{"variants", "items", "categories", "sizes", "colors", "locations"};

}  // namespace

void StockNames::readIfChanged(AppDb& db) {
    if (stamp_ >= 0 && stamp_ == db.changesTo(kMasters) && generation_ == db.generation()) return;
    *this = StockNames{};
    auto places = [&](const QString& sql, QStringList* names, QHash<QString, int>& at, QStringList* ids = nullptr,
                      QList<qint64>* order = nullptr) {
        for (const Row& r : db.query(sql)) {
            const QVariantList& v = r.values();
            at.insert(v[0].toString(), int(at.size()));
            if (ids) *ids << v[0].toString();
            if (names) *names << v[1].toString();
            if (order) *order << v[2].toLongLong();
        }
    };
    QHash<QString, int> categoryAt, sizeAt, colorAt, itemAt;
    places(QStringLiteral("SELECT id, name FROM categories"), &categories, categoryAt);
    places(QStringLiteral("SELECT id, name, sort_order FROM sizes"), &sizes, sizeAt, nullptr, &sizeOrder);
    places(QStringLiteral("SELECT id, name FROM colors"), &colors, colorAt);
    places(QStringLiteral("SELECT id, name FROM locations"), &locations, locationAt, &locationIds);
    for (const Row& r : db.query(QStringLiteral("SELECT id, name, segment, category_id FROM items"))) {
        const QVariantList& v = r.values();
        itemAt.insert(v[0].toString(), int(items.size()));
        items.append({v[1].toString(), v[2].toString(), categoryAt.value(v[3].toString(), -1), v[3].toString()});
    }
    const Rows vs = db.query(QStringLiteral("SELECT id, item_id, size_id, color_id FROM variants"));
    variantIds.reserve(vs.size());
    variants.reserve(vs.size());
    variantAt.reserve(vs.size());
    for (const Row& r : vs) {
        const QVariantList& v = r.values();
        variantAt.insert(v[0].toString(), int(variants.size()));
        variantIds << v[0].toString();
        variants.append({itemAt.value(v[1].toString(), -1), sizeAt.value(v[2].toString(), -1),
                         colorAt.value(v[3].toString(), -1)});
    }
    QStringList itemNames;
    for (const Item& i : items) itemNames << i.name;
    itemRank = ranksOf(itemNames);
    colorRank = ranksOf(colors);
    locationRank = ranksOf(locations);
    stamp_ = db.changesTo(kMasters);
    generation_ = db.generation();
}

std::vector<GoodsLine> goodsLines(Reports& reports, const StockNames& n, const QString& stock,
                                  const std::optional<QString>& categoryId, const std::optional<QString>& locationId) {
    std::vector<GoodsLine> out;
    const Rows buckets = reports.goodsBuckets(stock, locationId);
    out.reserve(size_t(buckets.size()));
    for (const Row& r : buckets) {
        const QVariantList& v = r.values();
        GoodsLine l;
        l.variant = n.variantAt.value(v[0].toString(), -1);
        l.location = n.locationAt.value(v[1].toString(), -1);
        // The shared query joins every master: a bucket without one of them
        // is not listed.
        if (l.variant < 0 || l.location < 0) continue;
        const StockNames::Variant& var = n.variants[l.variant];
        if (var.item < 0 || var.size < 0 || var.color < 0 || n.items[var.item].category < 0) continue;
        if (categoryId && n.items[var.item].categoryId != *categoryId) continue;
        l.colorId = v[2].toString();
        l.qty = double(v[3].toLongLong()) / 1000.0;
        l.value = v[4].toLongLong();
        out.push_back(std::move(l));
    }
    std::sort(out.begin(), out.end(), [&n](const GoodsLine& a, const GoodsLine& b) {
        const StockNames::Variant& x = n.variants[a.variant];
        const StockNames::Variant& y = n.variants[b.variant];
        if (x.item != y.item && n.itemRank[size_t(x.item)] != n.itemRank[size_t(y.item)])
            return n.itemRank[size_t(x.item)] < n.itemRank[size_t(y.item)];
        if (n.sizeOrder[x.size] != n.sizeOrder[y.size]) return n.sizeOrder[x.size] < n.sizeOrder[y.size];
        if (x.color != y.color && n.colorRank[size_t(x.color)] != n.colorRank[size_t(y.color)])
            return n.colorRank[size_t(x.color)] < n.colorRank[size_t(y.color)];
        if (a.location != b.location) {
            if (n.locationRank[size_t(a.location)] != n.locationRank[size_t(b.location)])
                return n.locationRank[size_t(a.location)] < n.locationRank[size_t(b.location)];
            return n.locationIds[a.location] < n.locationIds[b.location];
        }
        if (a.colorId != b.colorId) return a.colorId < b.colorId;
        return n.variantIds[a.variant] < n.variantIds[b.variant];
    });
    return out;
}

QVariant goodsValue(const StockNames& n, const GoodsLine& l, const QString& key) {
    const StockNames::Variant& v = n.variants[l.variant];
    const StockNames::Item& item = n.items[v.item];
    switch (key.isEmpty() ? u' ' : key.at(0).unicode()) {
    case u'v':
        if (key == QLatin1String("variant_id")) return n.variantIds[l.variant];
        if (key == QLatin1String("value")) return l.value;
        break;
    case u'l':
        if (key == QLatin1String("location_id")) return n.locationIds[l.location];
        if (key == QLatin1String("location")) return n.locations[l.location];
        break;
    case u'i':
        if (key == QLatin1String("item")) return item.name;
        break;
    case u'c':
        if (key == QLatin1String("category")) return n.categories[item.category];
        if (key == QLatin1String("color")) return n.colors[v.color];
        break;
    case u's':
        if (key == QLatin1String("segment")) return item.segment;
        if (key == QLatin1String("size")) return n.sizes[v.size];
        break;
    case u'q':
        if (key == QLatin1String("qty")) return l.qty;
        break;
    default:
        break;
    }
    return {};
}

Row goodsRow(const StockNames& n, const GoodsLine& l) {
    static const QStringList keys{QStringLiteral("variant_id"), QStringLiteral("location_id"), QStringLiteral("location"),
                                  QStringLiteral("item"),       QStringLiteral("category"),    QStringLiteral("segment"),
                                  QStringLiteral("size"),       QStringLiteral("color"),       QStringLiteral("qty"),
                                  QStringLiteral("value")};
    static const auto names = std::make_shared<const QStringList>(keys);
    QVariantList values;
    values.reserve(keys.size());
    for (const QString& k : keys) values << goodsValue(n, l, k);
    return Row(names, std::move(values));
}
