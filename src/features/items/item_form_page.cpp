/*
 * Shows and edits one item: its details, the size and color grid, the recipe lines and the
 * barcodes. The inputs write into an ItemFormState, whose onTouched callback runs reload, and
 * reload brings the widgets back in line with that state. The build methods it calls run again and
 * again, even from inside an input's own signal, so they keep widgets that still fit and replace
 * the rest through drop and relayout. Saving and leaving both end in finish, which clears open_
 * and emits closed; after that the page ignores further saves, leaves and changes of the app.
 */
#include "item_form_page.h"

#include "core/widgets/choice_field.h"
#include "core/app.h"
#include "core/ask_text.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/theme.h"
#include "core/widgets/cover.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/factory.h"
#include "features/masters/master_defs.h"
#include "features/masters/master_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNoGrid = QStringLiteral("Add sizes and colors first (Products menu).");
const QString kNoMaterials = QStringLiteral("Add raw materials first (Products menu).");

// Fixed to plain text because the label would otherwise guess the format, and a name from the data
// that looks like markup would be shown as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Buttons read "&" as a shortcut mark; names from data show it as it is.
QString buttonText(const QString& text) { return QString(text).replace(u'&', QStringLiteral("&&")); }

// A small square code mark for the barcode chips.
QIcon codeIcon() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor c = theme::colors().muted;
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    for (QPoint at : {QPoint(2, 2), QPoint(12, 2), QPoint(2, 12)}) {
        // The half pixel puts the outline on pixel centres. The square at (12, 2) is outlined from
        // (12.5, 2.5), and its 2 by 2 dot starts at (14, 4).
        p.drawRect(QRectF(at.x() + 0.5, at.y() + 0.5, 5, 5));
        p.fillRect(QRect(at.x() + 2, at.y() + 2, 2, 2), c);
    }
    p.fillRect(QRect(12, 12, 2, 2), c);
    p.fillRect(QRect(16, 12, 2, 2), c);
    p.fillRect(QRect(12, 16, 2, 2), c);
    p.fillRect(QRect(16, 16, 2, 2), c);
    return QIcon(pm);
}

// Keeps the order of the rows, so comparing two of these lists also notices a mere change of
// order.
QStringList idsOf(const Rows& rows) {
    QStringList ids;
    for (const Row& r : rows) ids << r.text("id");
    return ids;
}

// Takes a widget out of the page without deleting it under a running
// signal of its own.
void drop(QWidget* w) {
    // Null is fine, so callers need not check whether the part was ever built.
    if (!w) return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

}  // namespace

// Call it once the part sits in the column: the walk goes up by parentWidget, and from a part
// without a parent it would reach only that part's own layout.
void ItemFormPage::relayout(QWidget* from) {
    // Layouts between a rebuilt part and the column keep sizes measured
    // before the part changed (word-wrapped help lines cache their heights);
    // make each of them measure again.
    for (QWidget* w = from; w && w != this; w = w->parentWidget())
        if (QLayout* l = w->layout()) l->invalidate();
}

