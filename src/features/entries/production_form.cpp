/*
 * Edits and posts one production document, cutting or stitching, as a page. ProductionFormState
 * keeps the typed text and caches what it reads from the database; ProductionForm mirrors it in
 * widgets. An edit changes the state and calls update(), which redraws from the caches, while
 * refresh() drops the caches first and reads again. Cutting works on blocks shown by a grid,
 * stitching on bundle lines found by key; lines() turns either into the work lines that pieces,
 * wages, material need and saving share.
 */
#include "production_form.h"

#include "core/widgets/focus_rules.h"
#include "entry_forms.h"

#include "core/widgets/line_field.h"
#include "core/app.h"
#include "core/change_follower.h"
#include "core/format.h"
#include "core/theme.h"
#include "core/widgets/date_field.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/app_db.h"
#include "data/app_error.h"
#include "data/factory.h"
#include "data/numbers.h"
#include "features/masters/lookup.h"
#include "features/masters/master_defs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
QVariant opt(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
}  // namespace

// --- state -------------------------------------------------------------------

ProductionFormState::ProductionFormState(AppDb& db, Factory& factory, QString stage, OptRow row)
    : db_(db), f_(factory), stage_(std::move(stage)), row_(std::move(row)), recipes_(db, true) {
    date = row_ ? row_->text("doc_date") : today();
    if (row_ && !row_->isNull("staff_id")) staff = row_->text("staff_id");
    if (row_ && !row_->isNull("machine_id")) machine = row_->text("machine_id");
    notes = row_ ? row_->text("notes") : QString();
}

QString ProductionFormState::titleOf(const QString& stage, const OptRow& row) {
    if (row) return QStringLiteral("Edit ") + row->text("doc_no");
    return stage == QLatin1String("cutting") ? QStringLiteral("New Cutting") : QStringLiteral("New Stitching");
}

std::optional<QString> ProductionFormState::docId() const {
    if (!row_) return std::nullopt;
    return row_->text("id");
}

// Fills the lines from the saved document once; a second call returns at once, so it cannot
// overwrite what has been typed since.
void ProductionFormState::load() {
    if (loaded_) return;
    loaded_ = true;
    Rows saved;
    if (row_)
        saved = db_.query("SELECT l.*, v.item_id FROM production_lines l JOIN variants v ON v.id = l.variant_id "
                          "WHERE l.doc_id = ? ORDER BY l.created_at",
                          {row_->text("id")});
    if (cutting()) {
        blocks = QtyBlock::load(saved);
    } else {
        for (const Row& r : saved) {
            BundleDraft b;
            b.key = nextKey_++;
            b.variantId = r.text("variant_id");
            // NULL means the line was saved with a total alone; the fields stay blank so that
            // lines() reads it back the same way.
            b.bundles = r.isNull("bundles") ? QString() : QString::number(r.integer("bundles"));
            b.perBundle = r.isNull("pcs_per_bundle") ? QString() : QString::number(r.integer("pcs_per_bundle"));
            b.total = QString::number(r.integer("qty"));
            b.rate = r.integer("rate") == 0 ? QString() : rupeesText(r.integer("rate"));
            bundles.append(b);
        }
    }
    // Only quantities that differ from the recipe come back as typed text. One saved at the
    // recipe's figure stays blank and so goes on following the recipe when the pieces change:
    // recipe 12.5 and used 13 loads 13, used 12.5 loads nothing.
    if (row_)
        for (const Row& r : db_.query("SELECT * FROM production_materials WHERE doc_id = ? AND used_qty <> recipe_qty",
                                      {row_->text("id")})) {
            MaterialKey k;
            if (!r.isNull("color_id")) k.color = r.text("color_id");
            k.material = r.text("material_id");
            used(k) = qtyText(r.real("used_qty"));
        }
    // Stitching starts with at least one line to type in; removeBundle() keeps the same rule.
    if (!cutting() && bundles.isEmpty()) addBundle();
}

// Drops what was read from the database, not what was typed: blocks, bundles and usedQty stay. A
// new cache has to be cleared here too, or refresh() would go on showing its old figures.
void ProductionFormState::forget() {
    recipes_.clear();
    godam_.reset();
    materialStock_.clear();
    materialNames_.clear();
    materialUnits_.clear();
    cut_.reset();
    wagesOf_.reset();
    prepared_.clear();
}

