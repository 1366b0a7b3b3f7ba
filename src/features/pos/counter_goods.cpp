#include "counter_goods.h"

#include "core/app.h"
#include "data/factory.h"
#include "data/reports.h"

const Row* GoodsList::row(const QString& variantId) const {
    const auto it = byId.constFind(variantId);
    return it == byId.constEnd() ? nullptr : &rows[*it];
}

const Row* GoodsList::barcode(const QString& code) const {
    const auto it = byBarcode.constFind(code);
    return it == byBarcode.constEnd() ? nullptr : &rows[*it];
}

const QStringList& GoodsList::searchTexts() const {
    if (!texts_) {
        texts_.emplace();
        texts_->reserve(rows.size());
        const QChar blank(u' ');
        for (const Row& r : rows)
            texts_->append((r.text(QStringLiteral("item")) + blank + r.text(QStringLiteral("color")) + blank +
                            r.text(QStringLiteral("size")) + blank + r.text(QStringLiteral("barcode")))
                               .toLower());
    }
    return *texts_;
}

CounterGoods::CounterGoods(App& app) : QObject(&app), app_(app) {
    setObjectName(QStringLiteral("counterGoods"));
    connect(&app_, &App::changed, this, &CounterGoods::forget);
}

CounterGoods& CounterGoods::of(App& app) {
    if (auto* found = app.findChild<CounterGoods*>(QStringLiteral("counterGoods"), Qt::FindDirectChildrenOnly))
        return *found;
    return *new CounterGoods(app);
}

void CounterGoods::forget() {
    goods_.reset();
    stamp_ = -1;
}

qint64 CounterGoods::mark() const {
    return app_.db().changesTo({"items", "variants", "sizes", "colors", "stock_moves"});
}

bool CounterGoods::isCurrent(const QString& location) const {
    return goods_ && goods_->location == location && generation_ == app_.db().generation() && stamp_ == mark();
}

std::shared_ptr<const GoodsList> CounterGoods::current(const QString& location) const {
    return isCurrent(location) ? goods_ : nullptr;
}

std::shared_ptr<const GoodsList> CounterGoods::at(const QString& location) {
    if (isCurrent(location)) return goods_;
    auto g = std::make_shared<GoodsList>();
    g->location = location;
    g->rows = app_.reports().goods(location);
    g->byId.reserve(g->rows.size());
    for (qsizetype i = 0; i < g->rows.size(); ++i) {
        const Row& r = g->rows[i];
        g->byId.insert(r.text(QStringLiteral("id")), int(i));
        if (!r.isNull(QStringLiteral("barcode")) && !g->byBarcode.contains(r.text(QStringLiteral("barcode"))))
            g->byBarcode.insert(r.text(QStringLiteral("barcode")), int(i));
    }
    goods_ = std::move(g);
    generation_ = app_.db().generation();
    stamp_ = mark();
    return goods_;
}

void CounterGoods::wrote(qint64 before, const QStringList& variants) {
    if (!goods_) return;
    if (stamp_ != before || generation_ != app_.db().generation()) {
        forget();  // something else was written meanwhile
        return;
    }
    // Rows are shared with whoever holds them: the changed ones are copied.
    for (const QString& v : variants) {
        const auto it = goods_->byId.constFind(v);
        if (it == goods_->byId.constEnd()) continue;
        const double qty =
            app_.factory().stockOf(StockKey{std::nullopt, goods_->location, std::nullopt, QStringLiteral("ready"), v})
                .first;
        goods_->rows[*it].set(QStringLiteral("qty"), qty);
    }
    stamp_ = mark();
}
