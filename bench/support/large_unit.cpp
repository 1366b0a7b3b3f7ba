#include "large_unit.h"

#include "data/app_db.h"
#include "data/auth.h"
#include "data/clock.h"
#include "data/factory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace largeunit {

namespace {

const QStringList kSizes{"XS", "S", "M", "L", "XL", "XXL", "3XL", "4XL"};
const QStringList kColors{"Black",  "White",  "Navy",   "Grey",   "Maroon", "Olive",  "Beige",  "Brown",
                          "Sky",    "Teal",   "Rust",   "Mustard", "Peach", "Mint",   "Lilac",  "Coral",
                          "Indigo", "Khaki",  "Cream",  "Charcoal", "Pink", "Red",    "Green",  "Blue",
                          "Purple", "Orange", "Yellow", "Silver", "Gold",   "Ivory"};
const QStringList kSegments{"gents", "ladies", "children", "unisex"};
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("bench-admin-1");

// The store's clock while a unit is generated: the business day's morning,
// moving on a little at every reading so rows keep their order.
class GenClock : public Clock {
public:
    void setDay(const QDate& d, int hour) {
        micros_ = QDateTime(d, QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
    }
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(micros_ / 1000, Qt::UTC); }
    qint64 nowMicros() const override { return micros_ += 37; }

private:
    mutable qint64 micros_ = 0;
};

int scaled(int full, double scale, int least) { return std::max(least, int(std::lround(full * scale))); }

struct Item {
    QString id;
    int cloth = 0;        // material index
    qint64 clothMilli = 0;  // per piece; the largest size takes 250 more
    int lining = -1;      // material kept by colour, the variant's colour
    int thread = -1;      // stitching material
    int largestSize = 0;
    qint64 cutRate = 0, stitchRate = 0, retail = 0, wholesale = 0;
    QVector<int> variants;
};

struct Variant {
    QString id;
    int item = 0, size = 0, color = 0;
};

struct Material {
    QString id;
    bool hasColor = false;
    int supplier = 0;
    qint64 lotMilli = 0;
    qint64 rate = 0;  // paisa per unit
};

struct Staff {
    QString id;
    qint64 wagesDue = 0, advance = 0, salary = 0;
};

// Pieces of each variant at one location, with the variants in stock kept
// in a list for picking.
class Shelf {
public:
    explicit Shelf(int variants = 0) : qty_(variants, 0), at_(variants, -1) {}
    qint64 qty(int v) const { return qty_[v]; }
    void add(int v, qint64 n) {
        qty_[v] += n;
        if (qty_[v] > 0 && at_[v] < 0) {
            at_[v] = int(list_.size());
            list_.push_back(v);
        } else if (qty_[v] <= 0 && at_[v] >= 0) {
            const int last = list_.back();
            list_[at_[v]] = last;
            at_[last] = at_[v];
            list_.pop_back();
            at_[v] = -1;
        }
        if (qty_[v] < 0) throw std::logic_error("generator: a shelf went below zero");
    }
    bool empty() const { return list_.isEmpty(); }
    int size() const { return int(list_.size()); }
    int at(int i) const { return list_[i]; }

private:
    QVector<qint64> qty_;
    QVector<int> at_;
    QVector<int> list_;
};

class Generator {
public:
    Generator(const Shape& shape, AppDb& db)
        : shape_(shape), db_(db), f_(db), masterRng_(20250101), rng_(20250102) {}

