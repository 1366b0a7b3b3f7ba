#include "transfer_form.h"

#include "entry_forms.h"

#include "core/app.h"
#include "core/format.h"
#include "core/picker.h"
#include "core/widgets/date_field.h"
#include "core/widgets/layout_parts.h"
#include "data/app_db.h"
#include "data/factory.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QVBoxLayout>
#include <cmath>

StockMap readyStockAt(AppDb& db, const QString& locationId, const std::optional<QString>& without) {
    StockMap out;
    const QVariant w = without ? QVariant(*without) : QVariant();
    for (const Row& r : db.query("SELECT variant_id, SUM(qty) AS q FROM stock_moves WHERE unit_id = ? AND stock = 'ready' "
                                 "AND location_id = ? AND is_void = 0 AND (? IS NULL OR source_id <> ?) "
                                 "GROUP BY variant_id",
                                 {db.unitId(), locationId, w, w}))
        out.insert(r.text("variant_id"), std::llround(r.real("q")));
    return out;
}

TransferFormState::TransferFormState(AppDb& db, Factory& factory, OptRow row, bool toGodam)
    : db_(db), f_(factory), row_(std::move(row)), toGodam_(toGodam) {
    date = row_ ? row_->text("doc_date") : today();
    if (row_ && !row_->isNull("from_location_id")) from = row_->text("from_location_id");
    if (row_ && !row_->isNull("to_location_id")) to = row_->text("to_location_id");
    notes = row_ ? row_->text("notes") : QString();
    if (row_)
        blocks = QtyBlock::load(db_.query("SELECT l.variant_id, l.qty, v.item_id FROM transfer_lines l "
                                          "JOIN variants v ON v.id = l.variant_id WHERE l.doc_id = ? ORDER BY l.created_at",
                                          {row_->text("id")}));
}

QString TransferFormState::titleOf(const OptRow& row, bool toGodam) {
    if (row) return QStringLiteral("Edit ") + row->text("doc_no");
    return toGodam ? QStringLiteral("Return to Godam") : QStringLiteral("New Stock Transfer (STR)");
}

void TransferFormState::applyDefaults() {
    if (row_ || from || to) return;
    const Rows outlets = db_.query("SELECT id FROM locations WHERE kind = 'outlet' AND is_active = 1");
    std::optional<QString> outlet;
    if (outlets.size() == 1) outlet = outlets[0].text("id");
    const QString godam = db_.godamId();
    if (toGodam_) {
        from = outlet;
        to = godam;
    } else {
        from = godam;
        to = outlet;
    }
}

bool TransferFormState::tooFewLocations() {
    return db_.intOf("SELECT COUNT(*) FROM locations WHERE is_active = 1") < 2;
}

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

std::optional<StockMap> TransferFormState::stockMap() {
    if (!from) return std::nullopt;
    return readyStockAt(db_, *from, row_ ? std::optional<QString>(row_->text("id")) : std::nullopt);
}

void TransferFormState::save() {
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
    notes_ = new TextField(QStringLiteral("Notes"), state_->notes);
    layout->addWidget(notes_);
    addChild(new SectionCard(head));
    grid_ = new QtyBlocks(app.db(), state_->blocks, [this] { refresh(); }, std::nullopt, std::nullopt);
    addChild(grid_);

    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        refresh();
    });
    from_->onChange = [this](const std::optional<QString>& id) {
        state_->from = id;
        refresh();
    };
    to_->onChange = [this](const std::optional<QString>& id) {
        state_->to = id;
        refresh();
    };
    connect(notes_, &TextField::edited, this, [this](const QString& t) { state_->notes = t; });
    // A change elsewhere (a save, a sync pull) shows at once; what was
    // typed stays.
    connect(&app, &App::changed, this, [this] { refresh(); });
    refresh();
}

TransferForm::~TransferForm() = default;

void TransferForm::refresh() {
    outletError_->setText(state_->tooFewLocations() ? QStringLiteral("Add an outlet first in Setup > Godam & Outlets.")
                                                    : QString());
    date_->setValue(state_->date);
    // Each side also lists the location it holds, so a saved transfer from
    // or to a location deactivated since shows it rather than a blank.
    const MasterDef& locations = masterDef("locations");
    from_->setOptions(lookup(app_.db(), locations, state_->from));
    to_->setOptions(lookup(app_.db(), locations, state_->to));
    if (from_->value() != state_->from) from_->setValue(state_->from);
    if (to_->value() != state_->to) to_->setValue(state_->to);
    grid_->setStockMap(state_->stockMap());
    grid_->reload();
    totals()->setItems({{QStringLiteral("Pcs"), QString::number(state_->totalPieces())}});
}
