#pragma once
#include "core/entry_frame.h"
#include "core/picker.h"
#include "data/posting_types.h"
#include "data/row.h"

#include <QString>
#include <memory>
#include <optional>

class App;
class AppDb;
class ChoiceField;
class DateField;
class Factory;
class NumField;
class Pick;
class QLabel;
class Segmented;
class LineField;
class Totals;

// What the stock adjustment and opening stock form edits and posts,
// without widgets.
class StockFormState {
public:
    // `opening`: opening stock rather than an adjustment; `row` the saved
    // adjustments row, none for a new entry.
    StockFormState(AppDb& db, Factory& factory, bool opening, OptRow row);

    static QString titleOf(bool opening, const OptRow& row);
    bool opening() const { return opening_; }
    bool isNew() const { return !row_; }

    QString date;
    QString stock;  // material, wip or ready
    std::optional<QString> location;  // none: the main godam
    std::optional<QString> material;
    std::optional<QString> color;
    std::optional<QString> variant;
    QString reason;
    bool add = false;
    QString qty;    // without sign
    QString value;  // rupees, without sign
    QString notes;

    // Choosing a material clears the colour.
    void setMaterial(const std::optional<QString>& id);
    bool colourWise();
    QString postingLocation();
    bool bucketComplete();
    StockKey key();
    // The bucket's quantity without the edited document's own moves.
    double inStock();
    double after();
    // "Rate: Rs ... each" while adding with quantity and cost above 0.
    std::optional<QString> rateText() const;
    // The item variants the "Item" pick offers: active ones and the chosen.
    PickOptions variants();
    AdjustArgs args();
    void save();
    // After "Save & New": colour, variant, quantity and cost are emptied.
    void clearForNext();

private:
    AppDb& db_;
    Factory& f_;
    bool opening_;
    OptRow row_;
};

// The dialog of a stock adjustment or of opening stock.
class StockForm : public EntryDialog {
    Q_OBJECT
public:
    StockForm(App& app, bool opening, OptRow row, QWidget* parent = nullptr);
    ~StockForm() override;

    StockFormState& state() { return *state_; }
    void refresh();

    DateField* dateField() const { return date_; }
    Segmented* addChoice() const { return add_; }
    ChoiceField* reasonField() const { return reason_; }
    Segmented* kindChoice() const { return kind_; }
    Pick* materialPick() const { return material_; }
    Pick* itemPick() const { return item_; }
    Pick* colorPick() const { return color_; }
    Pick* locationPick() const { return location_; }
    Totals* stockHint() const { return hint_; }
    // The quantity field shown now (three decimals for material, none for
    // pieces).
    NumField* qtyField() const;
    NumField* costField() const { return cost_; }
    QLabel* rateLabel() const { return rate_; }
    LineField* notesField() const { return notes_; }

private:
    App& app_;
    std::unique_ptr<StockFormState> state_;
    DateField* date_;
    Segmented* add_ = nullptr;
    ChoiceField* reason_ = nullptr;
    Segmented* kind_;
    Pick* material_;
    Pick* item_;
    Pick* color_;
    Pick* location_;
    Totals* hint_ = nullptr;
    NumField* qtyMaterial_;
    NumField* qtyPieces_;
    NumField* cost_;
    QLabel* rate_;
    LineField* notes_ = nullptr;
};