    Counts run();

private:
    // ---- randomness
    int pick(int lo, int hi, std::mt19937_64& r) { return std::uniform_int_distribution<int>(lo, hi)(r); }
    int pick(int lo, int hi) { return pick(lo, hi, rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // A daily count around mean (scaled), never negative.
    int count(double mean) {
        const double m = mean * shape_.scale * std::uniform_real_distribution<double>(0.75, 1.25)(rng_);
        const int whole = int(m);
        return whole + (chance(m - whole) ? 1 : 0);
    }

    // ---- the PCs
    void usePc(int pc);

    // ---- masters and days
    void masters();
    void opening(const QString& date);
    void officeDay(const QDate& day, int index);
    void counterDay(const QString& date, int pc);

    void cut(const QString& date);
    void stitch(const QString& date, const QList<QPair<int, qint64>>& lines);
    void buyFor(const QString& date, const QHash<int, qint64>& need);
    void creditSale(const QString& date);
    void posBill(const QString& date, int location);

    static int bucket(int material, int color) { return material * 64 + (color + 1); }

    Shape shape_;
    AppDb& db_;
    Factory f_;
    GenClock clock_;
    std::mt19937_64 masterRng_, rng_;
    Counts counts_;

    int currentPc_ = 0;
    QHash<QString, QString> pcSettings_[3];  // number counters and device_id of each PC

    QString godam_;
    QStringList outlets_;  // the counters of PCs A, B, C
    QStringList colors_, sizes_, categories_, customers_, suppliers_, expenseHeads_, machines_;
    QVector<Item> items_;
    QVector<Variant> variants_;
    QVector<Material> materials_;
    int cloths_ = 0;
    QVector<Staff> staff_;
    QVector<int> cutters_, stitchers_, workers_, employees_;
    QHash<int, qint64> materialMilli_;  // bucket -> thousandths in stock at the godam
    Shelf godamShelf_;
    QVector<Shelf> outletShelves_;
    qint64 bank_ = 0;             // the balance of 1010 Bank
    QVector<qint64> receivable_;  // per customer
    QVector<qint64> payable_;     // per supplier
    QVector<QPair<int, qint64>> lastSale_;  // per customer: a variant and pieces of the last sale

    // Cutting documents waiting for stitching (their lines), oldest first,
    // and the pieces stitched today that go out to the counters tomorrow.
    QList<QList<QPair<int, qint64>>> cutQueue_;
    QList<QPair<int, qint64>> fresh_, freshYesterday_;
};

void Generator::usePc(int pc) {
    if (pc == currentPc_) return;
    // This PC's counters go aside; the other PC's come back.
    QHash<QString, QString>& mine = pcSettings_[currentPc_];
    mine.clear();
    for (const Row& r : db_.query(QStringLiteral("SELECT key, value FROM local_settings "
                                                 "WHERE key LIKE 'seq\\_%' ESCAPE '\\' OR key = 'device_id'")))
        mine.insert(r.text(QStringLiteral("key")), r.text(QStringLiteral("value")));
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) db_.removeSetting(it.key());
    const QHash<QString, QString>& theirs = pcSettings_[pc];
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) db_.setSetting(it.key(), it.value());
    db_.setSetting(QStringLiteral("device_code"), QString(QChar('A' + pc)));
    currentPc_ = pc;
}

void Generator::masters() {
    std::mt19937_64& r = masterRng_;
    const double s = shape_.scale;
    const int linings = scaled(20, s, 1);
    db_.tx([&] {
        godam_ = db_.godamId();
        for (int pc = 0; pc < 3; ++pc)
            outlets_ << f_.saveMaster(QStringLiteral("locations"),
                                      Row{{"name", outletName(pc)}, {"kind", QStringLiteral("outlet")}});
        for (int i = 0; i < kSizes.size(); ++i)
            sizes_ << f_.saveMaster(QStringLiteral("sizes"), Row{{"name", kSizes[i]}, {"sort_order", i + 1}});
        for (const QString& c : kColors) colors_ << f_.saveMaster(QStringLiteral("colors"), Row{{"name", c}});
        for (int i = 1; i <= 20; ++i)
            categories_ << f_.saveMaster(QStringLiteral("categories"),
                                        Row{{"name", QStringLiteral("Category %1").arg(i, 2, 10, QChar('0'))}});
        for (int i = 1; i <= 20; ++i)
            machines_ << f_.saveMaster(QStringLiteral("machines"),
                                       Row{{"name", QStringLiteral("Machine %1").arg(i, 2, 10, QChar('0'))}});
        for (int i = 1; i <= 10; ++i)
            expenseHeads_ << f_.saveMaster(QStringLiteral("expense_heads"),
                                           Row{{"name", QStringLiteral("Expense %1").arg(i, 2, 10, QChar('0'))}});

        const int suppliers = scaled(100, s, 3);
        for (int i = 1; i <= suppliers; ++i)
            suppliers_ << f_.saveMaster(QStringLiteral("suppliers"),
                                        Row{{"name", QStringLiteral("Supplier %1").arg(i, 3, 10, QChar('0'))},
                                            {"phone", QStringLiteral("0300%1").arg(1000000 + i)}});
        const int customers = scaled(300, s, 5);
        for (int i = 1; i <= customers; ++i)
            customers_ << f_.saveMaster(QStringLiteral("customers"),
                                        Row{{"name", customerName(i)},
                                            {"phone", QStringLiteral("0321%1").arg(1000000 + i)}});
        auto staff = [&](const QString& name, const QString& kind, const QString& work, qint64 salary) {
            Staff st;
            st.id = f_.saveMaster(QStringLiteral("staff"),
                                  Row{{"name", name}, {"kind", kind}, {"work", work},
                                      {"pay_cycle", kind == QLatin1String("worker") ? "weekly" : "monthly"},
                                      {"monthly_salary", salary}});
            st.salary = salary;
            staff_ << st;
            return int(staff_.size() - 1);
        };
        for (int i = 1; i <= scaled(10, s, 2); ++i)
            cutters_ << staff(QStringLiteral("Cutter %1").arg(i, 3, 10, QChar('0')), "worker", "cutting", 0);
        for (int i = 1; i <= scaled(60, s, 4); ++i)
            stitchers_ << staff(QStringLiteral("Stitcher %1").arg(i, 3, 10, QChar('0')), "worker", "stitching", 0);
        for (int i = 1; i <= scaled(10, s, 1); ++i)
            staff(QStringLiteral("Helper %1").arg(i, 3, 10, QChar('0')), "worker", "other", 0);
        for (int i = 1; i <= scaled(20, s, 1); ++i)
            employees_ << staff(QStringLiteral("Employee %1").arg(i, 3, 10, QChar('0')), "employee", "other",
                                pick(25000, 90000, r) * 100);
        workers_ = cutters_ + stitchers_;
        counts_.parties = suppliers + customers + staff_.size();
        receivable_.fill(0, customers);
        payable_.fill(0, suppliers);
        lastSale_.fill({-1, 0}, customers);

        auto material = [&](const QString& name, const QString& uom, bool hasColor, qint64 lot, qint64 rate) {
            Material m;
            m.id = f_.saveMaster(QStringLiteral("materials"),
                                 Row{{"name", name}, {"uom", uom}, {"has_color", hasColor ? 1 : 0},
                                     {"min_qty", double(lot / 4000)}});
            m.hasColor = hasColor;
            m.supplier = pick(0, int(suppliers_.size()) - 1, r);
            m.lotMilli = lot;
            m.rate = rate;
            materials_ << m;
        };
        cloths_ = scaled(120, s, 3);
        for (int i = 1; i <= cloths_; ++i)
            material(materialName(i), "meter", false, pick(3, 6, r) * 100000, pick(250, 900, r) * 100);
        for (int i = 1; i <= linings; ++i)
            material(QStringLiteral("Lining %1").arg(i, 3, 10, QChar('0')), "meter", true, pick(6, 12, r) * 10000,
                     pick(120, 300, r) * 100);
        for (int i = 1; i <= 5; ++i)
            material(QStringLiteral("Thread %1").arg(i), "cone", false, 100000, pick(150, 400, r) * 100);
    });

    const int items = scaled(2000, s, 4);
    for (int i = 0; i < items; i += 50) {
        db_.tx([&] {
            for (int k = i; k < std::min(items, i + 50); ++k) {
                Item it;
                it.retail = pick(8, 50, r) * 10000;
                it.wholesale = it.retail * 3 / 4;
                it.cutRate = pick(15, 40, r) * 100;
                it.stitchRate = pick(60, 150, r) * 100;
                it.id = f_.saveMaster(QStringLiteral("items"),
                                      Row{{"name", QStringLiteral("Item %1").arg(k + 1, 4, 10, QChar('0'))},
                                          {"category_id", categories_[k % categories_.size()]},
                                          {"segment", kSegments[k % kSegments.size()]},
                                          {"cutting_rate", it.cutRate},
                                          {"stitching_rate", it.stitchRate},
                                          {"wholesale_price", it.wholesale},
                                          {"retail_price", it.retail}});
                const int firstSize = pick(0, int(kSizes.size()) - 5, r);
                const int firstColor = pick(0, int(kColors.size()) - 1, r);
                QList<ColorSize> wanted;
                for (int sz = firstSize; sz < firstSize + 5; ++sz)
                    for (int c = 0; c < 4; ++c)
                        wanted << ColorSize{colors_[(firstColor + c * 7) % colors_.size()], sizes_[sz]};
                f_.setVariants(it.id, wanted);
                const Rows made = db_.query(QStringLiteral("SELECT id, size_id, color_id FROM variants "
                                                           "WHERE item_id = ? ORDER BY rowid"),
                                            {it.id});
                for (const Row& v : made) {
                    Variant var{v.text("id"), k, int(sizes_.indexOf(v.text("size_id"))),
                                int(colors_.indexOf(v.text("color_id")))};
                    it.variants << int(variants_.size());
                    variants_ << var;
                }
                it.largestSize = firstSize + 4;
                it.cloth = pick(0, cloths_ - 1, r);
                it.clothMilli = pick(22, 48, r) * 50;
                Rows recipe{Row{{"material_id", materials_[it.cloth].id}, {"qty_per_pc", it.clothMilli / 1000.0},
                                {"stage", "cutting"}, {"size_id", QVariant()}, {"color_id", QVariant()}},
                            Row{{"material_id", materials_[it.cloth].id},
                                {"qty_per_pc", (it.clothMilli + 250) / 1000.0}, {"stage", "cutting"},
                                {"size_id", sizes_[it.largestSize]}, {"color_id", QVariant()}}};
                if (pick(0, 9, r) < 3) {
                    it.lining = cloths_ + pick(0, linings - 1, r);
                    recipe << Row{{"material_id", materials_[it.lining].id}, {"qty_per_pc", 0.4},
                                  {"stage", "cutting"}, {"size_id", QVariant()}, {"color_id", QVariant()}};
                }
                if (pick(0, 1, r) == 0) {
                    it.thread = cloths_ + linings + pick(0, 4, r);
                    recipe << Row{{"material_id", materials_[it.thread].id}, {"qty_per_pc", 0.05},
                                  {"stage", "stitching"}, {"size_id", QVariant()}, {"color_id", QVariant()}};
                }
                f_.saveRecipe(it.id, recipe);
                items_ << it;
            }
        });
    }
    counts_.variants = variants_.size();
    godamShelf_ = Shelf(int(variants_.size()));
    outletShelves_.fill(Shelf(int(variants_.size())), 3);
}

void Generator::opening(const QString& date) {
    std::mt19937_64& r = masterRng_;
    f_.payment(Factory::PaymentArgs{.amount = 5000000000, .date = date, .bank = true, .kind = "owner_capital"});
    bank_ += 5000000000;
    f_.payment(Factory::PaymentArgs{.amount = 50000000, .date = date, .kind = "owner_capital"});
    for (int m = 0; m < cloths_; ++m) {
        const Material& mat = materials_[m];
        const qint64 milli = mat.lotMilli;
        f_.adjustStock(AdjustArgs{.stock = "material", .location = godam_, .material = mat.id,
                                  .qty = double(milli / 1000), .value = milli / 1000 * mat.rate,
                                  .reason = "opening", .date = date});
        materialMilli_[bucket(m, -1)] += milli;
    }
    // Ready pieces at the godam and at each counter.
    auto stockUp = [&](const QString& location, Shelf& shelf, int variants, int pieces) {
        for (int i = 0; i < variants; ++i) {
            const int v = pick(0, int(variants_.size()) - 1, r);
            const Item& it = items_[variants_[v].item];
            f_.adjustStock(AdjustArgs{.stock = "ready", .location = location, .variant = variants_[v].id,
                                      .qty = double(pieces), .value = pieces * it.wholesale * 6 / 10,
                                      .reason = "opening", .date = date});
            shelf.add(v, pieces);
        }
    };
    stockUp(godam_, godamShelf_, scaled(1500, shape_.scale, 10), 10);
    for (int pc = 0; pc < 3; ++pc) stockUp(outlets_[pc], outletShelves_[pc], scaled(1500, shape_.scale, 10), 6);
}

void Generator::buyFor(const QString& date, const QHash<int, qint64>& need) {
    // Lines per supplier: every bucket that would fall short, topped up with
    // that supplier's other plain materials that run low.
    QMap<int, QList<QPair<int, qint64>>> bySupplier;  // supplier -> (bucket, milli)
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        const qint64 have = materialMilli_.value(it.key());
        if (have >= it.value() + 1000) continue;
        const Material& m = materials_[it.key() / 64];
        const qint64 want = std::max(m.lotMilli, it.value() - have + m.lotMilli / 2);
        bySupplier[m.supplier] << qMakePair(it.key(), (want + 999) / 1000 * 1000);
    }
    for (auto s = bySupplier.begin(); s != bySupplier.end(); ++s) {
        for (int m = 0; m < materials_.size(); ++m) {
            if (materials_[m].hasColor || materials_[m].supplier != s.key() || need.contains(bucket(m, -1)))
                continue;
            if (materialMilli_.value(bucket(m, -1)) < materials_[m].lotMilli / 3 && s->size() < 6)
                *s << qMakePair(bucket(m, -1), materials_[m].lotMilli);
        }
        PurchaseArgs a;
        a.date = date;
        a.kind = chance(0.15) ? "cash" : "credit";
        a.supplierId = suppliers_[s.key()];
        a.bill = QStringLiteral("B-%1").arg(pick(10000, 99999));
        qint64 total = 0;
        for (const auto& [b, milli] : *s) {
            const Material& m = materials_[b / 64];
            const int color = b % 64 - 1;
            a.lines << PurchaseLine{m.id, color >= 0 ? std::optional<QString>(colors_[color]) : std::nullopt,
                                    double(milli / 1000), m.rate};
            total += milli / 1000 * m.rate;
            materialMilli_[b] += milli;
        }
        f_.purchase(a);
        ++counts_.purchases;
        if (a.kind == QLatin1String("credit")) payable_[s.key()] += total;
        if (a.kind == QLatin1String("credit") && chance(0.03)) {
            // Part of the first line goes back to the supplier.
            const auto [b, milli] = s->first();
            const qint64 back = std::max<qint64>(1, milli / 1000 / 20);
            PurchaseArgs ret = a;
            ret.kind = "return";
            ret.bill.reset();
            ret.lines = {a.lines.first()};
            ret.lines.first().qty = double(back);
            f_.purchase(ret);
            ++counts_.purchases;
            materialMilli_[b] -= back * 1000;
            payable_[s.key()] -= back * ret.lines.first().rate;
        }
    }
}

