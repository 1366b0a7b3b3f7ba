/*
 * Keeps the piece counts of an entry as typed text in a list of blocks and draws one card of
 * inputs per block. An edit writes its text straight into the block and calls the owner's
 * callback; the owner's update() then works out totals, footer and stock marks from the blocks
 * again. Saved rows come in through QtyBlock::load and leave through QtyBlock::lines, which drops
 * text it cannot read, so checkPieces has to run before a save. The grid holds the owner's list by
 * reference, so that list must outlive it. Cards are matched to blocks by pointer, because one
 * item may have several cards.
 */
#include "qty_grid.h"

#include "core/format.h"
#include "core/form.h"
#include "core/picker.h"
#include "core/theme.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_parts.h"
#include "core/widgets/num_field.h"
#include "data/app_db.h"
#include "data/app_error.h"
#include "data/numbers.h"
#include "data/schema.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include "core/widgets/fit_scroll_area.h"

#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

// --- the blocks, without widgets -------------------------------------------

qint64 wholePieces(const QString& text) { return piecesOf(text).value_or(0); }

QString variantLabel(AppDb& db, const QString& variantId) {
    const OptRow r = db.first("SELECT i.name AS item, s.name AS size, c.name AS color FROM variants v "
                              "JOIN items i ON i.id = v.item_id JOIN sizes s ON s.id = v.size_id "
                              "JOIN colors c ON c.id = v.color_id WHERE v.id = ?",
                              {variantId});
    // The joins are inner, so a variant whose item, size or colour row is missing ends here too,
    // and the id stands in for the name.
    if (!r) return variantId;
    return r->text("item") + u' ' + r->text("size") + u' ' + r->text("color");
}

QString notWholePieces(AppDb& db, const QString& variantId) {
    return variantLabel(db, variantId) + QStringLiteral(": enter the pieces as a whole number.");
}

// Reads the blocks and not the widgets, in block and cell order, and throws at the first bad text;
// later bad cells are reported only once that one is corrected.
void checkPieces(AppDb& db, const QtyBlockList& blocks) {
    for (const QtyBlockPtr& b : blocks)
        for (const auto& c : b->cells)
            if (!piecesOf(c.second)) throw AppError(notWholePieces(db, c.first));
}

// The rate is kept as text, so what is being typed survives a redraw; ratePaisa() reads it anew at
// each call.
QtyBlock::QtyBlock(QString item, qint64 ratePaisaStart)
    : itemId(std::move(item)), rate(blankZero(double(ratePaisaStart), true)) {}

QString& QtyBlock::of(const QString& variantId) {
    for (auto& c : cells)
        if (c.first == variantId) return c.second;
    // The new cell goes to the end, which also fixes its place in lines(). The reference returned
    // points into the list, so use it before another cell is added: an append may move the
    // storage.
    cells.append({variantId, QString()});
    return cells.last().second;
}

// A cell with empty text counts as present. load() and qtyCardLayout() rely on that: the question
// is whether the variant has a place, not whether pieces were typed.
bool QtyBlock::has(const QString& variantId) const {
    for (const auto& c : cells)
        if (c.first == variantId) return true;
    return false;
}

// Unlike of(), this adds no cell; a missing cell and an empty one both read as empty text.
QString QtyBlock::text(const QString& variantId) const {
    for (const auto& c : cells)
        if (c.first == variantId) return c.second;
    return {};
}

qint64 QtyBlock::ratePaisa() const { return paisa(numOf(rate)); }

QList<QtyLine> QtyBlock::lines() const {
    QList<QtyLine> out;
    const qint64 r = ratePaisa();
    for (const auto& c : cells) {
        const qint64 n = wholePieces(c.second);
        // Empty, zero and unreadable texts all fall below 1 and give no line: cells "12", "", "0"
        // and "x" yield one line of 12 pieces.
        if (n >= 1) out.append({c.first, n, r});
    }
    return out;
}

// Sums lines() rather than the cells, so the count shown is the count the entry takes.
qint64 QtyBlock::pieces() const {
    qint64 sum = 0;
    for (const QtyLine& l : lines()) sum += l.qty;
    return sum;
}

