// The material, purchase and stock reports: purchases, material used,
// supplier balances, the supplier ledger, the stock report, stock in / out
// and stock transfers.
#include "report_catalogue.h"

#include "core/app.h"
#include "data/accounts.h"
#include "data/reports.h"

namespace rep {

namespace {

DocCol col(const char* key, const char* label, C kind) {
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

// Rows with their quantities rounded to three decimals.
Rows rounded(Rows rows, std::initializer_list<const char*> keys) {
    // The key names are converted once, before the loop, instead of again for each row.
    QStringList names;
    for (const char* k : keys) names << QString::fromUtf8(k);
    for (Row& r : rows)
        for (const QString& key : names) {
            // A double that is already its rounding (the reports give whole
            // thousandths) stays as it is.
            const QVariant v = r.value(key);
            // 1.23456 becomes 1.235 and is written back, while 2.5 is left alone. A value of
            // another type, such as an integer 5, is always written back as a double, so the
            // columns end up with one type.
            const double q = q3(v.toDouble());
            if (v.typeId() != QMetaType::Double || v.toDouble() != q) r.set(key, q);
        }
    return rows;
}

// Stock rows as listed: empty buckets dropped unless at their alert level,
// each with its cost rate and the alert text.
Rows rated(const Rows& rows) {
    Rows out;
    for (Row r : rows) {
        const double qty = r.real(QStringLiteral("qty"));
        const bool low = r.integer(QStringLiteral("is_low")) == 1;
        // A negative quantity passes this test and stays in the list; only an exact zero without
        // an alert is dropped.
        if (qty == 0 && !low) continue;
        // Rows kept for their alert can have a quantity of zero, so perUnit is also called with
        // zero here.
        r.set(QStringLiteral("rate"), perUnit(r.integer(QStringLiteral("value")), qty));
        r.set(QStringLiteral("low"), low ? QStringLiteral("LOW") : QString());
        out << r;
    }
    return out;
}

}  // namespace

RepData purchases(App& app, const RepArgs& a) {
    // Supplier and material give grouped tables; every other choice falls through to the plain
    // list of documents at the end.
    const QString choice = a.choice.value_or(QStringLiteral("list"));
    if (choice == QLatin1String("supplier")) {
        const Rows rows = app.reports().purchasesBySupplier(a.from, a.to);
        return RepData::one({col("label", "Supplier", C::text), col("credit", "Credit", C::money),
                             col("cash", "Cash", C::money), col("ret", "Returns", C::money),
                             col("net", "Net", C::money)},
                            rows);
    }
    if (choice == QLatin1String("material")) {
        Rows rows = app.reports().purchasesByMaterial(a.from, a.to);
        // The rate is taken from the total amount and total quantity, so it is weighted: 10 units
        // at 100 and 30 at 200 make 7000 over 40, which is 175 and not 150.
        for (Row& r : rows)
            r.set(QStringLiteral("rate"), perUnit(r.integer(QStringLiteral("amount")), r.real(QStringLiteral("qty"))));
        return RepData::one({col("material", "Material", C::text), col("color", "Color", C::text),
                             col("uom", "Unit", C::text), col("qty", "Qty", C::num),
                             col("rate", "Average Rate", C::rate), col("amount", "Amount", C::money)},
                            rows);
    }
    const Rows rows = app.reports().purchaseList(a.from, a.to);
    return RepData::one({col("doc_date", "Date", C::date), col("doc_no", "No", C::text),
                         col("party", "Supplier", C::text), col("kind_name", "Type", C::text),
                         col("bill_no", "Bill No", C::text), col("amount", "Amount", C::money)},
                        rows);
}

RepData materialUsed(App& app, const RepArgs& a) {
    Rows rows = app.reports().materialUsed(a.from, a.to);
    for (Row& r : rows) {
        // Both quantities are rounded before they are subtracted, so the extra agrees with the
        // figures shown. 1.0004 and 1.0016 appear as 1 and 1.002 with an extra of 0.002, where the
        // raw difference would round to 0.001.
        const double recipe = q3(r.real(QStringLiteral("recipe")));
        const double used = q3(r.real(QStringLiteral("used")));
        // Must be read before the field is removed below.
        const qint64 value = r.integer(QStringLiteral("value"));
        r.set(QStringLiteral("recipe"), recipe);
        r.set(QStringLiteral("used"), used);
        // The value is taken out and set again after extra, which gives the fields the same order
        // as the columns.
        r.remove(QStringLiteral("value"));
        // Rounded once more because subtracting doubles can leave a tail, as 0.3 less 0.1 does.
        // The result is negative when less was used than the recipe calls for.
        r.set(QStringLiteral("extra"), q3(used - recipe));
        r.set(QStringLiteral("value"), value);
    }
    return RepData::one({col("material", "Material", C::text), col("color", "Color", C::text),
                         col("uom", "Unit", C::text), col("recipe", "By Recipe", C::num), col("used", "Used", C::num),
                         col("extra", "Extra Used", C::num), col("value", "Value", C::money)},
                        rows);
}

RepData payables(App& app, const RepArgs& a) {
    // What is owed is taken up to the end of the range; the start plays no part.
    const Rows rows = app.reports().supplierBalances(a.to);
    return RepData::one({col("name", "Supplier", C::text), col("phone", "Phone", C::text),
                         col("balance", "We Owe", C::money)},
                        rows);
}

RepData supplierLedger(App& app, const RepArgs& a) { return _ledger(app, a, account::kPayable); }

// No dates are passed on, so this table shows the stock as the reports hold it at the time of the
// call, whatever range is set. The party narrows the goods only, not the materials.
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
    // Only ready goods have a location column; the other goods choices leave it out.
    if (choice == QLatin1String("ready")) cols << col("location", "Location", C::text);
    cols << col("qty", "Qty", C::qty) << col("rate", "Cost Rate", C::rate) << col("value", "Value", C::money);
    return RepData::one(cols, rated(app.reports().goodsStock(choice, a.party)));
}

RepData stockMoves(App& app, const RepArgs& a) {
    const QString stock = a.choice.value_or(QStringLiteral("ready"));
    const bool material = stock == QLatin1String("material");
    const Rows rows = app.reports().stockMoves(stock, a.from, a.to);
    // Materials can have fractions and use the number format, while goods are counted in pieces.
    const C kind = material ? C::num : C::qty;
    QList<DocCol> cols;
    if (material)
        cols << col("item", "Material", C::text) << col("color", "Color", C::text) << col("uom", "Unit", C::text);
    else
        cols << col("item", "Item", C::text) << col("color", "Color", C::text) << col("size", "Size", C::text);
    cols << col("opening", "Opening", kind) << col("q_in", "In", kind) << col("q_out", "Out", kind)
         << col("closing", "Closing", kind);
    // All four quantity columns are rounded, so a new quantity column must be added to this key
    // list as well.
    RepData d = RepData::one(cols, rounded(rows, {"opening", "q_in", "q_out", "closing"}));
    // Materials come in different units, so one total over them would add up unlike quantities.
    // The section exists at this point because RepData::one was given a table.
    if (material) d.sections.first().totalRow = false;
    return d;
}

RepData transfers(App& app, const RepArgs& a) {
    // The rows go into the table unchanged, so the query has to supply each key named in the
    // columns.
    const Rows rows = app.reports().transferLines(a.from, a.to);
    return RepData::one({col("doc_date", "Date", C::date), col("doc_no", "No", C::text),
                         col("from_name", "From", C::text), col("to_name", "To", C::text),
                         col("item", "Item", C::text), col("color", "Color", C::text), col("size", "Size", C::text),
                         col("qty", "Pcs", C::qty)},
                        rows);
}

}  // namespace rep
