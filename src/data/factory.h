#pragma once
#include "app_db.h"
#include "posting_types.h"

#include <QList>
#include <QHash>
#include <QString>
#include <optional>

// A wanted pair of an item's variant grid.
struct ColorSize {
    QString color;
    QString size;
    bool operator==(const ColorSize& o) const { return color == o.color && size == o.size; }
};

// What materialNeed reads: variants, the active recipe lines of an item,
// stage and size, and item names. Without keeping, every call reads the
// database; with it, each answer is read once and kept until clear(), so an
// entry form that works the need out on every keystroke reads nothing.
class RecipeReads {
public:
    explicit RecipeReads(AppDb& db, bool keep = false) : db_(db), keep_(keep) {}
    Row variant(const QString& id);
    Rows recipe(const QString& itemId, const QString& stage, const QString& sizeId);
    QString itemName(const QString& itemId);
    void clear();

private:
    AppDb& db_;
    bool keep_;
    QHash<QString, Row> variants_;
    QHash<QString, Rows> recipes_;
    QHash<QString, QString> names_;
};

// The posting engine: every write of business documents and master data,
// with their stock and journal effects, inside one transaction each.
class Factory {
public:
    explicit Factory(AppDb& db) : db_(db) {}
    AppDb& db() { return db_; }

    // ---- master data
    // The twelve tables saveMaster and deactivateMaster accept, in order.
    static const QStringList& masterTables();
    QString saveMaster(const QString& table, const Row& values,
                       const std::optional<QString>& id = std::nullopt);
    void deactivateMaster(const QString& table, const QString& id);
    QString variant(const QString& itemId, const QString& sizeId, const QString& colorId,
                    const std::optional<QString>& barcode = std::nullopt);
    void setVariants(const QString& itemId, const QList<ColorSize>& wanted);
    void saveRecipe(const QString& itemId, const Rows& lines);

    // ---- documents: declared below by the posting engine

    // Stock in hand of one bucket: (quantity to 3 decimals, value in paisa),
    // the sums of its live stock moves. With `without`, the moves of that
    // document are left out (an edit form shows the stock without itself).
    std::pair<double, qint64> stockOf(const StockKey& key,
                                      const std::optional<QString>& without = std::nullopt);
    // Debit minus credit of the party's live journal lines on one account.
    qint64 partyBalance(const QString& accountCode, const QString& partyId);
    // The material that production lines need by their items' recipes.
    MaterialNeed materialNeed(const QString& stage, const QList<WorkLine>& lines);
    // The same through reads that may keep what they read.
    static MaterialNeed materialNeed(const QString& stage, const QList<WorkLine>& lines, RecipeReads& reads);
    // The quantity text: whole numbers without a point, others as the
    // shortest text that reads back as the same number.
    static QString _n(double x);

    // Material purchase (kind "credit" or "cash") or purchase return
    // ("return"). Returns the new purchases row's id.
    QString purchase(const PurchaseArgs& a);
    // Cutting and stitching documents. Each returns the new
    // production_docs row's id.
    QString cutting(const ProductionArgs& a);
    QString stitching(const ProductionArgs& a);
    // Stock adjustment or opening stock (reason "opening"). Returns the new
    // adjustments row's id.
    QString adjustStock(const AdjustArgs& a);
    // Ready pieces from one location to another at their average value,
    // without journal lines. Returns the new transfers row's id.
    QString transfer(const TransferArgs& a);

    // ---- building blocks of the postings (each joins the caller's
    // transaction; only stockOf, partyBalance and _n are meant for screens)
    // Writes one stock move; returns its id.
    QString _in(const StockKey& key, double qty, qint64 value, const QString& date,
                const QString& source, const QString& sourceId);
    // Takes qty (> 0) out of the bucket at its moving average value and
    // returns the value taken; refuses a shortage.
    qint64 _out(const StockKey& key, double qty, const QString& date, const QString& source,
                const QString& sourceId);
    // Average value of one finished piece of the variant, in paisa.
    double _unitCost(const QString& variantId);
    // The name of the bucket's thing for stock messages.
    QString _label(const StockKey& key);
    static StockKey _keyOf(const Row& move);
    // Writes a document's journal lines; an unbalanced set is refused with
    // an internal error and nothing is written. Lines of amount 0 are skipped.
    void _journal(const QString& date, const QString& source, const QString& sourceId,
                  const QString& docNo, const QList<PostingLine>& lines);
    // The right to post: add for a new document, edit when posting again
    // under a saved number.
    void _allow(const QString& module, const std::optional<QString>& docNo);