// Fills the recipe and material caches for variants not seen since the last forget(), so
// materialCard() finds them while the user types. A quantity of 1 is enough, since just the recipe
// rows and material keys matter here.
void ProductionFormState::prepare() {
    QList<WorkLine> fresh;
    // The variant is marked before its recipe is read, so one that fails is not tried again until
    // forget().
    auto consider = [&](const QString& variant) {
        if (prepared_.contains(variant)) return;
        prepared_.insert(variant);
        fresh.append(WorkLine{std::nullopt, variant, 1, std::nullopt, std::nullopt});
    };
    for (const QtyBlockPtr& b : blocks)
        for (const auto& cell : b->cells) consider(cell.first);
    for (const BundleDraft& b : bundles)
        if (b.variantId) consider(*b.variantId);
    if (fresh.isEmpty()) return;
    // One line per variant: every recipe row and material key it can need.
    for (const WorkLine& line : fresh) {
        // Each variant has its own try, so an item without a recipe does not keep the others from
        // being read.
        try {
            for (const auto& n : Factory::materialNeed(stage_, {line}, recipes_)) remember(n.first);
        } catch (const AppError&) {
            // An item without a recipe: the card says so when it is asked.
        }
    }
}

// Reads name, unit and stock of one material and colour once. materialNames_ alone decides whether
// the key is known, so the three maps have to be filled and cleared together.
void ProductionFormState::remember(const MaterialKey& k) {
    // Must be built just as in materialCard(), which looks the maps up with it. A material without
    // colour ends in the line break.
    const QString key = k.material + QLatin1Char('\n') + k.color.value_or(QString());
    if (materialNames_.contains(key)) return;
    const OptRow m = db_.first("SELECT name, uom FROM materials WHERE id = ?", {k.material});
    QString name = m ? m->text("name") : QString();
    if (k.color) {
        const OptRow c = db_.first("SELECT name FROM colors WHERE id = ?", {*k.color});
        name += QStringLiteral("  ") + (c ? c->text("name") : QString());
    }
    materialNames_.insert(key, name);
    materialUnits_.insert(key, m ? m->text("uom") : QString());
    materialStock_.insert(key,
                          f_.stockOf(StockKey{k.color, godam(), k.material, "material", std::nullopt}, docId()).first);
}

QString ProductionFormState::godam() {
    if (!godam_) godam_ = db_.godamId();
    return *godam_;
}

// Stitching lines without cut goods or with a total below 1 are left out, without an error.
QList<WorkLine> ProductionFormState::lines() const {
    QList<WorkLine> out;
    if (cutting()) {
        for (const QtyBlockPtr& b : blocks)
            for (const QtyLine& l : b->lines()) out.append(WorkLine{std::nullopt, l.variantId, l.qty, std::nullopt, l.rate});
        return out;
    }
    for (const BundleDraft& b : bundles) {
        if (!b.variantId) continue;
        const qint64 total = wholePieces(b.total);
        if (total < 1) continue;
        const qint64 n = wholePieces(b.bundles), per = wholePieces(b.perBundle);
        const qint64 rate = paisa(numOf(b.rate));
        // With both bundle figures the product is the quantity, 4 bundles of 25 giving 100.
        // Otherwise the total counts and the bundle figures are dropped, so a line carries both or
        // neither.
        if (n >= 1 && per >= 1) out.append(WorkLine{n, *b.variantId, n * per, per, rate});
        else out.append(WorkLine{std::nullopt, *b.variantId, total, std::nullopt, rate});
    }
    return out;
}

qint64 ProductionFormState::pieces() const {
    qint64 sum = 0;
    for (const WorkLine& l : lines()) sum += l.qty;
    return sum;
}

// Without a worker chosen the answer is yes, so the wages of the lines show before someone is
// picked. A chosen person earns them only as kind worker with earns_wages set; a missing staff row
// counts as no.
bool ProductionFormState::earnsWages() {
    if (!staff) return true;
    // wagesOf_ remembers whose answer earns_ holds, so redraws ask the database again only after
    // the person changes or forget() ran.
    if (wagesOf_ != staff) {
        const OptRow s = db_.first("SELECT kind, earns_wages FROM staff WHERE id = ?", {*staff});
        earns_ = s && s->text("kind") == "worker" && s->integer("earns_wages") == 1;
        wagesOf_ = staff;
    }
    return earns_;
}