void Generator::cut(const QString& date) {
    const Item& it = items_[pick(0, int(items_.size()) - 1)];
    QVector<int> vs = it.variants;
    std::shuffle(vs.begin(), vs.end(), rng_);
    QList<QPair<int, qint64>> lines;
    QHash<int, qint64> need;
    qint64 pieces = 0;
    for (int k = 0; k < 5; ++k) {
        const int v = vs[k];
        const qint64 qty = pick(25, 50);
        lines << qMakePair(v, qty);
        pieces += qty;
        need[bucket(it.cloth, -1)] += (variants_[v].size == it.largestSize ? it.clothMilli + 250 : it.clothMilli) * qty;
        if (it.lining >= 0) need[bucket(it.lining, variants_[v].color)] += 400 * qty;
    }
    buyFor(date, need);
    ProductionArgs a;
    a.date = date;
    const int cutter = cutters_[pick(0, int(cutters_.size()) - 1)];
    a.staffId = staff_[cutter].id;
    a.machineId = machines_[pick(0, int(machines_.size()) - 1)];
    for (const auto& [v, qty] : lines)
        a.lines << WorkLine{.bundles = qty / 10, .variantId = variants_[v].id, .qty = qty, .pcsPerBundle = 10};
    f_.cutting(a);
    ++counts_.production;
    for (auto n = need.cbegin(); n != need.cend(); ++n) materialMilli_[n.key()] -= n.value();
    staff_[cutter].wagesDue += it.cutRate * pieces;
    cutQueue_ << lines;
}

