/*
 * Edits a credit sale or a sale return on a full page and posts either one through the same
 * Factory call. Input handlers write into SaleFormState and, except for the notes, call update(),
 * which shows the figures from database reads the state keeps. refresh() drops those reads with
 * forget(), reloads the choices and ends in update(). The grid works on the state's own cards, and
 * lines() turns these into the lines behind the totals and save(). The return flag reverses the
 * effect on the customer's balance and switches the stock figures off.
 */
#include "sale_form.h"

#include "data/accounts.h"
#include "entry_forms.h"
#include "transfer_form.h"

#include "core/widgets/line_field.h"
#include "core/app.h"
#include "core/change_follower.h"
#include "core/format.h"
#include "core/widgets/date_field.h"
#include "core/widgets/num_field.h"
#include "data/app_db.h"
#include "data/app_error.h"
#include "data/factory.h"
#include "data/numbers.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QString kNothing = QStringLiteral("Nothing defined yet");
}

// --- state -----------------------------------------------------------------

SaleFormState::SaleFormState(AppDb& db, Factory& factory, OptRow row, bool isReturn)
    : db_(db), f_(factory), row_(std::move(row)), isReturn_(isReturn) {
    date = row_ ? row_->text("doc_date") : today();
    if (row_ && !row_->isNull("customer_id")) customer = row_->text("customer_id");
    // A location left empty here is not an error: locationUsed() puts the main godam in its place.
    if (row_ && !row_->isNull("location_id")) location = row_->text("location_id");
    discount = row_ ? blankZero(double(row_->integer("discount")), true) : QString();
    notes = row_ ? row_->text("notes") : QString();
}

QString SaleFormState::titleOf(const OptRow& row, bool isReturn) {
    if (row) return QStringLiteral("Edit ") + row->text("doc_no");
    return isReturn ? QStringLiteral("New Sale Return") : QStringLiteral("New Credit Sale");
}

std::optional<QString> SaleFormState::docId() const {
    if (!row_) return std::nullopt;
    return row_->text("id");
}

// The optional is filled before the id is tested, so a new document gets an empty list and later
// calls return the same, possibly edited, cards. forget() leaves blocks_ alone for that reason:
// dropping it would lose the pieces typed so far.
QtyBlockList& SaleFormState::blocks() {
    if (!blocks_) {
        blocks_.emplace();
        if (const std::optional<QString> id = docId())
            *blocks_ = QtyBlock::load(db_.query("SELECT l.*, v.item_id FROM sale_lines l JOIN variants v ON "
                                                "v.id = l.variant_id WHERE l.doc_id = ? ORDER BY l.created_at",
                                                {*id}));
    }
    return *blocks_;
}

// balance_ may keep its old number, because customerOwes() reads it again whenever balanceOf_ does
// not match the customer.
void SaleFormState::forget() {
    godam_.reset();
    stockAt_.reset();
    stock_.clear();
    balanceOf_.reset();
}

QString SaleFormState::locationUsed() {
    if (location) return *location;
    if (!godam_) godam_ = db_.godamId();
    return *godam_;
}

// A return brings pieces in, so it has no stock to be measured against. For a sale, the document's
// own moves are left out: if 15 pieces remain after a saved sale of 5, editing that sale shows 20.
std::optional<StockMap> SaleFormState::stockMap() {
    if (isReturn_) return std::nullopt;
    const QString at = locationUsed();
    // An empty stockAt_ differs from every location, so the first call and the first one after
    // forget() both read the stock.
    if (stockAt_ != at) {
        stock_ = readyStockAt(db_, at, docId());
        stockAt_ = at;
    }
    return stock_;
}

QList<SaleLine> SaleFormState::lines() {
    QList<SaleLine> out;
    for (const QtyBlockPtr& b : blocks())
        for (const QtyLine& l : b->lines()) out.append(SaleLine{l.variantId, l.qty, l.rate, 0});
    return out;
}

qint64 SaleFormState::pieces() {
    qint64 sum = 0;
    for (const SaleLine& l : lines()) sum += l.qty;
    return sum;
}

qint64 SaleFormState::linesAmount() {
    qint64 sum = 0;
    for (const SaleLine& l : lines()) sum = shownSum(sum, shownProduct(l.qty, l.rate - l.discount));
    return sum;
}

qint64 SaleFormState::billDiscount() const { return paisa(numOf(discount)); }

// Both parts are in paisa. For example, 12 pieces at Rs 1,500 make 1,800,000; a bill discount of
// Rs 500 takes off 50,000 and leaves 1,750,000.
qint64 SaleFormState::total() { return linesAmount() - billDiscount(); }

// The balance read from the accounts already contains a saved document, so its stored total is
// taken out again. With 80,000 on the account and a saved sale of 30,000 the result is 50,000; a
// saved return of 30,000 would give 110,000.
std::optional<qint64> SaleFormState::customerOwes() {
    if (!customer) return std::nullopt;
    if (balanceOf_ != customer) {
        balance_ = f_.partyBalance(account::kReceivable, *customer);
        balanceOf_ = customer;
    }
    qint64 b = balance_;
    // Applies only while the saved customer is still chosen. Another customer's balance does not
    // contain this document, so it stays as read.
    if (row_ && row_->text("customer_id") == *customer) {
        const qint64 own = row_->integer("total");
        b += isReturn_ ? own : -own;
    }
    return b;
}

// Adds the total as it stands in the form, not the saved one, so customerOwes() must have removed
// the saved one first or an edited document would count twice.
std::optional<qint64> SaleFormState::balanceAfter() {
    const std::optional<qint64> b = customerOwes();
    if (!b) return std::nullopt;
    return isReturn_ ? *b - total() : *b + total();
}

