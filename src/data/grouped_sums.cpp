// The numbering of key texts and the checked sums of GroupedSums.
#include "grouped_sums.h"

#include <sqlite3.h>

#include <numeric>

// Finds the value by its kind and bytes or appends it, so numbers run from 0 without gaps and a
// number once given keeps its value.
qint64 KeyTexts::number(char kind, std::string_view bytes) {
    scratch_.assign(1, kind);
    scratch_.append(bytes);
    const std::size_t hash = std::hash<std::string_view>{}(scratch_);
    const std::size_t count = hashes_.size();
    // The table stays at most half full, so the probe below meets a -1 and ends. With 1024 slots
    // the 513th value (2 * 513 = 1026) doubles them to 2048; the size stays a power of two, as the
    // mask needs.
    if (2 * (count + 1) > slots_.size()) {
        slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), -1);
        const std::size_t mask = slots_.size() - 1;
        // The stored hashes place the values again without reading their bytes, and as the values
        // are distinct none need comparing.
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = hashes_[i] & mask;
            while (slots_[at] >= 0) at = (at + 1) & mask;
            slots_[at] = qint32(i);
        }
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const qint32 i = slots_[at];
        if (i < 0) {
            slots_[at] = qint32(count);
            bytes_ += scratch_;
            starts_.push_back(bytes_.size());
            hashes_.push_back(hash);
            return qint64(count);
        }
        if (hashes_[std::size_t(i)] == hash && value(std::size_t(i)) == scratch_) return i;
    }
}

qint64 KeyTexts::of(const AppDb::Cells& cells, int column) {
    // The type first: reading a blob as text converts it in place.
    const char kind = cells.isBlob(column) ? 'b' : 't';
    const QByteArrayView v = cells.text(column);
    const std::string_view bytes(v.data() ? v.data() : "", std::size_t(v.size()));
    // A column not read before starts with -1, which matches no cell.
    if (std::size_t(column) >= before_.size()) before_.resize(std::size_t(column) + 1, {std::string(), -1});
    auto& [value, n] = before_[std::size_t(column)];
    if (n >= 0 && value.size() == bytes.size() + 1 && value[0] == kind && std::string_view(value).substr(1) == bytes)
        return n;
    n = number(kind, bytes);
    // After number() the scratch still holds the kind and bytes, the form compared on the next
    // row.
    value = scratch_;
    return n;
}

void KeyTexts::bind(const AppDb::Binder& b, int at, qint64 number) const {
    const std::string_view v = value(std::size_t(number));
    // Skips the leading kind byte, which is not part of the value.
    const QByteArrayView bytes(v.data() + 1, qsizetype(v.size() - 1));
    if (v[0] == 'b')
        b.blob(at, bytes);
    else
        b.text(at, bytes);
}

std::vector<qint64> KeyTexts::sorted() const {
    std::vector<qint64> numbers(hashes_.size());
    std::iota(numbers.begin(), numbers.end(), 0);
    // 't' before 'b': texts sort before blobs, each by its bytes.
    std::sort(numbers.begin(), numbers.end(), [&](qint64 a, qint64 b) {
        const std::string_view x = value(std::size_t(a)), y = value(std::size_t(b));
        if (x[0] != y[0]) return x[0] == 't';
        return x.substr(1) < y.substr(1);
    });
    return numbers;
}

qint64 checkedSum(qint64 a, qint64 b) {
    qint64 sum = 0;
    // Throws before a wrapped sum can be stored.
    if (__builtin_add_overflow(a, b, &sum)) throw DbError(SQLITE_ERROR, QStringLiteral("integer overflow"));
    return sum;
}