void Generator::stitch(const QString& date, const QList<QPair<int, qint64>>& lines) {
    const Item& it = items_[variants_[lines.first().first].item];
    QHash<int, qint64> need;
    qint64 pieces = 0;
    for (const auto& [v, qty] : lines) {
        pieces += qty;
        if (it.thread >= 0) need[bucket(it.thread, -1)] += 50 * qty;
    }
    if (!need.isEmpty()) buyFor(date, need);
    ProductionArgs a;
    a.date = date;
    const int stitcher = stitchers_[pick(0, int(stitchers_.size()) - 1)];
    a.staffId = staff_[stitcher].id;
    for (const auto& [v, qty] : lines) a.lines << WorkLine{.variantId = variants_[v].id, .qty = qty};
    f_.stitching(a);
    ++counts_.production;
    for (auto n = need.cbegin(); n != need.cend(); ++n) materialMilli_[n.key()] -= n.value();
    staff_[stitcher].wagesDue += it.stitchRate * pieces;
    for (const auto& [v, qty] : lines) {
        godamShelf_.add(v, qty);
        fresh_ << qMakePair(v, qty);
    }
}

void Generator::creditSale(const QString& date) {
    if (godamShelf_.empty()) return;
    const int c = pick(0, int(customers_.size()) - 1);
    Factory::CreditSaleArgs a;
    a.customerId = customers_[c];
    a.date = date;
    a.locationId = godam_;
    QList<int> used;
    qint64 sold = 0;
    const int n = pick(2, 5);
    for (int tries = 0; tries < n * 3 && used.size() < n; ++tries) {
        const int v = godamShelf_.at(pick(0, godamShelf_.size() - 1));
        if (used.contains(v)) continue;
        used << v;
        const qint64 qty = std::min<qint64>(godamShelf_.qty(v), pick(2, 12));
        const qint64 rate = items_[variants_[v].item].wholesale;
        const qint64 disc = chance(0.2) ? rate / 20 / 100 * 100 : 0;
        a.lines << SaleLine{variants_[v].id, qty, rate, disc};
        sold += qty * (rate - disc);
    }
    if (chance(0.1)) a.discount = sold / 50 / 100 * 100;
    f_.creditSale(a);
    ++counts_.creditSales;
    for (int i = 0; i < used.size(); ++i) godamShelf_.add(used[i], -a.lines[i].qty);
    receivable_[c] += sold - a.discount;
    lastSale_[c] = qMakePair(used.first(), a.lines.first().qty);

    if (chance(0.03)) {
        const int back = pick(0, int(customers_.size()) - 1);
        const auto [v, qty] = lastSale_[back];
        if (v < 0) return;
        const qint64 rate = items_[variants_[v].item].wholesale;
        const qint64 pieces = std::min<qint64>(qty, pick(1, 2));
        Factory::CreditSaleArgs ret;
        ret.customerId = customers_[back];
        ret.date = date;
        ret.isReturn = true;
        ret.locationId = godam_;
        ret.lines = {SaleLine{variants_[v].id, pieces, rate, 0}};
        f_.creditSale(ret);
        ++counts_.creditSales;
        godamShelf_.add(v, pieces);
        receivable_[back] -= pieces * rate;
    }
}

