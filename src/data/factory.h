#pragma once
#include "app_db.h"
#include "posting_types.h"

#include <QList>
#include <QString>
#include <optional>

// A wanted pair of an item's variant grid.
struct ColorSize {
    QString color;
    QString size;
    bool operator==(const ColorSize& o) const { return color == o.color && size == o.size; }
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

private:
    QString _production(const QString& stage, const QString& prefix, const ProductionArgs& a);
    QString unitOrThrow();

private:
    AppDb& db_;
};
