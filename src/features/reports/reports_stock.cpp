// The material, purchase and stock reports: purchases, material used,
// supplier balances, the supplier ledger, the stock report, stock in / out
// and stock transfers.
#include "report_catalogue.h"

#include "core/app.h"
#include "data/reports.h"

namespace rep {

namespace {

// In this file's own queries the key repeats a column alias, or a name put on the rows afterwards
// such as "rate", so a change on one side has to be made on the other too.
DocCol col(const char* key, const char* label, C kind) {
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

// The sign of a purchase document: a return counts as -1 and other kinds as 1, so a return with a
// total of 200 adds -200 to a net sum. The text names the column d.kind, so a query that uses it
// must give the purchases table the alias d.
const QString kFactor = QStringLiteral("CASE d.kind WHEN 'return' THEN -1 ELSE 1 END");

// Rows with their quantities rounded to three decimals.
Rows rounded(Rows rows, std::initializer_list<const char*> keys) {
    // The rows came in by value, so these writes change this function's own copy and the caller's
    // rows keep their figures.
    for (Row& r : rows)
        for (const char* k : keys) {
            const QString key = QString::fromUtf8(k);
            r.set(key, q3(r.real(key)));
        }
    return rows;
}

// Stock rows as listed: empty buckets dropped unless at their alert level,
// each with its cost rate and the alert text.
Rows rated(const Rows& rows) {
    Rows out;
    // The row is copied on purpose: the source rows are const, and the copy gets the two extra
    // keys before it goes to the output.
    for (Row r : rows) {
        const double qty = r.real(QStringLiteral("qty"));
        const bool low = r.integer(QStringLiteral("is_low")) == 1;
        // A row with qty 0 and is_low 1 stays, so that a material or item that has run out still
        // shows its alert. The same row with is_low 0 is dropped. A negative quantity is not equal
        // to 0 and is listed in either case.
        if (qty == 0 && !low) continue;
        // The rate is worked out from the value and quantity of this one row, so it always agrees
        // with the two figures printed beside it.
        r.set(QStringLiteral("rate"), perUnit(r.integer(QStringLiteral("value")), qty));
        r.set(QStringLiteral("low"), low ? QStringLiteral("LOW") : QString());
        out << r;
    }
    return out;
}

}  // namespace

// The choice picks one of three layouts: totals per supplier, totals per material and color, or
// the plain list of documents. Without a choice, or with one that is not matched below, the list
// is what comes out.
RepData purchases(App& app, const RepArgs& a) {
    const QString choice = a.choice.value_or(QStringLiteral("list"));
    // The order of these values follows the three question marks in the shared WHERE text: unit,
    // From, To. All three queries bind the same list, so a new placeholder in one of them needs
    // its own arguments.
    const Args args{app.db().unitId(), a.from, a.to};
    // The text starts with a space because it is glued straight onto the end of a FROM clause.
    // Both dates are inclusive and void documents are left out.
    const QString where = QStringLiteral(
        " WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? AND d.is_void = 0");
    if (choice == QLatin1String("supplier")) {
        // Purchases without a supplier come through the LEFT JOIN with a null name and are
        // gathered under "Cash Market". Grouping is by that label and not by supplier id, so
        // suppliers with the same name share one line. Credit 1000, cash 300 and returns 200 give
        // a net of 1100, while the Returns column itself shows a positive 200.
        const Rows rows = app.db().query(
            QStringLiteral("SELECT COALESCE(k.name, 'Cash Market') AS label, "
                           "SUM(CASE d.kind WHEN 'credit' THEN d.total ELSE 0 END) AS credit, "
                           "SUM(CASE d.kind WHEN 'cash' THEN d.total ELSE 0 END) AS cash, "
                           "SUM(CASE d.kind WHEN 'return' THEN d.total ELSE 0 END) AS ret, "
                           "SUM(") + kFactor + QStringLiteral(" * d.total) AS net "
                           "FROM purchases d LEFT JOIN suppliers k ON k.id = d.supplier_id") +
                where + QStringLiteral(" GROUP BY label ORDER BY label"),
            args);
        return RepData::one({col("label", "Supplier", C::text), col("credit", "Credit", C::money),
                             col("cash", "Cash", C::money), col("ret", "Returns", C::money),
                             col("net", "Net", C::money)},
                            rows);
    }
    if (choice == QLatin1String("material")) {
        // Quantity and amount carry the same sign factor, so returns lower both. Buying 10 for
        // 1000 and returning 2 for 200 leaves a quantity of 8 and an amount of 800. Colors are
        // joined with LEFT JOIN so that lines without a color are kept.
        Rows rows = app.db().query(
            QStringLiteral("SELECT m.name AS material, c.name AS color, m.uom, "
                           "ROUND(SUM(") + kFactor + QStringLiteral(" * l.qty), 3) AS qty, SUM(") + kFactor +
                QStringLiteral(" * l.amount) AS amount "
                               "FROM purchases d JOIN purchase_lines l ON l.doc_id = d.id "
                               "JOIN materials m ON m.id = l.material_id LEFT JOIN colors c ON c.id = l.color_id") +
                where + QStringLiteral(" GROUP BY m.id, m.name, c.name, m.uom ORDER BY lower(m.name), c.name"),
            args);
        // The average is taken from the summed amount and quantity and not from the rates of
        // single lines, so large purchases weigh more than small ones. With the net figures 800
        // and 8 it stands for 100 per unit.
        for (Row& r : rows)
            r.set(QStringLiteral("rate"), perUnit(r.integer(QStringLiteral("amount")), r.real(QStringLiteral("qty"))));
        return RepData::one({col("material", "Material", C::text), col("color", "Color", C::text),
                             col("uom", "Unit", C::text), col("qty", "Qty", C::num),
                             col("rate", "Average Rate", C::rate), col("amount", "Amount", C::money)},
                            rows);
    }
    // Here amount is the signed total, so a return of 200 is listed as -200 and the column adds up
    // to the net purchases. Documents of the same day follow the order in which they were created.
    const Rows rows = app.db().query(
        QStringLiteral("SELECT d.*, COALESCE(k.name, 'Cash Market') AS party, ") + kFactor +
            QStringLiteral(" * d.total AS amount, CASE d.kind WHEN 'credit' THEN 'Credit' WHEN 'cash' THEN 'Cash' "
                           "ELSE 'Return' END AS kind_name "
                           "FROM purchases d LEFT JOIN suppliers k ON k.id = d.supplier_id") +
            where + QStringLiteral(" ORDER BY d.doc_date, d.created_at"),
        args);
    return RepData::one({col("doc_date", "Date", C::date), col("doc_no", "No", C::text),
                         col("party", "Supplier", C::text), col("kind_name", "Type", C::text),
                         col("bill_no", "Bill No", C::text), col("amount", "Amount", C::money)},
                        rows);
}

RepData materialUsed(App& app, const RepArgs& a) {
    // Production lines of the cutting and stitching stages are added together, one row per
    // material and color. The id is part of the grouping, so two materials with the same name stay
    // apart.
    Rows rows = app.db().query(
        QStringLiteral("SELECT m.name AS material, c.name AS color, m.uom, SUM(l.recipe_qty) AS recipe, "
                       "SUM(l.used_qty) AS used, SUM(l.value) AS value "
                       "FROM production_docs d JOIN production_materials l ON l.doc_id = d.id "
                       "JOIN materials m ON m.id = l.material_id LEFT JOIN colors c ON c.id = l.color_id "
                       "WHERE d.unit_id = ? AND d.stage IN ('cutting', 'stitching') AND d.doc_date >= ? "
                       "AND d.doc_date <= ? AND d.is_void = 0 "
                       "GROUP BY m.id, m.name, c.name, m.uom ORDER BY lower(m.name), c.name"),
        {app.db().unitId(), a.from, a.to});
    for (Row& r : rows) {
        // Both sums are rounded before the difference is taken, so that Extra Used agrees with the
        // two figures printed next to it.
        const double recipe = q3(r.real(QStringLiteral("recipe")));
        const double used = q3(r.real(QStringLiteral("used")));
        const qint64 value = r.integer(QStringLiteral("value"));
        r.set(QStringLiteral("recipe"), recipe);
        r.set(QStringLiteral("used"), used);
        r.remove(QStringLiteral("value"));
        // The difference is rounded once more because subtracting two rounded doubles can leave a
        // tiny remainder: 1.1 - 1.0 is not exactly 0.1. It is negative when less was used than the
        // recipe asks for, so a recipe of 12.5 and a use of 12 give -0.5.
        r.set(QStringLiteral("extra"), q3(used - recipe));
        r.set(QStringLiteral("value"), value);
    }
    return RepData::one({col("material", "Material", C::text), col("color", "Color", C::text),
                         col("uom", "Unit", C::text), col("recipe", "By Recipe", C::num), col("used", "Used", C::num),
                         col("extra", "Extra Used", C::num), col("value", "Value", C::money)},
                        rows);
}

// A balance as at the To date: the From date is not used, since older unpaid bills still count.
// Credits minus debits make the amount owed, so credits of 5000 and debits of 3500 show 1500.
// Suppliers whose two sides are equal are left out. One with more debits than credits is listed
// with a negative amount, at the end, because the largest balance comes first.
RepData payables(App& app, const RepArgs& a) {
    const Rows rows = app.db().query(
        QStringLiteral("SELECT k.name, k.phone, SUM(j.credit) - SUM(j.debit) AS balance "
                       "FROM journal_lines j JOIN suppliers k ON k.id = j.party_id "
                       "WHERE j.unit_id = ? AND j.account_code = '2000' AND j.doc_date <= ? AND j.is_void = 0 "
                       "GROUP BY k.id, k.name, k.phone HAVING SUM(j.credit) <> SUM(j.debit) "
                       "ORDER BY balance DESC"),
        {app.db().unitId(), a.to});
    return RepData::one({col("name", "Supplier", C::text), col("phone", "Phone", C::text),
                         col("balance", "We Owe", C::money)},
                        rows);
}

// One account code is enough here, while the worker ledger hands the same helper two.
RepData supplierLedger(App& app, const RepArgs& a) { return _ledger(app, a, QStringLiteral("2000")); }

// Neither date of the arguments is used; the rows come from the stock queries of app.reports().
// Both branches pass them through rated(), so the rules for empty rows and alerts are the same for
// materials and goods.
RepData stockValue(App& app, const RepArgs& a) {
    const QString choice = a.choice.value_or(QStringLiteral("ready"));
    if (choice == QLatin1String("material")) {
        return RepData::one({col("material", "Material", C::text), col("color", "Color", C::text),
                             col("uom", "Unit", C::text), col("low", "Alert", C::text), col("qty", "Qty", C::num),
                             col("rate", "Cost Rate", C::rate), col("value", "Value", C::money)},
                            rated(app.reports().materialStock()));
    }
    QList<DocCol> cols{col("item", "Item", C::text), col("category", "Category", C::text),
                       col("color", "Color", C::text), col("size", "Size", C::text)};
    // The location column belongs to ready goods alone. It is added between the fixed columns and
    // the figures, which is why the list is built in steps.
    if (choice == QLatin1String("ready")) cols << col("location", "Location", C::text);
    cols << col("qty", "Qty", C::qty) << col("rate", "Cost Rate", C::rate) << col("value", "Value", C::money);
    // The choice goes on unchanged as the kind of goods stock, together with the party argument,
    // so a choice other than "material" ends up in goodsStock().
    return RepData::one(cols, rated(app.reports().goodsStock(choice, a.party)));
}

RepData stockMoves(App& app, const RepArgs& a) {
    const QString stock = a.choice.value_or(QStringLiteral("ready"));
    const bool material = stock == QLatin1String("material");
    // ?1 From, ?2 To, ?3 the stock kind, ?4 the unit.
    const QString sums = QStringLiteral(
        "ROUND(COALESCE(SUM(CASE WHEN x.doc_date < ?1 THEN x.qty END), 0), 3) AS opening, "
        "ROUND(COALESCE(SUM(CASE WHEN x.doc_date >= ?1 AND x.qty > 0 THEN x.qty END), 0), 3) AS q_in, "
        "ROUND(-COALESCE(SUM(CASE WHEN x.doc_date >= ?1 AND x.qty < 0 THEN x.qty END), 0), 3) AS q_out, "
        "ROUND(COALESCE(SUM(x.qty), 0), 3) AS closing");
    // Moves made by transfers are left out, so shifting stock between locations counts neither as
    // In nor as Out. Both queries share this text, which is why each must supply item, color and
    // sort. The HAVING test looks at the movement as well as the opening, so a bucket with 5 in
    // and 5 out stays although it closes at 0.
    const QString where = QStringLiteral(
        " WHERE x.unit_id = ?4 AND x.stock = ?3 AND x.source <> 'transfers' AND x.doc_date <= ?2 "
        "AND x.is_void = 0 GROUP BY x.material_id, x.color_id, x.variant_id "
        "HAVING opening <> 0 OR q_in <> 0 OR q_out <> 0 ORDER BY lower(item), lower(color), sort");
    // Materials have no sizes, so their query supplies a constant 0 as sort to satisfy the shared
    // ORDER BY. Their color is optional and needs the LEFT JOIN, whereas goods reach item, color
    // and size through their variant.
    const QString sql =
        material ? QStringLiteral("SELECT m.uom, m.name AS item, c.name AS color, 0 AS sort, ") + sums +
                       QStringLiteral(" FROM stock_moves x JOIN materials m ON m.id = x.material_id "
                                      "LEFT JOIN colors c ON c.id = x.color_id") + where
                 : QStringLiteral("SELECT i.name AS item, c.name AS color, s.name AS size, s.sort_order AS sort, ") +
                       sums +
                       QStringLiteral(" FROM stock_moves x JOIN variants v ON v.id = x.variant_id "
                                      "JOIN items i ON i.id = v.item_id JOIN colors c ON c.id = v.color_id "
                                      "JOIN sizes s ON s.id = v.size_id") + where;
    // The list order gives the numbers: From is ?1, To is ?2, the stock kind is ?3 and the unit is
    // ?4. Numbered placeholders let the From date be used several times while it is bound once.
    const Rows rows = app.db().query(sql, {a.from, a.to, stock, app.db().unitId()});
    const C kind = material ? C::num : C::qty;
    QList<DocCol> cols;
    if (material)
        cols << col("item", "Material", C::text) << col("color", "Color", C::text) << col("uom", "Unit", C::text);
    else
        cols << col("item", "Item", C::text) << col("color", "Color", C::text) << col("size", "Size", C::text);
    cols << col("opening", "Opening", kind) << col("q_in", "In", kind) << col("q_out", "Out", kind)
         << col("closing", "Closing", kind);
    RepData d = RepData::one(cols, rounded(rows, {"opening", "q_in", "q_out", "closing"}));
    // Materials are counted in different units, so a sum over the rows would mean nothing. Goods
    // are all counted in pieces and keep the setting that RepData::one() gave them.
    if (material) d.sections.first().totalRow = false;
    return d;
}

RepData transfers(App& app, const RepArgs& a) {
    // The result has one row per transfer line, so the date and number repeat when a document
    // moves several variants. The locations table is joined twice under two aliases, once for the
    // sending and once for the receiving side.
    const Rows rows = app.db().query(
        QStringLiteral("SELECT d.doc_date, d.doc_no, fa.name AS from_name, tb.name AS to_name, i.name AS item, "
                       "c.name AS color, s.name AS size, l.qty "
                       "FROM transfers d JOIN transfer_lines l ON l.doc_id = d.id "
                       "JOIN locations fa ON fa.id = d.from_location_id JOIN locations tb ON tb.id = d.to_location_id "
                       "JOIN variants v ON v.id = l.variant_id JOIN items i ON i.id = v.item_id "
                       "JOIN colors c ON c.id = v.color_id JOIN sizes s ON s.id = v.size_id "
                       "WHERE d.unit_id = ? AND d.doc_date >= ? AND d.doc_date <= ? AND d.is_void = 0 "
                       "ORDER BY d.doc_date, d.created_at, lower(i.name), s.sort_order"),
        {app.db().unitId(), a.from, a.to});
    return RepData::one({col("doc_date", "Date", C::date), col("doc_no", "No", C::text),
                         col("from_name", "From", C::text), col("to_name", "To", C::text),
                         col("item", "Item", C::text), col("color", "Color", C::text), col("size", "Size", C::text),
                         col("qty", "Pcs", C::qty)},
                        rows);
}

}  // namespace rep