// A repeated variant must not overwrite the earlier quantity. Rows M Blue, L Blue and M Blue
// again, all of one item and rate, give two cards: the first with M Blue and L Blue, the second
// with the repeated M Blue.
QtyBlockList QtyBlock::load(const Rows& rows) {
    QtyBlockList out;
    for (const Row& row : rows) {
        const QString item = row.text("item_id");
        const QString variant = row.text("variant_id");
        // A null rate counts as 0, so such rows share a card with rows saved at rate 0.
        const qint64 rate = row.isNull("rate") ? 0 : row.integer("rate");
        QtyBlockPtr target;
        // ratePaisa() reads back the text the constructor made from the saved paisa. Both
        // conversions must agree to the paisa, or rows of one rate would each start a card of
        // their own.
        for (const QtyBlockPtr& b : out)
            if (b->itemId == item && b->ratePaisa() == rate && !b->has(variant)) {
                target = b;
                break;
            }
        if (!target) {
            target = std::make_shared<QtyBlock>(item, rate);
            out.append(target);
        }
        target->of(variant) = qtyText(row.real("qty"));
    }
    return out;
}

// Inactive variants are returned as well, since whether they are shown depends on the block. The
// order of these rows decides the order of columns and rows in the table.
Rows qtyVariants(AppDb& db, const QString& itemId) {
    return db.query(
        "SELECT v.id, v.size_id, v.color_id, v.is_active, s.name AS size, c.name AS color "
        "FROM variants v JOIN sizes s ON s.id = v.size_id JOIN colors c ON c.id = v.color_id "
        "WHERE v.item_id = ? ORDER BY s.sort_order, lower(s.name), lower(c.name)",
        {itemId});
}

QtyCardLayout qtyCardLayout(AppDb& db, QtyBlock& block) { return qtyCardLayout(qtyVariants(db, block.itemId), block); }

QtyCardLayout qtyCardLayout(const Rows& rows, QtyBlock& block) {
    QtyCardLayout l;
    Rows kept;
    // An inactive variant stays while the block has a cell for it, so the pieces of an older entry
    // remain visible and editable.
    for (const Row& r : rows)
        if (r.integer("is_active") == 1 || block.has(r.text("id"))) kept.append(r);
    for (const Row& r : kept) {
        if (!l.sizeIds.contains(r.text("size_id"))) {
            l.sizeIds << r.text("size_id");
            l.sizes << r.text("size");
        }
        // Rows arrive by size first, so colours stand in the order in which the sizes bring them
        // up, not by name. If S comes only in Red and M in Blue and Red, the colour rows are Red,
        // then Blue.
        if (!l.colorIds.contains(r.text("color_id"))) {
            l.colorIds << r.text("color_id");
            l.colors << r.text("color");
        }
    }
    // Every place is filled with an empty id first, so any [row][column] within the table can be
    // read even where the item has no such variant.
    for (qsizetype i = 0; i < l.colorIds.size(); ++i) l.variants.append(QStringList(l.sizeIds.size(), QString()));
    for (const Row& r : kept) {
        const qsizetype row = l.colorIds.indexOf(r.text("color_id"));
        const qsizetype col = l.sizeIds.indexOf(r.text("size_id"));
        // If two variants share a size and a colour, the first one read keeps the place.
        if (l.variants[row][col].isEmpty()) l.variants[row][col] = r.text("id");
    }
    // Changes the block: each shown variant gets a cell, colour row by colour row. Cells loaded
    // earlier keep their position and text, so lines() lists those first.
    for (const QStringList& row : l.variants)
        for (const QString& v : row)
            if (!v.isEmpty()) block.of(v);
    return l;
}

qint64 qtyRowTotal(const QtyBlock& block, const QtyCardLayout& layout, int row) {
    qint64 sum = 0;
    // A row outside the table counts as 0 instead of indexing past the end.
    if (row < 0 || row >= layout.variants.size()) return 0;
    for (const QString& v : layout.variants[row])
        if (!v.isEmpty()) sum += wholePieces(block.text(v));
    return sum;
}

// The legend explains the "/ 40" style of hint that updateFigures() puts beside each input, so it
// appears under the same condition, a stock map being set.
QString qtyFooter(const QtyBlock& block, bool withRate, bool withStock) {
    const qint64 pcs = block.pieces();
    QStringList parts{QString::number(pcs) + QStringLiteral(" pcs")};
    if (withRate) parts << QStringLiteral("Rs ") + money(shownProduct(block.ratePaisa(), pcs));
    if (withStock) parts << QStringLiteral("/ = pieces in stock");
    return parts.join(QStringLiteral("   \u2022   "));
}

