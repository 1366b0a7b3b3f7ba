/*
 * Keeps one material purchase as typed in a widget-free state, and shows that state on a page of
 * fields and line rows. A field's signal writes into the state and, except for bill and notes,
 * calls refresh(), which copies the state back to the widgets and works out amounts and total
 * again. Lines are found by an integer key, not by position, so the callbacks of one row still hit
 * the right draft after another is removed. Saving turns the drafts into posting lines and passes
 * them to the factory through saveDoc().
 */
#include "purchase_form.h"

#include "core/widgets/focus_rules.h"
#include "entry_forms.h"

#include "core/widgets/line_field.h"
#include "core/widgets/segmented.h"
#include "core/app.h"
#include "core/change_follower.h"
#include "core/format.h"
#include "core/theme.h"
#include "core/widgets/date_field.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/app_db.h"
#include "data/factory.h"
#include "data/numbers.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// An empty line under its key.
PurchaseDraft numbered(int key) {
    PurchaseDraft d;
    d.key = key;
    return d;
}

const QString kNothing = QStringLiteral("Nothing defined yet");
}

// --- state -----------------------------------------------------------------

qint64 PurchaseDraft::amount() const {
    // Worked out from the typed texts at each call, so there is no stored amount to keep in step.
    // The rate is typed in rupees and goes in as paisa, the same conversion postingLines() makes.
    return lineAmount(paisa(numOf(rate)), numOf(qty));
}

// Reads the head fields only; the lines wait for the first call of lines(). A new document starts
// as today's credit purchase, and a null supplier_id leaves the supplier unset.
PurchaseFormState::PurchaseFormState(AppDb& db, Factory& factory, OptRow row)
    : db_(db), f_(factory), row_(std::move(row)) {
    date = row_ ? row_->text("doc_date") : today();
    kind = row_ ? row_->text("kind") : QStringLiteral("credit");
    if (row_ && !row_->isNull("supplier_id")) supplier = row_->text("supplier_id");
    bill = row_ ? row_->text("bill_no") : QString();
    notes = row_ ? row_->text("notes") : QString();
}

QString PurchaseFormState::titleOf(const OptRow& row) {
    return row ? QStringLiteral("Edit ") + row->text("doc_no") : QStringLiteral("New Material Purchase");
}

// Reads the saved lines on the first call and keeps them, so later refreshes never overwrite what
// was typed. The result is the live list and holds at least one line.
QList<PurchaseDraft>& PurchaseFormState::lines() {
    if (!lines_) {
        lines_.emplace();
        if (!row_) {
            lines_->append(numbered(nextKey_++));
        } else {
            for (const Row& r : db_.query("SELECT * FROM purchase_lines WHERE doc_id = ? ORDER BY created_at",
                                          {row_->text("id")})) {
                PurchaseDraft d = numbered(nextKey_++);
                d.materialId = r.text("material_id");
                // A null colour stays unset instead of becoming an empty id.
                if (!r.isNull("color_id")) d.colorId = r.text("color_id");
                d.qty = blankZero(r.real("qty"));
                d.rate = blankZero(double(r.integer("rate")), true);
                lines_->append(d);
            }
            // A saved document without lines still gets one blank line, so there is a row to type
            // in.
            if (lines_->isEmpty()) lines_->append(numbered(nextKey_++));
        }
    }
    return *lines_;
}

// Gives null when no line has the key, which callers must check. The pointer goes into the live
// list, so look it up again after adding or removing lines.
PurchaseDraft* PurchaseFormState::line(int key) {
    for (PurchaseDraft& d : lines())
        if (d.key == key) return &d;
    return nullptr;
}

void PurchaseFormState::addLine() { lines().append(numbered(nextKey_++)); }

void PurchaseFormState::removeLine(int key) {
    // Keeps the rule that there is at least one line, which the page needs when it asks for the
    // last one.
    if (lines().size() <= 1) return;
    lines().removeIf([key](const PurchaseDraft& d) { return d.key == key; });
}

void PurchaseFormState::setMaterial(int key, const std::optional<QString>& material) {
    if (PurchaseDraft* d = line(key)) {
        d->materialId = material;
        // The colour was picked for the former material. Without the reset it would still be
        // posted when the new material has no colours, as the page then merely hides the colour
        // pick.
        d->colorId.reset();
    }
}

// Adds up the integer line amounts, so the total matches the amounts shown on the rows.
qint64 PurchaseFormState::total() {
    qint64 sum = 0;
    for (const PurchaseDraft& d : lines()) sum += d.amount();
    return sum;
}

