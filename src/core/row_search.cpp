#include "row_search.h"

#include <QHash>
#include <cmath>

namespace {

// The value that decides a column's shown text: equal values show equal
// texts, so each is shown and lowered once.
template <class Key>
void code(const Rows& rows, const DocCol& col, qsizetype place, std::vector<int>& codes, QStringList& distinct,
          Key (*keyOf)(const QVariant&)) {
    QHash<Key, int> seen;
    codes.resize(size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Key k = keyOf(rows[r].values()[place]);
        auto it = seen.constFind(k);
        if (it == seen.constEnd()) {
            it = seen.insert(k, int(distinct.size()));
            distinct << col.show(rows[r]).toLower();
        }
        codes[size_t(r)] = *it;
    }
}

QString textKey(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
qint64 moneyKey(const QVariant& v) { return DocCol::paisaOf(v); }
double qtyKey(const QVariant& v) { return DocCol::qtyOf(v); }

}  // namespace

void RowSearch::clear() {
    columns_.clear();
    rows_ = 0;
    all_.clear();
    last_.clear();
    lastKey_.clear();
    hasLast_ = false;
}

void RowSearch::index(const Rows& rows, const QList<DocCol>& columns) {
    clear();
    rows_ = rows.size();
    all_.resize(rows_);
    for (qsizetype r = 0; r < rows_; ++r) all_[r] = int(r);
    for (const DocCol& c : columns) {
        Column col;
        // Rows of one read share their column names: the place of the
        // column in the first row is its place in all of them. A row that
        // does not follow that shape is read by name.
        const qsizetype place = rows.isEmpty() ? -1 : rows.first().keys().indexOf(c.key);
        bool shared = place >= 0;
        for (const Row& r : rows)
            if (!r.sharesNamesWith(rows.first())) {
                shared = false;
                break;
            }
        if (!shared) {
            // Read by name: one text per row.
            QHash<QString, int> seen;
            col.code.resize(size_t(rows_));
            for (qsizetype r = 0; r < rows_; ++r) {
                const QString t = c.show(rows[r]).toLower();
                auto it = seen.constFind(t);
                if (it == seen.constEnd()) {
                    it = seen.insert(t, int(col.distinct.size()));
                    col.distinct << t;
                }
                col.code[size_t(r)] = *it;
            }
        } else {
            switch (c.kind) {
            case C::money:
            case C::rate:
                code<qint64>(rows, c, place, col.code, col.distinct, moneyKey);
                break;
            case C::qty:
            case C::num:
                code<double>(rows, c, place, col.code, col.distinct, qtyKey);
                break;
            default:
                code<QString>(rows, c, place, col.code, col.distinct, textKey);
            }
        }
        columns_.push_back(std::move(col));
    }
}

void RowSearch::index(qsizetype rows, std::vector<Coded> columns) {
    clear();
    rows_ = rows;
    all_.resize(rows_);
    for (qsizetype r = 0; r < rows_; ++r) all_[r] = int(r);
    for (Coded& c : columns) {
        Column col;
        col.code = std::move(c.code);
        for (const QString& t : c.texts) col.distinct << t.toLower();
        columns_.push_back(std::move(col));
    }
}

const QList<int>& RowSearch::matches(const QString& key) {
    if (key.isEmpty()) return all_;
    if (hasLast_ && key == lastKey_) return last_;
    // Typing on: a text that holds the key holds the shorter key too.
    const QList<int>& among = hasLast_ && key.contains(lastKey_) ? last_ : all_;
    std::vector<std::vector<char>> hit(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) {
        const QStringList& d = columns_[c].distinct;
        hit[c].resize(size_t(d.size()));
        for (qsizetype i = 0; i < d.size(); ++i) hit[c][size_t(i)] = d[i].contains(key) ? 1 : 0;
    }
    QList<int> out;
    for (int r : among)
        for (size_t c = 0; c < columns_.size(); ++c)
            if (hit[c][size_t(columns_[c].code[size_t(r)])]) {
                out << r;
                break;
            }
    last_ = std::move(out);
    lastKey_ = key;
    hasLast_ = true;
    return last_;
}
