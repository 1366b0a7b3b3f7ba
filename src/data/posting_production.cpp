// Production: the material that lines need by their recipes, and the
// cutting and stitching postings.
#include "factory.h"

#include "accounts.h"
#include "clock.h"
#include "document_kinds.h"
#include "numbers.h"
#include "validation.h"

#include <cmath>

namespace {

QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }

// Null maps to no value rather than to an empty string, so two recipe rows without a colour
// compare as equal in materialNeed().
std::optional<QString> optText(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

// A linear search keeps the need a plain list in order of first appearance, and _production()
// issues materials in that order. The result is -1 when the key is not there.
qsizetype indexOf(const MaterialNeed& need, const MaterialKey& key) {
    for (qsizetype i = 0; i < need.size(); ++i)
        if (need[i].first == key) return i;
    return -1;
}

// Shares of a value over the lines by their need: each line floor(V x n / N),
// the last line with a need whatever is left, so the shares add up to V.
QList<qint64> spread(qint64 value, const QList<double>& perLine) {
    // A value of 100 over needs 1, 1, 1 gives 33, 33 and 34. The result always has one share per
    // line, with 0 for lines without a need, so callers can add it up by index.
    QList<qint64> shares(perLine.size(), 0);
    double total = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < perLine.size(); ++i) {
        total += perLine[i];
        if (perLine[i] > 0) last = i;
    }
    // Without a positive need there is no line to take the remainder, and the total could be 0, so
    // the division below must not be reached.
    if (last < 0) return shares;
    qint64 rest = value;
    for (qsizetype i = 0; i < perLine.size(); ++i) {
        if (!(perLine[i] > 0)) continue;
        if (i == last) {
            shares[i] = rest;
            break;
        }
        // Rounding down keeps the earlier shares from using up more than the value, which leaves
        // the remainder for the last line.
        shares[i] = static_cast<qint64>(std::floor(double(value) * perLine[i] / total));
        rest -= shares[i];
    }
    return shares;
}

}  // namespace

// With keep_ set, a row read once is served from memory until clear(), so later changes in the
// database are not seen before then. With keep_ off, every call reads again. recipe() and
// itemName() work the same way.
Row RecipeReads::variant(const QString& id) {
    if (keep_)
        if (const auto it = variants_.constFind(id); it != variants_.constEnd()) return *it;
    Row r = db_.get(QStringLiteral("variants"), id);
    if (keep_) variants_.insert(id, r);
    return r;
}

Rows RecipeReads::recipe(const QString& itemId, const QString& stage, const QString& sizeId) {
    // The line break keeps the parts apart. Without it, "a" with "bc" and "ab" with "c" would
    // share one entry.
    const QString key = itemId + QLatin1Char('\n') + stage + QLatin1Char('\n') + sizeId;
    if (keep_)
        if (const auto it = recipes_.constFind(key); it != recipes_.constEnd()) return *it;
    // Returns the rows for every size together with those for this size, and leaves it to
    // materialNeed() to drop a general row that a sized one replaces. The fixed order keeps the
    // order of materials stable from call to call.
    Rows rows = db_.query(QStringLiteral("SELECT r.material_id, r.size_id, r.color_id, r.qty_per_pc, m.has_color "
                                         "FROM recipe_lines r JOIN materials m ON m.id = r.material_id "
                                         "WHERE r.item_id = ? AND r.stage = ? AND r.is_active = 1 "
                                         "AND (r.size_id IS NULL OR r.size_id = ?) "
                                         "ORDER BY r.created_at, r.id"),
                          {itemId, stage, sizeId});
    if (keep_) recipes_.insert(key, rows);
    return rows;
}

QString RecipeReads::itemName(const QString& itemId) {
    if (keep_)
        if (const auto it = names_.constFind(itemId); it != names_.constEnd()) return *it;
    const QString name = db_.scalar(QStringLiteral("SELECT name FROM items WHERE id = ?"), {itemId}).toString();
    if (keep_) names_.insert(itemId, name);
    return name;
}

