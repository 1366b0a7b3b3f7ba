/*
 * Makes the sorted goods lines of the stock from cached master names and freshly read buckets.
 * StockNames::readIfChanged() has to run first: it gives every master row a place in a list and a
 * rank for sorting. goodsLines() then turns each bucket's ids into places and sorts by the ranks,
 * so no names are compared there. goodsValue() and goodsRow() turn the places back into names, and
 * so need the same StockNames the lines were made with.
 */
#include "goods_lines.h"

#include "data/app_db.h"
#include "data/reports.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace {

// The ranks of names as SQLite's BINARY collation orders them: by the bytes
// of their UTF-8 text.
std::vector<int> ranksOf(const QStringList& names) {
    // Sorts places instead of names, then numbers them, going up by one only where the bytes
    // change. For "Shirt", "Cap", "Shirt" the ranks are 1, 0, 1. Equal names share a rank, so it
    // does not matter in which order the sort leaves them.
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

// Has to name every table that readIfChanged() reads: a write to a table left out would not change
// the stamp, and its old names would stay in use.
const std::initializer_list<const char*> kMasters{"variants", "items", "categories", "sizes", "colors", "locations"};

}  // namespace

void StockNames::readIfChanged(AppDb& db) {
    // A stamp of -1 means nothing was read yet and forces a read. Reading again starts from an
    // empty object and gives out new places, so goods lines made before it must be made again.
    if (stamp_ >= 0 && stamp_ == db.changesTo(kMasters) && generation_ == db.generation()) return;
    *this = StockNames{};
    auto text = [](const AppDb::Cells& c, int i) { return QString::fromUtf8(c.text(i)); };
    // A copy of its own, since the id stays in a hash as a key after the query has moved on to the
    // next row.
    auto bytes = [](const AppDb::Cells& c, int i) { return c.text(i).toByteArray(); };
    // Needed only during this read, to turn the ids in items and variants into places. The maps of
    // variants and locations are members because goodsLines() looks buckets up in them.
    QHash<QByteArray, int> categoryAt, sizeAt, colorAt, itemAt;
    db.each(QStringLiteral("SELECT id, name FROM categories"), {}, [&](const AppDb::Cells& c) {
        categoryAt.insert(bytes(c, 0), int(categories.size()));
        categories << text(c, 1);
    });
    db.each(QStringLiteral("SELECT id, name, sort_order FROM sizes"), {}, [&](const AppDb::Cells& c) {
        sizeAt.insert(bytes(c, 0), int(sizes.size()));
        sizes << text(c, 1);
        sizeOrder << c.integer(2);
    });
    db.each(QStringLiteral("SELECT id, name FROM colors"), {}, [&](const AppDb::Cells& c) {
        colorAt.insert(bytes(c, 0), int(colors.size()));
        colors << text(c, 1);
    });
    db.each(QStringLiteral("SELECT id, name FROM locations"), {}, [&](const AppDb::Cells& c) {
        locationAt.insert(bytes(c, 0), int(locations.size()));
        locationIds << text(c, 0);
        locations << text(c, 1);
    });
    // Items come after the categories, and variants after items, sizes and colors, because each
    // looks up places that must already be there. An id that is not found becomes -1, and
    // goodsLines() leaves such lines out.
    db.each(QStringLiteral("SELECT id, name, segment, category_id FROM items"), {}, [&](const AppDb::Cells& c) {
        itemAt.insert(bytes(c, 0), int(items.size()));
        const QByteArray category = c.text(3).toByteArray();
        items.append({text(c, 1), text(c, 2), categoryAt.value(category, -1), QString::fromUtf8(category)});
    });
    auto at = [](const QHash<QByteArray, int>& h, QByteArrayView id) {
        // Wraps the bytes without copying them, which is enough for a lookup. Such a key must not
        // be inserted, as it does not own its bytes.
        return h.value(QByteArray::fromRawData(id.data(), id.size()), -1);
    };
    const qint64 count = db.intOf(QStringLiteral("SELECT COUNT(*) FROM variants"));
    variantAt.reserve(count);
    variantIds.reserve(count);
    variants.reserve(count);
    db.each(QStringLiteral("SELECT id, item_id, size_id, color_id FROM variants"), {}, [&](const AppDb::Cells& c) {
        variantAt.insert(bytes(c, 0), int(variants.size()));
        variantIds << text(c, 0);
        variants.append({at(itemAt, c.text(1)), at(sizeAt, c.text(2)), at(colorAt, c.text(3))});
    });
    QStringList itemNames;
    for (const Item& i : items) itemNames << i.name;
    itemRank = ranksOf(itemNames);
    colorRank = ranksOf(colors);
    locationRank = ranksOf(locations);
    // Sizes by their order number: equal numbers share a rank.
    std::vector<qint64> orders(sizeOrder.cbegin(), sizeOrder.cend());
    std::sort(orders.begin(), orders.end());
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    // The rank is the place of the size's number among the distinct sorted numbers: 30, 10, 30
    // leave 10 and 30, and give the ranks 1, 0, 1.
    for (qint64 o : sizeOrder) sizeRank.push_back(int(std::lower_bound(orders.begin(), orders.end(), o) - orders.begin()));
    // Set only once everything is read. If a query throws, the stamp is still the -1 of the reset
    // above, and the next call reads again instead of using half the names.
    stamp_ = db.changesTo(kMasters);
    generation_ = db.generation();
}

