#pragma once
#include "app_db.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Sums of integer columns per key, gathered in memory from one read of the
// rows and written out in the key's order: what INSERT ... SELECT ... GROUP
// BY gives, without SQLite's sort of every row read (most of the cost of a
// GROUP BY of a million rows), and with one read feeding several tables.

// The distinct texts of the key columns, each under a number: a key of
// numbers is hashed and compared without touching the texts. A blob is
// told from a text of the same bytes, as SQLite tells them apart.
class KeyTexts {
public:
    // The number of the cell's value (a text or blob; NULL as an empty text,
    // which the reads never give: they coalesce).
    qint64 of(const AppDb::Cells& cells, int column);
    // The number of a text the program gives.
    qint64 of(std::string_view utf8) { return number('t', utf8); }
    // Binds the value under the number at the statement's place `at`.
    void bind(const AppDb::Binder& b, int at, qint64 number) const;
    // The numbers in the order SQLite sorts their values (texts by their
    // bytes, then blobs), for writing keys in a table's order.
    std::vector<qint64> sorted() const;

private:
    qint64 number(char kind, std::string_view bytes);
    // The value under a number: its kind ('t' text, 'b' blob), then its bytes.
    std::string_view value(std::size_t number) const {
        return std::string_view(bytes_).substr(starts_[number], starts_[number + 1] - starts_[number]);
    }
    // The values one after another (hundreds of thousands of ids: one
    // block, not a block each), and where each starts; the last entry is
    // the end.
    std::string bytes_;
    std::vector<std::size_t> starts_{0};
    std::vector<std::size_t> hashes_;  // of each value
    // Open addressing: the number of the value hashed there, or -1.
    std::vector<qint32> slots_;
    std::string scratch_;
    // Per column read, its value in the row before and that value's
    // number: runs of rows share their unit, kind of stock or sale.
    std::vector<std::pair<std::string, qint64>> before_;
};

// Adds b to a, refusing a sum past a 64-bit integer as SQLite's SUM does.
qint64 checkedSum(qint64 a, qint64 b);

// Per key of K columns (numbers of KeyTexts, or integers where the table's
// column is one), S sums: a row of the table is its key's columns, then its
// sums, in the table's column order.
template <std::size_t K, std::size_t S>
class GroupedSums {
public:
    using Key = std::array<qint64, K>;
    using Sums = std::array<qint64, S>;

    // Room for about n groups, when their number is known beforehand.
    void reserve(std::size_t n) {
        rows_.reserve(n);
        while (2 * n > slots_.size()) grow();
    }

    void add(const Key& key, const Sums& amounts) {
        if (2 * (rows_.size() + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
            const qint32 i = slots_[at];
            if (i < 0) {
                slots_[at] = qint32(rows_.size());
                rows_.push_back({key, amounts});
                return;
            }
            Row& row = rows_[std::size_t(i)];
            if (row.key == key) {
                for (std::size_t n = 0; n < S; ++n) row.sums[n] = checkedSum(row.sums[n], amounts[n]);
                return;
            }
        }
    }

    // INSERT INTO table VALUES (key..., sums...) for every group, in the
    // order of the key: where the key leads the table's primary key, each
    // row goes after the one before, page after page of the b-tree.
    // texts[i] tells whether key column i holds a number of `names`.
    void write(AppDb& db, const QString& table, const KeyTexts& names, const std::array<bool, K>& texts) {
        slots_ = {};
        // The keys in place as the ranks of their texts, sorted; a rank
        // gives back its text's number when the row is bound.
        const std::vector<qint64> numbers = names.sorted();
        {
            std::vector<qint64> rank(numbers.size());
            for (std::size_t i = 0; i < numbers.size(); ++i) rank[std::size_t(numbers[i])] = qint64(i);
            for (Row& row : rows_)
                for (std::size_t i = 0; i < K; ++i)
                    if (texts[i]) row.key[i] = rank[std::size_t(row.key[i])];
        }
        std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
        QString marks;
        for (std::size_t i = 0; i < K + S; ++i) marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        db.writeEach(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (") + marks + QLatin1Char(')'),
                     qsizetype(rows_.size()), [&](qsizetype n, const AppDb::Binder& b) {
                         const Row& row = rows_[std::size_t(n)];
                         for (std::size_t i = 0; i < K; ++i) {
                             if (texts[i])
                                 names.bind(b, int(i) + 1, numbers[std::size_t(row.key[i])]);
                             else
                                 b.integer(int(i) + 1, row.key[i]);
                         }
                         for (std::size_t i = 0; i < S; ++i) b.integer(int(K + i) + 1, row.sums[i]);
                     });
        rows_ = {};
    }

private:
    struct Row {
        Key key;
        Sums sums;
    };
    // Every bit of the key reaches the low bits that pick the slot.
    static std::size_t hashOf(const Key& k) {
        quint64 h = 0x9e3779b97f4a7c15ULL;
        for (qint64 v : k) {
            h = (h ^ quint64(v)) * 0xff51afd7ed558ccdULL;
            h ^= h >> 33;
        }
        h *= 0xc4ceb9fe1a85ec53ULL;
        return std::size_t(h ^ (h >> 33));
    }
    void grow() {
        slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), -1);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            std::size_t at = hashOf(rows_[i].key) & mask;
            while (slots_[at] >= 0) at = (at + 1) & mask;
            slots_[at] = qint32(i);
        }
    }
    // Open addressing: the place in rows_ of the group hashed there, or -1.
    std::vector<qint32> slots_;
    std::vector<Row> rows_;
};