TotalItems SaleFormState::totals() {
    TotalItems out{{QStringLiteral("Pcs"), QString::number(pieces())},
                   {QStringLiteral("Total Rs"), money(total())}};
    if (const std::optional<qint64> after = balanceAfter()) out.append({QStringLiteral("Balance after"), money(*after)});
    return out;
}

// Both checks come before saveDoc, so a refused form posts nothing. The lines are taken once, and
// the same list is checked and posted.
void SaleFormState::save() {
    checkPieces(db_, blocks());
    const QList<SaleLine> posted = lines();
    for (const SaleLine& l : posted)
        if (l.rate == 0) throw AppError(QStringLiteral("Enter the rate of every item."));
    Factory::CreditSaleArgs a;
    a.customerId = customer.value_or(QString());
    a.date = date;
    a.discount = billDiscount();
    a.isReturn = isReturn_;
    a.lines = posted;
    // Posts the location in effect, so a sale with no location chosen is booked against the main
    // godam shown in the form.
    a.locationId = locationUsed();
    a.notes = optText(notes);
    saveDoc(f_, QStringLiteral("sales"), row_, [this, a](const std::optional<QString>& docNo) {
        Factory::CreditSaleArgs b = a;
        b.docNo = docNo;
        return f_.creditSale(b);
    });
}

// --- page --------------------------------------------------------------------

SaleForm::SaleForm(App& app, OptRow row, bool isReturn, QWidget* parent)
    : EntryPage(SaleFormState::titleOf(row, isReturn), [this] { state_->save(); }, {}, new Totals, parent),
      app_(app),
      state_(std::make_unique<SaleFormState>(app.db(), app.factory(), std::move(row), isReturn)) {
    setObjectName("saleForm");
    auto* head = new QWidget;
    auto* layout = new QVBoxLayout(head);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    date_ = new DateField(QStringLiteral("Date"), state_->date);
    date_->setObjectName("sale.date");
    customer_ = new Pick(QStringLiteral("Customer"), kNothing, {}, state_->customer, true);
    customer_->setObjectName("sale.customer");
    // Starts without a value; the refresh() that ends the constructor sets it to the location in
    // effect.
    location_ = new Pick(isReturn ? QStringLiteral("Return Into") : QStringLiteral("Sell From"), kNothing, {},
                         std::nullopt, true);
    location_->setObjectName("sale.location");
    layout->addWidget(new FieldRow({date_, customer_, location_}));
    discount_ = new NumField(QStringLiteral("Bill Discount (Rs)"), 2, false);
    discount_->setObjectName("sale.discount");
    // Set before its changed signal is connected below, so the initial text does not run the
    // handler.
    discount_->setText(state_->discount);
    notes_ = new LineField(QStringLiteral("Notes"), state_->notes);
    notes_->setObjectName("sale.notes");
    layout->addWidget(new FieldRow({discount_, notes_}, {1, 2}));
    owes_ = new Totals;
    owes_->setObjectName("sale.owes");
    // Its line is kept while no customer is chosen, so choosing one does
    // not push the lines down.
    QSizePolicy keep = owes_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    owes_->setSizePolicy(keep);
    layout->addWidget(owes_);
    addChild(new SectionCard(head));
    // The first call to blocks() happens here and loads a saved document's lines. The callback
    // runs update(), which uses grid_, so it must not fire before this assignment is done.
    grid_ = new QtyBlocks(app.db(), state_->blocks(), [this] { update(); }, QStringLiteral("Rate / pc (Rs)"),
                          QStringLiteral("wholesale_price"));
    grid_->setObjectName("sale.grid");
    addChild(grid_);

    // The handlers are attached after all the widgets exist, because update() touches nearly every
    // one of them.
    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        update();
    });
    customer_->onChange = [this](const std::optional<QString>& id) {
        state_->customer = id;
        update();
    };
    location_->onChange = [this](const std::optional<QString>& id) {
        state_->location = id;
        update();
    };
    connect(discount_, &NumField::changed, this, [this](const QString& t) {
        state_->discount = t;
        update();
    });
    // No update(): none of the figures depends on the notes.
    connect(notes_, &LineField::edited, this, [this](const QString& t) { state_->notes = t; });
    // A change elsewhere (a save, a sync pull) shows once the form is shown;
    // what was typed stays.
    new ChangeFollower(app, this, [this] { refresh(); });
    refresh();
}

SaleForm::~SaleForm() = default;

// forget() has to come first, or the stock and balance shown would be the kept ones. The ids now
// held are passed to lookup so that they stay among the choices.
void SaleForm::refresh() {
    AppDb& db = app_.db();
    state_->forget();
    customer_->setOptions(lookup(db, masterDef("customers"), state_->customer));
    location_->setOptions(lookup(db, masterDef("locations"), state_->locationUsed()));
    grid_->setStockMap(state_->stockMap());
    grid_->reload();
    update();
}

void SaleForm::update() {
    date_->setValue(state_->date);
    if (customer_->value() != state_->customer) customer_->setValue(state_->customer);
    // Compares with the location in effect rather than state_->location, so the main godam appears
    // by name when none was chosen.
    const QString used = state_->locationUsed();
    if (location_->value() != used) location_->setValue(used);
    // After a keystroke the field and the state already agree, so the text is not written back
    // over the one being typed.
    if (discount_->text() != state_->discount) discount_->setText(state_->discount);
    const std::optional<qint64> owes = state_->customerOwes();
    // Without a customer the line keeps its place (hidden), not its size 0.
    owes_->setItems({{QStringLiteral("Customer owes now"), money(owes.value_or(0))}});
    owes_->setVisible(owes.has_value());
    grid_->setStockMap(state_->stockMap());
    grid_->update();
    totals()->setItems(state_->totals());
}
