#pragma once
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <tuple>
#include <utility>

// The records that screens build for the posting engine and that the
// engine's stock reads take and give.

// One stock bucket: one stock kind of one thing at one location.
// stock "material": material set, variant none, colour set only for a
// material kept by colour. stock "wip" or "ready": variant set, material
// and colour none.
struct StockKey {
    std::optional<QString> color{};
    QString location{};
    std::optional<QString> material{};
    QString stock{};
    std::optional<QString> variant{};

    bool operator==(const StockKey& o) const {
        return color == o.color && location == o.location && material == o.material &&
               stock == o.stock && variant == o.variant;
    }
};

// One material bucket of a recipe (the colour only for a material kept by
// colour).
struct MaterialKey {
    std::optional<QString> color{};
    QString material{};

    bool operator==(const MaterialKey& o) const {
        return color == o.color && material == o.material;
    }
    bool operator<(const MaterialKey& o) const {
        return std::tie(material, color) < std::tie(o.material, o.color);
    }
};

inline size_t qHash(const MaterialKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.material, k.color.value_or(QString()), k.color.has_value());
}

// One line of a material purchase or purchase return.
struct PurchaseLine {
    QString materialId{};
    std::optional<QString> colorId{};
    double qty = 0;    // in the material's unit; taken to 3 decimals
    qint64 rate = 0;   // paisa per unit
};

// One line of a credit sale, sale return or counter bill.
struct SaleLine {
    QString variantId{};
    qint64 qty = 0;       // pieces; negative for a piece taken back at the counter
    qint64 rate = 0;      // paisa per piece
    qint64 discount = 0;  // paisa per piece
};

// One line of a cutting or stitching document.
struct WorkLine {
    std::optional<qint64> bundles{};
    QString variantId{};
    qint64 qty = 0;  // pieces, at least 1
    std::optional<qint64> pcsPerBundle{};
    std::optional<qint64> rate{};  // paisa per piece; replaces the item's rate
};

// One payment part of a counter bill.
struct Pay {
    QString method{};  // "cash" or "card"
    qint64 amount = 0;  // signed paisa; negative for money paid back
    std::optional<QString> reference{};
};

// One line handed to the journal writer: amount > 0 is a debit, < 0 a credit.
struct PostingLine {
    QString account{};
    qint64 amount = 0;
    std::optional<QString> party{};
};

// Material need of a production entry: one entry per material bucket in the
// order first met, each with the quantity every line needs (one per line).
using MaterialNeed = QList<std::pair<MaterialKey, QList<double>>>;

// The named arguments of the document postings. docNo is none for a new
// document and the saved number when a document is posted again.
struct PurchaseArgs {
    std::optional<QString> bill{};  // the supplier's bill number
    QString date{};
    std::optional<QString> docNo{};
    QString kind{};  // "credit", "cash" or "return"
    QList<PurchaseLine> lines{};
    std::optional<QString> notes{};
    std::optional<QString> supplierId{};
};

struct ProductionArgs {
    QString date{};
    QString staffId{};
    QList<WorkLine> lines{};
    // Quantity actually used where it differs from the recipe.
    QMap<MaterialKey, double> actualUsed{};
    std::optional<QString> machineId{};
    std::optional<QString> notes{};
    std::optional<QString> docNo{};
};

struct AdjustArgs {
    QString stock{};  // "material", "wip" or "ready"
    QString location{};
    std::optional<QString> material{};
    std::optional<QString> color{};
    std::optional<QString> variant{};
    double qty = 0;    // signed: > 0 adds, < 0 removes
    qint64 value = 0;  // paisa: the cost of what is added; unused when removing
    QString reason{};    // "opening", "damage", "count" or "other"
    QString date{};
    std::optional<QString> notes{};
    std::optional<QString> docNo{};
};

struct TransferArgs {
    QString from{};
    QString to{};
    // Variant id -> whole pieces, in the order given.
    QList<QPair<QString, qint64>> pieces{};
    QString date{};
    std::optional<QString> notes{};
    std::optional<QString> docNo{};
};