// Taking the whole stock is allowed: with 12 in stock, "12" is not over and "13" is. Unreadable
// text counts as 0, yet with a negative stock of -3 even an empty cell is over.
bool qtyOver(const QString& text, qint64 inStock) { return wholePieces(text) > inStock; }

QList<QPair<QString, QString>> activeItems(AppDb& db) {
    QList<QPair<QString, QString>> out;
    for (const Row& r : db.query("SELECT id, name FROM items WHERE is_active = 1 ORDER BY lower(name)"))
        out.append({r.text("id"), r.text("name")});
    return out;
}

qint64 startingRate(AppDb& db, const QString& itemId, const std::optional<QString>& rateKey) {
    if (!rateKey) return 0;
    const Tbl* items = findTable(QStringLiteral("items"));
    // A column name cannot be bound with "?", so the key becomes part of the SQL text. Only a name
    // that the schema lists for items gets that far; another one throws before the query is built.
    if (!items || !items->hasColumn(*rateKey))
        throw std::invalid_argument("items has no column " + rateKey->toStdString());
    return db.intOf("SELECT " + *rateKey + " FROM items WHERE id = ?", {itemId});
}

// --- the grid ----------------------------------------------------------------

QtyBlocks::QtyBlocks(AppDb& db, QtyBlockList& blocks, std::function<void()> onChanged,
                     std::optional<QString> rateLabel, std::optional<QString> rateKey,
                     QWidget* parent)
    : QWidget(parent), db_(db), blocks_(blocks), onChanged_(std::move(onChanged)),
      rateLabel_(std::move(rateLabel)), rateKey_(std::move(rateKey)) {
    setObjectName("qtyGrid");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The cards have a box of their own, so a card's index in this layout equals its block's index
    // in the list. syncCards() depends on that, so put no other widget in it.
    auto* cardsBox = new QWidget(this);
    cardsLayout_ = new QVBoxLayout(cardsBox);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(16);
    layout->addWidget(cardsBox);
    QPushButton* add = makeButton(QStringLiteral("Add Item"), ButtonKind::outlined, this);
    add->setObjectName("qtyGrid.addItem");
    add->setIcon(icon(Icon::plus));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    layout->addLayout(addRow);
    connect(add, &QPushButton::clicked, this, [this] { addItem(); });
    // Comes last because it fills the cards layout and looks up the "Add Item" button by its
    // object name.
    reload();
}

QtyBlocks::~QtyBlocks() = default;

// Only stores the map; hints and marks follow at the next update() or reload().
void QtyBlocks::setStockMap(std::optional<StockMap> stock) { stock_ = std::move(stock); }

void QtyBlocks::reload() { syncCards(true); }

// Hides QWidget::update(), which is not virtual: called through a QWidget pointer, the same name
// just schedules a repaint.
void QtyBlocks::update() { syncCards(false); }

void QtyBlocks::syncCards(bool read) {
    // Cards of blocks that are gone are dropped; every block keeps its card.
    QList<QPair<const QtyBlock*, QtyCard*>> kept;
    // Comparing raw addresses works because each card shares ownership of its block. While a card
    // is in this list its block's address cannot be reused by a new block.
    for (const auto& c : cards_) {
        bool alive = false;
        for (const QtyBlockPtr& b : blocks_)
            if (b.get() == c.first) alive = true;
        if (alive) kept.append(c);
        else {
            cardsLayout_->removeWidget(c.second);
            c.second->hide();
            // This may run inside the click of the card's own remove button, by way of
            // removeBlock() and the owner's callback, so deleting the card at once would destroy
            // the sender. It is hidden first because the deletion waits for the event loop.
            c.second->deleteLater();
        }
    }
    cards_.clear();
    for (int i = 0; i < blocks_.size(); ++i) {
        const QtyBlockPtr& b = blocks_[i];
        QtyCard* card = nullptr;
        for (const auto& c : kept)
            if (c.first == b.get()) card = c.second;
        const bool made = !card;
        if (made) card = new QtyCard(this, b);
        cards_.append({b.get(), card});
        // A new card has index -1 and is always inserted, which also gives it its parent; a widget
        // added to a visible parent stays hidden until show(). Cards already in place are not
        // touched: after the middle one of three is dropped, the others already stand at 0 and 1.
        if (cardsLayout_->indexOf(card) != i) {
            cardsLayout_->removeWidget(card);
            cardsLayout_->insertWidget(i, card);
            card->show();
        }
        if (read || made) card->refresh(db_);
        else card->update();
    }
    // Widgets made later join Qt's tab order behind the older "Add Item" button, so the order is
    // set again after each sync.
    tabAfter(cardsLayout_->parentWidget(),
             findChild<QPushButton*>(QStringLiteral("qtyGrid.addItem"), Qt::FindDirectChildrenOnly));
}