qint64 ProductionFormState::wages() {
    if (!earnsWages()) return 0;
    qint64 sum = 0;
    for (const WorkLine& l : lines()) sum = shownSum(sum, shownProduct(l.qty, l.rate.value_or(0)));
    return sum;
}

// Returns nullptr for a key that is gone. The pointer goes into the list, so it must not be held
// across addBundle() or removeBundle().
BundleDraft* ProductionFormState::bundle(int key) {
    for (BundleDraft& b : bundles)
        if (b.key == key) return &b;
    return nullptr;
}

// Keys count up and are not reused, so the widgets and handlers of a removed line cannot be taken
// for those of a new one.
void ProductionFormState::addBundle() { BundleDraft b;
    b.key = nextKey_++;
    bundles.append(b); }

void ProductionFormState::removeBundle(int key) {
    if (bundles.size() <= 1) return;
    bundles.removeIf([key](const BundleDraft& b) { return b.key == key; });
}

// Choosing goods replaces the line's rate with the item's stitching rate, even one typed before;
// it can be changed again afterwards.
void ProductionFormState::chooseVariant(int key, const QString& variantId) {
    BundleDraft* b = bundle(key);
    if (!b) return;
    b->variantId = variantId;
    const qint64 rate = db_.intOf("SELECT i.stitching_rate FROM items i JOIN variants v ON v.item_id = i.id WHERE v.id = ?",
                                  {variantId});
    b->rate = blankZero(double(rate), true);
}

// Keeps the total in step with the two bundle figures: 4 and 25 give 100. While the product is 0,
// as when one factor is 0, the former total stays.
void ProductionFormState::multiply(BundleDraft& b) {
    const qint64 product = wholePieces(b.bundles) * wholePieces(b.perBundle);
    if (product > 0) b.total = QString::number(product);
}

void ProductionFormState::setBundles(int key, const QString& text) {
    if (BundleDraft* b = bundle(key)) {
        b->bundles = text;
        multiply(*b);
    }
}

void ProductionFormState::setPerBundle(int key, const QString& text) {
    if (BundleDraft* b = bundle(key)) {
        b->perBundle = text;
        multiply(*b);
    }
}

// A typed total wins by clearing the bundle figures. Left in place, 4 bundles of 25 would make
// lines() count 100 although 90 was typed.
void ProductionFormState::setTotal(int key, const QString& text) {
    if (BundleDraft* b = bundle(key)) {
        b->total = text;
        b->bundles.clear();
        b->perBundle.clear();
    }
}

// Offers goods that have had a wip movement, with the pieces now in stock. The list is read once
// and kept, since it takes a stock query for each variant; which entries to offer is decided anew
// on each call, because that depends on the lines.
QList<CutChoice> ProductionFormState::cutChoices() {
    if (!cut_) {
        const QString at = godam();
        cut_.emplace();
        for (const Row& r : db_.query("SELECT v.id, i.name AS i, s.name AS s, c.name AS c FROM variants v "
                                      "JOIN items i ON i.id = v.item_id JOIN sizes s ON s.id = v.size_id "
                                      "JOIN colors c ON c.id = v.color_id "
                                      "WHERE v.id IN (SELECT variant_id FROM stock_moves WHERE stock = 'wip') "
                                      "ORDER BY lower(i.name), lower(c.name), s.sort_order")) {
            const QString id = r.text("id");
            // Stock comes as a floating figure while pieces are whole, so it is rounded, not cut
            // off: 99.9999 becomes 100.
            const qint64 cut = std::llround(f_.stockOf(StockKey{std::nullopt, at, std::nullopt, "wip", id}, docId()).first);
            cut_->append({id,
                          r.text("i") + "  " + r.text("c") + "  " + r.text("s") + "   (" + QString::number(cut) +
                              " pcs cut)",
                          cut});
        }
    }
    QList<CutChoice> out;
    for (const CutChoice& c : *cut_) {
        bool chosen = false;
        for (const BundleDraft& b : bundles)
            if (b.variantId == c.variantId) chosen = true;
        // Used-up goods are hidden unless a line has them chosen, as that line must still find its
        // entry in the picker.
        if (c.cut <= 0 && !chosen) continue;
        out.append(c);
    }
    return out;
}

