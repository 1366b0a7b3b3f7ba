// Writes of master data: master rows, item variants and recipes.
#include "factory.h"
#include "numbers.h"
#include "schema.h"
#include "validation.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace {

// The permission module asked for by the writes below, with the action "add", "edit" or "delete".
const QString kDefines = QStringLiteral("DEFINES");

// The table's definition when it is a master table; refuses anything else
// before any of its name reaches SQL text.
const Tbl& masterTable(const QString& table) {
    // The name must be in the fixed list before it is looked up; a listed name without a
    // definition is refused as well.
    const Tbl* t = Factory::masterTables().contains(table) ? findTable(table) : nullptr;
    if (!t) throw AppError("Unknown form: " + table);
    return *t;
}

// Only the table's own columns may be written through a master form; the
// identifier, unit and audit columns are the store's.
void checkColumns(const Tbl& t, const Row& values) {
    // checkValues goes through the table's columns, not the given keys, so a stray key would pass
    // it unseen; it has to be stopped here.
    for (const QString& column : values.keys()) {
        bool own = false;
        for (const Col& c : t.cols)
            if (c.name == column) { own = true; break; }
        if (!own) throw AppError("Unknown field: " + column + " (" + t.name + ").");
    }
}

// Anything but a string counts as blank, a null value and a number included, and so does a string
// of spaces.
bool isBlankName(const QVariant& v) {
    return v.typeId() != QMetaType::QString || v.toString().trimmed().isEmpty();
}

// The label a master form shows for the column, for the sentences below.
QString labelOf(const QString& table, const QString& column) {
    static const QHash<QString, QString> labels{
        {"items.name", "Item Name"},
        {"items.category_id", "Category"},
        {"items.segment", "For"},
        {"items.cutting_rate", "Cutting Rate / pc (Rs)"},
        {"items.stitching_rate", "Stitching Rate / pc (Rs)"},
        {"items.wholesale_price", "Wholesale Price (Rs)"},
        {"items.retail_price", "Retail / POS Price (Rs)"},
        {"materials.name", "Material Name"},
        {"materials.uom", "Unit"},
        {"materials.min_qty", "Low Stock Alert Qty"},
        {"materials.has_color", "Color wise stock"},
        {"sizes.sort_order", "Sort Order"},
        {"customers.credit_limit", "Credit Limit (Rs)"},
        {"staff.kind", "Type"},
        {"staff.work", "Work"},
        {"staff.pay_cycle", "Paid"},
        {"staff.monthly_salary", "Monthly Salary (Rs)"},
        {"staff.earns_wages", "Earns wages"},
        {"staff.cnic", "CNIC"},
        {"locations.kind", "Type"},
    };
    static const QHash<QString, QString> common{
        {"name", "Name"}, {"phone", "Phone"}, {"address", "Address"}, {"is_active", "Active"}};
    // The label for "table.column" wins, then the common one for the column, then the bare column
    // name. So items.name gives "Item Name", while colors.name falls through to "Name".
    const auto it = labels.constFind(table + '.' + column);
    if (it != labels.cend()) return *it;
    return common.value(column, column);
}

// ULongLong is left out because toLongLong cannot hold its upper half; callers treat that type on
// its own. Bool is included, so true can stand for 1.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The whole number a value holds, when it is one no larger than the amount ceiling:
// an integer type, or a double without a fraction (as a row read back may
// hold); never a text.
std::optional<qint64> wholeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::ULongLong) {
        // Compared while still unsigned: after the cast a huge value could turn negative and slip
        // under the ceiling.
        if (v.toULongLong() > quint64(limits::kMaxAmount)) return std::nullopt;
        return qint64(v.toULongLong());
    }
    // Returned without a ceiling, so the caller tests the range.
    if (isInteger(v)) return v.toLongLong();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // Infinity equals its own trunc, so it needs the finite test, and the ceiling keeps the
        // cast below within what a qint64 holds. 3.0 gives 3, while 3.5 gives nothing.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > double(limits::kMaxAmount))
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

