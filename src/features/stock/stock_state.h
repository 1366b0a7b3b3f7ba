#pragma once
#include "core/doc_col.h"
#include "core/row_search.h"
#include "core/widgets/layout_parts.h"
#include "data/row.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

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
// read. The cost rate of a line is worked out when it is shown (costRate of
// its value and qty), not stored in it.
class StockList {
public:
    // Reads the stock of the filters' kind; the category (goods views) and
    // the location (ready goods) narrow the read.
    void read(Reports& reports, const StockFilters& filters);
    // Whether the lines read are those the filters ask for.
    bool holds(const StockFilters& filters) const;
    // Forgets the lines, so that the next view reads.
    void clear();

    // The lines the filters show: the places of the base lines, in order.
    const QList<int>& shown(const StockFilters& filters);
    // The base lines of the filters: the material lines with stock or low,
    // the goods lines, or their item totals. Valid until the next read.
    const Rows& base(const StockFilters& filters);
    bool tappable(const StockFilters& filters) const;
    // "Lines", "Pcs" (goods) and, with money, "Value Rs" of the shown lines.
    TotalItems totals(const StockFilters& filters, bool money);
    // Everything at once, as the screen shows it.
    StockView view(const StockFilters& filters, bool money);
    // Makes the texts the search of these filters looks in, unless made:
    // the first search does it, or the screen once the lines are drawn.
    void prepareSearch(const StockFilters& filters);

private:
    // One base: its lines, their qty and value, and its search.
    struct Base {
        bool made = false;
        Rows lines;
        std::vector<double> qty;
        std::vector<qint64> value;
        std::vector<char> low;
        QList<int> all;          // every place, in order
        bool indexed = false;    // the search's texts are made
        RowSearch search;
        QList<DocCol> searched;  // the columns the search was made for
    };
    Base& baseOf(const StockFilters& filters);
    void fill(Base& b, Rows lines);

    std::optional<StockFilters> read_;  // the filters of the read
    Rows lines_;                        // as read
    Base plain_;                        // goods lines, or material lines kept
    Base totals_;                       // goods: item totals
    QList<int> shown_;
};// One stock bucket as the history reads it.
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