// Compares the sum over the lines with the same goods, not this line alone: with 100 cut, two
// lines of 60 ask for 120, so both are marked. Goods absent from choices count as 0 cut.
bool ProductionFormState::moreThanCut(int key, const QList<CutChoice>& choices) const {
    const BundleDraft* line = nullptr;
    for (const BundleDraft& b : bundles)
        if (b.key == key) line = &b;
    if (!line || !line->variantId) return false;
    qint64 asked = 0;
    for (const BundleDraft& b : bundles)
        if (b.variantId == line->variantId) asked += wholePieces(b.total);
    qint64 cut = 0;
    for (const CutChoice& c : choices)
        if (c.variantId == *line->variantId) cut = c.cut;
    return asked > cut;
}

// Adds an empty entry for an unknown key, so reading through it can also write; ask hasUsed()
// first when just looking. The reference is good until the next append to usedQty.
QString& ProductionFormState::used(const MaterialKey& key) {
    for (auto& u : usedQty)
        if (u.first == key) return u.second;
    usedQty.append({key, QString()});
    return usedQty.last().second;
}

// Empty text means nothing typed, so clearing the field goes back to the recipe figure, while a
// typed 0 counts as a real 0.
bool ProductionFormState::hasUsed(const MaterialKey& key) const {
    for (const auto& u : usedQty)
        if (u.first == key) return !u.second.isEmpty();
    return false;
}

// Gives an empty view without lines, the message alone when the need cannot be worked out, and
// otherwise a row per material and colour. It works from recipes_ and the maps that prepare() has
// filled.
MaterialCardView ProductionFormState::materialCard() {
    MaterialCardView view;
    const QList<WorkLine> ls = lines();
    if (ls.isEmpty()) return view;
    MaterialNeed need;
    try {
        need = Factory::materialNeed(stage_, ls, recipes_);
    } catch (const AppError& e) {
        view.error = e.message();
        return view;
    }
    for (const auto& n : need) {
        MaterialRowView r;
        r.key = n.first;
        const QString key = n.first.material + QLatin1Char('\n') + n.first.color.value_or(QString());
        remember(n.first);
        r.name = materialNames_.value(key);
        r.uom = materialUnits_.value(key);
        double sum = 0;
        for (double q : n.second) sum += q;
        r.byRecipe = q3(sum);
        r.inGodam = materialStock_.value(key);
        // With 50 in stock and 12.5 by recipe, a blank field leaves 37.5; typing 14 leaves 36, and
        // typing 60 leaves -10, which the page marks as short.
        const double usedNow = hasUsed(n.first) ? numOf(used(n.first)) : r.byRecipe;
        r.balanceAfter = q3(r.inGodam - usedNow);
        view.rows.append(r);
    }
    return view;
}

// Asks the Factory for the need without passing the page's recipe cache and lets an AppError
// through, so saving stops where the card would show a message. A quantity typed for a material
// the lines no longer need stays in usedQty but is not passed on.
QMap<MaterialKey, double> ProductionFormState::actualUsed() {
    QMap<MaterialKey, double> out;
    const MaterialNeed need = f_.materialNeed(stage_, lines());
    for (const auto& n : need)
        if (hasUsed(n.first)) out.insert(n.first, numOf(used(n.first)));
    return out;
}

// Lists active staff whose work is this stage or both. The person already chosen is kept even if
// inactive or moved to other work, so an old document still shows its worker.
PickOptions ProductionFormState::workers() {
    PickOptions out;
    for (const Row& r : db_.query("SELECT id, name FROM staff WHERE (is_active = 1 AND work IN (?, 'both')) OR id = ? "
                                  "ORDER BY lower(name)",
                                  {stage_, opt(staff)}))
        out.append({r.text("id"), r.text("name")});
    return out;
}