void RecipeReads::clear() {
    variants_.clear();
    recipes_.clear();
    names_.clear();
}

// Uses a reader of its own for this one call, so nothing remembered from earlier calls can affect
// the result.
MaterialNeed Factory::materialNeed(const QString& stage, const QList<WorkLine>& lines) {
    RecipeReads reads(db_);
    return materialNeed(stage, lines, reads);
}

// Returns one entry per material and colour, each holding a quantity for every work line in the
// order of lines. _production() depends on that shape when it spreads a material's value back over
// the lines.
MaterialNeed Factory::materialNeed(const QString& stage, const QList<WorkLine>& lines, RecipeReads& reads) {
    MaterialNeed need;
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Row variant = reads.variant(lines[i].variantId);
        const QString itemId = variant.text(QStringLiteral("item_id"));
        const QString sizeId = variant.text(QStringLiteral("size_id"));
        const Rows rows = reads.recipe(itemId, stage, sizeId);
        // Cutting cannot go ahead without a recipe. Stitching without one simply needs no
        // material.
        if (rows.isEmpty() && stage == QLatin1String("cutting"))
            throw AppError(QStringLiteral("\"") + reads.itemName(itemId) + QStringLiteral("\" has no recipe yet."));
        for (const Row& r : rows) {
            const QString material = r.text(QStringLiteral("material_id"));
            const auto rowColor = optText(r.value(QStringLiteral("color_id")));
            // A row without a size is the general rule, and a row for this size with the same
            // material and recipe colour replaces it rather than adding to it. With 1.5 in general
            // and 1.8 for this size, the need is 1.8 per piece, not 3.3. A general row in another
            // colour still counts.
            if (r.isNull(QStringLiteral("size_id"))) {
                bool replaced = false;
                for (const Row& o : rows)
                    if (!o.isNull(QStringLiteral("size_id")) &&
                        o.text(QStringLiteral("material_id")) == material &&
                        optText(o.value(QStringLiteral("color_id"))) == rowColor) {
                        replaced = true;
                        break;
                    }
                if (replaced) continue;
            }
            // A material without colours never gets one in its key, so its need is not split by
            // colour. For the others the recipe's colour wins, and if the recipe names none the
            // material follows the colour of the variant.
            MaterialKey key{.color = std::nullopt, .material = material};
            if (r.integer(QStringLiteral("has_color")) == 1)
                key.color = rowColor ? rowColor : variant.text(QStringLiteral("color_id"));
            qsizetype k = indexOf(need, key);
            if (k < 0) {
                // Every line gets a slot at once, set to zero, because a material may first appear
                // on a later line and the earlier ones must still be there for spread().
                need.append({key, QList<double>(n, 0.0)});
                k = need.size() - 1;
            }
            // Adds rather than assigns, since several recipe rows can end in the same key for one
            // line. At 0.25 per piece, 40 pieces add 10.
            need[k].second[i] += r.real(QStringLiteral("qty_per_pc")) * double(lines[i].qty);
        }
    }
    return need;
}

QString Factory::cutting(const ProductionArgs& a) {
    return _production(QStringLiteral("cutting"), a);
}

QString Factory::stitching(const ProductionArgs& a) {
    return _production(QStringLiteral("stitching"), a);
}