void Generator::posBill(const QString& date, int location) {
    Shelf& shelf = outletShelves_[location];
    if (shelf.empty()) return;
    const int roll = pick(0, 99);
    const int n = roll < 35 ? 1 : roll < 70 ? 2 : roll < 90 ? 3 : pick(4, 5);
    Factory::PosSaleArgs a;
    a.date = date;
    a.locationId = outlets_[location];
    QList<int> used;
    qint64 sold = 0, returned = 0;
    for (int tries = 0; tries < n * 3 && used.size() < n; ++tries) {
        const int v = shelf.at(pick(0, shelf.size() - 1));
        if (used.contains(v)) continue;
        used << v;
        const qint64 qty = std::min<qint64>(shelf.qty(v), chance(0.85) ? 1 : 2);
        const qint64 rate = items_[variants_[v].item].retail;
        const qint64 disc = chance(0.08) ? rate / 10 / 100 * 100 : 0;
        a.lines << SaleLine{variants_[v].id, qty, rate, disc};
        sold += qty * (rate - disc);
    }
    int back = -1;
    if (chance(0.01)) {
        back = pick(0, int(variants_.size()) - 1);
        const qint64 rate = items_[variants_[back].item].retail;
        a.lines << SaleLine{variants_[back].id, -1, rate, 0};
        returned = rate;
    } else if (chance(0.03)) {
        a.discount = sold / 20 / 100 * 100;
    }
    if (chance(0.05)) {
        a.customerName = QStringLiteral("Walk-in %1").arg(pick(1, 9999));
        a.customerPhone = QStringLiteral("0333%1").arg(pick(1000000, 9999999));
    }
    const qint64 net = sold - returned - a.discount;
    if (net > 0) {
        const int how = pick(0, 99);
        if (how < 80) {
            a.pays = {Pay{"cash", net, std::nullopt}};
            if (chance(0.7)) a.tendered = (net + 9999) / 10000 * 10000;
        } else if (how < 95) {
            a.pays = {Pay{"card", net, QStringLiteral("TXN%1").arg(pick(100000, 999999))}};
        } else {
            const qint64 card = net / 2;
            a.pays = {Pay{"card", card, QStringLiteral("TXN%1").arg(pick(100000, 999999))},
                      Pay{"cash", net - card, std::nullopt}};
        }
    } else if (net < 0) {
        a.pays = {Pay{"cash", net, std::nullopt}};
    }
    const QString id = f_.posSale(a);
    for (const Pay& p : a.pays)
        if (p.method == QLatin1String("card")) bank_ += p.amount;
    ++counts_.posBills;
    for (int i = 0; i < used.size(); ++i) shelf.add(used[i], -a.lines[i].qty);
    if (back >= 0) shelf.add(back, 1);
    if (back < 0 && chance(0.003)) {
        f_.voidDoc(QStringLiteral("sales"), id);
        for (const Pay& p : a.pays)
            if (p.method == QLatin1String("card")) bank_ -= p.amount;
        for (int i = 0; i < used.size(); ++i) shelf.add(used[i], a.lines[i].qty);
    }
}