// The checks come first, and so does actualUsed(), which can throw: saveDoc is reached with
// complete arguments or not at all.
void ProductionFormState::save() {
    // Text that is not whole pieces is refused here, because lines() leaves out a stitching line
    // whose total counts as less than 1 without saying so.
    if (cutting()) checkPieces(db_, blocks);
    else
        for (const BundleDraft& b : bundles)
            if (b.variantId && (!piecesOf(b.bundles) || !piecesOf(b.perBundle) || !piecesOf(b.total)))
                throw AppError(notWholePieces(db_, *b.variantId));
    ProductionArgs a;
    a.date = date;
    a.staffId = staff.value_or(QString());
    a.lines = lines();
    a.actualUsed = actualUsed();
    a.machineId = cutting() ? std::nullopt : machine;
    a.notes = optText(notes);
    saveDoc(f_, QStringLiteral("production_docs"), row_, [this, a](const std::optional<QString>& docNo) {
        ProductionArgs b = a;
        b.docNo = docNo;
        return cutting() ? f_.cutting(b) : f_.stitching(b);
    });
}

// --- page ----------------------------------------------------------------------

namespace {
QLabel* plain(const QString& text, QWidget* parent, bool right = false) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (right) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
}  // namespace

ProductionForm::ProductionForm(App& app, QString stage, OptRow row, QWidget* parent)
    : EntryPage(ProductionFormState::titleOf(stage, row), [this] { state_->save(); }, {}, new Totals, parent),
      app_(app),
      state_(std::make_unique<ProductionFormState>(app.db(), app.factory(), std::move(stage), std::move(row))) {
    setObjectName("productionForm");
    // Has to come before the widgets, since the grid is given state_->blocks.
    state_->load();
    const bool cutting = state_->cutting();

    auto* head = new QWidget;
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(12);
    date_ = new DateField(QStringLiteral("Date"), state_->date);
    date_->setObjectName("production.date");
    worker_ = new Pick(QStringLiteral("Worker"),
                       QStringLiteral("No ") + state_->stage() + QStringLiteral(" worker defined yet (Workers & Employees)."),
                       {}, state_->staff, true);
    worker_->setObjectName("production.worker");
    QList<QWidget*> fields{date_, worker_};
    if (!cutting) {
        machine_ = new Pick(QStringLiteral("Machine"), QStringLiteral("Nothing defined yet"), {}, state_->machine, false);
        machine_->setObjectName("production.machine");
        fields << machine_;
    }
    headLayout->addWidget(new FieldRow(fields));
    notes_ = new LineField(QStringLiteral("Notes"), state_->notes);
    notes_->setObjectName("production.notes");
    headLayout->addWidget(notes_);
    addChild(new SectionCard(head));

    if (cutting) {
        grid_ = new QtyBlocks(app.db(), state_->blocks, [this] { update(); }, QStringLiteral("Cutting Rate / pc"),
                              QStringLiteral("cutting_rate"));
        addChild(grid_);
    } else {
        auto* box = new QWidget;
        auto* outer = new QVBoxLayout(box);
        outer->setContentsMargins(0, 0, 0, 0);
        // The lines have a layout of their own, without the button, so a line's place in it equals
        // its place in state_->bundles; refreshBundles() relies on that.
        auto* rows = new QWidget(box);
        bundlesLayout_ = new QVBoxLayout(rows);
        bundlesLayout_->setContentsMargins(0, 0, 0, 0);
        bundlesLayout_->setSpacing(8);
        outer->addWidget(rows);
        addBundle_ = makeButton(QStringLiteral("Add Bundle Line"), ButtonKind::outlined, box);
        addBundle_->setObjectName("production.addBundle");
        addBundle_->setIcon(icon(Icon::plus));
        auto* addRow = new QHBoxLayout;
        addRow->addWidget(addBundle_);
        addRow->addStretch(1);
        outer->addLayout(addRow);
        addChild(new SectionCard(QStringLiteral("Bundles"), box));
        connect(addBundle_, &QPushButton::clicked, this, [this] {
            state_->addBundle();
            // Creates the new line's widgets and puts them in the layout, so it has to come before
            // the focus is set.
            update();
            // Typing goes on in the new line.
            focusFirstInput(bundleWidgetsOf(state_->bundles.last().key).row);
        });
    }

    recipeError_ = new ErrorBox;
    recipeError_->setObjectName("production.recipeError");
    addChild(recipeError_);
    auto* tableBox = new QWidget;
    materialTable_ = new QGridLayout(tableBox);
    materialTable_->setContentsMargins(0, 0, 0, 0);
    materialTable_->setHorizontalSpacing(24);
    materialCard_ = new SectionCard(QStringLiteral("Material used (from recipe)"), tableBox);
    materialCard_->setObjectName("production.materials");
    addChild(materialCard_);

    connect(date_, &DateField::changed, this, [this](const QString& d) {
        state_->date = d;
        update();
    });
    worker_->onChange = [this](const std::optional<QString>& id) {
        state_->staff = id;
        update();
    };
    if (machine_)
        machine_->onChange = [this](const std::optional<QString>& id) {
            state_->machine = id;
            update();
        };
    connect(notes_, &LineField::edited, this, [this](const QString& t) { state_->notes = t; });
    // A change elsewhere (a save, a sync pull) shows once the form is shown;
    // what was typed stays.
    new ChangeFollower(app, this, [this] { refresh(); });
    refresh();
}

