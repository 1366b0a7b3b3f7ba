#pragma once
#include "data/row.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppDb;
class NumField;
class PickDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class SectionCard;

// The pieces of goods an entry takes item by item: one card per item with
// a colour-by-size table of piece inputs, an optional rate for the card's
// pieces, and (where the form gives stock) the pieces in stock per cell.

// A line of a card: (variant, pieces >= 1, rate in paisa).
struct QtyLine {
    QString variantId;
    qint64 qty = 0;
    qint64 rate = 0;
};

// A typed piece count as totals and marks read it: piecesOf ("5." is 5), 0
// for a text that is no whole number (saving refuses such a text).
qint64 wholePieces(const QString& text);
// "Shirt M Blue": the variant's item, size and colour names.
QString variantLabel(AppDb& db, const QString& variantId);
// The sentence that refuses pieces typed for that variant which are no
// whole number.
QString notWholePieces(AppDb& db, const QString& variantId);

// One card: the item, its rate as typed and the typed pieces per variant.
class QtyBlock {
public:
    // The rate starts as the input text of that many paisa (empty for 0).
    QtyBlock(QString itemId, qint64 rate);

    QString itemId;
    QString rate;  // rupees per piece, as typed
    // Variant id -> typed pieces, in the order the inputs were first made.
    QList<QPair<QString, QString>> cells;

    // The input of that variant, made empty when missing.
    QString& of(const QString& variantId);
    bool has(const QString& variantId) const;
    QString text(const QString& variantId) const;
    // The rate field read as rupees, in paisa (0 when empty or unreadable).
    qint64 ratePaisa() const;
    // One line per cell holding a whole number of at least 1, in cell order,
    // at the rate of the moment.
    QList<QtyLine> lines() const;
    qint64 pieces() const;

    // Cards from a document's saved lines (item_id, variant_id, qty and
    // optionally rate in paisa), in the order given: a line joins the first
    // card of its item and rate that has no cell for its variant yet, else
    // starts a new card.
    static QList<std::shared_ptr<QtyBlock>> load(const Rows& rows);
};

using QtyBlockPtr = std::shared_ptr<QtyBlock>;
using QtyBlockList = QList<QtyBlockPtr>;
// Before a save: refuses the first cell whose text is no whole number of
// pieces (notWholePieces), so no typed figure is left out of the entry.
void checkPieces(AppDb& db, const QtyBlockList& blocks);
// Variant id -> whole pieces in stock.
using StockMap = QHash<QString, qint64>;

// What one card's table shows: the variants kept (active ones and those the
// block already has a cell for), the size columns and colour rows in their
// order of first appearance, and the variant of each place (empty where the
// item has none).
struct QtyCardLayout {
    QStringList sizeIds, sizes;
    QStringList colorIds, colors;
    QList<QStringList> variants;  // [colour row][size column] -> variant id or ""
    bool isEmpty() const { return sizeIds.isEmpty(); }
    bool operator==(const QtyCardLayout& o) const {
        return sizeIds == o.sizeIds && sizes == o.sizes && colorIds == o.colorIds &&
               colors == o.colors && variants == o.variants;
    }
};
// The item's variants as a card lays them out: id, size_id, color_id,
// is_active, size and color, by size order, size name and colour name.
Rows qtyVariants(AppDb& db, const QString& itemId);
// Lays out variants read by qtyVariants; makes the block's input of every
// shown variant (row by row), as drawing the table does.
QtyCardLayout qtyCardLayout(const Rows& variants, QtyBlock& block);
// Both at once: reads the item's variants and lays them out.
QtyCardLayout qtyCardLayout(AppDb& db, QtyBlock& block);
// The sum of the whole numbers typed in one colour row.
qint64 qtyRowTotal(const QtyBlock& block, const QtyCardLayout& layout, int row);
// The line under a card's table: pieces, the amount when the card has a
// rate, the stock legend when it has a stock map.
QString qtyFooter(const QtyBlock& block, bool withRate, bool withStock);
// Whether a cell asks for more than the pieces in stock.
bool qtyOver(const QString& text, qint64 inStock);
// The active items, id -> name by name.
QList<QPair<QString, QString>> activeItems(AppDb& db);
// The starting rate of a new card of that item: its rateKey column of
// items (paisa) or 0 without one. A column the items table does not have
// is refused.
qint64 startingRate(AppDb& db, const QString& itemId, const std::optional<QString>& rateKey);