void Generator::counterDay(const QString& date, int pc) {
    usePc(pc);
    f_.openTill(date, 500000);
    const int bills = count(300000.0 / 1826 / 3);
    for (int i = 0; i < bills; ++i) posBill(date, pc);  // each PC sells at its own counter
    const OptRow shift = f_.currentShift();
    const qint64 expected = f_.expectedCash(*shift);
    qint64 counted = expected;
    const int roll = pick(0, 99);
    if (roll < 5) counted -= pick(1, 20) * 100;
    else if (roll < 7) counted += pick(1, 5) * 100;
    f_.closeTill(date, counted, counted == expected ? std::nullopt : std::optional<QString>("Counted at close"));
}

void Generator::officeDay(const QDate& day, int index) {
    usePc(0);
    const QString date = iso(day);
    auto pay = [&](const QString& kind, qint64 amount, const std::optional<QString>& party, bool bank,
                   qint64 deducted = 0) {
        // Money goes out of the bank only while the bank has it.
        const bool in = kind == QLatin1String("customer_receipt") || kind == QLatin1String("owner_capital");
        if (bank && !in && bank_ < amount) bank = false;
        if (bank) bank_ += in ? amount : -amount;
        Factory::PaymentArgs a;
        a.advanceDeducted = deducted;
        a.amount = amount;
        a.date = date;
        a.bank = bank;
        a.kind = kind;
        a.party = party;
        f_.payment(a);
        ++counts_.payments;
    };

    // Yesterday's stitched pieces go out to the three counters.
    for (int o = 0; o < 3; ++o) {
        TransferArgs t;
        t.from = godam_;
        t.to = outlets_[o];
        t.date = date;
        QList<int> vs;
        for (const auto& [v, qty] : freshYesterday_) {
            const qint64 share = std::min(qty / 4, godamShelf_.qty(v));
            if (share < 1 || vs.contains(v)) continue;
            t.pieces << qMakePair(variants_[v].id, share);
            vs << v;
        }
        if (t.pieces.isEmpty()) continue;
        f_.transfer(t);
        ++counts_.transfers;
        for (int i = 0; i < vs.size(); ++i) {
            godamShelf_.add(vs[i], -t.pieces[i].second);
            outletShelves_[o].add(vs[i], t.pieces[i].second);
        }
    }
    freshYesterday_ = fresh_;
    fresh_.clear();

    // Stitching of earlier cuttings, then today's cuttings.
    // About 7,000 cuttings and as many stitchings in five years; the
    // purchases they call for come to some 6,000 more.
    const double production = 14000.0 / 1826;
    const int stitches = std::min<int>(int(cutQueue_.size()), count(production * 0.5));
    for (int i = 0; i < stitches; ++i) stitch(date, cutQueue_.takeFirst());
    const int cuts = count(production * 0.5);
    for (int i = 0; i < cuts; ++i) cut(date);

    const int sales = count(8);
    for (int i = 0; i < sales; ++i) creditSale(date);

    const int receipts = count(6);
    for (int i = 0; i < receipts; ++i) {
        const int c = pick(0, int(customers_.size()) - 1);
        if (receivable_[c] <= 0) continue;
        const qint64 amount =
            std::max<qint64>(100, receivable_[c] * pick(30, 100) / 100 / 10000 * 10000);
        pay("customer_receipt", std::min(amount, receivable_[c]), customers_[c], chance(0.3));
        receivable_[c] -= std::min(amount, receivable_[c]);
    }

    if (index % 7 == 3)
        for (int s = 0; s < suppliers_.size(); ++s) {
            if (payable_[s] <= 0) continue;
            const qint64 amount = std::max<qint64>(100, payable_[s] * pick(70, 100) / 100 / 100000 * 100000);
            pay("supplier_payment", amount, suppliers_[s], chance(0.6));
            payable_[s] -= amount;
        }

    if (index % 7 == 6)
        for (int w : workers_) {
            Staff& st = staff_[w];
            if (st.wagesDue <= 0) continue;
            const qint64 deducted = std::min(st.advance, st.wagesDue / 5);
            pay("wages_payment", st.wagesDue - deducted, st.id, false, deducted);
            st.advance -= deducted;
            st.wagesDue = 0;
        }

    const int advances = count(0.8);
    for (int i = 0; i < advances && !workers_.isEmpty(); ++i) {
        Staff& st = staff_[workers_[pick(0, int(workers_.size()) - 1)]];
        const qint64 amount = pick(20, 100) * 10000;
        pay("staff_advance", amount, st.id, false);
        st.advance += amount;
    }

    if (day.day() == 1 && index > 0)
        for (int e : employees_) {
            Staff& st = staff_[e];
            f_.salary(Factory::SalaryArgs{.amount = st.salary, .date = date,
                                          .month = day.addDays(-1).toString(QStringLiteral("yyyy-MM")),
                                          .staffId = st.id});
            pay("wages_payment", st.salary, st.id, chance(0.5));
        }

    const int expenses = count(1.5);
    for (int i = 0; i < expenses; ++i)
        pay("expense", pick(5, 200) * 10000, expenseHeads_[pick(0, int(expenseHeads_.size()) - 1)], chance(0.2));
    if (day.day() == 15) pay("owner_drawing", 10000000, std::nullopt, true);
}