ProductionForm::~ProductionForm() = default;

// The order matters: the caches go first, then the option lists are read, and update() redraws
// last. Typed text lives in the state and survives.
void ProductionForm::refresh() {
    AppDb& db = app_.db();
    state_->forget();
    worker_->setOptions(state_->workers());
    if (machine_) machine_->setOptions(lookup(db, masterDef("machines"), state_->machine));
    if (grid_) grid_->reload();
    update();
}

// Redraws from the state after an edit, so it runs while the user is typing. New database reads
// belong in refresh() or behind a cache that forget() clears.
void ProductionForm::update() {
    date_->setValue(state_->date);
    if (worker_->value() != state_->staff) worker_->setValue(state_->staff);
    if (machine_ && machine_->value() != state_->machine) machine_->setValue(state_->machine);
    if (grid_) grid_->update();
    else refreshBundles();
    // New cards or chosen cut goods: what their figures need is read now,
    // once, so that typing reads nothing.
    state_->prepare();
    refreshMaterials();

    TotalItems totals{{QStringLiteral("Pcs"), QString::number(state_->pieces())},
                      {QStringLiteral("Wages Rs"), money(state_->wages())}};
    if (!state_->earnsWages()) totals.append({QStringLiteral("Note"), QStringLiteral("no wages for this person")});
    // this-> is needed because the local totals hides the method of that name.
    this->totals()->setItems(totals);
}

