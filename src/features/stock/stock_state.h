#pragma once
#include "goods_lines.h"

#include "core/doc_col.h"
#include "core/row_search.h"
#include "core/widgets/layout_parts.h"
#include "data/row.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

class AppDb;
class Reports;

// What the stock screen computes, without a window: the lines of one stock
// kind with their filters, columns and totals, and the history of a bucket.

// The filters of the stock screen; each stays set while another kind is
// shown and applies again when its kind comes back.
struct StockFilters {
    QString kind = QStringLiteral("ready");  // material, wip or ready
    QString search;                          // trimmed, lower case
    std::optional<QString> category;         // goods views
    std::optional<QString> location;         // ready goods only
    bool lowOnly = false;                    // material view
    bool itemTotals = false;                 // goods views
};

// A typed search as the screen keeps it: trimmed, in lower case.
QString stockSearchKey(const QString& typed);

// The columns of a view; the cost rate and value only with `money`.
QList<DocCol> stockColumns(const StockFilters& filters, bool money);

// Cost of one unit of a bucket: 0 without quantity, else value / qty
// rounded to whole paisa.
qint64 costRate(qint64 value, double qty);

// Item totals: one line per item and location, in the order each first
// occurs; a copy of its first line with empty size and colour and the sums
// of qty and value.
Rows itemTotals(const Rows& lines);
// The lines whose shown text of some text or date column contains the key
// (already trimmed and lower case); every line for an empty key.
Rows searchLines(const Rows& lines, const QList<DocCol>& columns, const QString& key);

struct StockView {
    QList<DocCol> columns;
    Rows lines;           // the shown lines
    bool tappable = true; // grouped lines open no history
    TotalItems totals;    // Lines, Pcs (goods), Value Rs (with money)
};

// The stock lines of one read, kept until the next read: a search
// keystroke, "Low stock only" and "Item totals" are shown from what was
// read. The goods lines are read as numbers (the stock balances) and show
// the masters' names kept in StockNames, read once while no master changes;
// materials come from the shared material stock query. The cost rate of a
// line is worked out when it is shown (costRate of its value and qty).
class StockList {
public:
    // Reads the stock of the filters' kind; the category (goods views) and
    // the location (ready goods) narrow the read.
    void read(AppDb& db, Reports& reports, const StockFilters& filters);
    // Whether the lines read are those the filters ask for.
    bool holds(const StockFilters& filters) const;
    // Forgets the lines (not the names), so that the next view reads.
    void clear();

    // The lines the filters show: their places among the base lines.
    const QList<int>& shown(const StockFilters& filters);
    // The number of base lines of the filters: the material lines with
    // stock or low, the goods lines, or their item totals.
    qsizetype baseCount(const StockFilters& filters);
    // The value of a column of a base line, as its row holds it.
    QVariant value(const StockFilters& filters, int place, const QString& key);
    // A base line as a row of the shared stock queries.
    Row row(const StockFilters& filters, int place);
    bool isLow(const StockFilters& filters, int place);
    bool tappable(const StockFilters& filters) const;
    // "Lines", "Pcs" (goods) and, with money, "Value Rs" of the shown lines.
    TotalItems totals(const StockFilters& filters, bool money);
    // Everything at once, as the screen shows it.
    StockView view(const StockFilters& filters, bool money);
    // Makes the texts the search of these filters looks in, unless made:
    // the first search does it, or the screen once the lines are drawn.
    void prepareSearch(const StockFilters& filters);

private:
    // One base: its lines (goods lines, or rows for materials and item
    // totals), their qty and value, and its search.
    struct Base {
        bool made = false;
        bool goods = false;  // lines in goods_, else in rows
        Rows rows;
        std::vector<GoodsLine> lines;
        std::vector<double> qty;
        std::vector<qint64> value;
        std::vector<char> low;
        QList<int> all;          // every place, in order
        bool indexed = false;    // the search's texts are made
        RowSearch search;
        QList<DocCol> searched;  // the columns the search was made for
        qsizetype count() const { return goods ? qsizetype(lines.size()) : rows.size(); }
    };
    Base& baseOf(const StockFilters& filters);
    void fill(Base& b);

    StockNames names_;
    std::optional<StockFilters> read_;  // the filters of the read
    Rows materials_;                    // as read
    std::vector<GoodsLine> goods_;      // as read
    Base plain_;                        // goods lines, or material lines kept
    Base totals_;                       // goods: item totals
    QList<int> shown_;
};

// One stock bucket as the history reads it.
struct StockBucket {
    QString kind;
    QString location;
    std::optional<QString> color;     // material view only
    std::optional<QString> material;
    std::optional<QString> variant;
};
StockBucket bucketOf(const QString& kind, const Row& line);
// "Stock History: " and the line's material or item, colour and size,
// those present, joined by two blanks.
QString historyTitle(const Row& line);

struct HistoryLine {
    QString date;     // dd-Mon-yyyy
    QString detail;   // type name, two blanks, number
    QString in;       // the quantity when above 0
    QString out;      // the negated quantity when below 0
    QString balance;  // the running balance
};
// The bucket's moves, newest first.
QList<HistoryLine> readHistory(Reports& reports, const StockBucket& bucket);
