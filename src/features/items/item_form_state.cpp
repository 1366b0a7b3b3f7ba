/*
 * Keeps one item's edits in memory and writes them to the database together. load() fills the
 * ticked cells and recipe lines once. Each edit then passes through touch(), and recipe edits
 * through touchRecipe() on top of it, so the flags and the onTouched callback follow from one
 * place. For an existing item load() has to come before save(), because save() hands over the
 * whole cell list as it stands and an unloaded one is empty. Barcode changes bypass this path and
 * go straight to the factory.
 */
#include "item_form_state.h"

#include "core/format.h"
#include "data/app_db.h"
#include "features/masters/lookup.h"
#include "features/masters/master_values.h"

#include <QSet>

// Unset material, size and colour become null values, not empty strings, so "all sizes" stays
// distinct from an identifier.
Row RecipeDraft::toRow() const {
    auto opt = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    return Row{{"material_id", opt(material)},
               {"stage", stage},
               {"size_id", opt(size)},
               {"color_id", opt(color)},
               {"qty_per_pc", numOf(qty)}};
}

ItemFormState::ItemFormState(AppDb& db, Factory& factory, OptRow row)
    : db_(db), factory_(factory), row_(std::move(row)) {
    values_ = initialValues(masterDef(QStringLiteral("items")), row_);
    // id_ stays none for a new item; load(), title(), barcodes() and changeBarcode() all branch on
    // it.
    if (row_ && !row_->isNull("id")) id_ = row_->text("id");
}

void ItemFormState::load() {
    // A second call must not run the queries again: it would append every cell and line twice, on
    // top of the user's edits.
    if (loaded_) return;
    loaded_ = true;
    if (!id_) return;
    for (const Row& v : db_.query("SELECT color_id, size_id FROM variants "
                                  "WHERE item_id = ? AND is_active = 1 ORDER BY created_at, rowid",
                                  {*id_}))
        selected_.append({v.text("color_id"), v.text("size_id")});
    for (const Row& r : db_.query("SELECT material_id, stage, size_id, color_id, qty_per_pc "
                                  "FROM recipe_lines WHERE item_id = ? AND is_active = 1 "
                                  "ORDER BY stage, created_at, rowid",
                                  {*id_})) {
        RecipeDraft d;
        // Keys follow the reading order: three saved lines get 1, 2 and 3, and the first added
        // line gets 4.
        d.key = nextKey_++;
        d.material = r.text("material_id");
        d.stage = r.text("stage");
        if (!r.isNull("size_id")) d.size = r.text("size_id");
        if (!r.isNull("color_id")) d.color = r.text("color_id");
        d.qty = blankZero(r.real("qty_per_pc"));
        lines_.append(d);
    }
}

QString ItemFormState::title() const {
    if (!id_) return QStringLiteral("New Item");
    return QStringLiteral("Edit Item: ") + row_->text("name");
}

// The order matters: the change is made and dirty_ set before onTouched runs, so the listener sees
// the new state.
void ItemFormState::touch(const std::function<void()>& change) {
    if (change) change();
    dirty_ = true;
    if (onTouched) onTouched();
}

void ItemFormState::touchRecipe(const std::function<void()>& change) {
    touch([&] {
        if (change) change();
        // Set inside the inner change, hence before onTouched; a listener that asks
        // recipeChanged() already gets true.
        recipeChanged_ = true;
    });
}

// ---- sizes and colours

Rows ItemFormState::offeredSizes() {
    // An inactive size stays offered while at least one cell uses it. Once its last cell is
    // unticked, the next call leaves it out.
    QSet<QString> used;
    for (const ColorSize& c : selected_) used.insert(c.size);
    Rows out;
    for (const Row& r : db_.query("SELECT id, name, is_active FROM sizes ORDER BY sort_order, lower(name)"))
        if (r.integer("is_active") == 1 || used.contains(r.text("id"))) out.append(r);
    return out;
}

Rows ItemFormState::offeredColors() {
    QSet<QString> used;
    for (const ColorSize& c : selected_) used.insert(c.color);
    Rows out;
    for (const Row& r : db_.query("SELECT id, name, is_active FROM colors ORDER BY lower(name)"))
        if (r.integer("is_active") == 1 || used.contains(r.text("id"))) out.append(r);
    return out;
}

bool ItemFormState::isTicked(const QString& color, const QString& size) const {
    return selected_.contains(ColorSize{color, size});
}

void ItemFormState::setCell(const QString& color, const QString& size, bool on) {
    touch([&] {
        const ColorSize cell{color, size};
        if (on) {
            // The list holds each cell at most once, so ticking a ticked cell adds nothing, though
            // it still marks the page changed.
            if (!selected_.contains(cell)) selected_.append(cell);
        } else {
            selected_.removeAll(cell);
        }
    });
}

bool ItemFormState::allTicked(const QString& color, const Rows& sizes) const {
    // Without this the loop would find nothing unticked and report a colour as fully ticked when
    // there are no sizes.
    if (sizes.isEmpty()) return false;
    for (const Row& s : sizes)
        if (!isTicked(color, s.text("id"))) return false;
    return true;
}

