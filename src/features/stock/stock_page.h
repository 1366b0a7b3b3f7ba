#pragma once
#include "stock_state.h"

#include <QDialog>
#include <QWidget>

class App;
class ChangeFollower;
class PageFrame;
class Pick;
class QLineEdit;
class QPushButton;
class RowTableCard;
class Segmented;
class Totals;

// "Stock in Hand": the stock of materials, cut goods or ready goods, one
// line per bucket, with the filters of each kind; a tap on a line opens
// its bucket's history. It reads the stock when the kind, the category or
// the location changes and on a change notice (while shown, else once
// shown again); a search keystroke, "Low stock only" and "Item totals" show
// what was read. The table is its own model over the lines read: a cell's
// text is made when the view draws it.
class StockPage : public QWidget {
    Q_OBJECT
public:
    explicit StockPage(App& app, QWidget* parent = nullptr);

    const StockFilters& filters() const { return filters_; }
    // What the screen shows (columns, lines, totals), made when asked.
    const StockView& view() const;
    void setKind(const QString& kind);
    // Reads the stock and the pickers' lists again and shows them.
    void reload();

    // Opens the history of a shown line; false when lines are grouped.
    bool openHistory(int line);

    PageFrame* frame() const { return frame_; }
    QPushButton* kindButton(const QString& kind) const;
    QLineEdit* searchInput() const { return search_; }
    Pick* categoryPick() const { return category_; }
    Pick* locationPick() const { return location_; }
    QPushButton* lowOnlyChip() const { return lowOnly_; }
    QPushButton* itemTotalsChip() const { return itemTotals_; }
    RowTableCard* table() const { return table_; }
    Totals* totals() const { return totals_; }

private:
    // Shows the lines read with the filters of the moment; reads first when
    // the read lines are not those the filters ask for.
    void showLines();
    bool openBucket(int place);

    App& app_;
    StockFilters filters_;
    StockList list_;
    mutable std::optional<StockView> view_;
    bool failed_ = false;
    bool shownGrouped_ = false;
    bool money_ = false;
    QString failure_;
    ChangeFollower* follower_;
    PageFrame* frame_;
    Segmented* kinds_;
    QLineEdit* search_;
    Pick* category_;
    Pick* location_;
    QPushButton* lowOnly_;
    QPushButton* itemTotals_;
    RowTableCard* table_;
    Totals* totals_;
};

// The moves of one stock bucket, newest first, as read when it opened.
class StockHistoryDialog : public QDialog {
    Q_OBJECT
public:
    StockHistoryDialog(const QString& title, const QList<HistoryLine>& lines, QWidget* parent = nullptr);
    const QList<HistoryLine>& lines() const { return lines_; }
    RowTableCard* table() const { return table_; }

private:
    QList<HistoryLine> lines_;
    RowTableCard* table_;
};