PickDialog* QtyBlocks::addItem() {
    // The choice arrives later, when the grid may already be gone; the guarded pointer then reads
    // as null. No id means nothing was chosen, and no block is added.
    QPointer<QtyBlocks> self(this);
    return showPick(this, activeItems(db_), [self](const std::optional<QString>& id) {
        if (self && id) self->addBlock(*id);
    });
}

void QtyBlocks::addBlock(const QString& itemId) {
    blocks_.append(std::make_shared<QtyBlock>(itemId, startingRate(db_, itemId, rateKey_)));
    // The card does not exist yet: it is made when the owner answers the callback with update().
    // That is why it is looked up afterwards, and why no focus moves if the owner did not update.
    const QtyBlock* added = blocks_.last().get();
    if (onChanged_) onChanged_();
    // Typing goes on in the new item's card.
    if (QtyCard* card = cardOf(added)) focusFirstInputSoon(card);
}

void QtyBlocks::removeBlock(const QtyBlock* block) {
    for (qsizetype i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].get() == block) {
            // Drops the list's share of the block; the card still holds its own until it is
            // deleted, so the pointer passed in by its button stays valid through the callback.
            blocks_.removeAt(i);
            break;
        }
    if (onChanged_) onChanged_();
}

QList<QtyCard*> QtyBlocks::cards() const {
    QList<QtyCard*> out;
    for (const auto& c : cards_) out << c.second;
    return out;
}

QtyCard* QtyBlocks::cardOf(const QtyBlock* block) const {
    for (const auto& c : cards_)
        if (c.first == block) return c.second;
    return nullptr;
}

// --- one card ----------------------------------------------------------------

QtyCard::QtyCard(QtyBlocks* grid, QtyBlockPtr block)
    : QWidget(nullptr), grid_(grid), block_(std::move(block)) {
    setObjectName("qtyGrid.card");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* trailing = new QWidget;
    auto* trail = new QHBoxLayout(trailing);
    trail->setContentsMargins(0, 0, 0, 0);
    // Without a rate label rate_ stays null, which is why update() checks it.
    if (grid_->rateLabel_) {
        rate_ = new NumField(*grid_->rateLabel_, 2, false, trailing);
        rate_->setObjectName("qtyGrid.rate");
        rate_->setFixedWidth(180);
        // Filled before the handler is connected, so showing the stored rate cannot report a
        // change to the owner.
        rate_->setText(block_->rate);
        trail->addWidget(rate_);
        connect(rate_, &NumField::changed, this, [this](const QString& t) {
            block_->rate = t;
            if (grid_->onChanged_) grid_->onChanged_();
        });
    }
    remove_ = new QToolButton(trailing);
    remove_->setObjectName("qtyGrid.remove");
    remove_->setIcon(icon(Icon::clear));
    remove_->setToolTip(QStringLiteral("Remove item"));
    remove_->setAutoRaise(true);
    trail->addWidget(remove_);
    connect(remove_, &QToolButton::clicked, this, [this] { grid_->removeBlock(block_.get()); });

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // Every colour row shows; a wide table scrolls sideways.
    auto* scroll = new FitScrollArea(body);
    scroll->setObjectName("qtyGrid.scroll");
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableHolder_ = new QWidget;
    table_ = new QGridLayout(tableHolder_);
    table_->setContentsMargins(0, 0, 0, 0);
    table_->setHorizontalSpacing(10);
    table_->setVerticalSpacing(6);
    scroll->setWidget(tableHolder_);
    // The card's own background shows behind the table.
    tableHolder_->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll_ = scroll;
    bodyLayout->addWidget(scroll);
    footer_ = new QLabel(body);
    footer_->setObjectName("qtyGrid.footer");
    footer_->setTextFormat(Qt::PlainText);
    bodyLayout->addWidget(footer_);
    empty_ = new QLabel(QStringLiteral("This item has no sizes and colors yet (Items & Recipes)."), body);
    empty_->setObjectName("qtyGrid.empty");
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    bodyLayout->addWidget(empty_);

    // The title is set at every refresh; the card starts with a placeholder
    // so that it has its title line.
    card_ = new SectionCard(QStringLiteral(" "), body, trailing, this);
    // Found by object name inside the section card, so it may be null; update() and title() check
    // for that.
    title_ = card_->findChild<QLabel*>("sectionCard.title");
    outer->addWidget(card_);
}