ItemFormPage::ItemFormPage(App& app, OptRow row, QWidget* parent)
    : QWidget(parent), app_(app), form_(this) {
    setObjectName("itemForm");
    state_ = std::make_unique<ItemFormState>(app.db(), app.factory(), std::move(row));
    // Has to come before the widgets below, which take the title, the values and the id from the
    // loaded state.
    state_->load();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title bar: back, title, "Save Item".
    auto* bar = new QWidget(this);
    bar->setObjectName("itemForm.bar");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 16, 8);
    auto* back = new QToolButton(bar);
    back->setObjectName("itemForm.back");
    back->setIcon(icon(Icon::back));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &ItemFormPage::leave);
    title_ = plainLabel(state_->title(), bar);
    title_->setObjectName("itemForm.title");
    title_->setFont(theme::titleMedium());
    QPushButton* saveButton = makeButton(QStringLiteral("Save Item"), ButtonKind::filled, bar);
    saveButton->setObjectName("itemForm.save");
    saveButton->setIcon(icon(Icon::save, theme::colors().onPrimary));
    connect(saveButton, &QPushButton::clicked, this, &ItemFormPage::save);
    saveShortcut(this, [this] { save(); });
    barLayout->addWidget(back);
    barLayout->addWidget(title_, 1);
    barLayout->addWidget(saveButton);
    outer->addWidget(bar);

    // One scrolling column, centred, at most 1100 wide.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("itemForm.scroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll_);
    auto* centre = new QHBoxLayout(inner);
    centre->setContentsMargins(16, 8, 16, 24);
    column_ = new QWidget(inner);
    column_->setMaximumWidth(1100);
    auto* col = new QVBoxLayout(column_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    // The two stretches share what the column cannot use. With inner 1400 wide, 1368 remain
    // between the margins; the column stops at 1100 and each side gets 134.
    centre->addStretch(0);
    centre->addWidget(column_, 1);
    centre->addStretch(0);
    scroll_->setWidget(inner);
    outer->addWidget(scroll_, 1);

    error_ = new ErrorBox(QString(), column_);
    error_->setObjectName("itemForm.error");
    col->addWidget(error_);

    details_ = new MasterFields(app.db(), masterDef(QStringLiteral("items")), state_->values());
    details_->setObjectName("itemForm.details");
    // Each change copies all detail fields into the state, not just the edited one, and does so
    // inside touch rather than by writing to values() directly.
    connect(details_, &MasterFields::changed, this, [this] {
        state_->touch([this] { state_->values() = details_->values(); });
    });
    col->addWidget(section(QStringLiteral("Details"), QString(), details_));

    auto* matrix = new QWidget;
    matrixSlot_ = new QVBoxLayout(matrix);
    matrixSlot_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(section(QStringLiteral("Sizes & Colors"),
                           QStringLiteral("Tick the sizes made in each color. A barcode is given automatically."),
                           matrix));

    auto* recipe = new QWidget;
    recipeSlot_ = new QVBoxLayout(recipe);
    recipeSlot_->setContentsMargins(0, 0, 0, 0);
    recipeSlot_->setSpacing(12);
    col->addWidget(section(QStringLiteral("Recipe (material for 1 piece)"),
                           QStringLiteral("Cutting and stitching reduce godam stock by this recipe. A line "
                                          "for one size replaces the \"All sizes\" line for that size."),
                           recipe));

    // Decided once, when the page is made: without an id there is no barcode section for the whole
    // life of the page, and buildBarcodes returns at once.
    if (state_->id()) {
        auto* codes = new QWidget;
        barcodeSlot_ = new QVBoxLayout(codes);
        barcodeSlot_->setContentsMargins(0, 0, 0, 0);
        barcodeSection_ = section(QStringLiteral("Barcodes"), QString(), codes);
        col->addWidget(barcodeSection_);
    }
    col->addStretch(1);

    // Set only now because reload uses the error box, the details and the slots made above; an
    // earlier callback would meet widgets that do not exist yet.
    state_->onTouched = [this] { reload(); };
    // A hidden page skips the work, and showEvent catches up when it is shown again. After finish,
    // open_ is false and the page no longer follows the app.
    connect(&app_, &App::changed, this, [this] {
        if (open_ && isVisible()) reload();
    });
    reload();
}

// The callback holds a bare this, so it is cut before the members and child widgets go; nothing
// they do while being destroyed can then call reload on a half-destroyed page.
ItemFormPage::~ItemFormPage() { state_->onTouched = nullptr; }

// The content moves into the card through the layout, so it needs no parent of its own. The
// returned card has none either: the caller puts it into a layout, which takes it over. An empty
// help text makes no label and leaves no gap.
QWidget* ItemFormPage::section(const QString& title, const QString& help, QWidget* content) {
    auto* child = new QWidget;
    auto* l = new QVBoxLayout(child);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    if (!help.isEmpty()) {
        QLabel* h = plainLabel(help);
        h->setObjectName("itemForm.help");
        h->setWordWrap(true);
        QFont f = h->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        h->setFont(f);
        QPalette pal = h->palette();
        pal.setColor(QPalette::WindowText, theme::colors().muted);
        h->setPalette(pal);
        l->addWidget(h);
    }
    l->addWidget(content);
    return new SectionCard(title, child);
}

QString ItemFormPage::title() const { return title_->text(); }
QString ItemFormPage::errorText() const { return error_->text(); }

// Does not touch the quantity texts of existing recipe lines, so running it while the user types a
// number does not disturb the typing.
void ItemFormPage::reload() {
    error_->setText(state_->error().value_or(QString()));
    details_->reloadChoices();
    buildMatrix();
    buildRecipe();
    buildBarcodes();
}

// ---- sizes and colours

