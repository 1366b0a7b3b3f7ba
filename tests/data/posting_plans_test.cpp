// Every statement that a posting runs finds its rows through an index: none
// reads a whole ledger or document table, and stock reads use the index that
// fits the bucket. The statements are traced from real postings.
#include "support/invariants.h"
#include "support/unit_builder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

int collect(unsigned type, void* ctx, void* p, void* x) {
    const char* text = static_cast<const char*>(x);
    if (type == SQLITE_TRACE_STMT && text && !(text[0] == '-' && text[1] == '-'))
        static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p))));
    return 0;
}

// The plan's lines; unbound marks count as NULL.
QStringList planOf(AppDb& db, const QString& sql) {
    QStringList lines;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db.handle());
        return lines;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return lines;
}

TEST(PostingPlans, NoPostingReadsAWholeTable) {
    PostingUnit u;
    Factory& f = *u.f;
    UnitBuilder& b = *u.b;
    const QString godam = b.godam(), shop = b.location("Shop");
    const QString supplier = b.supplier("Mills"), worker = b.worker("Aslam");
    const QString cloth = b.material("Cloth"), lining = b.material("Lining", true), red = b.color("Red");
    const QString shirt = b.item("Shirt", 10, 20);
    b.recipe(shirt, cloth, 1);
    b.recipe(shirt, lining, 0.5);
    b.recipe(shirt, cloth, 0.1, "stitching");
    const QString v = b.variant(shirt, b.size("M"), red);

    QStringList sqls;
    sqlite3_trace_v2(u.db->handle(), SQLITE_TRACE_STMT, collect, &sqls);
    const QString date = QStringLiteral("2025-01-06");
    f.purchase({.date = date, .kind = "credit",
                .lines = {PurchaseLine{cloth, std::nullopt, 10, 100}, PurchaseLine{lining, red, 4, 50}},
                .supplierId = supplier});
    f.purchase({.date = date, .kind = "return", .lines = {PurchaseLine{cloth, std::nullopt, 1, 100}},
                .supplierId = supplier});
    f.cutting({.date = date, .staffId = worker, .lines = {WorkLine{.variantId = v, .qty = 4}}});
    f.stitching({.date = date, .staffId = worker, .lines = {WorkLine{.variantId = v, .qty = 3}}});
    f.transfer({.from = godam, .to = shop, .pieces = {{v, 2}}, .date = date});
    f.adjustStock({.stock = "ready", .location = shop, .variant = v, .qty = -1, .reason = "damage", .date = date});
    f.stockOf({.location = shop, .stock = "ready", .variant = v}, QStringLiteral("some-document"));
    f.partyBalance("2000", supplier);
    f._unitCost(v);
    sqlite3_trace_v2(u.db->handle(), 0, nullptr, nullptr);
    EXPECT_INVARIANTS(*u.db);

    static const QRegularExpression wholeTable(QStringLiteral(
        "^SCAN (stock_moves|journal_lines|purchases|purchase_lines|production_docs|production_lines|"
        "production_materials|transfers|transfer_lines|adjustments|recipe_lines|variants|sync_outbox|"
        "stock_totals|journal_day_totals|journal_month_totals)\\b"));
    // The stock index searched by kind alone reads every move of that kind.
    static const QRegularExpression byKindOnly(
        QStringLiteral("stock_moves USING (COVERING )?INDEX ix_stock_moves_1 \\(unit_id=\\? AND stock=\\?\\)$"));
    sqls.removeDuplicates();
    int stockReads = 0;
    for (const QString& sql : sqls) {
        if (!sql.startsWith(QLatin1String("SELECT")) && !sql.startsWith(QLatin1String("UPDATE")) &&
            !sql.startsWith(QLatin1String("INSERT")))
            continue;
        const QStringList plan = planOf(*u.db, sql);
        if (sql.contains(QLatin1String("FROM stock_totals")) || sql.contains(QLatin1String("FROM stock_moves")))
            ++stockReads;
        for (const QString& line : plan)
            EXPECT_FALSE(wholeTable.match(line).hasMatch() || byKindOnly.match(line).hasMatch())
                << sql.toStdString() << "\n  " << line.toStdString();
    }
    EXPECT_GE(stockReads, 3);  // the goods, material and one-document reads were all looked at
}

// Virtual machine steps of every statement run by fn: a measure of the rows
// it visited that does not depend on the machine's speed.
int steps(unsigned type, void* ctx, void* p, void*) {
    if (type == SQLITE_TRACE_PROFILE)
        *static_cast<qint64*>(ctx) +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt*>(p), SQLITE_STMTSTATUS_VM_STEP, 1);
    return 0;
}

// The counters live on the store's cached statements and also hold earlier
// runs, so fn runs once to clear them and is measured the second time.
template <class F>
qint64 stepsOf(AppDb& db, F&& fn) {
    qint64 n = 0;
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, steps, &n);
    fn();
    n = 0;
    fn();
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return n;
}

TEST(PostingPlans, StockReadsDoNotVisitOtherBuckets) {
    PostingUnit u;
    Factory& f = *u.f;
    UnitBuilder& b = *u.b;
    const QString godam = b.godam();
    const QString shirt = b.item("Shirt");
    const QString red = b.color("Red"), size = b.size("M");
    const QString cloth = b.material("Cloth"), lining = b.material("Lining", true);
    const QString v = b.variant(shirt, size, red);
    const QString date = QStringLiteral("2025-01-06");
    const QString doc = f.adjustStock({.stock = "ready", .location = godam, .variant = v, .qty = 5, .value = 50,
                                       .reason = "opening", .date = date});
    f.adjustStock({.stock = "material", .location = godam, .material = cloth, .qty = 5, .value = 50,
                   .reason = "opening", .date = date});
    f.adjustStock({.stock = "material", .location = godam, .material = lining, .color = red, .qty = 5, .value = 50,
                   .reason = "opening", .date = date});
    const StockKey goods{.location = godam, .stock = "ready", .variant = v};
    const StockKey plain{.location = godam, .material = cloth, .stock = "material"};
    const StockKey byColour{.color = red, .location = godam, .material = lining, .stock = "material"};
    auto reads = [&] {
        return QList<qint64>{stepsOf(*u.db, [&] { f.stockOf(goods); }),
                             stepsOf(*u.db, [&] { f.stockOf(goods, doc); }),
                             stepsOf(*u.db, [&] { f.stockOf(plain, doc); }),
                             stepsOf(*u.db, [&] { f.stockOf(byColour); }),
                             stepsOf(*u.db, [&] { f._unitCost(v); })};
    };
    const QList<qint64> before = reads();

    // Many moves in other buckets of the same kinds and location.
    u.db->tx([&] {
        for (int i = 0; i < 150; ++i) {
            const QString other = b.variant(shirt, b.size(QStringLiteral("X%1").arg(i)), red);
            f.adjustStock({.stock = "ready", .location = godam, .variant = other, .qty = 2, .value = 20,
                           .reason = "opening", .date = date});
            f.adjustStock({.stock = "material", .location = godam, .material = b.material(QStringLiteral("M%1").arg(i)),
                           .qty = 2, .value = 20, .reason = "opening", .date = date});
        }
    });
    // A deeper index costs a step or two; visiting the other buckets would
    // cost hundreds.
    const QList<qint64> after = reads();
    for (int i = 0; i < before.size(); ++i) EXPECT_LE(after[i], before[i] + 10) << "read " << i;
}

}  // namespace