void QtyCard::refresh(AppDb& db) {
    const OptRow item = db.first("SELECT name FROM items WHERE id = ?", {block_->itemId});
    itemName_ = item ? item->text("name") : QString();
    variants_ = qtyVariants(db, block_->itemId);
    QtyCardLayout l = qtyCardLayout(variants_, *block_);
    // The table is rebuilt only when its layout differs, since a rebuild would replace the inputs
    // and lose the focus. built_ covers the first call: for an item without variants the new
    // layout equals the empty starting one, and the "no sizes and colors" text would otherwise not
    // be set up.
    if (!built_ || !(l == layout_)) {
        layout_ = std::move(l);
        buildTable();
        built_ = true;
    }
    update();
}

void QtyCard::update() {
    const QString title = itemName_ + QStringLiteral("  (pcs)");
    if (title_ && title_->text() != title) title_->setText(title);
    if (rate_ && rate_->text() != block_->rate) rate_->setText(block_->rate);
    updateFigures();
}

void QtyCard::buildTable() {
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    while (QLayoutItem* it = table_->takeAt(0)) {
        if (QWidget* w = it->widget()) w->deleteLater();
        delete it;
    }
    // These hold pointers to the widgets just given up for deletion and must be emptied before
    // anything reads them.
    inputs_.clear();
    hints_.clear();
    totals_.clear();
    headings_.clear();
    const bool none = layout_.isEmpty();
    scroll_->setVisible(!none);
    footer_->setVisible(!none);
    empty_->setVisible(none);
    if (none) return;

    auto heading = [this](const QString& text, int col, bool right) {
        auto* h = new QLabel(text, tableHolder_);
        // Names come from the database; as plain text, a name containing "<" or "&" is shown as it
        // was entered.
        h->setTextFormat(Qt::PlainText);
        h->setFont(theme::titleSmall());
        if (right) h->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->addWidget(h, 0, col);
        headings_ << text;
    };
    heading(QStringLiteral("Color"), 0, false);
    for (int s = 0; s < layout_.sizes.size(); ++s) heading(layout_.sizes[s], s + 1, false);
    heading(QStringLiteral("Total"), int(layout_.sizes.size()) + 1, true);

    for (int r = 0; r < layout_.colors.size(); ++r) {
        auto* name = new QLabel(layout_.colors[r], tableHolder_);
        name->setTextFormat(Qt::PlainText);
        table_->addWidget(name, r + 1, 0);
        for (int s = 0; s < layout_.sizes.size(); ++s) {
            const QString v = layout_.variants[r][s];
            if (v.isEmpty()) continue;
            auto* place = new QWidget(tableHolder_);
            auto* row = new QHBoxLayout(place);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            auto* input = new QLineEdit(place);
            input->setObjectName(QStringLiteral("q-") + layout_.sizes[s] + "-" + layout_.colors[r]);
            input->setAlignment(Qt::AlignRight);
            input->setFixedWidth(64);
            decimals(input, 0);
            input->setText(block_->text(v));
            row->addWidget(input);
            auto* hint = new QLabel(place);
            hint->setTextFormat(Qt::PlainText);
            QFont small = hint->font();
            small.setPointSizeF(small.pointSizeF() * 0.85);
            hint->setFont(small);
            hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme::colors().muted.name()));
            row->addWidget(hint);
            table_->addWidget(place, r + 1, s + 1);
            inputs_.insert(v, input);
            hints_.insert(v, hint);
            // textEdited fires for the user's edits and not for setText(), so updateFigures() can
            // write into the inputs without starting another round of callbacks.
            connect(input, &QLineEdit::textEdited, this, [this, v](const QString& t) {
                block_->of(v) = t;
                if (grid_->onChanged_) grid_->onChanged_();
            });
        }
        auto* total = new QLabel(tableHolder_);
        total->setTextFormat(Qt::PlainText);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->addWidget(total, r + 1, int(layout_.sizes.size()) + 1);
        totals_ << total;
    }
    // With three sizes, Color is column 0, the sizes 1 to 3 and Total 4; the empty column 5 takes
    // the spare width and keeps the rest together.
    table_->setColumnStretch(int(layout_.sizes.size()) + 2, 1);
}