// Includes inactive materials, because a saved line may still use one. The map is for lookup and
// runs in id order; materialChoices() gives the order by name.
QMap<QString, Row> PurchaseFormState::materials() {
    QMap<QString, Row> out;
    for (const Row& r : db_.query("SELECT * FROM materials ORDER BY lower(name)")) out.insert(r.text("id"), r);
    return out;
}

// Offers the active materials and also the line's own one if it has since become inactive, so an
// old document keeps its choice. With no material a null is bound; "id = NULL" matches nothing, so
// just the active ones remain.
PickOptions PurchaseFormState::materialChoices(const PurchaseDraft& line) {
    PickOptions out;
    for (const Row& r : db_.query("SELECT id, name FROM materials WHERE is_active = 1 OR id = ? ORDER BY lower(name)",
                                  {line.materialId ? QVariant(*line.materialId) : QVariant()}))
        out.append({r.text("id"), r.text("name")});
    return out;
}

bool PurchaseFormState::hasColor(const std::optional<QString>& material) {
    if (!material) return false;
    return db_.intOf("SELECT has_color FROM materials WHERE id = ?", {*material}) == 1;
}

// Makes one posting line per draft, in order and without filtering. A draft with no material goes
// in with an empty material id.
QList<PurchaseLine> PurchaseFormState::postingLines() {
    QList<PurchaseLine> out;
    for (const PurchaseDraft& d : lines())
        out.append(PurchaseLine{d.materialId.value_or(QString()), d.colorId, numOf(d.qty), paisa(numOf(d.rate))});
    return out;
}

void PurchaseFormState::save() {
    const QList<PurchaseLine> posted = postingLines();
    // Everything but the document number is settled here. The callback below fills the number into
    // its own copy, as saveDoc() is what supplies it.
    const PurchaseArgs base{optText(bill), date, std::nullopt, kind, posted, optText(notes), supplier};
    saveDoc(f_, QStringLiteral("purchases"), row_, [this, base](const std::optional<QString>& docNo) {
        PurchaseArgs a = base;
        a.docNo = docNo;
        return f_.purchase(a);
    });
}

// --- page --------------------------------------------------------------------

PurchaseForm::PurchaseForm(App& app, OptRow row, QWidget* parent)
    : EntryPage(PurchaseFormState::titleOf(row), [this] { state_->save(); }, {}, new Totals, parent),
      app_(app),
      state_(std::make_unique<PurchaseFormState>(app.db(), app.factory(), std::move(row))) {
    // The save callback given to the base class was made before state_ existed; that works because
    // it reads state_ only when it runs.
    setObjectName("purchaseForm");
    auto* head = new QWidget;
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(12);
    kind_ = new Segmented({{"credit", "Credit (Supplier)"}, {"cash", "Cash (Market)"}, {"return", "Return to Supplier"}},
                          state_->kind, head);
    kind_->setObjectName("purchase.kind");
    headLayout->addWidget(kind_);
    date_ = new DateField(QStringLiteral("Date"), state_->date);
    date_->setObjectName("purchase.date");
    // Both supplier picks share one box, one object name and one state field. refresh() shows
    // cashSupplier_ for a cash purchase and supplier_ for the other kinds.
    supplier_ = new Pick(QStringLiteral("Supplier"), kNothing, {}, state_->supplier, true);
    supplier_->setObjectName("purchase.supplier");
    cashSupplier_ = new Pick(QStringLiteral("Supplier"), kNothing, {}, state_->supplier, false);
    cashSupplier_->setObjectName("purchase.supplier");
    bill_ = new LineField(QStringLiteral("Supplier Bill No"), state_->bill);
    bill_->setObjectName("purchase.bill");
    auto* supplierBox = new QWidget;
    auto* supplierLayout = new QVBoxLayout(supplierBox);
    supplierLayout->setContentsMargins(0, 0, 0, 0);
    supplierLayout->addWidget(supplier_);
    supplierLayout->addWidget(cashSupplier_);
    headLayout->addWidget(new FieldRow({date_, supplierBox, bill_}));
    notes_ = new LineField(QStringLiteral("Notes"), state_->notes);
    notes_->setObjectName("purchase.notes");
    headLayout->addWidget(notes_);
    addChild(new SectionCard(head));

    auto* linesBox = new QWidget;
    auto* linesOuter = new QVBoxLayout(linesBox);
    linesOuter->setContentsMargins(0, 0, 0, 0);
    // This inner widget holds nothing but line rows, so a row's index in linesLayout_ can be
    // compared with its line's index. The add button must stay outside it.
    auto* rows = new QWidget(linesBox);
    linesLayout_ = new QVBoxLayout(rows);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(8);
    linesOuter->addWidget(rows);
    addLine_ = makeButton(QStringLiteral("Add Line"), ButtonKind::outlined, linesBox);
    addLine_->setObjectName("purchase.addLine");
    addLine_->setIcon(icon(Icon::plus));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addLine_);
    addRow->addStretch(1);
    linesOuter->addLayout(addRow);
    addChild(new SectionCard(QStringLiteral("Materials"), linesBox));

    connect(kind_, &Segmented::chosen, this, [this](const QString& k) {
        state_->kind = k;
        refresh();
    });
    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        refresh();
    });
    // Whichever pick is used, the choice lands in the same field, so it survives a change of kind.
    for (Pick* p : {supplier_, cashSupplier_})
        p->onChange = [this](const std::optional<QString>& id) {
            state_->supplier = id;
            refresh();
        };
    // Bill and notes need no refresh, since no other figure or widget depends on them. refresh()
    // doesn't write these two fields back either.
    connect(bill_, &LineField::edited, this, [this](const QString& t) { state_->bill = t; });
    connect(notes_, &LineField::edited, this, [this](const QString& t) { state_->notes = t; });
    connect(addLine_, &QPushButton::clicked, this, [this] {
        state_->addLine();
        // Must come before the focus call: it builds the new row and puts it into the layout.
        refresh();
        // Typing goes on in the new line.
        focusFirstInput(widgetsOf(state_->lines().last().key).row);
    });
    // A change elsewhere (a save, a sync pull) shows at once; what was
    // typed stays.
    new ChangeFollower(app, this, [this] { refresh(); });
    // Builds the line rows and fills the supplier picks, which were made with empty options.
    refresh();
}

