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
    mutable std::optional<QStringList> texts_;
};

// The counter's goods, kept for as long as the App lives, so that coming
// back to the counter, F4, a held bill and the close of Recent Sales use
// what was read. They are read again when another location is asked for,
// after a change notice, and when a table they come from (items, variants,
// sizes, colours, stock moves) was written since by anything the counter did
// not account for (a price edited on another screen, a transfer): the
// counter tells what it wrote itself (a bill, a void) and then re-reads only
// the stock of the variants concerned. Writes to other tables (the sync's
// bookkeeping, settings, held bills) leave them current.
class CounterGoods : public QObject {
    Q_OBJECT
public:
    // The keeper of this App, made on first use.
    static CounterGoods& of(App& app);

    // The goods of the location, read first when what was read is not
    // current.
    std::shared_ptr<const GoodsList> at(const QString& location);
    // The goods read for the location while they are current, else none
    // (nothing is read).
    std::shared_ptr<const GoodsList> current(const QString& location) const;
    // The changes to the goods' tables so far, to give wrote() (taken just
    // before the counter writes).
    qint64 mark() const;
    // The counter wrote to the database, whose goods' tables had the mark
    // `before` just before: the ready pieces of these variants are read
    // again and the rest stays current, if it was current before the write;
    // else it is dropped.
    void wrote(qint64 before, const QStringList& variants = {});
    // Drops what was read.
    void forget();

private:
    explicit CounterGoods(App& app);
    bool isCurrent(const QString& location) const;

    App& app_;
    std::shared_ptr<GoodsList> goods_;
    // The store's file and change count the goods are current for.
    quint64 generation_ = 0;
    qint64 stamp_ = -1;
};
