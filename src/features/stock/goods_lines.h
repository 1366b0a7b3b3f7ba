#pragma once
#include "data/row.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class AppDb;
class Reports;

// The goods lines of the stock screen, made from the stock balances and the
// masters' names as ids: the names are read once and kept while no master
// table is written, so that reading the stock again reads only numbers.

// The names the goods lines show, each master as lists by place, with the
// ranks of their names in the order the shared stock query sorts them.
struct StockNames {
    struct Variant {
        int item = -1, size = -1, color = -1;
    };
    struct Item {
        QString name, segment;
        int category = -1;
        QString categoryId;
    };
    QStringList variantIds;
    QList<Variant> variants;
    QList<Item> items;
    QStringList categories, sizes, colors, locations;  // names
    QStringList locationIds;
    QList<qint64> sizeOrder;
    // By the ids' UTF-8 bytes, as the store reads them.
    QHash<QByteArray, int> variantAt, locationAt;
    // Places sorted as SQLite sorts the names (by their UTF-8 bytes); equal
    // names share a rank.
    std::vector<int> itemRank, colorRank, locationRank, sizeRank;

    // Reads the masters unless what was read is current (nothing written to
    // them since, through this connection, in the same file).
    void readIfChanged(AppDb& db);
    bool isRead() const { return stamp_ >= 0; }

private:
    qint64 stamp_ = -1;
    quint64 generation_ = 0;
};

// One goods bucket with its names as places of the StockNames.
struct GoodsLine {
    int variant = -1, location = -1;
    QString colorId;  // the bucket's colour ('' for none)
    double qty = 0;
    qint64 value = 0;
};

// The buckets of one goods kind whose quantity is not 0, of the category and
// at the location when given, in the order of Reports::goodsStock (item
// name, size order, colour name, location name, then the ids).
std::vector<GoodsLine> goodsLines(Reports& reports, const StockNames& names, const QString& stock,
                                  const std::optional<QString>& categoryId, const std::optional<QString>& locationId);
// A line as the row Reports::goodsStock gives for it: variant_id,
// location_id, location, item, category, segment, size, color, qty, value.
Row goodsRow(const StockNames& names, const GoodsLine& line);
// The value of one of those columns of a line.
QVariant goodsValue(const StockNames& names, const GoodsLine& line, const QString& key);
