/*
 * Keeps the goods of one location in memory for the counter and brings them up to date with as
 * little reading as it can. at() hands out the list: when the location is the same, follow()
 * compares the stored stamp with the current one and reads just the variants concerned; otherwise,
 * or when follow() gives up, readAll() reads everything. Changes that leave the order alone are
 * written into the shared list, while moved or new rows lead to a new list. Both ways rely on
 * before() sorting as reports().goods() does.
 */
#include "counter_goods.h"

#include "core/app.h"
#include "data/app_db.h"
#include "data/reports.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

// More changed rows than this, or more variants concerned, are read whole:
// a few thousand look-ups by id cost about what one read of every variant
// does.
constexpr qsizetype kMostFollowed = 4000;

// The text as the look-up's lower() sorts it: ASCII letters in lower case,
// compared byte by byte in UTF-8.
QByteArray sortText(const QString& s) {
    // Bytes of non-ASCII letters lie outside A to Z, so "É" stays as it is and sorts after "z".
    QByteArray b = s.toUtf8();
    for (char& c : b)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return b;
}

// Packs the row ids into one text such as [3,17] for json_each(), so a query needs one parameter
// however many ids there are.
QString json(const QList<qint64>& rowids) {
    QJsonArray a;
    for (qint64 r : rowids) a.append(r);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}  // namespace

// The pointer leads into rows, so it holds only as long as they are not replaced or moved; an
// unknown id gives null.
const Row* GoodsList::row(const QString& variantId) const {
    const auto it = byId.constFind(variantId);
    return it == byId.constEnd() ? nullptr : &rows[*it];
}

const Row* GoodsList::barcode(const QString& code) const {
    const auto it = byBarcode.constFind(code);
    return it == byBarcode.constEnd() ? nullptr : &rows[*it];
}

QString GoodsList::searchText(const Row& r) {
    const QChar blank(u' ');
    return (r.text(QStringLiteral("item")) + blank + r.text(QStringLiteral("color")) + blank +
            r.text(QStringLiteral("size")) + blank + r.text(QStringLiteral("barcode")))
        .toLower();
}

const QStringList& GoodsList::searchTexts() const {
    // Made at the first search, one text per row in the order of rows; follow() must then keep
    // them in step with changed barcodes.
    if (!texts_) {
        texts_.emplace();
        texts_->reserve(rows.size());
        for (const Row& r : rows) texts_->append(searchText(r));
    }
    return *texts_;
}

void GoodsList::index() {
    byId.clear();
    byBarcode.clear();
    byId.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        byId.insert(r.text(QStringLiteral("id")), int(i));
        // When two rows share a barcode, the first in list order is the one found.
        if (!r.isNull(QStringLiteral("barcode")) && !byBarcode.contains(r.text(QStringLiteral("barcode"))))
            byBarcode.insert(r.text(QStringLiteral("barcode")), int(i));
    }
}

CounterGoods::CounterGoods(App& app) : QObject(&app), app_(app) {
    setObjectName(QStringLiteral("counterGoods"));
    // These are the tables whose changed rows follow() asks for. Sizes and colors are left out
    // because a change there makes it give up anyway.
    app_.db().followRows({"items", "variants", "stock_moves"});
}

CounterGoods& CounterGoods::of(App& app) {
    // The object name set in the constructor is what finds the one instance again; a new one
    // becomes a child of the app, which deletes it.
    if (auto* found = app.findChild<CounterGoods*>(QStringLiteral("counterGoods"), Qt::FindDirectChildrenOnly))
        return *found;
    return *new CounterGoods(app);
}

void CounterGoods::forget() {
    // Callers that still hold the shared list keep it; only this object lets go.
    goods_.reset();
    stamp_ = Stamp{};
}

qint64 CounterGoods::mark() const {
    return app_.db().changesTo({"items", "variants", "sizes", "colors", "stock_moves"});
}

CounterGoods::Stamp CounterGoods::stampNow() const {
    AppDb& db = app_.db();
    return Stamp{.generation = db.generation(),
                 .dataVersion = db.intOf(QStringLiteral("PRAGMA data_version")),
                 .unit = app_.db().unitId(),
                 .items = db.changesTo({"items"}),
                 .variants = db.changesTo({"variants"}),
                 .sizes = db.changesTo({"sizes"}),
                 .colors = db.changesTo({"colors"}),
                 .moves = db.changesTo({"stock_moves"})};
}

bool CounterGoods::isCurrent(const QString& location) const {
    return goods_ && goods_->location == location && stamp_ == stampNow();
}

std::shared_ptr<const GoodsList> CounterGoods::current(const QString& location) const {
    return isCurrent(location) ? goods_ : nullptr;
}

std::shared_ptr<const GoodsList> CounterGoods::at(const QString& location) {
    // follow() updates for the location of goods_, so another location is read whole.
    if (goods_ && goods_->location == location && follow()) return goods_;
    readAll(location);
    return goods_;
}

void CounterGoods::wrote(qint64, const QStringList&) {
    // Updates the list right after a write; if that fails, the list is dropped and the next at()
    // reads it anew.
    if (goods_ && !follow()) forget();
}

void CounterGoods::readAll(const QString& location) {
    // Dropped first, so a read that throws leaves no list behind instead of an old one.
    forget();
    auto g = std::make_shared<GoodsList>();
    g->location = location;
    g->rows = app_.reports().goods(location);
    g->index();
    // before() needs these numbers to place rows. They stay right between full reads because
    // follow() refuses any change to sizes.
    sizeOrders_.clear();
    for (const Row& r : app_.db().query(QStringLiteral("SELECT name, sort_order FROM sizes WHERE unit_id = ?"),
                                        {app_.db().unitId()}))
        sizeOrders_.insert(r.text(QStringLiteral("name")), int(r.integer(QStringLiteral("sort_order"))));
    goods_ = std::move(g);
    stamp_ = stampNow();
}

