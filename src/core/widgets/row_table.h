#pragma once
#include "row_actions_delegate.h"
#include "row_table_model.h"

#include <QFrame>
#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QTableView;

// The one data table of every screen: a card holding a RowTableModel in a
// table without frame or grid, one line per cell, one whole row selected at
// a time, nothing edited in place, scrolling by pixel; the empty text
// centred in its place when no row is shown. A tap on a row (or Enter) runs
// onTap with the row's place; an action button runs its own action instead.
// The current row stays current across show() while a row of the same key
// is shown, and across filter() while its place is shown. Rows are of one
// fixed height that fits the buttons; column widths follow a sample of rows
// around the visible ones, measured once per show(), so a list of tens of
// thousands opens and filters quickly; one column takes the width the
// others leave. Columns whose measured widths pass the view are cut to a
// common width, their texts elided and shown whole in a tooltip.
class RowTableCard : public QFrame {
    Q_OBJECT
public:
    // No column stretches (a report's columns keep their widths).
    static constexpr int noStretch = -2;

    RowTableCard(const QString& emptyText, QWidget* parent = nullptr);

    RowTableModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    void setColumns(const QList<DocCol>& columns, bool actionsColumn = false);
    // Shows these places of rows read anew; key gives a row's identity, and
    // the current row stays current when a row of its key is shown.
    void show(const Rows* rows, QList<int> places, std::function<QString(int place)> key = {});
    using QFrame::show;
    // Shows other places of the same rows (a search): the current row stays
    // current while it is shown.
    void filter(QList<int> places);
    void setEmptyText(const QString& text);
    QString emptyText() const;
    bool isEmptyShown() const;
    // That column takes the width the others leave; the last one does by
    // default (-1), none with noStretch.
    void setStretchColumn(int column);
    // Without selection or focus: a table only read (reports).
    void setSelectable(bool selectable);
    void setHeadingShown(bool shown);
    // As tall as its rows (tables inside a scrolling list).
    void setFitRows(bool fit);

    // What a tap on a row does, given its place; false when it does nothing.
    std::function<bool(int place)> onTap;
    // Taps the shown row; false when rows do not react.
    bool tap(int row);
    // Runs the action of that tooltip or label of the shown row; false
    // without one, or when it is disabled.
    bool trigger(int row, const QString& name);
    // The texts of one shown row, column by column (the actions column's
    // text last, when there is one).
    QStringList cells(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    void capColumns();
    int contentWidth(int column) const;
    void fitHeight();
    void showRowsOrEmpty();
    void setCurrentPlace(int place, int column);
    RowTableModel* model_;
    QTableView* view_;
    QLabel* empty_;
    QStackedWidget* stack_;
    int stretch_ = -1;
    bool fitRows_ = false;
    bool widthsStale_ = true;
    std::vector<int> natural_;  // measured widths; 0 for a stretching one
    std::function<QString(int place)> key_;
    QString currentKey_;  // the key of the current row
    int currentPlace_ = -1;
    bool showing_ = false;
};