// The checks of the posting tests, run once over the whole unit: every
// document balanced, no bucket below zero, the stock accounts equal to the
// value of the stock moves.
void checkUnit(AppDb& db) {
    if (db.intOf(QStringLiteral("SELECT COUNT(*) FROM v_unbalanced")) != 0)
        throw std::runtime_error("generator: a document is not balanced");
    if (db.intOf(QStringLiteral("SELECT COUNT(*) FROM v_stock WHERE qty < 0 OR value < 0")) != 0)
        throw std::runtime_error("generator: a stock bucket is below zero");
    const QList<QPair<QString, QString>> accounts{{"material", "1200"}, {"wip", "1210"}, {"ready", "1220"}};
    for (const auto& [stock, account] : accounts) {
        const qint64 moves = db.intOf(QStringLiteral("SELECT SUM(value) FROM stock_moves WHERE stock = ? AND is_void = 0"),
                                      {stock});
        const qint64 journal = db.intOf(QStringLiteral("SELECT SUM(debit) - SUM(credit) FROM journal_lines "
                                                       "WHERE account_code = ? AND is_void = 0"),
                                        {account});
        if (moves != journal)
            throw std::runtime_error(("generator: account " + account + " differs from its stock").toStdString());
    }
}

Counts Generator::run() {
    QElapsedTimer timer;
    timer.start();
    const QDate first = lastDay().addDays(-(shape_.days - 1));
    setClock(&clock_);
    clock_.setDay(first, 7);
    db_.execScript(QStringLiteral("PRAGMA synchronous = OFF"));
    db_.execScript(QStringLiteral("PRAGMA cache_size = -1000000"));

    Auth::setIterations(Auth::minVerifyIterations);
    db_.createUnit(QStringLiteral("Velmora Bench Unit"), QStringLiteral("Industrial Area"), std::nullopt);
    Auth auth(db_);
    auth.createFirstAdmin(kAdmin, QStringLiteral("Administrator"), kAdminPassword);
    auth.login(kAdmin, kAdminPassword);
    for (int pc = 1; pc < 3; ++pc) pcSettings_[pc].insert(QStringLiteral("device_id"), newId());

    masters();
    std::fprintf(stderr, "  masters: %lld variants in %.1f s\n", qint64(variants_.size()), timer.elapsed() / 1000.0);

    constexpr int kBatchDays = 5;
    for (int d0 = 0; d0 < shape_.days; d0 += kBatchDays) {
        db_.tx([&] {
            for (int d = d0; d < std::min(shape_.days, d0 + kBatchDays); ++d) {
                const QDate day = first.addDays(d);
                clock_.setDay(day, 9);
                if (d == 0) {
                    usePc(0);
                    opening(iso(day));
                }
                officeDay(day, d);
                for (int pc = 0; pc < 3; ++pc) counterDay(iso(day), pc);
            }
            usePc(0);
            // The PCs push their changes every minute; the outbox stays short.
            db_.exec(QStringLiteral("DELETE FROM sync_outbox"));
        });
        if ((d0 / kBatchDays) % 40 == 39)
            std::fprintf(stderr, "  %d of %d days, %lld bills, %.0f s\n", d0 + kBatchDays, shape_.days,
                         counts_.posBills, timer.elapsed() / 1000.0);
    }

    counts_.stockMoves = db_.intOf(QStringLiteral("SELECT COUNT(*) FROM stock_moves"));
    counts_.journalLines = db_.intOf(QStringLiteral("SELECT COUNT(*) FROM journal_lines"));
    checkUnit(db_);
    // Statistics for the planner, as a unit that has been in use has them.
    db_.execScript(QStringLiteral("ANALYZE"));
    db_.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    setClock(nullptr);
    counts_.seconds = timer.elapsed() / 1000.0;
    return counts_;
}

}  // namespace