// Sorts by item, color, size number and then id, so "M" with number 2 comes before "L" with 3. A
// size without a number counts as 0.
bool CounterGoods::before(const Row& a, const Row& b) const {
    static const QString item = QStringLiteral("item"), color = QStringLiteral("color"), size = QStringLiteral("size"),
                         id = QStringLiteral("id");
    const QByteArray ai = sortText(a.text(item)), bi = sortText(b.text(item));
    if (ai != bi) return ai < bi;
    const QByteArray ac = sortText(a.text(color)), bc = sortText(b.text(color));
    if (ac != bc) return ac < bc;
    const int as = sizeOrders_.value(a.text(size)), bs = sizeOrders_.value(b.text(size));
    if (as != bs) return as < bs;
    return a.text(id).toUtf8() < b.text(id).toUtf8();
}

bool CounterGoods::follow() {
    // Taken before any reading, so a change that comes in meanwhile still differs from the stamp
    // and is picked up next time.
    const Stamp now = stampNow();
    if (now == stamp_) return true;
    // A size or colour changes the names or the order of many rows.
    if (now.generation != stamp_.generation || now.dataVersion != stamp_.dataVersion || now.unit != stamp_.unit ||
        now.sizes != stamp_.sizes || now.colors != stamp_.colors)
        return false;
    AppDb& db = app_.db();
    const auto items = db.changedRows("items", stamp_.items);
    const auto variants = db.changedRows("variants", stamp_.variants);
    const auto moves = db.changedRows("stock_moves", stamp_.moves);
    if (!items || !variants || !moves || items->size() + variants->size() + moves->size() > kMostFollowed)
        return false;

    // The variants concerned: those changed, those of a changed item and
    // those whose ready pieces moved here.
    QStringList ids;
    // UNION drops duplicates: a variant both changed and moved appears once, which the later
    // comparison of fresh.size() with ids.size() depends on.
    db.each(QStringLiteral("SELECT id FROM variants WHERE rowid IN (SELECT value FROM json_each(?)) "
                           "UNION SELECT id FROM variants WHERE item_id IN "
                           "(SELECT id FROM items WHERE rowid IN (SELECT value FROM json_each(?))) "
                           "UNION SELECT variant_id FROM stock_moves WHERE rowid IN (SELECT value FROM json_each(?)) "
                           "AND stock = 'ready' AND location_id = ? AND variant_id IS NOT NULL"),
            {json(*variants), json(*items), json(*moves), goods_->location},
            [&](const AppDb::Cells& c) { ids << QString::fromUtf8(c.text(0)); });
    if (ids.size() > kMostFollowed) return false;
    // For example when pieces moved only at another location: nothing to read, but the stamp moves
    // on so these changes are not looked at again.
    if (ids.isEmpty()) {
        stamp_ = now;
        return true;
    }
    const Rows fresh = app_.reports().goods(goods_->location, {.variants = ids});

    static const QString idCol = QStringLiteral("id"), item = QStringLiteral("item"), color = QStringLiteral("color"),
                         size = QStringLiteral("size"), barcode = QStringLiteral("barcode");
    GoodsList& g = *goods_;
    QSet<int> gone;  // places whose row moves elsewhere in the order
    Rows placed;     // rows to put in their place: moved or new
    bool barcodes = false;
    for (const Row& r : fresh) {
        const auto it = g.byId.constFind(r.text(idCol));
        if (it == g.byId.constEnd()) {
            placed << r;
            continue;
        }
        // An unmoved row is replaced in place, so holders of the shared list see the new values
        // too.
        Row& old = g.rows[*it];
        if (old == r) continue;
        // These columns decide the order, so a change to one takes the row out of its place to be
        // inserted again.
        if (old.text(item) != r.text(item) || old.text(color) != r.text(color) || old.text(size) != r.text(size)) {
            gone.insert(*it);
            placed << r;
            continue;
        }
        if (old.value(barcode) != r.value(barcode)) {
            // byBarcode is rebuilt once after the loop, not for each row.
            barcodes = true;
            if (g.texts_) (*g.texts_)[*it] = GoodsList::searchText(r);
        }
        old = r;
    }
    // A variant asked for and not read left the unit's goods.
    if (fresh.size() != ids.size()) {
        // An id that was neither read nor listed before needs nothing; one that is still listed
        // forces a full read.
        QSet<QString> read;
        for (const Row& r : fresh) read.insert(r.text(idCol));
        for (const QString& id : ids)
            if (!read.contains(id) && g.byId.contains(id)) return false;
    }

    if (placed.isEmpty()) {
        if (barcodes) g.index();
    } else {
        // Rows that move or come: a new list in the look-up's order, so
        // whoever holds the old one keeps its places.
        auto next = std::make_shared<GoodsList>();
        next->location = g.location;
        next->rows.reserve(g.rows.size() + placed.size());
        for (qsizetype i = 0; i < g.rows.size(); ++i)
            if (!gone.contains(int(i))) next->rows.append(g.rows[i]);
        for (const Row& r : placed) {
            // Each insert keeps the rows sorted, which the next binary search needs.
            const auto at = std::lower_bound(next->rows.begin(), next->rows.end(), r,
                                             [this](const Row& a, const Row& b) { return before(a, b); });
            next->rows.insert(at, r);
        }
        // Built after the last insert, since every insert shifts the places behind it. The new
        // list has no search texts until they are asked for.
        next->index();
        goods_ = std::move(next);
    }
    // Set only once the list matches it; each earlier return of false leaves the old stamp.
    stamp_ = now;
    return true;
}
