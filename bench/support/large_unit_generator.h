// The generator of a large unit: its masters, its business days and the
// documents of a day, shared by the files that write a unit.
#pragma once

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

#include "large_unit.h"

namespace largeunit::detail {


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

inline int scaled(int full, double scale, int least) { return std::max(least, int(std::lround(full * scale))); }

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

}  // namespace largeunit::detail