// Each value against its column as the catalogue describes it, so that no
// value reaches a CHECK, NOT NULL or foreign key of the table: the kind of
// value, the ceilings, the column's own check and the row it refers to.
// A new row must also carry every column that has neither a value nor a
// default. `name` has its own rule, checked before.
void checkValues(AppDb& db, const Tbl& t, const Row& values, bool isNew) {
    // Walks the columns rather than the values, so that a required column left out of a new row is
    // noticed too.
    for (const Col& c : t.cols) {
        const bool given = values.contains(c.name);
        if (c.name == QLatin1String("name")) continue;
        const QString label = labelOf(t.name, c.name);
        const QVariant v = values.value(c.name);
        if (!given || v.isNull()) {
            // For a column that may not be null, an explicit null is refused even when there is a
            // default, since a default fills in only for a column left out. A column missing from
            // an edit passes, and so does one missing from a new row if it has a default.
            if (!c.nullable && (given || (isNew && !c.def))) throw AppError(label + " is required.");
            continue;
        }
        // The kind of integer is read from the exact text of its check: "price >= 0" on a column
        // price makes it an amount, "price IN (0,1)" a switch. Any other wording falls to the
        // plain whole number range, and its check is run further down.
        const bool money = c.type == T::integer && c.check == c.name + " >= 0";
        const bool flag = c.type == T::integer && c.check == c.name + " IN (0,1)";
        switch (c.type) {
        case T::integer: {
            const auto n = wholeOf(v);
            if (money) {
                if (!n || *n < 0 || *n > limits::kMaxAmount)
                    throw AppError(label + " must be an amount from 0 to 1,000,000,000.");
            } else if (flag) {
                if (!n || (*n != 0 && *n != 1)) throw AppError(label + " must be on or off.");
            } else if (!n || *n < -limits::kMaxQty || *n > limits::kMaxQty) {
                // A plain whole number may be negative, unlike an amount.
                throw AppError(label + " must be a whole number up to 1,000,000,000.");
            }
            break;
        }
        case T::qty: {
            const bool number = isInteger(v) || v.typeId() == QMetaType::ULongLong ||
                                v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
            const double q = v.toDouble();
            // Written as !(q >= 0) so that NaN, for which every comparison is false, is refused
            // too.
            if (!number || !(q >= 0) || !limits::isQty(q))
                throw AppError(label + " must be a quantity from 0 to 1,000,000,000.");
            break;
        }
        case T::text:
        case T::date:
        case T::ts:
            if (v.typeId() != QMetaType::QString) throw AppError(label + " must be text.");
            if (c.type == T::date) limits::checkDate(v.toString());
            break;
        }
        // The column's own check (one of a list of words, and the like),
        // run on the value alone; a check that cannot decide passes, as in
        // the table.
        if (c.check && !money && !flag &&
            db.intOf("SELECT NOT (" + *c.check + ") FROM (SELECT ? AS " + c.name + ")", {v}) == 1)
            throw AppError(label + " is not valid.");
        // Nulls have left the loop turn above, so a nullable reference can be cleared without a
        // row to point at.
        if (c.references && !db.first("SELECT 1 FROM " + *c.references + " WHERE id = ?", {v}))
            throw AppError(label + " is not valid.");
    }
}

}  // namespace

const QStringList& Factory::masterTables() {
    static const QStringList list{"suppliers", "customers", "staff",     "machines",
                                  "colors",    "sizes",     "categories", "materials",
                                  "items",     "locations", "expense_heads", "units"};
    return list;
}