PurchaseForm::~PurchaseForm() = default;

Pick* PurchaseForm::supplierPick() const { return state_->kind == "cash" ? cashSupplier_ : supplier_; }

// Returns the row of a line, building it on first use. A new row has no place in the layout until
// refresh() inserts it.
PurchaseForm::LineWidgets& PurchaseForm::widgetsOf(int key) {
    auto it = widgets_.find(key);
    if (it != widgets_.end()) return *it;
    LineWidgets w;
    w.row = new QWidget;
    w.row->setObjectName("purchase.line");
    w.material = new Pick(QStringLiteral("Material"), kNothing, {}, std::nullopt, true);
    w.material->setObjectName("purchase.material");
    w.color = new Pick(QStringLiteral("Color"), kNothing, {}, std::nullopt, true);
    w.color->setObjectName("purchase.color");
    auto* colorBox = new QWidget;
    auto* colorLayout = new QVBoxLayout(colorBox);
    colorLayout->setContentsMargins(0, 0, 0, 0);
    // This label and the disabled "-" field fill the colour column while the colour pick is
    // hidden. LineWidgets has no member for the label, so refresh() finds it by its object name;
    // change both together.
    auto* noColorLabel = new QLabel(QStringLiteral("Color"), colorBox);
    noColorLabel->setObjectName("purchase.noColorLabel");
    w.noColor = new QLineEdit(QStringLiteral("-"), colorBox);
    w.noColor->setObjectName("purchase.noColor");
    w.noColor->setEnabled(false);
    colorLayout->addWidget(w.color);
    colorLayout->addWidget(noColorLabel);
    colorLayout->addWidget(w.noColor);
    colorLayout->addStretch(1);
    w.qty = new NumField(QStringLiteral("Qty"), 3, true);
    w.qty->setObjectName("purchase.qty");
    w.rate = new NumField(QStringLiteral("Rate (Rs)"), 2, true);
    w.rate->setObjectName("purchase.rate");
    auto* amountBox = new QWidget;
    auto* amountLayout = new QVBoxLayout(amountBox);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    auto* amountLabel = new QLabel(QStringLiteral("Amount"), amountBox);
    w.amount = new QLabel(amountBox);
    w.amount->setObjectName("purchase.amount");
    w.amount->setTextFormat(Qt::PlainText);
    w.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.amount->setFont(theme::titleSmall());
    amountLayout->addWidget(amountLabel);
    amountLayout->addWidget(w.amount);
    amountLayout->addStretch(1);
    w.remove = new QToolButton;
    w.remove->setObjectName("purchase.removeLine");
    w.remove->setIcon(icon(Icon::clear));
    w.remove->setToolTip(QStringLiteral("Remove line"));
    w.remove->setAutoRaise(true);
    auto* layout = new QHBoxLayout(w.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FieldRow({w.material, colorBox, w.qty, w.rate, amountBox}, {3, 2, 2, 2, 2}), 1);
    layout->addWidget(w.remove, 0, Qt::AlignTop);

    // The texts go in before the signals are connected and before the row is in widgets_. A
    // refresh started at this point would find no row for the key and build a second one.
    if (const PurchaseDraft* d = state_->line(key)) {
        w.qty->setText(d->qty);
        w.rate->setText(d->rate);
    }
    // The callbacks below capture the key and look the draft up each time, since a kept pointer or
    // index would go stale when lines are added or removed.
    w.material->onChange = [this, key](const std::optional<QString>& id) {
        state_->setMaterial(key, id);
        refresh();
    };
    w.color->onChange = [this, key](const std::optional<QString>& id) {
        if (PurchaseDraft* d = state_->line(key)) d->colorId = id;
        refresh();
    };
    connect(w.qty, &NumField::changed, this, [this, key](const QString& t) {
        if (PurchaseDraft* d = state_->line(key)) d->qty = t;
        refresh();
    });
    connect(w.rate, &NumField::changed, this, [this, key](const QString& t) {
        if (PurchaseDraft* d = state_->line(key)) d->rate = t;
        refresh();
    });
    connect(w.remove, &QToolButton::clicked, this, [this, key] {
        state_->removeLine(key);
        refresh();
    });
    return *widgets_.insert(key, w);
}