// Builds the widgets of a line on first request and returns the same ones later. The row has no
// parent until refreshBundles() puts it in the layout. The handlers capture the key, not a pointer
// or index, because a line's place in the list changes when another is removed.
ProductionForm::BundleWidgets& ProductionForm::bundleWidgetsOf(int key) {
    auto it = bundleWidgets_.find(key);
    if (it != bundleWidgets_.end()) return *it;
    BundleWidgets w;
    w.row = new QWidget;
    w.row->setObjectName("production.bundle");
    w.variant = new Pick(QStringLiteral("Cut Goods"), QStringLiteral("No cut goods in stock. Enter cutting first."), {},
                         std::nullopt, true);
    w.variant->setObjectName("production.cutGoods");
    w.bundles = new NumField(QStringLiteral("Bundles"), 0);
    w.bundles->setObjectName("production.bundles");
    w.perBundle = new NumField(QStringLiteral("Pcs / Bundle"), 0);
    w.perBundle->setObjectName("production.perBundle");
    w.total = new NumField(QStringLiteral("Total Pcs"), 0, true);
    w.total->setObjectName("production.total");
    auto* totalBox = new QWidget;
    auto* totalLayout = new QVBoxLayout(totalBox);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->addWidget(w.total);
    w.moreThanCut = plain(QStringLiteral("More than cut!"), totalBox);
    w.moreThanCut->setObjectName("production.moreThanCut");
    w.moreThanCut->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(theme::colors().error.name()));
    totalLayout->addWidget(w.moreThanCut);
    w.rate = new NumField(QStringLiteral("Rate / pc"), 2);
    w.rate->setObjectName("production.rate");
    auto* amountBox = new QWidget;
    auto* amountLayout = new QVBoxLayout(amountBox);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->addWidget(plain(QStringLiteral("Amount"), amountBox));
    w.amount = plain(QString(), amountBox, true);
    w.amount->setObjectName("production.amount");
    w.amount->setFont(theme::titleSmall());
    amountLayout->addWidget(w.amount);
    amountLayout->addStretch(1);
    w.remove = new QToolButton;
    w.remove->setObjectName("production.removeLine");
    w.remove->setIcon(icon(Icon::clear));
    w.remove->setToolTip(QStringLiteral("Remove line"));
    w.remove->setAutoRaise(true);
    auto* layout = new QHBoxLayout(w.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FieldRow({w.variant, w.bundles, w.perBundle, totalBox, w.rate, amountBox}, {5, 2, 2, 2, 2, 2}), 1);
    layout->addWidget(w.remove, 0, Qt::AlignTop);

    // An emptied picker leaves the state alone, and update() then puts the former goods back.
    w.variant->onChange = [this, key](const std::optional<QString>& id) {
        if (id) state_->chooseVariant(key, *id);
        update();
    };
    connect(w.bundles, &NumField::changed, this, [this, key](const QString& t) {
        state_->setBundles(key, t);
        update();
    });
    connect(w.perBundle, &NumField::changed, this, [this, key](const QString& t) {
        state_->setPerBundle(key, t);
        update();
    });
    connect(w.total, &NumField::changed, this, [this, key](const QString& t) {
        state_->setTotal(key, t);
        update();
    });
    connect(w.rate, &NumField::changed, this, [this, key](const QString& t) {
        if (BundleDraft* b = state_->bundle(key)) b->rate = t;
        update();
    });
    // The clicked button sits in the row being removed, which is why refreshBundles() uses
    // deleteLater() and does not delete the row at once.
    connect(w.remove, &QToolButton::clicked, this, [this, key] {
        state_->removeBundle(key);
        update();
    });
    return *bundleWidgets_.insert(key, w);
}

