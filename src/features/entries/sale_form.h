#pragma once
#include "qty_grid.h"

#include "core/entry_frame.h"
#include "core/picker.h"
#include "core/widgets/layout_parts.h"
#include "data/posting_types.h"
#include "data/row.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class App;
class AppDb;
class DateField;
class Factory;
class NumField;
class Pick;
class LineField;

// What the credit sale and sale return form edits and posts, without
// widgets. The customer's balance, the stock of the location used and the
// main godam are read once and kept while the customer and the location stay
// the same, so the figures of a keystroke come from memory; forget() drops
// them (a change notice).
class SaleFormState {
public:
    // `row` is the saved sales row, none for a new document.
    SaleFormState(AppDb& db, Factory& factory, OptRow row, bool isReturn);

    static QString titleOf(const OptRow& row, bool isReturn);
    bool isReturn() const { return isReturn_; }
    const OptRow& row() const { return row_; }
    std::optional<QString> docId() const;

    QString date;
    std::optional<QString> customer;
    std::optional<QString> location;  // none: the main godam
    QString discount;  // rupees as typed
    QString notes;

    // The cards of pieces: the saved lines, read once at first use.
    QtyBlockList& blocks();

    // Drops what was read from the database, so it is read again when next
    // asked for.
    void forget();

    // The chosen location, else the main godam.
    QString locationUsed();
    // The ready stock at the location used without this document's moves;
    // none for a return.
    std::optional<StockMap> stockMap();
    // The posting lines: one per cell with pieces, in card order, without
    // a line discount.
    QList<SaleLine> lines();
    qint64 pieces();
    qint64 linesAmount();  // L
    qint64 billDiscount() const;  // D
    qint64 total();  // T = L - D
    // The customer's balance without this document's own effect; none
    // without a customer.
    std::optional<qint64> customerOwes();
    std::optional<qint64> balanceAfter();
    // The bottom line: "Pcs", "Total Rs" and, with a customer, "Balance after".
    TotalItems totals();

    // Refuses a line without a rate, then posts a new document or re-posts
    // the saved one under its number.
    void save();

private:
    AppDb& db_;
    Factory& f_;
    OptRow row_;
    bool isReturn_;
    std::optional<QtyBlockList> blocks_;
    // Read once and kept (see forget).
    std::optional<QString> godam_;
    std::optional<QString> stockAt_;  // the location of stock_
    StockMap stock_;
    std::optional<QString> balanceOf_;  // the customer of balance_
    qint64 balance_ = 0;
};

// The full-page form of a credit sale or a sale return.
class SaleForm : public EntryPage {
    Q_OBJECT
public:
    SaleForm(App& app, OptRow row, bool isReturn, QWidget* parent = nullptr);
    ~SaleForm() override;

    SaleFormState& state() { return *state_; }
    // Reads the masters, stock and balances again and shows the state,
    // keeping every input (opening, a change notice).
    void refresh();
    // Shows the state from what was read: a keystroke reads nothing; a
    // changed customer or location reads its balance or stock once.
    void update();

    DateField* dateField() const { return date_; }
    Pick* customerPick() const { return customer_; }
    Pick* locationPick() const { return location_; }
    NumField* discountField() const { return discount_; }
    LineField* notesField() const { return notes_; }
    Totals* owesLine() const { return owes_; }
    QtyBlocks* grid() const { return grid_; }

private:
    App& app_;
    std::unique_ptr<SaleFormState> state_;
    DateField* date_;
    Pick* customer_;
    Pick* location_;
    NumField* discount_;
    LineField* notes_;
    Totals* owes_;
    QtyBlocks* grid_;
};
