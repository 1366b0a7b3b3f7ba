#pragma once
#include "data/factory.h"
#include "data/row.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class AppDb;

// Choices of a drop-down: identifier and shown name, in the order offered.
using Choices = QList<QPair<QString, QString>>;

// One recipe line as it is being edited. `key` stays with the line while
// other lines come and go, so its inputs can stay with it too.
struct RecipeDraft {
    int key = 0;
    std::optional<QString> material;  // none until chosen
    std::optional<QString> size;      // none: all sizes
    std::optional<QString> color;     // none: the colour of the piece
    QString stage = QStringLiteral("cutting");
    QString qty;                      // the quantity per piece as typed

    // The line as Factory::saveRecipe takes it; a quantity that does not
    // read as a number gives 0.
    Row toRow() const;
};

// What the item form edits and saves, without any widget: the item's own
// fields, the ticked size-and-colour cells and the recipe lines, with the
// reads that the page shows. Nothing reaches the database before save(),
// except a barcode change, which is written at once.
class ItemFormState {
public:
    // `row` is the items row being edited, none for a new item. The item's
    // own fields start as the items definition gives them for that row.
    ItemFormState(AppDb& db, Factory& factory, OptRow row);

    // Reads the item's active variants and recipe lines, once.
    void load();

    const OptRow& row() const { return row_; }
    const std::optional<QString>& id() const { return id_; }
    // "New Item", or "Edit Item: " and the name the item had when opened.
    QString title() const;

    // Called after every change, so the page can show it.
    std::function<void()> onTouched;
    // Applies the change (if any) and marks the page changed.
    void touch(const std::function<void()>& change = {});
    // The same for the recipe, which also marks the recipe changed.
    void touchRecipe(const std::function<void()>& change = {});

    // --- details
    Row& values() { return values_; }

    // --- sizes and colours
    // Sizes by sort order and name, colours by name: the active ones and
    // those of ticked cells. Read anew at every call.
    Rows offeredSizes();
    Rows offeredColors();
    const QList<ColorSize>& selected() const { return selected_; }
    bool isTicked(const QString& color, const QString& size) const;
    void setCell(const QString& color, const QString& size, bool on);
    // Whether the colour is ticked in every one of these sizes.
    bool allTicked(const QString& color, const Rows& sizes) const;
    void setAll(const QString& color, const Rows& sizes, bool on);

    // --- recipe
    // Every material, active or not, by name: id, name, uom, has_color,
    // is_active.
    Rows materials();
    const QList<RecipeDraft>& lines() const { return lines_; }
    const RecipeDraft* line(int key) const;
    void addLine();
    void removeLine(int key);
    // Choosing a material clears the line's colour.
    void setMaterial(int key, const std::optional<QString>& material);
    void setStage(int key, const QString& stage);
    void setSize(int key, const std::optional<QString>& size);
    void setColor(int key, const std::optional<QString>& color);
    void setQty(int key, const QString& text);
    // The line's choices: active materials plus its own; active sizes and
    // colours plus its own (the leading "All sizes" and "Same as piece"
    // are the page's).
    Choices materialChoices(const RecipeDraft& line, const Rows& materials) const;
    Choices sizeChoices(const RecipeDraft& line);
    Choices colorChoices(const RecipeDraft& line);
    // The line's material row among these, or none.
    static OptRow materialOf(const RecipeDraft& line, const Rows& materials);
    // "Required" unless the text reads as a number above 0.
    static std::optional<QString> qtyCheck(const QString& text);

    // --- barcodes
    // The item's saved active variants with size_name and color_name, by
    // colour name and size order. Empty for a new item.
    Rows barcodes();
    // Gives the saved variant of that size and colour this barcode, in a
    // transaction of its own. Does not mark the page changed.
    void changeBarcode(const QString& sizeId, const QString& colorId, const QString& barcode);

    // --- saving
    // Saves details, cells and (when changed) the recipe in one transaction.
    // True when it committed; otherwise everything is rolled back, error()
    // holds the reason and every input and flag stays as it was.
    bool save();

    bool dirty() const { return dirty_; }
    bool recipeChanged() const { return recipeChanged_; }
    const std::optional<QString>& error() const { return error_; }

private:
    RecipeDraft* find(int key);

    AppDb& db_;
    Factory& factory_;
    OptRow row_;
    std::optional<QString> id_;
    Row values_;
    QList<ColorSize> selected_;
    QList<RecipeDraft> lines_;
    int nextKey_ = 1;
    bool dirty_ = false;
    bool recipeChanged_ = false;
    bool loaded_ = false;
    std::optional<QString> error_;
};