// Adds a row when there is no id, otherwise changes the given columns of that row; returns the
// row's id either way. The checks come before the write.
QString Factory::saveMaster(const QString& table, const Row& values,
                            const std::optional<QString>& id) {
    const Tbl& t = masterTable(table);
    checkColumns(t, values);
    return db_.tx([&]() -> QString {
        db_.require(kDefines, id ? "edit" : "add");
        // A new row must have a name. An edit may leave the name out, but may not blank it.
        if ((!id || values.contains("name")) && isBlankName(values.value("name")))
            throw AppError("Enter the name.");

        // Units can still be edited through this method; only adding one is refused.
        if (!id && table == "units") throw AppError("A new unit cannot be created here.");
        checkValues(db_, t, values, !id);

        if (!id) {
            Row row = values;
            // A sort order of 0 or none puts the size last: after 1, 2 and 5 it gets 6.
            if (table == "sizes" && row.value("sort_order").toLongLong() == 0)
                row.set("sort_order", db_.intOf("SELECT MAX(sort_order) FROM sizes") + 1);
            return db_.insert(table, row);
        }

        // Only a change of kind or a switch to inactive is refused here. A form that sends back
        // "godam" and 1 unchanged passes, as does a new name for the main godam.
        if (table == "locations" && *id == db_.godamId()) {
            const bool kindChanged =
                values.contains("kind") && values.value("kind").toString() != "godam";
            const bool deactivated =
                values.contains("is_active") && values.value("is_active").toLongLong() == 0;
            if (kindChanged || deactivated)
                throw AppError("The main godam cannot be deactivated or changed.");
        }
        if (table == "materials" && values.contains("has_color")) {
            const Row stored = db_.get("materials", *id);
            // Sending back the stored setting is allowed; only a real change looks for stock
            // moves. One move that is not void is enough to refuse, even if the stock is back at
            // zero, as after 50 in and 50 out.
            if (values.value("has_color").toLongLong() != stored.integer("has_color") &&
                db_.first("SELECT 1 FROM stock_moves WHERE material_id = ? AND is_void = 0 LIMIT 1",
                          {*id}))
                throw AppError(
                    "This material already has stock, so its color setting cannot be changed.");
        }
        db_.update(table, *id, values);
        return *id;
    });
}

void Factory::deactivateMaster(const QString& table, const QString& id) {
    // Called for its refusal alone, before the name goes any further.
    masterTable(table);
    db_.tx([&] {
        db_.require(kDefines, "delete");
        if (table == "units" || (table == "locations" && id == db_.godamId()))
            throw AppError("This cannot be deactivated.");
        // The row stays in its table, so rows that refer to it still find it.
        db_.update(table, id, Row{{"is_active", qint64(0)}});
    });
}

// Returns the variant of this item, size and color, creating it if there is none. An existing one
// is returned as it stands, active or not, and needs no permission unless a barcode is given.
QString Factory::variant(const QString& itemId, const QString& sizeId, const QString& colorId,
                         const std::optional<QString>& barcode) {
    return db_.tx([&]() -> QString {
        const OptRow found = db_.first(
            "SELECT id FROM variants WHERE item_id = ? AND size_id = ? AND color_id = ? LIMIT 1",
            {itemId, sizeId, colorId});
        if (found) {
            const QString vid = found->text("id");
            if (barcode) {
                db_.require(kDefines, "edit");
                // A given barcode replaces the stored one; without one the stored barcode is left
                // alone.
                db_.update("variants", vid, Row{{"barcode", *barcode}});
            }
            return vid;
        }
        db_.require(kDefines, "add");
        return db_.insert("variants",
                          Row{{"item_id", itemId},
                              {"size_id", sizeId},
                              {"color_id", colorId},
                              {"barcode", barcode ? *barcode : db_.nextBarcode()}});
    });
}