// Expects names that were read for the current masters. A bucket whose variant or location they do
// not know is skipped, so names that were never read give an empty list.
std::vector<GoodsLine> goodsLines(Reports& reports, const StockNames& n, const QString& stock,
                                  const std::optional<QString>& categoryId, const std::optional<QString>& locationId) {
    // Each line with the key it sorts by: the ranks of item, size, colour
    // and location, packed in one number; ties go to the ids.
    struct Keyed {
        quint64 key;
        GoodsLine line;
    };
    std::vector<Keyed> keyed;
    // The ranks fit their bits in any unit there is; were they not to, the
    // ranks themselves decide.
    const bool packed = n.items.size() < (1 << 20) && n.sizes.size() < (1 << 14) && n.colors.size() < (1 << 16) &&
                        n.locations.size() < (1 << 14);
    // Compares in the same order as the packed key: item, size, colour, location. It is used only
    // when the counts are too large for packing.
    auto ranks = [&n](const GoodsLine& l) {
        const StockNames::Variant& v = n.variants[l.variant];
        return std::make_tuple(n.itemRank[size_t(v.item)], n.sizeRank[size_t(v.size)], n.colorRank[size_t(v.color)],
                               n.locationRank[size_t(l.location)]);
    };
    auto at = [](const QHash<QByteArray, int>& h, QByteArrayView id) {
        return h.value(QByteArray::fromRawData(id.data(), id.size()), -1);
    };
    reports.goodsBuckets(stock, locationId, [&](const AppDb::Cells& c) {
        GoodsLine l;
        l.variant = at(n.variantAt, c.text(0));
        l.location = at(n.locationAt, c.text(1));
        // The shared query joins every master: a bucket without one of them
        // is not listed.
        if (l.variant < 0 || l.location < 0) return;
        const StockNames::Variant& v = n.variants[l.variant];
        // These checks are what allows the ranks below, and goodsValue() later, to use the places
        // as indexes without testing them again.
        if (v.item < 0 || v.size < 0 || v.color < 0 || n.items[v.item].category < 0) return;
        if (categoryId && n.items[v.item].categoryId != *categoryId) return;
        if (!c.text(2).isEmpty()) l.colorId = QString::fromUtf8(c.text(2));
        // The quantity is stored in thousandths: 2500 becomes 2.5. The value stays the whole
        // number that was read.
        l.qty = double(c.integer(3)) / 1000.0;
        l.value = c.integer(4);
        // The fields take 20, 14, 16 and 14 bits, 64 in all, with the item on top, so comparing
        // two keys compares item, size, colour and location in turn. Ranks 1, 2, 3 and 4 give 1 <<
        // 44 | 2 << 30 | 3 << 14 | 4. Each rank is widened before its shift, as an int would
        // overflow. Without packing every key is 0 and the comparison below falls through to the
        // ranks.
        const quint64 key = !packed ? 0
                                    : quint64(n.itemRank[size_t(v.item)]) << 44 | quint64(n.sizeRank[size_t(v.size)]) << 30 |
                                          quint64(n.colorRank[size_t(v.color)]) << 14 |
                                          quint64(n.locationRank[size_t(l.location)]);
        keyed.push_back({key, std::move(l)});
    });
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        if (!packed && ranks(a.line) != ranks(b.line)) return ranks(a.line) < ranks(b.line);
        // Reached when the ranks are equal, for instance with two locations of the same name. The
        // ids then decide, so the order does not depend on how the buckets arrived.
        if (a.line.location != b.line.location) return n.locationIds[a.line.location] < n.locationIds[b.line.location];
        if (a.line.colorId != b.line.colorId) return a.line.colorId < b.line.colorId;
        // Settles what is still equal, such as two items of one name or two sizes with the same
        // order number.
        return n.variantIds[a.line.variant] < n.variantIds[b.line.variant];
    });
    std::vector<GoodsLine> out;
    out.reserve(keyed.size());
    for (Keyed& k : keyed) out.push_back(std::move(k.line));
    return out;
}

QVariant goodsValue(const StockNames& n, const GoodsLine& l, const QString& key) {
    // The line must come from goodsLines() with these names, since its places are used as indexes
    // unchecked.
    const StockNames::Variant& v = n.variants[l.variant];
    const StockNames::Item& item = n.items[v.item];
    // The first letter narrows the choice to at most two comparisons, which counts as this runs
    // for each cell. An empty key is switched on as a blank and so reaches the default.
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
    // An unknown key gives an invalid QVariant, not an error.
    return {};
}

Row goodsRow(const StockNames& n, const GoodsLine& l) {
    static const QStringList keys{QStringLiteral("variant_id"), QStringLiteral("location_id"), QStringLiteral("location"),
                                  QStringLiteral("item"),       QStringLiteral("category"),    QStringLiteral("segment"),
                                  QStringLiteral("size"),       QStringLiteral("color"),       QStringLiteral("qty"),
                                  QStringLiteral("value")};
    // One list of names shared by all the rows, so a row carries only its values. They are filled
    // by looping over the same keys, which keeps names and values in step.
    static const auto names = std::make_shared<const QStringList>(keys);
    QVariantList values;
    values.reserve(keys.size());
    for (const QString& k : keys) values << goodsValue(n, l, k);
    return Row(names, std::move(values));
}