void QtyCard::updateFigures() {
    if (layout_.isEmpty()) return;
    const std::optional<StockMap>& stock = grid_->stock_;
    for (auto it = inputs_.cbegin(); it != inputs_.cend(); ++it) {
        QLineEdit* input = it.value();
        const QString typed = block_->text(it.key());
        // Setting equal text again would send the cursor to the end, so the input being typed in
        // is left alone.
        if (input->text() != typed) input->setText(typed);
        QLabel* hint = hints_.value(it.key());
        bool marked = false;
        if (stock) {
            // A variant absent from the map counts as 0 in stock, so a single piece typed there is
            // marked.
            const qint64 have = stock->value(it.key(), 0);
            const QString text = QStringLiteral("/ ") + QString::number(have);
            if (hint->text() != text) hint->setText(text);
            if (hint->isHidden()) hint->show();
            marked = qtyOver(typed, have);
        } else if (!hint->isHidden()) {
            hint->clear();
            hint->hide();
        }
        // The property remembers the mark for isMarked() and spares the input a new style sheet at
        // every keystroke. Before it is first set it reads as false.
        if (input->property("over").toBool() != marked) {
            input->setProperty("over", marked);
            input->setStyleSheet(marked ? QStringLiteral("color: %1; font-weight: bold;")
                                              .arg(theme::colors().error.name())
                                        : QString());
        }
    }
    for (int r = 0; r < totals_.size(); ++r) {
        const QString total = QString::number(qtyRowTotal(*block_, layout_, r));
        if (totals_[r]->text() != total) totals_[r]->setText(total);
    }
    const QString footer = qtyFooter(*block_, grid_->rateLabel_.has_value(), stock.has_value());
    if (footer_->text() != footer) footer_->setText(footer);
}

QString QtyCard::title() const { return title_ ? title_->text() : QString(); }
// isVisibleTo() tells whether the footer would show if the card did, so the answer also holds
// while the form is not on screen.
QString QtyCard::footer() const { return footer_->isVisibleTo(this) ? footer_->text() : QString(); }

QLineEdit* QtyCard::cell(const QString& size, const QString& color) const {
    const qsizetype r = layout_.colors.indexOf(color);
    const qsizetype s = layout_.sizes.indexOf(size);
    if (r < 0 || s < 0) return nullptr;
    // inputs_ has no entry for an empty id, so a place without a variant gives nullptr, as an
    // unknown size or colour does.
    return inputs_.value(layout_.variants[r][s], nullptr);
}

QString QtyCard::hint(const QString& size, const QString& color) const {
    QLineEdit* c = cell(size, color);
    if (!c) return {};
    // Hints are stored by variant id, so the input found by name is traced back to its id first.
    for (auto it = inputs_.cbegin(); it != inputs_.cend(); ++it)
        if (it.value() == c) {
            QLabel* h = hints_.value(it.key());
            return h && !h->isHidden() ? h->text() : QString();
        }
    return {};
}

bool QtyCard::isMarked(const QString& size, const QString& color) const {
    QLineEdit* c = cell(size, color);
    return c && c->property("over").toBool();
}

QString QtyCard::rowTotal(const QString& color) const {
    const qsizetype r = layout_.colors.indexOf(color);
    // totals_ runs parallel to the colour rows, so the colour's index picks its label; an unknown
    // colour gives an empty text.
    return r >= 0 && r < totals_.size() ? totals_[r]->text() : QString();
}

QStringList QtyCard::headings() const { return headings_; }

bool QtyCard::showsNoVariants() const { return !empty_->isHidden(); }