// Brings the item's active variants in line with the wanted list: missing pairs are added,
// inactive ones switched on again, the rest switched off. Each permission is asked for where a
// change is due, so an unchanged list needs none.
void Factory::setVariants(const QString& itemId, const QList<ColorSize>& wanted) {
    db_.tx([&] {
        struct Known {
            QString id;
            QString color;
            QString size;
            bool active;
        };
        QList<Known> known;
        QHash<QString, qsizetype> byPair;  // "color\nsize" -> index into known
        // The line break keeps the two ids apart: "ab" with "c" and "a" with "bc" would otherwise
        // give the same key.
        auto key = [](const QString& color, const QString& size) { return color + '\n' + size; };
        for (const Row& r : db_.query("SELECT id, color_id, size_id, is_active FROM variants "
                                      "WHERE item_id = ? ORDER BY created_at, rowid",
                                      {itemId})) {
            // The size before the append is the index the row is about to get. If a pair is stored
            // twice, the later row takes its place in the map.
            byPair.insert(key(r.text("color_id"), r.text("size_id")), known.size());
            known.append({r.text("id"), r.text("color_id"), r.text("size_id"),
                          r.integer("is_active") == 1});
        }
        // Variants added below go past this count, so the removal loop looks only at rows that
        // were stored before.
        const qsizetype readCount = known.size();

        QSet<QString> wantedKeys;
        for (const ColorSize& w : wanted) {
            const QString k = key(w.color, w.size);
            wantedKeys.insert(k);
            const auto it = byPair.constFind(k);
            if (it == byPair.cend()) {
                db_.require(kDefines, "add");
                const QString vid = db_.insert("variants", Row{{"item_id", itemId},
                                                               {"size_id", w.size},
                                                               {"color_id", w.color},
                                                               {"barcode", db_.nextBarcode()}});
                // Entered at once, so that a pair listed twice in wanted finds the new variant
                // instead of adding another.
                byPair.insert(k, known.size());
                known.append({vid, w.color, w.size, true});
            } else if (!known[*it].active) {
                db_.require(kDefines, "edit");
                db_.update("variants", known[*it].id, Row{{"is_active", qint64(1)}});
                // Kept in step with the table, or a repeated pair would be switched on a second
                // time.
                known[*it].active = true;
            }
        }

        for (qsizetype i = 0; i < readCount; ++i) {
            const Known& v = known[i];
            if (!v.active || wantedKeys.contains(key(v.color, v.size))) continue;
            db_.require(kDefines, "edit");
            // Any row other than zero blocks the removal, a negative one included; 5 in one row
            // and -5 in another do not cancel out.
            if (db_.first("SELECT 1 FROM v_stock WHERE variant_id = ? AND qty <> 0 LIMIT 1",
                          {v.id})) {
                const QString size = db_.scalar("SELECT name FROM sizes WHERE id = ?", {v.size}).toString();
                const QString color = db_.scalar("SELECT name FROM colors WHERE id = ?", {v.color}).toString();
                throw AppError(size + " " + color + " is in stock and cannot be removed.");
            }
            // Switched off rather than deleted, so the same row and barcode come back if the pair
            // is wanted again.
            db_.update("variants", v.id, Row{{"is_active", qint64(0)}});
        }
    });
}

// Replaces the recipe as a whole: the active lines are switched off and the given ones inserted as
// new rows. An empty list leaves the item without active lines. A bad line is found only after the
// old ones are off, so all of it must stay in one transaction.
void Factory::saveRecipe(const QString& itemId, const Rows& lines) {
    db_.tx([&] {
        const Rows old = db_.query(
            "SELECT id FROM recipe_lines WHERE item_id = ? AND is_active = 1", {itemId});
        // The old lines are read first because they decide which permission applies.
        db_.require(kDefines, old.isEmpty() ? "add" : "edit");
        for (const Row& r : old)
            db_.update("recipe_lines", r.text("id"), Row{{"is_active", qint64(0)}});

        for (const Row& line : lines) {
            // Passed through q3 before the test, so the number checked is the number stored; a
            // quantity that comes out as 0 is refused.
            const double qty = q3(line.value("qty_per_pc").toDouble());
            if (!(qty > 0) || !limits::isQty(qty)) throw AppError("Enter the quantity in the recipe.");
            const Row material = db_.get("materials", line.text("material_id"));
            Row row{{"item_id", itemId}, {"material_id", material.text("id")}};
            // Without a stage the column's own default applies.
            if (!line.isNull("stage")) {
                if (line.text("stage") != "cutting" && line.text("stage") != "stitching")
                    throw AppError("Recipe stage is not valid.");
                row.set("stage", line.text("stage"));
            }
            row.set("size_id", line.isNull("size_id") ? QVariant() : QVariant(line.text("size_id")));
            // A color given for a material without color wise stock is dropped without an error
            // and stored as null.
            row.set("color_id", material.integer("has_color") == 1 && !line.isNull("color_id")
                                    ? QVariant(line.text("color_id"))
                                    : QVariant());
            row.set("qty_per_pc", qty);
            db_.insert("recipe_lines", row);
        }
    });
}
