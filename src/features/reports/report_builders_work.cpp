// The production and wages reports: worker wise work, work detail, item wise
// production, the wages sheet and the worker ledger.
#include "report_catalogue.h"

#include "core/app.h"
#include "data/accounts.h"
#include "data/reports.h"

namespace rep {

namespace {

DocCol col(const char* key, const char* label, C kind) {
    return {QString::fromUtf8(key), QString::fromUtf8(label), kind};
}

}  // namespace

RepData workSummary(App& app, const RepArgs& a) {
    const Rows rows = app.reports().workSummary(a.from, a.to);
    return RepData::one({col("worker", "Worker", C::text), col("cut", "Cutting Pcs", C::qty),
                         col("cut_wages", "Cutting Wages", C::money), col("stitch", "Stitching Pcs", C::qty),
                         col("stitch_wages", "Stitching Wages", C::money), col("wages", "Total Wages", C::money)},
                        rows);
}

// Shows the work lines of one stage. Without a choice it takes cutting, which is also the first
// choice the catalogue offers.
RepData workDetail(App& app, const RepArgs& a) {
    const QString stage = a.choice.value_or(QStringLiteral("cutting"));
    const Rows rows = app.reports().workDetail(stage, a.party, a.from, a.to);
    QList<DocCol> cols{col("doc_date", "Date", C::date), col("doc_no", "No", C::text),
                       col("worker", "Worker", C::text), col("item", "Item", C::text),
                       col("color", "Color", C::text),   col("size", "Size", C::text)};
    // Inserted before pieces, rate and wages, so those three stay the last columns for both
    // stages.
    if (stage == QLatin1String("stitching")) cols << col("bundle", "Bundles", C::text);
    cols << col("qty", "Pcs", C::qty) << col("rate", "Rate", C::rate) << col("wages", "Wages", C::money);
    return RepData::one(cols, rows);
}

RepData productionItems(App& app, const RepArgs& a) {
    const Rows rows = app.reports().productionItems(a.from, a.to);
    return RepData::one({col("item", "Item", C::text), col("color", "Color", C::text), col("size", "Size", C::text),
                         col("cut", "Cut Pcs", C::qty), col("stitch", "Stitched Pcs", C::qty),
                         col("wages", "Wages", C::money)},
                        rows);
}

RepData wagesSheet(App& app, const RepArgs& a) {
    const Rows all = app.reports().wagesSheet(a.from, a.to);
    Rows rows;
    for (Row r : all) {
        // The debited sum includes the advance cut, so the cut is taken out to leave what was
        // really paid: debited 900 with cut 200 gives paid 700. The two columns then count the 900
        // only once.
        const qint64 paid = r.integer(QStringLiteral("debited")) - r.integer(QStringLiteral("cut"));
        r.remove(QStringLiteral("debited"));
        r.set(QStringLiteral("paid"), paid);
        // A worker stays on the sheet if one of the six amounts is not zero, so someone who earned
        // and was paid 500 still shows with nothing due. paid is among the six and has to be set
        // before this test.
        bool any = false;
        for (const char* k : {"opening", "earned", "paid", "closing", "advance", "cut"})
            any = any || r.integer(QString::fromUtf8(k)) != 0;
        if (any) rows << r;
    }
    return RepData::one({col("name", "Name", C::text), col("opening", "Old Balance", C::money),
                         col("earned", "Earned", C::money), col("cut", "Advance Cut", C::money),
                         col("paid", "Paid", C::money), col("closing", "Wages Due", C::money),
                         col("advance", "Advance Left", C::money)},
                        rows);
}

// Wages due and advances run in one balance here. The default party mode of _ledger applies, so
// without a picked worker only its message comes back.
RepData workerLedger(App& app, const RepArgs& a) {
    return _ledger(app, a, account::kWagesDue, QString(account::kAdvances));
}

}  // namespace rep