// Brings the widgets in line with the state, never the other way round. It runs on nearly every
// edit and on outside changes, so it must leave typed text alone.
void PurchaseForm::refresh() {
    AppDb& db = app_.db();
    // Read once per refresh and used for the colour flag and unit of every line.
    const QMap<QString, Row> materials = state_->materials();
    kind_->setValue(state_->kind);
    date_->setValue(state_->date);
    const PickOptions suppliers = lookup(db, masterDef("suppliers"), state_->supplier);
    const bool cash = state_->kind == "cash";
    for (Pick* p : {supplier_, cashSupplier_}) {
        // The hidden pick is kept current as well, so switching the kind needs no extra step.
        p->setOptions(suppliers);
        if (p->value() != state_->supplier) p->setValue(state_->supplier);
    }
    supplier_->setVisible(!cash);
    cashSupplier_->setVisible(cash);

    QList<PurchaseDraft>& lines = state_->lines();
    // Rows of removed lines go; every line keeps its row.
    QList<int> keys;
    for (const PurchaseDraft& d : lines) keys << d.key;
    for (auto it = widgets_.begin(); it != widgets_.end();) {
        if (!keys.contains(it.key())) {
            // Hidden at once because deleteLater() waits for the event loop. The delay is needed:
            // the remove button whose click led here belongs to this row and is still emitting its
            // signal.
            it->row->hide();
            it->row->deleteLater();
            it = widgets_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < lines.size(); ++i) {
        const PurchaseDraft d = lines[i];
        LineWidgets& w = widgetsOf(d.key);
        if (linesLayout_->indexOf(w.row) != i) {
            linesLayout_->removeWidget(w.row);
            linesLayout_->insertWidget(i, w.row);
            w.row->show();
        }
        w.material->setOptions(state_->materialChoices(d));
        if (w.material->value() != d.materialId) w.material->setValue(d.materialId);
        // A line with no material counts as uncoloured and shows the "-" field.
        const bool colored = d.materialId && materials.value(*d.materialId).integer("has_color") == 1;
        w.color->setVisible(colored);
        w.noColor->setVisible(!colored);
        w.noColor->parentWidget()->findChild<QLabel*>("purchase.noColorLabel")->setVisible(!colored);
        if (colored) {
            w.color->setOptions(lookup(db, masterDef("colors"), d.colorId));
            if (w.color->value() != d.colorId) w.color->setValue(d.colorId);
        }
        w.qty->setSuffix(d.materialId ? materials.value(*d.materialId).text("uom") : QString());
        // A keystroke has already stored its text in the draft, so the field being typed in
        // compares equal and is not rewritten under the cursor.
        if (w.qty->text() != d.qty) w.qty->setText(d.qty);
        if (w.rate->text() != d.rate) w.rate->setText(d.rate);
        w.amount->setText(money(d.amount()));
        // Matches removeLine(), which refuses to drop the last line.
        w.remove->setEnabled(lines.size() > 1);
    }
    tabAfter(linesLayout_->parentWidget(), addLine_);
    totals()->setItems({{QStringLiteral("Total Rs"), money(state_->total())}});
}

// Follows the order of the lines, not of widgets_. A line whose row isn't built yet gives a
// default entry.
QList<PurchaseForm::LineWidgets> PurchaseForm::lineWidgets() const {
    QList<LineWidgets> out;
    for (const PurchaseDraft& d : state_->lines()) out << widgets_.value(d.key);
    return out;
}