// Matches rows to state_->bundles by key: drops the rows of lines that are gone, then places and
// fills the rest in order.
void ProductionForm::refreshBundles() {
    const QList<CutChoice> choices = state_->cutChoices();
    PickOptions options;
    for (const CutChoice& c : choices) options.append({c.variantId, c.text});
    QList<int> keys;
    for (const BundleDraft& b : state_->bundles) keys << b.key;
    for (auto it = bundleWidgets_.begin(); it != bundleWidgets_.end();) {
        if (!keys.contains(it.key())) {
            it->row->hide();
            it->row->deleteLater();
            it = bundleWidgets_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < state_->bundles.size(); ++i) {
        const BundleDraft b = state_->bundles[i];
        BundleWidgets& w = bundleWidgetsOf(b.key);
        // A new row gives -1 and a shifted one another index, so both are put at i. show() is
        // needed since a widget added to an already visible parent stays hidden.
        if (bundlesLayout_->indexOf(w.row) != i) {
            bundlesLayout_->removeWidget(w.row);
            bundlesLayout_->insertWidget(i, w.row);
            w.row->show();
        }
        w.variant->setOptions(options);
        if (w.variant->value() != b.variantId) w.variant->setValue(b.variantId);
        // Setting text moves the cursor, so a field that already agrees with the state, such as
        // the one being typed in, is left alone.
        if (w.bundles->text() != b.bundles) w.bundles->setText(b.bundles);
        if (w.perBundle->text() != b.perBundle) w.perBundle->setText(b.perBundle);
        if (w.total->text() != b.total) w.total->setText(b.total);
        if (w.rate->text() != b.rate) w.rate->setText(b.rate);
        w.moreThanCut->setVisible(state_->moreThanCut(b.key, choices));
        // Pieces times paisa: 100 at a rate of 2.50 is 100 x 250 = 25000 paisa, or Rs 250.
        w.amount->setText(money(wholePieces(b.total) * paisa(numOf(b.rate))));
        w.remove->setEnabled(state_->bundles.size() > 1);
    }
    if (addBundle_) tabAfter(bundlesLayout_->parentWidget(), addBundle_);
}

void ProductionForm::refreshMaterials() {
    const MaterialCardView view = state_->materialCard();
    recipeError_->setText(view.error.value_or(QString()));
    materialCard_->setVisible(!view.error && !view.rows.isEmpty());
    // The hidden rows and shownKeys_ are left as they are, so the table can come back without
    // being rebuilt if the same materials are needed again.
    if (view.error || view.rows.isEmpty()) return;
    QList<MaterialKey> keys;
    for (const MaterialRowView& r : view.rows) keys << r.key;
    // Rebuilding destroys the input being typed in, so it happens only when the list of materials
    // or its order changes.
    if (keys != shownKeys_) {
        // Typed quantities live in the state by material, so rows can be
        // made anew when the materials needed change.
        while (QLayoutItem* it = materialTable_->takeAt(0)) {
            // takeAt() hands over the layout item but does not delete its widget, so the two are
            // deleted separately.
            if (QWidget* w = it->widget()) w->deleteLater();
            delete it;
        }
        materialWidgets_.clear();
        QWidget* box = materialTable_->parentWidget();
        const QStringList heads{"Material", "By Recipe", "Actually Used", "In Godam", "Balance After"};
        for (int c = 0; c < heads.size(); ++c) {
            QLabel* h = plain(heads[c], box, c == 1 || c >= 3);
            h->setFont(theme::titleSmall());
            materialTable_->addWidget(h, 0, c);
        }
        for (int r = 0; r < view.rows.size(); ++r) {
            MaterialWidgets w;
            w.name = plain(QString(), box);
            w.byRecipe = plain(QString(), box, true);
            w.used = new QLineEdit(box);
            w.used->setObjectName("production.used");
            w.used->setAlignment(Qt::AlignRight);
            w.used->setFixedWidth(110);
            decimals(w.used, 3);
            w.inGodam = plain(QString(), box, true);
            w.after = plain(QString(), box, true);
            materialTable_->addWidget(w.name, r + 1, 0);
            materialTable_->addWidget(w.byRecipe, r + 1, 1);
            materialTable_->addWidget(w.used, r + 1, 2);
            materialTable_->addWidget(w.inGodam, r + 1, 3);
            materialTable_->addWidget(w.after, r + 1, 4);
            const MaterialKey key = view.rows[r].key;
            // textEdited fires for the user's typing and not for setText(), so filling the field
            // below does not call back into update().
            connect(w.used, &QLineEdit::textEdited, this, [this, key](const QString& t) {
                state_->used(key) = t;
                update();
            });
            materialWidgets_ << w;
        }
        shownKeys_ = keys;
    }
    // materialWidgets_ was built in the order of shownKeys_, which now equals keys, so index r
    // means the same material in both lists.
    for (int r = 0; r < view.rows.size(); ++r) {
        const MaterialRowView& v = view.rows[r];
        MaterialWidgets& w = materialWidgets_[r];
        w.name->setText(v.name);
        w.byRecipe->setText(qtyText(v.byRecipe) + " " + v.uom);
        const QString typed = state_->hasUsed(v.key) ? state_->used(v.key) : QString();
        if (w.used->text() != typed) w.used->setText(typed);
        w.used->setPlaceholderText(qtyText(v.byRecipe));
        w.inGodam->setText(qtyText(v.inGodam));
        const bool shortNow = v.balanceAfter < 0;
        w.after->setText(qtyText(v.balanceAfter) + (shortNow ? QStringLiteral("  short") : QString()));
        w.after->setStyleSheet(shortNow ? QStringLiteral("color: %1; font-weight: bold;").arg(theme::colors().error.name())
                                        : QString());
    }
}

QList<ProductionForm::BundleWidgets> ProductionForm::bundleWidgets() const {
    QList<BundleWidgets> out;
    for (const BundleDraft& b : state_->bundles) out << bundleWidgets_.value(b.key);
    return out;
}

// The rows outlive a hidden card, so they are reported only while it is shown. isVisibleTo() asks
// about the card within the page, so the answer also holds before the page itself is on screen.
QList<ProductionForm::MaterialWidgets> ProductionForm::materialRows() const {
    return materialCard_->isVisibleTo(this) ? materialWidgets_ : QList<MaterialWidgets>();
}
