/*
 * Answers substring searches by testing the key against each column's distinct texts, then reading
 * the rows' numbers. index() builds the numbering, add() extends it, and matches() keeps its last
 * result so that a longer key or added rows cost only part of the work. Every column's code must
 * hold one number per row, each a valid place in distinct, because the query loops use them
 * unchecked.
 */
#include "row_search.h"

#include <cmath>
#include <stdexcept>

namespace {

QString textKey(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The number of a value's shown text in distinct: equal values show equal
// texts, so each is shown and lowered once.
template <class Key>
int numberOf(QHash<Key, int>& seen, const Key& k, QStringList& distinct, const DocCol& col, const Row& row) {
    // Values Red, Blue, Red get 0, 1, 0, and distinct holds red, blue. The number is the size of
    // distinct before the append, so insert and append belong together.
    auto it = seen.constFind(k);
    if (it == seen.constEnd()) {
        it = seen.insert(k, int(distinct.size()));
        distinct << col.show(row).toLower();
    }
    return *it;
}

}  // namespace

void RowSearch::clear() {
    columns_.clear();
    rows_ = 0;
    all_.clear();
    last_.clear();
    lastKey_.clear();
    lastHit_.clear();
    lastRows_ = 0;
    hasLast_ = false;
}

void RowSearch::index(const Rows& rows, const QList<DocCol>& columns) {
    clear();
    for (const DocCol& c : columns) {
        Column col;
        col.col = c;
        columns_.push_back(std::move(col));
    }
    code(rows, 0);
}

void RowSearch::add(const Rows& rows, qsizetype from) {
    // After 100 indexed rows, from must be 100; a gap would leave rows with code 0, the number of
    // the first text.
    if (from != rows_) throw std::logic_error("RowSearch::add: not the rows that follow the indexed ones");
    code(rows, from);
}

void RowSearch::code(const Rows& rows, qsizetype from) {
    const qsizetype n = rows.size();
    all_.resize(n);
    for (qsizetype r = from; r < n; ++r) all_[r] = int(r);
    for (Column& col : columns_) {
        const DocCol& c = col.col;
        // Rows of one read share their column names: the place of the
        // column in the first row is its place in all of them. A row that
        // does not follow that shape is read by name.
        const qsizetype place = rows.isEmpty() ? -1 : rows.first().keys().indexOf(c.key);
        col.code.resize(size_t(n));
        for (qsizetype r = from; r < n; ++r) {
            const Row& row = rows[r];
            int number;
            if (place < 0 || !row.sharesNamesWith(rows.first())) {
                // All four maps number into one distinct list, so a text reached through two maps
                // can stand there twice; its rows still match alike.
                number = numberOf(col.byShown, c.show(row).toLower(), col.distinct, c, row);
            } else {
                const QVariant& v = row.values()[place];
                switch (c.kind) {
                case C::money:
                case C::rate:
                    number = numberOf(col.byPaisa, DocCol::paisaOf(v), col.distinct, c, row);
                    break;
                case C::qty:
                case C::num:
                    number = numberOf(col.byQty, DocCol::qtyOf(v), col.distinct, c, row);
                    break;
                default:
                    number = numberOf(col.byText, textKey(v), col.distinct, c, row);
                }
            }
            col.code[size_t(r)] = number;
        }
    }
    rows_ = n;
}

// Number i means texts[i], so order and duplicates are kept. The DocCol and the maps that add()
// works from stay empty here.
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

void RowSearch::look(const QString& key, std::vector<std::vector<char>>& hit) const {
    hit.resize(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c) {
        const QStringList& d = columns_[c].distinct;
        // With 5 of 8 texts already answered for this key, only places 5, 6 and 7 are searched.
        const qsizetype done = qsizetype(hit[c].size());
        hit[c].resize(size_t(d.size()));
        for (qsizetype i = done; i < d.size(); ++i) hit[c][size_t(i)] = d[i].contains(key) ? 1 : 0;
    }
}

void RowSearch::carryOn() {
    if (!hasLast_ || lastRows_ == rows_) return;
    // Added rows may have brought new distinct texts; lastHit_ must cover them before the loop
    // reads it by number.
    look(lastKey_, lastHit_);
    for (qsizetype r = lastRows_; r < rows_; ++r)
        for (size_t c = 0; c < columns_.size(); ++c)
            if (lastHit_[c][size_t(columns_[c].code[size_t(r)])]) {
                last_ << int(r);
                break;
            }
    lastRows_ = rows_;
}

const QList<int>& RowSearch::matches(const QString& key) {
    if (key.isEmpty()) return all_;
    // Must come before last_ is reused, or matches among the added rows would be missed.
    carryOn();
    if (hasLast_ && key == lastKey_) return last_;
    // Typing on: a text that holds the key holds the shorter key too.
    const QList<int>& among = hasLast_ && key.contains(lastKey_) ? last_ : all_;
    std::vector<std::vector<char>> hit;
    look(key, hit);
    QList<int> out;
    for (int r : among)
        for (size_t c = 0; c < columns_.size(); ++c)
            if (hit[c][size_t(columns_[c].code[size_t(r)])]) {
                out << r;
                break;
            }
    // Built apart in out because among may refer to last_ itself. Callers hold a reference to
    // last_, so the next new key changes what they see.
    last_ = std::move(out);
    lastKey_ = key;
    lastHit_ = std::move(hit);
    lastRows_ = rows_;
    hasLast_ = true;
    return last_;
}
