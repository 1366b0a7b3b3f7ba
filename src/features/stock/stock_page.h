#pragma once
#include "stock_state.h"

#include <QDialog>
#include <QWidget>

class App;
class PageFrame;
class Pick;
class QLineEdit;
class QPushButton;
class TableCard;
class Totals;

// "Stock in Hand": the stock of materials, cut goods or ready goods, one
// line per bucket, with the filters of each kind; a tap on a line opens
// its bucket's history. It reads the stock again after every filter
// change and on every change notice while shown.
class StockPage : public QWidget {
    Q_OBJECT
public:
    explicit StockPage(App& app, QWidget* parent = nullptr);

    const StockFilters& filters() const { return filters_; }
    const StockView& view() const { return view_; }
    void setKind(const QString& kind);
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
    TableCard* table() const { return table_; }
    Totals* totals() const { return totals_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    App& app_;
    StockFilters filters_;
    StockView view_;
    bool stale_ = false;
    PageFrame* frame_;
    QList<QPushButton*> kinds_;
    QLineEdit* search_;
    Pick* category_;
    Pick* location_;
    QPushButton* lowOnly_;
    QPushButton* itemTotals_;
    TableCard* table_;
    Totals* totals_;
};

// The moves of one stock bucket, newest first, as read when it opened.
class StockHistoryDialog : public QDialog {
    Q_OBJECT
public:
    StockHistoryDialog(const QString& title, const QList<HistoryLine>& lines, QWidget* parent = nullptr);
    const QList<HistoryLine>& lines() const { return lines_; }
    TableCard* table() const { return table_; }

private:
    QList<HistoryLine> lines_;
    TableCard* table_;
};