    // ---- sales, till, payments, voids
    struct CreditSaleArgs {
        QString customerId{};
        QString date{};
        qint64 discount = 0;  // the bill discount in paisa
        std::optional<QString> docNo{};
        bool isReturn = false;
        QList<SaleLine> lines{};
        QString locationId{};  // sold from, or returned into
        std::optional<QString> notes{};
    };
    struct PosSaleArgs {
        std::optional<QString> customerName{};  // the walk-in customer
        std::optional<QString> customerPhone{};
        QString date{};
        qint64 discount = 0;  // the bill discount in paisa
        QList<SaleLine> lines{};  // qty < 0: a piece brought back
        QString locationId{};
        QList<Pay> pays{};
        qint64 tendered = 0;  // cash handed over; 0 when none was counted
    };
    // What the shared body of a sale wrote and found.
    struct SaleBody {
        qint64 cost = 0;      // stock value out minus stock value taken back
        qint64 returned = 0;  // amount of the pieces taken back, positive
        std::function<void()> save;  // inserts the sale_lines rows in line order
        qint64 sold = 0;      // amount of the pieces sold
    };
    struct PaymentArgs {
        qint64 advanceDeducted = 0;  // wages payments only
        qint64 amount = 0;
        QString date{};
        std::optional<QString> docNo{};
        bool bank = false;  // through 1010 Bank instead of 1000 Cash
        QString kind{};     // a kind of paymentKinds()
        std::optional<QString> notes{};
        std::optional<QString> party{};  // none for the owner kinds
    };
    struct SalaryArgs {
        qint64 amount = 0;
        QString date{};
        std::optional<QString> docNo{};
        QString month{};  // yyyy-MM
        QString staffId{};
    };
    struct OpeningBalanceArgs {
        QString account{};  // 1000, 1010, 1100, 1300, 2000 or 2100
        qint64 amount = 0;  // signed; < 0 stands on the opposite side
        QString date{};
        std::optional<QString> docNo{};
        std::optional<QString> party{};
    };
    // One kind of money document: its right, number prefix, account, the
    // payments column of its party (none for the owner kinds) and its sign
    // (+1 money comes in, -1 it goes out).
    struct PaymentKind {
        QString kind, module, prefix, account;
        std::optional<QString> partyColumn;
        int sign;
    };
    static const QList<PaymentKind>& paymentKinds();
    // The posting function of an edit: given the saved number, it posts the
    // document again and returns the new id (with none it posts a new one).
    using Repost = std::function<QString(const std::optional<QString>& docNo)>;

    // Credit sale or sale return; returns the new sales row's id.
    QString creditSale(const CreditSaleArgs& a);
    // A counter bill into this PC's open till; returns the new sales row's id.
    QString posSale(const PosSaleArgs& a);
    // The stock moves of a sale's lines (sign -1 for a sale return). Pieces
    // coming back are taken in before any piece goes out.
    SaleBody _saleBody(const QString& saleId, const QString& date, const QList<SaleLine>& lines,
                       qint64 discount, const QString& locationId, int sign = 1);

    // The open till of this PC, or none.
    OptRow currentShift();
    // Opening cash plus the cash parts of the shift's live counter bills.
    qint64 expectedCash(const Row& shift);
    QString openTill(const QString& date, qint64 openingCash);
    // Closes this PC's till; returns counted minus expected cash.
    qint64 closeTill(const QString& date, qint64 counted,
                     const std::optional<QString>& notes = std::nullopt);
    // Unfinished counter bills kept on this PC only.
    void holdBill(const QString& title, const QVariantMap& data);
    Rows heldBills();  // newest first
    void removeHeldBill(const QString& id);

    // Money documents; each returns the new row's id.
    QString payment(const PaymentArgs& a);
    QString salary(const SalaryArgs& a);
    QString openingBalance(const OpeningBalanceArgs& a);

    // Withdraws a saved document with its stock moves and journal lines.
    void voidDoc(const QString& table, const QString& id);
    // Voids the saved document and posts it again under its number, keeping
    // its first creation time; returns the new id.
    QString edit(const QString& table, const QString& id, const Repost& post);
    // The permission module of a saved document row.
    QString _moduleOf(const QString& table, const Row& row);
    // The void with its checks; joins the caller's transaction.
    void _void(const QString& table, const QString& id, const Row& row);

private:
    QString _production(const QString& stage, const ProductionArgs& a);
    QString unitOrThrow();

private:
    AppDb& db_;
};
