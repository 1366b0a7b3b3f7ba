/*
 * Edits a stock transfer between two locations, in either direction between godam and outlet, and
 * posts it through the Factory. It also supplies readyStockAt(), which the sale form uses for its
 * own stock figures. Input handlers write into TransferFormState; those for the date and the two
 * locations then call update(), which works from kept reads. refresh() calls forget() first, so
 * the stock and the location count are read again. The constructor applies the default locations
 * before it builds the pickers, which start from those values.
 */
#include "transfer_form.h"

#include "entry_forms.h"

#include "core/widgets/line_field.h"
#include "core/app.h"
#include "core/change_follower.h"
#include "core/format.h"
#include "core/picker.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "data/app_db.h"
#include "data/factory.h"
#include "data/reports.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QVBoxLayout>
#include <cmath>

// Maps a variant id to its whole pieces at one location, leaving out the moves of the document
// `without`, if given. An id missing from the map means no pieces.
StockMap readyStockAt(AppDb& db, const QString& locationId, const std::optional<QString>& without) {
    GoodsFilter filter;
    filter.without = without;
    StockMap out;
    for (const Row& r : Reports(db).goods(locationId, filter)) {
        // The report gives a real number, so it is rounded to the nearest piece: 11.6 becomes 12,
        // while 0.4 becomes 0 and is left out. Negative stock is kept.
        const qint64 pieces = std::llround(r.real(QStringLiteral("qty")));
        if (pieces != 0) out.insert(r.text(QStringLiteral("id")), pieces);
    }
    return out;
}

TransferFormState::TransferFormState(AppDb& db, Factory& factory, OptRow row, bool toGodam)
    : db_(db), f_(factory), row_(std::move(row)), toGodam_(toGodam) {
    date = row_ ? row_->text("doc_date") : today();
    if (row_ && !row_->isNull("from_location_id")) from = row_->text("from_location_id");
    if (row_ && !row_->isNull("to_location_id")) to = row_->text("to_location_id");
    notes = row_ ? row_->text("notes") : QString();
    // The saved lines are loaded here at once, so blocks is complete before the grid is built on
    // it.
    if (row_)
        blocks = QtyBlock::load(db_.query("SELECT l.variant_id, l.qty, v.item_id FROM transfer_lines l "
                                          "JOIN variants v ON v.id = l.variant_id WHERE l.doc_id = ? ORDER BY l.created_at",
                                          {row_->text("id")}));
}

QString TransferFormState::titleOf(const OptRow& row, bool toGodam) {
    if (row) return QStringLiteral("Edit ") + row->text("doc_no");
    return toGodam ? QStringLiteral("Return to Godam") : QStringLiteral("New Stock Transfer (STR)");
}

// Leaves a saved transfer, or one with either side already set, as it is.
void TransferFormState::applyDefaults() {
    if (row_ || from || to) return;
    const Rows outlets = db_.query("SELECT id FROM locations WHERE kind = 'outlet' AND is_active = 1");
    std::optional<QString> outlet;
    // An outlet is filled in only when there is exactly one active. With none or several that side
    // stays empty for the user to choose.
    if (outlets.size() == 1) outlet = outlets[0].text("id");
    const QString godam = db_.godamId();
    // With one outlet, a return to godam runs from the outlet to the godam, and an ordinary
    // transfer the other way round.
    if (toGodam_) {
        from = outlet;
        to = godam;
    } else {
        from = godam;
        to = outlet;
    }
}

// Two active locations are the least a transfer needs, one for each side. The answer is kept until
// forget(), because update() asks for it on every change.
bool TransferFormState::tooFewLocations() {
    if (!tooFew_) tooFew_ = db_.intOf("SELECT COUNT(*) FROM locations WHERE is_active = 1") < 2;
    return *tooFew_;
}

// Clears just what was read from the database; the locations, notes and cards entered in the form
// stay.
void TransferFormState::forget() {
    stockAt_.reset();
    stock_.clear();
    tooFew_.reset();
}

// Adds up a variant that occurs more than once, so the posting gets one entry for each variant.
// Two cards with 5 and 7 pieces of the same variant give a single entry of 12, placed where the
// variant first appeared.
QList<QPair<QString, qint64>> TransferFormState::pieces() const {
    QList<QPair<QString, qint64>> out;
    for (const QtyBlockPtr& b : blocks)
        for (const QtyLine& l : b->lines()) {
            bool merged = false;
            for (auto& p : out)
                if (p.first == l.variantId) {
                    p.second += l.qty;
                    merged = true;
                }
            if (!merged) out.append({l.variantId, l.qty});
        }
    return out;
}

qint64 TransferFormState::totalPieces() const {
    qint64 sum = 0;
    for (const auto& p : pieces()) sum += p.second;
    return sum;
}

