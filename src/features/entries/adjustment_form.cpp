/*
 * Edits one stock posting, either an adjustment or opening stock, and posts it through the
 * Factory. StockFormState holds each input as plain data; the widgets' handlers write into it, and
 * StockForm::refresh() copies it back to the widgets and recomputes what depends on it. A value
 * that is not written to the state is therefore lost at the next refresh. The stock kind decides
 * which picks count, and picks of the other kinds may stay in the state because key() and args()
 * leave them out. Quantity and cost are kept without sign, with the direction in `add`, until
 * args() joins them.
 */
#include "adjustment_form.h"

#include "doc_kinds.h"
#include "entry_forms.h"

#include "core/widgets/line_field.h"
#include "core/widgets/segmented.h"
#include "core/app.h"
#include "core/change_follower.h"
#include "core/format.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/app_db.h"
#include "data/factory.h"
#include "data/numbers.h"
#include "core/widgets/choice_field.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QLabel>
#include <cmath>

namespace {
const QString kNothing = QStringLiteral("Nothing defined yet");
// No value becomes a null QVariant, which binds as SQL NULL.
QVariant opt(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
std::optional<QString> optCol(const OptRow& row, const char* col) {
    if (!row || row->isNull(col)) return std::nullopt;
    return row->text(col);
}
}  // namespace

// --- state -------------------------------------------------------------------

StockFormState::StockFormState(AppDb& db, Factory& factory, bool opening, OptRow row)
    : db_(db), f_(factory), opening_(opening), row_(std::move(row)) {
    date = row_ ? row_->text("doc_date") : today();
    stock = row_ ? row_->text("stock") : QStringLiteral("material");
    location = optCol(row_, "location_id");
    material = optCol(row_, "material_id");
    color = optCol(row_, "color_id");
    variant = optCol(row_, "variant_id");
    reason = row_ ? row_->text("reason") : QStringLiteral("damage");
    // The sign of a saved quantity moves into this flag: a row with -2.5 loads as add = false and
    // quantity 2.5, and args() makes it -2.5 again. Opening stock can only add.
    add = opening_ || (row_ && row_->real("qty") > 0);
    qty = row_ ? blankZero(std::abs(row_->real("qty"))) : QString();
    value = row_ ? blankZero(double(std::llabs(row_->integer("value"))), true) : QString();
    notes = row_ ? row_->text("notes") : QString();
}

QString StockFormState::titleOf(bool opening, const OptRow& row) {
    if (row) return QStringLiteral("Edit ") + row->text("doc_no");
    return opening ? QStringLiteral("New Opening Stock") : QStringLiteral("New Stock Adjustment");
}

void StockFormState::setMaterial(const std::optional<QString>& id) {
    material = id;
    // Without this, a switch between two colour-wise materials would post the old colour, since
    // key() and args() only ask whether the new material is colour-wise.
    color.reset();
}

// The material is tested before it is dereferenced. The flag is read from the database on each
// call, so a changed master record counts from the next refresh.
bool StockFormState::colourWise() {
    return stock == "material" && material &&
           db_.get(QStringLiteral("materials"), *material).integer("has_color") == 1;
}

// A location counts for ready goods only. One picked there stays in the state after a switch to
// cut goods, but the posting then goes to the godam; switching back brings the pick into use
// again.
QString StockFormState::postingLocation() {
    if (stock == "ready" && location) return *location;
    return db_.godamId();
}

// A missing location does not make the bucket incomplete, because postingLocation() falls back to
// the godam.
bool StockFormState::bucketComplete() {
    if (stock == "material") return material && (!colourWise() || color);
    return variant.has_value();
}

// Fields that do not belong to the current kind are passed as none, so a leftover variant or
// colour cannot point to a different bucket. args() applies the same rules; change both together,
// or the hint would describe another bucket than the one posted.
StockKey StockFormState::key() {
    const bool mat = stock == "material";
    return StockKey{mat && colourWise() ? color : std::nullopt, postingLocation(), mat ? material : std::nullopt, stock,
                    mat ? std::nullopt : variant};
}

double StockFormState::inStock() {
    return f_.stockOf(key(), row_ ? std::optional<QString>(row_->text("id")) : std::nullopt).first;
}

// The saved document's own quantity is left out first. If the bucket holds 10, of which this
// document added 4, inStock() is 6; changing the entry to add 5 gives 11, not 15.
double StockFormState::after() { return q3(inStock() + (add ? numOf(qty) : -numOf(qty))); }

std::optional<QString> StockFormState::rateText() const {
    const double q = numOf(qty);
    const qint64 cost = paisa(numOf(value));
    // Also keeps the division below away from zero.
    if (!add || q <= 0 || cost <= 0) return std::nullopt;
    // Rounded to the nearest paisa for display: Rs 100 for 3 pieces is 10000 / 3, shown as 3333
    // paisa. The posting uses the total cost, so this rounding does not reach it.
    return QStringLiteral("Rate: Rs ") + money(qint64(std::llround(double(cost) / q))) + QStringLiteral(" each");
}

PickOptions StockFormState::variants() {
    PickOptions out;
    // The second half of the WHERE keeps the chosen variant on offer after it or its item was
    // deactivated, so an old document still shows its item. With nothing chosen the parameter is
    // NULL, which equals no id. Sizes follow their sort_order rather than the alphabet.
    for (const Row& r : db_.query("SELECT v.id, i.name AS i, s.name AS s, c.name AS c FROM variants v "
                                  "JOIN items i ON i.id = v.item_id JOIN sizes s ON s.id = v.size_id "
                                  "JOIN colors c ON c.id = v.color_id "
                                  "WHERE (v.is_active = 1 AND i.is_active = 1) OR v.id = ? "
                                  "ORDER BY lower(i.name), lower(c.name), s.sort_order",
                                  {opt(variant)}))
        out.append({r.text("id"), r.text("i") + "  " + r.text("c") + "  " + r.text("s")});
    return out;
}

AdjustArgs StockFormState::args() {
    const bool mat = stock == "material";
    AdjustArgs a;
    a.stock = stock;
    a.location = postingLocation();
    a.material = mat ? material : std::nullopt;
    a.color = mat && colourWise() ? color : std::nullopt;
    a.variant = mat ? std::nullopt : variant;
    a.qty = add ? numOf(qty) : -numOf(qty);
    // A removal carries no cost, even if one was typed before switching. Quantity 4 and cost 100
    // give +4 with the cost when adding, and -4 with 0 when removing.
    a.value = add ? paisa(numOf(value)) : 0;
    a.reason = opening_ ? QStringLiteral("opening") : reason;
    a.date = date;
    // The opening form has no notes input, so notes already saved on the row are passed through;
    // otherwise editing it would erase them.
    a.notes = opening_ ? optCol(row_, "notes") : optText(notes);
    return a;
}

void StockFormState::save() {
    // The arguments are fixed before saveDoc() runs; the callback only adds the document number it
    // is given to a copy.
    const AdjustArgs base = args();
    saveDoc(f_, QStringLiteral("adjustments"), row_, [this, base](const std::optional<QString>& docNo) {
        AdjustArgs a = base;
        a.docNo = docNo;
        return f_.adjustStock(a);
    });
}

// Date, kind, material, location, direction, reason and notes stay, so similar entries can follow
// quickly.
void StockFormState::clearForNext() {
    color.reset();
    variant.reset();
    qty.clear();
    value.clear();
}

// --- dialog ------------------------------------------------------------------

StockForm::StockForm(App& app, bool opening, OptRow row, QWidget* parent)
    : EntryDialog(StockFormState::titleOf(opening, row), [this] { state_->save(); },
                  row ? std::function<void()>() : std::function<void()>([this] {
                      // Only a new entry gets this callback; an edited one passes an empty
                      // function. The base class is built before state_, so `row` is still intact
                      // here and is moved away only afterwards.
                      state_->clearForNext();
                      refresh();
                  }),
                  {}, parent),
      app_(app), state_(std::make_unique<StockFormState>(app.db(), app.factory(), opening, std::move(row))) {
    setObjectName("stockForm");
    date_ = new DateField(QStringLiteral("Date"), state_->date);
    addChild(date_);
    // Opening stock has no direction, reason, hint or notes widgets. Their pointers stay null, so
    // code that uses them must check first, as refresh() does.
    if (!opening) {
        add_ = new Segmented({{"remove", "Remove Stock"}, {"add", "Add Stock"}}, state_->add ? "add" : "remove");
        add_->setObjectName("stock.add");
        addChild(add_);
        reason_ = new ChoiceField(QStringLiteral("Reason"), false);
        reason_->setObjectName("stock.reason");
        reason_->setChoices(adjustReasons(), std::nullopt, state_->reason);
        addChild(reason_);
        connect(add_, &Segmented::chosen, this, [this](const QString& k) {
            state_->add = k == "add";
            refresh();
        });
        connect(reason_, &ChoiceField::chosen, this, [this](const std::optional<QString>& id) {
            // An empty choice is ignored and the previous reason stays, so an adjustment is not
            // left without one.
            if (id) state_->reason = *id;
        });
    }
    kind_ = new Segmented({{"material", "Material"}, {"wip", "Cut Goods"}, {"ready", "Ready Goods"}}, state_->stock);
    kind_->setObjectName("stock.kind");
    addChild(kind_);
    material_ = new Pick(QStringLiteral("Material"), kNothing, {}, state_->material, true);
    material_->setObjectName("stock.material");
    item_ = new Pick(QStringLiteral("Item"), kNothing, {}, state_->variant, true);
    item_->setObjectName("stock.item");
    color_ = new Pick(QStringLiteral("Color"), kNothing, {}, state_->color, true);
    color_->setObjectName("stock.color");
    location_ = new Pick(QStringLiteral("Location"), kNothing, {}, state_->location, true);
    location_->setObjectName("stock.location");
    for (QWidget* w : {static_cast<QWidget*>(material_), static_cast<QWidget*>(item_), static_cast<QWidget*>(color_),
                       static_cast<QWidget*>(location_)})
        addChild(w);
    if (!opening) {
        hint_ = new Totals;
        hint_->setObjectName("stock.hint");
        addChild(hint_);
    }
    // Two quantity fields share one text in the state: three decimals for material, none for
    // pieces. refresh() shows one of them at a time.
    qtyMaterial_ = new NumField(QStringLiteral("Qty"), 3, true);
    qtyMaterial_->setObjectName("stock.qty");
    qtyPieces_ = new NumField(QStringLiteral("Qty"), 0, true);
    qtyPieces_->setObjectName("stock.qty");
    cost_ = new NumField(QStringLiteral("Total Cost (Rs)"), 2, true);
    cost_->setObjectName("stock.cost");
    addChild(new FieldRow({qtyMaterial_, qtyPieces_, cost_}));
    rate_ = new QLabel;
    rate_->setObjectName("stock.rate");
    rate_->setTextFormat(Qt::PlainText);
    addChild(rate_);
    if (!opening) {
        notes_ = new LineField(QStringLiteral("Notes"), state_->notes);
        notes_->setObjectName("stock.notes");
        addChild(notes_);
        // No refresh here: nothing else on the form depends on the notes.
        connect(notes_, &LineField::edited, this, [this](const QString& t) { state_->notes = t; });
    }

    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        refresh();
    });
    connect(kind_, &Segmented::chosen, this, [this](const QString& k) {
        state_->stock = k;
        refresh();
    });
    material_->onChange = [this](const std::optional<QString>& id) {
        // Goes through setMaterial() rather than the field, so that the colour is cleared as well.
        state_->setMaterial(id);
        refresh();
    };
    item_->onChange = [this](const std::optional<QString>& id) {
        state_->variant = id;
        refresh();
    };
    color_->onChange = [this](const std::optional<QString>& id) {
        state_->color = id;
        refresh();
    };
    location_->onChange = [this](const std::optional<QString>& id) {
        state_->location = id;
        refresh();
    };
    for (NumField* q : {qtyMaterial_, qtyPieces_})
        connect(q, &NumField::changed, this, [this](const QString& t) {
            state_->qty = t;
            refresh();
        });
    connect(cost_, &NumField::changed, this, [this](const QString& t) {
        state_->value = t;
        refresh();
    });
    // A change elsewhere (a save, a sync pull) shows at once; what was
    // typed stays.
    new ChangeFollower(app, this, [this] { refresh(); });
    // The picks were created with empty option lists. This first run fills the visible ones and
    // hides the fields that do not apply.
    refresh();
}

