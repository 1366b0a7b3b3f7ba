#pragma once
#include "qty_grid.h"

#include "core/entry_frame.h"
#include "data/row.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

class App;
class AppDb;
class DateField;
class ErrorBox;
class Factory;
class Pick;
class LineField;

// Ready pieces per variant at one location, leaving out one document's own
// stock moves: the goods look-up of the shared stock queries.
StockMap readyStockAt(AppDb& db, const QString& locationId, const std::optional<QString>& without);

// What the stock transfer form edits and posts, without widgets. The stock
// at "From" and the count of active locations are read once and kept while
// "From" stays the same; forget() drops them (a change notice).
class TransferFormState {
public:
    // `row` is the saved transfers row, none for a new transfer; `toGodam`
    // makes a new one a return to the godam.
    TransferFormState(AppDb& db, Factory& factory, OptRow row, bool toGodam);

    static QString titleOf(const OptRow& row, bool toGodam);

    QString date;
    std::optional<QString> from;
    std::optional<QString> to;
    QString notes;
    QtyBlockList blocks;

    // The godam and the single active outlet, for a new transfer whose
    // locations are both still empty.
    void applyDefaults();
    // Whether the unit has fewer than two active locations.
    bool tooFewLocations();
    // Variant -> pieces over every card, the same variant added up.
    QList<QPair<QString, qint64>> pieces() const;
    qint64 totalPieces() const;
    // The ready stock at "From", none while no source is chosen.
    std::optional<StockMap> stockMap();
    // Drops what was read, so it is read again when next asked for.
    void forget();
    void save();

private:
    AppDb& db_;
    Factory& f_;
    OptRow row_;
    bool toGodam_;
    std::optional<QString> stockAt_;  // the location of stock_
    StockMap stock_;
    std::optional<bool> tooFew_;
};

// The full-page form of a stock transfer between two locations.
class TransferForm : public EntryPage {
    Q_OBJECT
public:
    TransferForm(App& app, OptRow row, bool toGodam, QWidget* parent = nullptr);
    ~TransferForm() override;

    TransferFormState& state() { return *state_; }
    // Reads the locations and the stock again and shows the state (opening,
    // a change notice).
    void refresh();
    // Shows the state from what was read; a changed "From" reads its stock
    // once.
    void update();

    Pick* fromPick() const { return from_; }
    Pick* toPick() const { return to_; }
    ErrorBox* outletError() const { return outletError_; }
    QtyBlocks* grid() const { return grid_; }
    LineField* notesField() const { return notes_; }

private:
    App& app_;
    std::unique_ptr<TransferFormState> state_;
    ErrorBox* outletError_;
    DateField* date_;
    Pick* from_;
    Pick* to_;
    LineField* notes_;
    QtyBlocks* grid_;
};
