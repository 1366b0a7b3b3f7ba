#pragma once
#include "core/format.h"
#include "data/posting_types.h"
#include "data/row.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class App;
struct GoodsList;

// One line of a counter bill: a goods row (as read when the line was made
// or last reloaded), signed pieces (below 0: taken back) and the paisa off
// each piece.
struct CartLine {
    Row row;
    qint64 qty = 0;
    qint64 discount = 0;

    QString variantId() const { return row.text(QStringLiteral("id")); }
    qint64 retail() const { return row.integer(QStringLiteral("retail_price")); }
    qint64 price() const { return retail() - discount; }
    qint64 gross() const { return shownProduct(qty, retail()); }
    qint64 net() const { return shownProduct(qty, price()); }
    // The ready pieces of the row, to the nearest whole piece.
    qint64 stock() const;
    // Item, colour and size, two blanks apart.
    QString name() const;
    bool isReturn() const { return qty < 0; }
};

// A message for the bottom of the window.
struct Notice {
    QString text;
    bool error = false;
};

// What adding a goods row did: whether a piece went on the bill, and the
// message to show (a refusal, or the low-stock warning after adding).
struct AddOutcome {
    bool added = false;
    std::optional<Notice> notice;
};

// The bill that the cashier makes at the counter of this PC, without any
// widget: its lines, texts, totals and the rules of adding, stepping and
// discounting. All money is paisa.
class PosBill {
public:
    explicit PosBill(App& app) : app_(app) {}

    // Texts exactly as typed.
    QString phone, name, extra;
    bool percent = false;     // extra is a percent, else rupees
    bool returnMode = false;  // scanned pieces are taken back
    QList<CartLine> lines;    // top line first
    std::optional<QString> lastAdded;

    bool isEmpty() const { return lines.isEmpty(); }

    // Adds one piece (one taken back in return mode) of a goods row.
    AddOutcome add(const Row& goodsRow);
    // The goods row of exactly that barcode at the counter location, added;
    // "No item found for ..." when there is none. Blank text does nothing.
    AddOutcome scan(const QString& text);
    // +1 or -1 on a line's signed pieces; a line reaching 0 goes.
    void step(int index, int delta);
    void remove(int index);
    void setDiscount(int index, qint64 perPiece);
    void clear();

    // The bill as plain data: phone, name, extra, percent and lines of id,
    // qty and discount.
    QJsonObject data() const;
    // Appends the snapshot's lines against the goods rows of the counter
    // location (lines whose variant is gone are dropped, discounts cut to
    // the current price) and restores its texts.
    void load(const QJsonObject& snapshot);
    // A held bill's stored data (JSON text) loaded as load() does, but only
    // when every line reads: an object whose "lines" is a non-empty array
    // of objects, each with the "id" of a variant among the goods, a whole
    // "qty" other than 0 and a whole "discount" of 0 or more. False, with
    // the bill unchanged, otherwise.
    bool loadHeld(const QString& data);
    // Reloads every line against the goods rows of the counter location as
    // the counter keeps them (CounterGoods).
    void refreshStock();
    // The goods rows of the counter location as the counter keeps them, read
    // first when they are not current.
    std::shared_ptr<const GoodsList> goods() const;
    // Whether the bill asks for more pieces of the line's variant than the
    // row's stock.
    bool isShort(int index) const;

    qint64 gross() const;
    qint64 lineDisc() const;
    qint64 extraValue() const;
    qint64 net() const { return gross() - lineDisc() - extraValue(); }
    qint64 qty() const;

    bool canDiscount() const;
    // The pos_location setting when it names an active location, else the
    // main godam.
    QString location() const;

    QList<SaleLine> saleLines() const;
    // The title of a held bill: name and phone (or the time), pieces and net.
    QString holdTitle() const;

private:
    App& app_;
};