StockForm::~StockForm() = default;

NumField* StockForm::qtyField() const { return state_->stock == "material" ? qtyMaterial_ : qtyPieces_; }

// Safe to repeat at any time: it is driven by the state, and picks and number fields are written
// only where they differ. While someone types, the handler has already stored the same text, so
// the field is left alone.
void StockForm::refresh() {
    AppDb& db = app_.db();
    StockFormState& s = *state_;
    date_->setValue(s.date);
    if (add_) add_->setValue(s.add ? "add" : "remove");
    kind_->setValue(s.stock);
    const bool mat = s.stock == "material";
    material_->setVisible(mat);
    item_->setVisible(!mat);
    if (mat) {
        material_->setOptions(lookup(db, masterDef("materials"), s.material));
        if (material_->value() != s.material) material_->setValue(s.material);
    } else {
        item_->setOptions(s.variants());
        if (item_->value() != s.variant) item_->setValue(s.variant);
    }
    const bool colourWise = s.colourWise();
    color_->setVisible(colourWise);
    if (colourWise) {
        color_->setOptions(lookup(db, masterDef("colors"), s.color));
        if (color_->value() != s.color) color_->setValue(s.color);
    }
    const bool ready = s.stock == "ready";
    location_->setVisible(ready);
    if (ready) {
        location_->setOptions(lookup(db, masterDef("locations"), s.location));
        // The godam is shown as the default but not written to the state. The location stays none,
        // and postingLocation() resolves it to the same place.
        const std::optional<QString> shown = s.location ? s.location : std::optional<QString>(db.godamId());
        if (location_->value() != shown) location_->setValue(shown);
    }
    // One quantity text, held by the field of the kind's decimals; a
    // fraction does not survive a switch to pieces.
    NumField* qty = qtyField();
    qtyMaterial_->setVisible(mat);
    qtyPieces_->setVisible(!mat);
    if (qty->text() != s.qty) qty->setText(s.qty);
    // Reading the text back makes the state match what the field really holds, since the pieces
    // field takes no decimals. It must happen before the hint and the rate below, which calculate
    // from s.qty.
    s.qty = qty->text();
    // Hiding the cost keeps its text in the state, so switching to removal and back does not lose
    // it.
    cost_->setVisible(s.add);
    if (cost_->text() != s.value) cost_->setText(s.value);
    if (hint_) {
        const bool complete = s.bucketComplete();
        hint_->setVisible(complete);
        // Stock is looked up only for a complete bucket; before that, key() would lack its
        // material, colour or variant.
        if (complete)
            hint_->setItems({{QStringLiteral("In stock now"), qtyText(s.inStock())},
                             {QStringLiteral("After this"), qtyText(s.after())}});
    }
    const std::optional<QString> rate = s.rateText();
    rate_->setVisible(rate.has_value());
    rate_->setText(rate.value_or(QString()));
}