void ItemFormPage::buildMatrix() {
    const Rows sizes = state_->offeredSizes();
    const Rows colors = state_->offeredColors();
    const QStringList sizeIds = idsOf(sizes);
    const QStringList colorIds = idsOf(colors);
    const bool empty = sizes.isEmpty() || colors.isEmpty();

    // The grid is built again only when the offered ids or their order differ, or when it must
    // swap with the help label. The label is the one QLabel ever stored in matrix_, so the cast
    // tells which of the two is showing. In other cases, such as a plain tick, the boxes stay and
    // only their checks are set below.
    if (!matrix_ || sizeIds != gridSizes_ || colorIds != gridColors_ ||
        (empty != bool(qobject_cast<QLabel*>(matrix_.data())))) {
        drop(matrix_);
        gridSizes_ = sizeIds;
        gridColors_ = colorIds;
        if (empty) {
            QLabel* none = plainLabel(kNoGrid);
            none->setObjectName("itemForm.noGrid");
            matrix_ = none;
        } else {
            auto* area = new QScrollArea;
            area->setObjectName("itemForm.grid");
            area->setFrameShape(QFrame::NoFrame);
            // The page's own scroll area does the vertical scrolling; a second bar in here would
            // compete with it.
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            area->setWidgetResizable(true);
            auto* grid = new QWidget;
            auto* g = new QGridLayout(grid);
            g->setContentsMargins(0, 0, 0, 0);
            g->setHorizontalSpacing(18);
            g->setVerticalSpacing(6);
            QFont bold = font();
            bold.setBold(true);
            auto head = [&](const QString& text, int column) {
                QLabel* h = plainLabel(text);
                h->setFont(bold);
                g->addWidget(h, 0, column, column < 1 ? Qt::AlignLeft : Qt::AlignHCenter);
            };
            head(QStringLiteral("Color"), 0);
            head(QStringLiteral("All"), 1);
            // Columns 0 and 1 hold the color name and the "All" box, so size s stands in column s
            // + 2. Row 0 is the heading, so color c stands in row c + 1.
            for (int s = 0; s < sizes.size(); ++s) head(sizes[s].text("name"), s + 2);
            for (int c = 0; c < colors.size(); ++c) {
                const QString colorId = colors[c].text("id");
                g->addWidget(plainLabel(colors[c].text("name")), c + 1, 0);
                auto* all = new QCheckBox;
                all->setObjectName("itemForm.all");
                all->setProperty("colorId", colorId);
                // clicked comes from the user only, unlike toggled, which setChecked would also
                // raise. The refresh at the end of this method can therefore set checks without
                // writing back to the state. The sizes are asked for at the time of the click.
                connect(all, &QCheckBox::clicked, this, [this, colorId](bool on) {
                    state_->setAll(colorId, state_->offeredSizes(), on);
                });
                g->addWidget(all, c + 1, 1, Qt::AlignHCenter);
                for (int s = 0; s < sizes.size(); ++s) {
                    const QString sizeId = sizes[s].text("id");
                    auto* box = new QCheckBox;
                    box->setObjectName("itemForm.cell");
                    box->setProperty("colorId", colorId);
                    box->setProperty("sizeId", sizeId);
                    box->setToolTip(plainTip(colors[c].text("name") + " " + sizes[s].text("name")));
                    connect(box, &QCheckBox::clicked, this, [this, colorId, sizeId](bool on) {
                        state_->setCell(colorId, sizeId, on);
                    });
                    g->addWidget(box, c + 1, s + 2, Qt::AlignHCenter);
                }
            }
            // The empty column after the last size takes the spare width and keeps the boxes close
            // together. With three sizes in columns 2 to 4 it is column 5.
            g->setColumnStretch(sizes.size() + 2, 1);
            area->setWidget(grid);
            // setWidget switches the grid's background fill on, so turning it off works only after
            // that call. Without the fill, what lies behind the grid shows through.
            area->viewport()->setAutoFillBackground(false);
            grid->setAutoFillBackground(false);
            // Tall enough for every row; only the width scrolls.
            area->setMinimumHeight(grid->sizeHint().height() +
                                   area->horizontalScrollBar()->sizeHint().height());
            matrix_ = area;
        }
        matrixSlot_->addWidget(matrix_);
        // A hidden widget counts as empty in a layout, and adding it to a visible parent shows it
        // only later, from the event loop. Showing it now lets it count when the layouts measure
        // again.
        matrix_->show();
        relayout(matrix_);
    }
    if (empty) return;
    // Runs on every reload, not just after a rebuild: one cell can change the "All" box of its
    // row, and "All" changes the cells, so each box is read from the state again.
    for (QCheckBox* box : matrix_->findChildren<QCheckBox*>()) {
        const QString color = box->property("colorId").toString();
        const bool on = box->objectName() == QLatin1String("itemForm.all")
                            ? state_->allTicked(color, sizes)
                            : state_->isTicked(color, box->property("sizeId").toString());
        box->setChecked(on);
    }
}