void ItemFormState::setAll(const QString& color, const Rows& sizes, bool on) {
    // One touch() surrounds the whole loop, so the page is told once per call and not once per
    // size.
    touch([&] {
        for (const Row& s : sizes) {
            const ColorSize cell{color, s.text("id")};
            if (on) {
                if (!selected_.contains(cell)) selected_.append(cell);
            } else {
                selected_.removeAll(cell);
            }
        }
    });
}

// ---- recipe

Rows ItemFormState::materials() {
    return db_.query("SELECT id, name, uom, has_color, is_active FROM materials ORDER BY lower(name)");
}

// The pointer leads into lines_, so it must not be held across adding or removing a line; the
// setters use it at once.
RecipeDraft* ItemFormState::find(int key) {
    for (RecipeDraft& d : lines_)
        if (d.key == key) return &d;
    return nullptr;
}

const RecipeDraft* ItemFormState::line(int key) const {
    for (const RecipeDraft& d : lines_)
        if (d.key == key) return &d;
    return nullptr;
}

void ItemFormState::addLine() {
    touchRecipe([&] {
        RecipeDraft d;
        d.key = nextKey_++;
        lines_.append(d);
    });
}

void ItemFormState::removeLine(int key) {
    touchRecipe([&] {
        lines_.removeIf([key](const RecipeDraft& d) { return d.key == key; });
    });
}

void ItemFormState::setMaterial(int key, const std::optional<QString>& material) {
    touchRecipe([&] {
        if (RecipeDraft* d = find(key)) {
            d->material = material;
            // The colour is cleared even when the same material is chosen again.
            d->color.reset();
        }
    });
}

void ItemFormState::setStage(int key, const QString& stage) {
    touchRecipe([&] {
        if (RecipeDraft* d = find(key)) d->stage = stage;
    });
}

void ItemFormState::setSize(int key, const std::optional<QString>& size) {
    touchRecipe([&] {
        if (RecipeDraft* d = find(key)) d->size = size;
    });
}

void ItemFormState::setColor(int key, const std::optional<QString>& color) {
    touchRecipe([&] {
        if (RecipeDraft* d = find(key)) d->color = color;
    });
}

void ItemFormState::setQty(int key, const QString& text) {
    touchRecipe([&] {
        if (RecipeDraft* d = find(key)) d->qty = text;
    });
}

Choices ItemFormState::materialChoices(const RecipeDraft& line, const Rows& materials) const {
    Choices out;
    for (const Row& m : materials)
        if (m.integer("is_active") == 1 || (line.material && *line.material == m.text("id")))
            out.append({m.text("id"), m.text("name")});
    return out;
}

Choices ItemFormState::sizeChoices(const RecipeDraft& line) {
    return lookup(db_, masterDef(QStringLiteral("sizes")), line.size);
}

Choices ItemFormState::colorChoices(const RecipeDraft& line) {
    return lookup(db_, masterDef(QStringLiteral("colors")), line.color);
}

OptRow ItemFormState::materialOf(const RecipeDraft& line, const Rows& materials) {
    if (!line.material) return std::nullopt;
    for (const Row& m : materials)
        if (m.text("id") == *line.material) return m;
    return std::nullopt;
}

std::optional<QString> ItemFormState::qtyCheck(const QString& text) {
    // Blank text, "abc", "0" and "-2" all give "Required"; "0.5" passes.
    if (numOf(text) > 0) return std::nullopt;
    return QStringLiteral("Required");
}

// ---- barcodes

Rows ItemFormState::barcodes() {
    if (!id_) return {};
    // The inner joins leave out a variant whose size or colour row does not exist.
    return db_.query(
        "SELECT v.id, v.size_id, v.color_id, v.barcode, s.name AS size_name, c.name AS color_name "
        "FROM variants v JOIN sizes s ON s.id = v.size_id JOIN colors c ON c.id = v.color_id "
        "WHERE v.item_id = ? AND v.is_active = 1 "
        "ORDER BY lower(c.name), s.sort_order, lower(s.name)",
        {*id_});
}

void ItemFormState::changeBarcode(const QString& sizeId, const QString& colorId,
                                  const QString& barcode) {
    if (!id_) return;
    const QString trimmed = barcode.trimmed();
    if (trimmed.isEmpty()) return;  // a barcode cannot be cleared here
    factory_.variant(*id_, sizeId, colorId, trimmed);
}

// ---- saving

bool ItemFormState::save() {
    try {
        db_.tx([&] {
            // Comes first because it returns the item's id, which a new item does not have until
            // now and both later calls need.
            const QString itemId = factory_.saveMaster(QStringLiteral("items"), values_, id_);
            factory_.setVariants(itemId, selected_);
            // An untouched recipe is not sent at all. A changed one is sent whole, in the order of
            // lines_, and may be empty.
            if (recipeChanged_) {
                Rows rows;
                for (const RecipeDraft& d : lines_) rows.append(d.toRow());
                factory_.saveRecipe(itemId, rows);
            }
        });
    } catch (...) {
        // Any exception that leaves the transaction ends here as text, so callers check the return
        // value and need no handler.
        error_ = errorText(std::current_exception());
        return false;
    }
    // Clears the message of an earlier failed attempt.
    error_.reset();
    return true;
}