Shape fiveYears(double scale) { return Shape{1826, scale}; }
Shape oneMonth(double scale) { return Shape{31, scale}; }

QString Shape::fileName() const {
    return QStringLiteral("unit-v%1-%2d-x%3.db").arg(kVersion).arg(days).arg(scale, 0, 'f', 3);
}

QDate lastDay() { return QDate(2026, 6, 30); }

QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString benchDir() {
    const QString dir = qEnvironmentVariable("LOOMDESK_BENCH_DIR");
    return dir.isEmpty() ? QStringLiteral("/tmp/loomdesk-bench") : dir;
}

QString customerName(int i) { return QStringLiteral("Customer %1").arg(i, 3, 10, QChar('0')); }
QString materialName(int i) { return QStringLiteral("Cloth %1").arg(i, 3, 10, QChar('0')); }
QString outletName(int pc) { return QStringLiteral("Shop %1").arg(QChar('A' + pc)); }

QString Counts::text() const {
    return QStringLiteral("%1 counter bills, %2 credit sales and returns, %3 purchases, %4 production documents, "
                          "%5 transfers, %6 payments, %7 variants, %8 parties, %9 stock moves, %10 journal lines "
                          "in %11 s")
        .arg(posBills).arg(creditSales).arg(purchases).arg(production).arg(transfers).arg(payments)
        .arg(variants).arg(parties).arg(stockMoves).arg(journalLines).arg(seconds, 0, 'f', 1);
}

Counts generate(const Shape& shape, const QString& path) {
    if (QFile::exists(path)) throw std::runtime_error("generator: the file exists already");
    auto db = AppDb::open(path);
    Generator g(shape, *db);
    const Counts counts = g.run();
    db->close();
    return counts;
}

QString ensure(const Shape& shape) {
    const QString dir = benchDir();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(shape.fileName());
    if (QFile::exists(path)) return path;
    // Written under a temporary name and renamed when complete, so a broken
    // run is never taken for a unit.
    const QString tmp = path + QStringLiteral(".tmp");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(tmp + suffix);
    std::fprintf(stderr, "generating %s\n", qPrintable(path));
    const Counts counts = generate(shape, tmp);
    std::fprintf(stderr, "  %s\n", qPrintable(counts.text()));
    if (!QFile::rename(tmp, path)) throw std::runtime_error("generator: could not rename the new unit");
    return path;
}

QString workDir() {
    const QString dir = qEnvironmentVariable("LOOMDESK_BENCH_WORK");
    return dir.isEmpty() ? QStringLiteral("/tmp/loomdesk-bench-work") : dir;
}

QString workingCopy(const Shape& shape, const QString& prefix) {
    const QString source = ensure(shape);
    QDir().mkpath(workDir());
    const QString path = QDir(workDir()).filePath(prefix + shape.fileName());
    // The generated file's size and time, kept beside the copy.
    const QFileInfo info(source);
    const QByteArray stamp =
        QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    QFile mark(path + QStringLiteral(".source"));
    if (QFile::exists(path) && mark.open(QIODevice::ReadOnly) && mark.readAll() == stamp) return path;
    mark.close();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".tmp")})
        QFile::remove(path + suffix);
    std::fprintf(stderr, "copying %s to %s\n", qPrintable(source), qPrintable(path));
    if (!QFile::copy(source, path + QStringLiteral(".tmp")) || !QFile::rename(path + QStringLiteral(".tmp"), path))
        throw std::runtime_error("could not copy the unit into the work folder");
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("could not write the mark");
    mark.write(stamp);
    return path;
}

}  // namespace largeunit