class QtyCard;

// The grid part: one card per block of the owner's list, "Add Item" below
// them. The owner keeps the list; the grid changes it in place and calls
// onChanged after every change, and the owner calls update() to show it.
// Each card reads its item's name and variants once, when it is made and
// on reload(); a keystroke is shown from what the cards hold, without a
// read.
class QtyBlocks : public QWidget {
    Q_OBJECT
public:
    QtyBlocks(AppDb& db, QtyBlockList& blocks, std::function<void()> onChanged,
              std::optional<QString> rateLabel, std::optional<QString> rateKey,
              QWidget* parent = nullptr);
    ~QtyBlocks() override;

    void setStockMap(std::optional<StockMap> stock);
    const std::optional<StockMap>& stockMap() const { return stock_; }
    // Reads items and variants again and shows the blocks, keeping every
    // input that stays (and with it the focus).
    void reload();
    // Shows the blocks as they are now: a card for each new block (which
    // reads its item once), none for a removed one, and every typed figure,
    // total and stock mark from memory.
    void update();

    // What "Add Item" does: the pick dialog over the active items.
    PickDialog* addItem();
    // What choosing an item there does.
    void addBlock(const QString& itemId);
    // What "Remove item" of a card does.
    void removeBlock(const QtyBlock* block);

    QList<QtyCard*> cards() const;
    QtyCard* cardOf(const QtyBlock* block) const;

private:
    void syncCards(bool read);

    AppDb& db_;
    QtyBlockList& blocks_;
    std::function<void()> onChanged_;
    std::optional<QString> rateLabel_;
    std::optional<QString> rateKey_;
    std::optional<StockMap> stock_;
    QVBoxLayout* cardsLayout_;
    QList<QPair<const QtyBlock*, QtyCard*>> cards_;
    friend class QtyCard;
};

// One item's card of the grid.
class QtyCard : public QWidget {
    Q_OBJECT
public:
    QtyCard(QtyBlocks* grid, QtyBlockPtr block);
    const QtyBlockPtr& block() const { return block_; }
    // Reads the item's name and variants and shows the card.
    void refresh(AppDb& db);
    // Shows the card from what it read last: typed figures, totals, marks.
    void update();

    QString title() const;
    QString footer() const;
    // The cell input of that size and colour name, or nullptr.
    QLineEdit* cell(const QString& size, const QString& color) const;
    QString hint(const QString& size, const QString& color) const;
    bool isMarked(const QString& size, const QString& color) const;
    QString rowTotal(const QString& color) const;
    QStringList headings() const;
    bool showsNoVariants() const;
    NumField* rateField() const { return rate_; }
    QToolButton* removeButton() const { return remove_; }

private:
    void buildTable();
    void updateFigures();

    QtyBlocks* grid_;
    QtyBlockPtr block_;
    Rows variants_;     // as last read
    QString itemName_;  // as last read
    QtyCardLayout layout_;
    bool built_ = false;
    SectionCard* card_;
    QLabel* title_ = nullptr;
    NumField* rate_ = nullptr;
    QToolButton* remove_;
    QWidget* scroll_ = nullptr;
    QWidget* tableHolder_;
    QGridLayout* table_;
    QLabel* footer_;
    QLabel* empty_;
    QStringList headings_;
    QHash<QString, QLineEdit*> inputs_;  // by variant id
    QHash<QString, QLabel*> hints_;      // by variant id
    QList<QLabel*> totals_;              // by colour row
};