// Both stages build the cost of each line in the same order: cut pieces taken from stock
// (stitching only), then its share of the materials, then wages. That cost goes with the pieces
// into stock, as "wip" after cutting and as "ready" after stitching. Ten stitched pieces with 1000
// of cut goods, 200 of material and 150 of wages enter ready stock at 1350.
QString Factory::_production(const QString& stage, const ProductionArgs& a) {
    return db_.tx([&] {
        const bool stitch = stage == QLatin1String("stitching");
        const DocKind& kind = docKindFor(QStringLiteral("production_docs"), stage);
        _allow(kind.module, a.docNo);
        const QString enterPieces = QStringLiteral("Enter the number of pieces.");
        if (a.lines.isEmpty()) throw AppError(enterPieces);
        for (const auto& l : a.lines) {
            if (l.qty < 1 || !limits::isPieces(l.qty)) throw AppError(enterPieces);
            // Bundle figures are optional and may be zero. They are only stored, while qty alone
            // drives stock, material and wages.
            for (const auto& n : {l.bundles, l.pcsPerBundle})
                if (n && (*n < 0 || !limits::isPieces(*n))) throw AppError(enterPieces);
            if (l.rate) {
                limits::checkAmount(*l.rate, QStringLiteral("Piece rate is not valid."));
                limits::amountOf(*l.rate, l.qty);  // the wages of the line
            }
        }
        limits::checkDate(a.date);

        const Row staff = db_.get(QStringLiteral("staff"), a.staffId);
        if (a.machineId) db_.get(QStringLiteral("machines"), *a.machineId);
        // Both conditions must hold. For other staff the rate is 0 whatever the line says, so the
        // document still moves stock but creates no wages.
        const bool earns = staff.text(QStringLiteral("kind")) == QLatin1String("worker") &&
                           staff.integer(QStringLiteral("earns_wages")) == 1;
        const QString godam = db_.godamId();
        const QString id = newId();
        const QString docNo = a.docNo ? *a.docNo : db_.nextDocNo(kind.prefix);
        const QString src = QStringLiteral("production_docs");

        const qsizetype n = a.lines.size();
        QList<qint64> cost(n, 0);
        qint64 cutTotal = 0, materialTotal = 0, wagesTotal = 0;

        if (stitch)
            for (qsizetype i = 0; i < n; ++i) {
                const StockKey key{.location = godam, .stock = QStringLiteral("wip"),
                                   .variant = a.lines[i].variantId};
                // _out returns the value of the pieces it takes, which becomes the starting cost
                // of the line. Lines with the same variant take their pieces one after the other.
                const qint64 taken = _out(key, double(a.lines[i].qty), a.date, src, id);
                cost[i] += taken;
                cutTotal += taken;
            }

        const MaterialNeed need = materialNeed(stage, a.lines);
        // Quantities reported as used may replace a recipe figure but not add a material. The
        // check comes before any material is issued, and the key must match in colour as well.
        for (auto it = a.actualUsed.cbegin(); it != a.actualUsed.cend(); ++it)
            if (indexOf(need, it.key()) < 0)
                throw AppError(QStringLiteral("This material is not in the recipe."));

        QList<Row> materialRows;
        for (const auto& [key, perLine] : need) {
            double recipe = 0;
            for (double q : perLine) recipe += q;
            // A reported quantity wins over the recipe, even when it is 0. Materials with no
            // report are issued as the recipe says.
            const auto given = a.actualUsed.constFind(key);
            const double used = q3(given != a.actualUsed.cend() ? *given : recipe);
            // Written as a negation so that a value that is not a number is refused too, since
            // every comparison with it is false.
            if (!(used >= 0) || !limits::isQty(used) || !limits::isQty(recipe))
                throw AppError(QStringLiteral("Material quantity is wrong."));
            qint64 value = 0;
            // Nothing used means no stock movement and a value of 0. The material row is still
            // written, so the recipe quantity can be compared with the 0 used.
            if (used != 0)
                value = _out(StockKey{.color = key.color, .location = godam,
                                      .material = key.material, .stock = QStringLiteral("material")},
                             used, a.date, src, id);
            // The shares follow the recipe need even if another quantity was used. A value of 900
            // over needs of 2 and 1 charges 600 and 300.
            const QList<qint64> shares = spread(value, perLine);
            for (qsizetype i = 0; i < n; ++i) cost[i] += shares[i];
            materialRows << Row{{QStringLiteral("doc_id"), id},
                                {QStringLiteral("material_id"), key.material},
                                {QStringLiteral("color_id"), opt(key.color)},
                                {QStringLiteral("recipe_qty"), q3(recipe)},
                                {QStringLiteral("used_qty"), used},
                                {QStringLiteral("value"), value}};
            materialTotal += value;
        }

        // The column name is one of two fixed strings, which is why it can be joined into the
        // query below, while the variant id is bound.
        const QString rateColumn = stitch ? QStringLiteral("stitching_rate") : QStringLiteral("cutting_rate");
        QList<Row> lineRows;
        for (qsizetype i = 0; i < n; ++i) {
            const WorkLine& l = a.lines[i];
            qint64 rate = 0;
            if (earns) {
                // A rate on the line wins even when it is 0. Only a missing one falls back to the
                // item's rate for this stage.
                if (l.rate)
                    rate = *l.rate;
                else
                    rate = db_.intOf(QStringLiteral("SELECT i.") + rateColumn +
                                         QStringLiteral(" FROM variants v JOIN items i ON i.id = "
                                                        "v.item_id WHERE v.id = ?"),
                                     {l.variantId});
            }
            // The earlier loop could only check rates given on lines. A rate read from the item
            // meets its limit here.
            const qint64 wages = limits::amountOf(rate, l.qty);
            cost[i] += wages;
            wagesTotal = limits::addAmount(wagesTotal, wages);
            lineRows << Row{{QStringLiteral("doc_id"), id},
                            {QStringLiteral("variant_id"), l.variantId},
                            {QStringLiteral("bundles"), l.bundles ? QVariant(*l.bundles) : QVariant()},
                            {QStringLiteral("pcs_per_bundle"),
                             l.pcsPerBundle ? QVariant(*l.pcsPerBundle) : QVariant()},
                            {QStringLiteral("qty"), l.qty},
                            {QStringLiteral("rate"), rate},
                            {QStringLiteral("wages"), wages},
                            {QStringLiteral("cost"), cost[i]}};
        }

        // The rows were collected first because the header needs the wage and material totals. It
        // goes in before the lines and materials that carry its id.
        db_.insert(src, Row{{QStringLiteral("id"), id},
                            {QStringLiteral("doc_no"), docNo},
                            {QStringLiteral("doc_date"), a.date},
                            {QStringLiteral("notes"), opt(a.notes)},
                            {QStringLiteral("stage"), stage},
                            {QStringLiteral("staff_id"), a.staffId},
                            {QStringLiteral("machine_id"), opt(a.machineId)},
                            {QStringLiteral("wages"), wagesTotal},
                            {QStringLiteral("material_value"), materialTotal}});
        for (qsizetype i = 0; i < n; ++i) {
            db_.insert(QStringLiteral("production_lines"), lineRows[i]);
            _in(StockKey{.location = godam, .stock = stitch ? QStringLiteral("ready") : QStringLiteral("wip"),
                         .variant = a.lines[i].variantId},
                double(a.lines[i].qty), cost[i], a.date, src, id);
        }
        for (const auto& r : materialRows) db_.insert(QStringLiteral("production_materials"), r);

        const QString stockAccount = stitch ? account::kReadyStock : account::kCuttingStock;
        // With the figures above, stitching posts +1350 ready stock, -1000 cutting stock, -200
        // material and -150 wages due, which add up to zero. In cutting, cutTotal is 0 and the
        // first line goes to cutting stock itself. The wages line names the person, so payment()
        // can find what is due.
        _journal(a.date, src, id, docNo,
                 {PostingLine{stockAccount, cutTotal + materialTotal + wagesTotal, std::nullopt},
                  PostingLine{account::kCuttingStock, -cutTotal, std::nullopt},
                  PostingLine{account::kMaterialStock, -materialTotal, std::nullopt},
                  PostingLine{account::kWagesDue, -wagesTotal, a.staffId}});
        return id;
    });
}
