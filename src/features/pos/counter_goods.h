#pragma once
#include "data/row.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class App;

// The goods rows of one counter location (Reports::goods: every variant with
// its names, prices and ready pieces there), with what a scan, a held bill
// and a search look up in them.
struct GoodsList {
    QString location;
    Rows rows;                     // in the look-up's order
    QHash<QString, int> byId;      // variant id -> place
    QHash<QString, int> byBarcode; // barcode -> place (the first variant of it)

    const Row* row(const QString& variantId) const;
    const Row* barcode(const QString& code) const;
    // Per row: item, colour, size and barcode in lower case, joined by
    // single blanks: what the item search looks in. Made at the first search.
    const QStringList& searchTexts() const;

private:
    friend class CounterGoods;
    // Makes byId and byBarcode for the rows.
    void index();
    static QString searchText(const Row& r);
    mutable std::optional<QStringList> texts_;
};

// The counter's goods, kept for as long as the App lives, so that coming
// back to the counter, F4, a held bill and the close of Recent Sales use
// what was read. Once read they follow the database by what changed: the
// store keeps the rowids of the items, variants and stock moves written
// since, and only the goods rows of the variants concerned are read again
// (a price edited on another screen, a variant added, pieces moved by a
// transfer or another PC's pull). They are read whole for another location
// or unit, another file, a write through another connection, a changed
// size or colour, a deleted row, or more changes than are worth following.
// Writes to other tables (the sync's bookkeeping, settings, held bills)
// leave them current.
class CounterGoods : public QObject {
    Q_OBJECT
public:
    // The keeper of this App, made on first use.
    static CounterGoods& of(App& app);

    // The goods of the location, brought up to date first.
    std::shared_ptr<const GoodsList> at(const QString& location);
    // The goods read for the location while they are current, else none
    // (nothing is read).
    std::shared_ptr<const GoodsList> current(const QString& location) const;
    // The changes to the goods' tables so far, to give wrote() (taken just
    // before the counter writes).
    qint64 mark() const;
    // The counter wrote to the database: the goods follow what it changed
    // (as at() would), now rather than at the next use.
    void wrote(qint64 before, const QStringList& variants = {});
    // Drops what was read.
    void forget();

private:
    explicit CounterGoods(App& app);
    // What the goods were read against.
    struct Stamp {
        quint64 generation = 0;
        qint64 dataVersion = -1;
        QString unit;
        qint64 items = -1, variants = -1, sizes = -1, colors = -1, moves = -1;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampNow() const;
    bool isCurrent(const QString& location) const;
    void readAll(const QString& location);
    // Reads again the rows of what changed since stamp_; false when the
    // goods must be read whole instead.
    bool follow();
    // Whether a comes before b in the goods' order (as the look-up sorts).
    bool before(const Row& a, const Row& b) const;

    App& app_;
    std::shared_ptr<GoodsList> goods_;
    Stamp stamp_;
    QHash<QString, int> sizeOrders_;  // size name -> sort_order
};