// ---- recipe

ItemFormPage::LineInputs& ItemFormPage::inputsOf(int key) {
    // Inputs are found by the line's key, not its position, so a line keeps its widgets and focus
    // when lines above it go away. The reference points into lineInputs_; do not hold it while
    // entries are added or removed.
    auto it = lineInputs_.find(key);
    if (it != lineInputs_.end()) return *it;

    LineInputs in;
    // Has no parent yet; buildRecipe puts the row into linesLayout_, which then takes it over.
    in.row = new QWidget;
    in.row->setObjectName("itemForm.line");
    in.row->setProperty("line", key);
    auto* h = new QHBoxLayout(in.row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    in.material = new ChoiceField(QStringLiteral("Material"), true);
    in.material->setObjectName("itemForm.material");
    in.stage = new ChoiceField(QStringLiteral("Used in"), false);
    in.stage->setObjectName("itemForm.stage");
    in.size = new ChoiceField(QStringLiteral("Size"), false);
    in.size->setObjectName("itemForm.size");
    in.color = new ChoiceField(QStringLiteral("Color"), false);
    in.color->setObjectName("itemForm.color");
    in.qty = new NumField(QStringLiteral("Qty / pc"), 3, true);
    in.qty->setObjectName("itemForm.qty");
    in.qty->setCheck(&ItemFormState::qtyCheck);
    // The text is filled in only here, when the row is made; later reloads leave it alone. It is
    // set before changed is connected, so filling it does not count as an edit.
    if (const RecipeDraft* d = state_->line(key)) in.qty->setText(d->qty);
    auto* remove = new QToolButton;
    remove->setObjectName("itemForm.removeLine");
    remove->setIcon(icon(Icon::clear));
    remove->setToolTip(QStringLiteral("Remove line"));
    remove->setAutoRaise(true);

    connect(in.material, &ChoiceField::chosen, this,
            [this, key](const std::optional<QString>& id) { state_->setMaterial(key, id); });
    connect(in.stage, &ChoiceField::chosen, this, [this, key](const std::optional<QString>& id) {
        // A line always has a stage, so no choice falls back to cutting. Size and color pass the
        // empty choice on, because there it has a meaning: "All sizes" and "Same as piece".
        state_->setStage(key, id.value_or(QStringLiteral("cutting")));
    });
    connect(in.size, &ChoiceField::chosen, this,
            [this, key](const std::optional<QString>& id) { state_->setSize(key, id); });
    connect(in.color, &ChoiceField::chosen, this,
            [this, key](const std::optional<QString>& id) { state_->setColor(key, id); });
    connect(in.qty, &NumField::changed, this,
            [this, key](const QString& text) { state_->setQty(key, text); });
    // This leads to the removal of the row that holds the pressed button. The row must go through
    // drop, which puts off the deletion until the click has been handled.
    connect(remove, &QToolButton::clicked, this, [this, key] { state_->removeLine(key); });

    h->addWidget(in.material, 3);
    h->addWidget(in.stage, 2);
    h->addWidget(in.size, 2);
    h->addWidget(in.color, 2);
    h->addWidget(in.qty, 2);
    h->addWidget(remove, 0, Qt::AlignVCenter);
    return *lineInputs_.insert(key, in);
}

void ItemFormPage::buildRecipe() {
    const Rows materials = state_->materials();
    if (materials.isEmpty()) {
        // Only the widgets go; the lines in the state are not changed here. If materials turn up
        // later, inputsOf makes new rows and fills the quantities from the state again.
        drop(linesBox_);
        for (const LineInputs& in : std::as_const(lineInputs_)) drop(in.row);
        lineInputs_.clear();
        if (!noMaterials_) {
            noMaterials_ = plainLabel(kNoMaterials);
            noMaterials_->setObjectName("itemForm.noMaterials");
            recipeSlot_->addWidget(noMaterials_);
            noMaterials_->show();
            relayout(noMaterials_);
        }
        return;
    }
    drop(noMaterials_);
    // Made once and kept while there are materials; later calls only change the rows inside it.
    if (!linesBox_) {
        linesBox_ = new QWidget;
        auto* v = new QVBoxLayout(linesBox_);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(12);
        // The rows get a layout of their own, apart from the button, so a row's index in
        // linesLayout_ equals its line's position in the state.
        auto* lines = new QWidget(linesBox_);
        linesLayout_ = new QVBoxLayout(lines);
        linesLayout_->setContentsMargins(0, 0, 0, 0);
        linesLayout_->setSpacing(12);
        v->addWidget(lines);
        addLine_ = makeButton(QStringLiteral("Add Material"), ButtonKind::outlined, linesBox_);
        addLine_->setObjectName("itemForm.addLine");
        addLine_->setIcon(icon(Icon::plus, theme::colors().primary));
        connect(addLine_, &QPushButton::clicked, this, [this] {
            // Adding the line runs onTouched and so buildRecipe, which means the row normally
            // exists when the focus is set below.
            state_->addLine();
            // The new line is made by the rebuild: typing goes on in it.
            if (state_->lines().isEmpty()) return;
            const LineInputs& in = inputsOf(state_->lines().last().key);
            in.material->combo()->setFocus(Qt::TabFocusReason);
            scroll_->ensureWidgetVisible(in.row);
        });
        v->addWidget(addLine_, 0, Qt::AlignLeft);
        recipeSlot_->addWidget(linesBox_);
        linesBox_->show();
    }

    // Lines that went away take their inputs with them.
    QSet<int> keys;
    for (const RecipeDraft& d : state_->lines()) keys.insert(d.key);
    // erase already returns the next entry, so the iterator is advanced by hand only when an entry
    // stays.
    for (auto it = lineInputs_.begin(); it != lineInputs_.end();) {
        if (keys.contains(it.key())) {
            ++it;
        } else {
            drop(it->row);
            it = lineInputs_.erase(it);
        }
    }

    static const ChoiceField::Choices stages{{QStringLiteral("cutting"), QStringLiteral("Cutting")},
                                             {QStringLiteral("stitching"), QStringLiteral("Stitching")}};
    int index = 0;
    for (const RecipeDraft& d : state_->lines()) {
        LineInputs& in = inputsOf(d.key);
        if (linesLayout_->indexOf(in.row) != index) {
            linesLayout_->removeWidget(in.row);
            linesLayout_->insertWidget(index, in.row);
        }
        ++index;
        const OptRow material = ItemFormState::materialOf(d, materials);
        in.material->setChoices(state_->materialChoices(d, materials), std::nullopt, d.material);
        in.stage->setChoices(stages, std::nullopt, d.stage);
        in.size->setChoices(state_->sizeChoices(d), QStringLiteral("All sizes"), d.size);
        // Only a material with has_color 1 offers colors. With another material, or none chosen
        // yet, the field gets no choices and no value, whatever d.color holds.
        if (material && material->integer("has_color") == 1)
            in.color->setChoices(state_->colorChoices(d), QStringLiteral("Same as piece"), d.color);
        else
            in.color->setChoices({}, QStringLiteral("Not needed"), std::nullopt, false);
        // The quantity is counted in the material's own unit, so the suffix follows the chosen
        // material and is empty without one.
        in.qty->setSuffix(material ? material->text("uom") : QString());
        in.row->show();
    }
    relayout(linesBox_);
}

// ---- barcodes

void ItemFormPage::buildBarcodes() {
    if (!barcodeSlot_) return;
    const Rows variants = state_->barcodes();
    // Compares whole rows, so a changed barcode or name builds the chips again, while a reload
    // that changed nothing here keeps them. The check of chips_ lets the first call through even
    // when there are no variants.
    if (chips_ && variants == shownCodes_) return;
    shownCodes_ = variants;
    drop(chips_);
    if (variants.isEmpty()) {
        QLabel* none = plainLabel(QStringLiteral("Save sizes and colors first."));
        none->setObjectName("itemForm.noBarcodes");
        chips_ = none;
    } else {
        chips_ = new QWidget;
        auto* flow = new FlowLayout(chips_, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        const QIcon mark = codeIcon();
        for (const Row& v : variants) {
            // A variant without a barcode still gets a chip, such as "Red M: -", so that one can
            // be entered by pressing it.
            const QString code = v.isNull("barcode") ? QStringLiteral("-") : v.text("barcode");
            auto* chip = new QToolButton(chips_);
            chip->setObjectName("itemForm.chip");
            chip->setProperty("sizeId", v.text("size_id"));
            chip->setProperty("colorId", v.text("color_id"));
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            chip->setIcon(mark);
            chip->setText(buttonText(v.text("color_name") + " " + v.text("size_name") + ": " + code));
            chip->setToolTip(QStringLiteral("Change barcode"));
            chip->setCursor(Qt::PointingHandCursor);
            // The click keeps the two ids rather than the row; askBarcode looks the variant up
            // again and so starts from its present barcode.
            const QString sizeId = v.text("size_id");
            const QString colorId = v.text("color_id");
            connect(chip, &QToolButton::clicked, this,
                    [this, sizeId, colorId] { askBarcode(sizeId, colorId); });
            flow->addWidget(chip);
        }
    }
    barcodeSlot_->addWidget(chips_);
    chips_->show();
    relayout(chips_);
}

void ItemFormPage::askBarcode(const QString& sizeId, const QString& colorId) {
    OptRow variant;
    for (const Row& v : state_->barcodes())
        if (v.text("size_id") == sizeId && v.text("color_id") == colorId) variant = v;
    // The variant may be gone since the chip was made; then nothing is asked.
    if (!variant) return;
    const QString title =
        "Barcode: " + variant->text("color_name") + " " + variant->text("size_name");
    // The answer can arrive after the page was deleted, so the callback holds a guarded pointer
    // that turns null then, instead of this.
    QPointer<ItemFormPage> self(this);
    askText(this, title, variant->isNull("barcode") ? QString() : variant->text("barcode"),
            [self, sizeId, colorId](const std::optional<QString>& answer) {
                // No answer changes nothing, and neither does one that comes after the page has
                // finished. An empty text is still an answer and goes on to changeBarcode.
                if (!self || !self->open_ || !answer) return;
                attempt(self, [&] { self->state_->changeBarcode(sizeId, colorId, *answer); },
                        QStringLiteral("Barcode changed."));
                // Checked once more because the page may have gone away while attempt ran.
                if (self) self->reload();
            });
}

// ---- saving and leaving

void ItemFormPage::save() {
    if (!open_) return;
    // Invalid inputs stop here, before the state tries to save anything.
    if (!form_.validate()) return;
    if (state_->save()) {
        finish(true);
        return;
    }
    // A failed save leaves its message in the state; reload puts it into the error box. That box
    // is the first thing in the column, so scrolling to the top brings it into view.
    reload();
    scroll_->verticalScrollBar()->setValue(0);
}

void ItemFormPage::leave() {
    if (!open_) return;
    if (!state_->dirty()) {
        finish(false);
        return;
    }
    QPointer<ItemFormPage> self(this);
    askToLeave([self](bool discard) {
        // The page may have been saved or deleted while the question was open. Checking open_
        // again keeps closed from being emitted twice.
        if (self && discard && self->open_) self->finish(false);
    });
}

bool ItemFormPage::hasUnsavedInput() const { return open_ && state_->dirty(); }

QDialog* ItemFormPage::askToLeave(std::function<void(bool leave)> answered) {
    return confirmDialog(this, QStringLiteral("Unsaved Changes"), QStringLiteral("Discard the changes to this item?"),
                         QStringLiteral("Discard"), std::move(answered));
}

void ItemFormPage::finish(bool saved) {
    // Cleared before the signal, so a receiver that shows the page again or calls save or leave
    // from its handler finds it already finished. The result is stored first for the same reason.
    open_ = false;
    result_ = saved;
    emit closed(saved);
}

void ItemFormPage::keyPressEvent(QKeyEvent* event) {
    // Alt must be the only modifier with Left; other combinations go on to QWidget. Keys that a
    // focused input handles itself do not get this far.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
        (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ItemFormPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Picks up the changes of the app that were skipped while the page was hidden.
    if (open_) reload();
}

// The page comes back without being shown. With a parent it is deleted along with it; without one
// the caller has to delete it.
ItemFormPage* openItemForm(App& app, const OptRow& row, QWidget* parent) {
    return new ItemFormPage(app, row, parent);
}