// Without a source location there is no stock to compare with, so the result is none rather than
// an empty map, which would mean that nothing is in stock.
std::optional<StockMap> TransferFormState::stockMap() {
    if (!from) return std::nullopt;
    if (stockAt_ != from) {
        // A saved transfer's own moves are left out. If it took 4 pieces and 6 remain at the
        // source, editing it shows 10.
        stock_ = readyStockAt(db_, *from, row_ ? std::optional<QString>(row_->text("id")) : std::nullopt);
        stockAt_ = from;
    }
    return stock_;
}

// checkPieces runs before anything is posted. A side not chosen is passed on as an empty string.
void TransferFormState::save() {
    checkPieces(db_, blocks);
    TransferArgs a;
    a.from = from.value_or(QString());
    a.to = to.value_or(QString());
    a.pieces = pieces();
    a.date = date;
    a.notes = optText(notes);
    saveDoc(f_, QStringLiteral("transfers"), row_, [this, a](const std::optional<QString>& docNo) {
        TransferArgs b = a;
        b.docNo = docNo;
        return f_.transfer(b);
    });
}

TransferForm::TransferForm(App& app, OptRow row, bool toGodam, QWidget* parent)
    : EntryPage(TransferFormState::titleOf(row, toGodam), [this] { state_->save(); }, {}, new Totals, parent),
      app_(app),
      state_(std::make_unique<TransferFormState>(app.db(), app.factory(), std::move(row), toGodam)) {
    setObjectName("transferForm");
    // Must come before the pickers are made, since they take state_->from and state_->to as their
    // first values.
    state_->applyDefaults();
    auto* head = new QWidget;
    auto* layout = new QVBoxLayout(head);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    outletError_ = new ErrorBox;
    outletError_->setObjectName("transfer.outletError");
    layout->addWidget(outletError_);
    date_ = new DateField(QStringLiteral("Date"), state_->date);
    from_ = new Pick(QStringLiteral("From"), QStringLiteral("Nothing defined yet"), {}, state_->from, true);
    from_->setObjectName("transfer.from");
    to_ = new Pick(QStringLiteral("To"), QStringLiteral("Nothing defined yet"), {}, state_->to, true);
    to_->setObjectName("transfer.to");
    layout->addWidget(new FieldRow({date_, from_, to_}));
    notes_ = new LineField(QStringLiteral("Notes"), state_->notes);
    layout->addWidget(notes_);
    addChild(new SectionCard(head));
    // The two empty arguments stand where the sale form gives a rate caption and a price column; a
    // transfer moves pieces and carries no rate.
    grid_ = new QtyBlocks(app.db(), state_->blocks, [this] { update(); }, std::nullopt, std::nullopt);
    addChild(grid_);

    // Connected once all the widgets exist, because update() uses the pickers, the error box and
    // the grid.
    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        update();
    });
    from_->onChange = [this](const std::optional<QString>& id) {
        state_->from = id;
        update();
    };
    to_->onChange = [this](const std::optional<QString>& id) {
        state_->to = id;
        update();
    };
    // The notes affect no figure, so the page is not updated.
    connect(notes_, &LineField::edited, this, [this](const QString& t) { state_->notes = t; });
    // A change elsewhere (a save, a sync pull) shows once the form is shown;
    // what was typed stays.
    new ChangeFollower(app, this, [this] { refresh(); });
    refresh();
}

TransferForm::~TransferForm() = default;

void TransferForm::refresh() {
    // Also drops the location count, so the hint about a missing outlet goes away once a second
    // location has been added.
    state_->forget();
    // Each side also lists the location it holds, so a saved transfer from
    // or to a location deactivated since shows it rather than a blank.
    const MasterDef& locations = masterDef("locations");
    from_->setOptions(lookup(app_.db(), locations, state_->from));
    to_->setOptions(lookup(app_.db(), locations, state_->to));
    grid_->setStockMap(state_->stockMap());
    grid_->reload();
    update();
}

void TransferForm::update() {
    // An empty text is set when there are enough locations, which replaces a hint shown earlier.
    outletError_->setText(state_->tooFewLocations() ? QStringLiteral("Add an outlet first in Setup > Godam & Outlets.")
                                                    : QString());
    date_->setValue(state_->date);
    // A picker is set only when it differs from the state, so one the user has just changed is
    // left alone.
    if (from_->value() != state_->from) from_->setValue(state_->from);
    if (to_->value() != state_->to) to_->setValue(state_->to);
    // Passed on each update because the source may have changed; the stock is read again only in
    // that case or after forget().
    grid_->setStockMap(state_->stockMap());
    grid_->update();
    totals()->setItems({{QStringLiteral("Pcs"), QString::number(state_->totalPieces())}});
}
