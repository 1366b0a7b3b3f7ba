#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <optional>

// A map from column name to value that keeps its columns in the order they
// were given (query result order, INSERT column order). Values are
// SQLite storage classes: qint64, double, QString or a null QVariant.
//
// The column names are shared: every row of one query result points at the
// same name list, so a large result costs one list of values per row. A row
// that gains or loses a column gets a name list of its own.
class Row {
public:
    using Entry = QPair<QString, QVariant>;

    Row() = default;
    Row(std::initializer_list<Entry> entries) {
        auto names = std::make_shared<QStringList>();
        for (const auto& e : entries) {
            const qsizetype at = names->indexOf(e.first);
            if (at >= 0) { values_[at] = e.second; continue; }
            names->append(e.first);
            values_.append(e.second);
        }
        names_ = std::move(names);
    }
    // A row over shared column names; values.size() must equal names->size().
    Row(std::shared_ptr<const QStringList> names, QVariantList values)
        : names_(std::move(names)), values_(std::move(values)) {}

    // Sets the value at a place of the row (0 <= i < size()).
    void setAt(qsizetype i, const QVariant& value) { values_[i] = value; }
    // Sets a column; an existing column keeps its place.
    void set(const QString& key, const QVariant& value) {
        const qsizetype at = indexOf(key);
        if (at >= 0) { values_[at] = value; return; }
        auto names = names_ ? std::make_shared<QStringList>(*names_) : std::make_shared<QStringList>();
        names->append(key);
        names_ = std::move(names);
        values_.append(value);
    }
    QVariant value(const QString& key, const QVariant& fallback = {}) const {
        const qsizetype at = indexOf(key);
        return at >= 0 ? values_[at] : fallback;
    }
    QVariant operator[](const QString& key) const { return value(key); }
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    bool remove(const QString& key) {
        const qsizetype at = indexOf(key);
        if (at < 0) return false;
        auto names = std::make_shared<QStringList>(*names_);
        names->removeAt(at);
        names_ = std::move(names);
        values_.removeAt(at);
        return true;
    }
    QString text(const QString& key) const { return value(key).toString(); }
    qint64 integer(const QString& key) const { return value(key).toLongLong(); }
    double real(const QString& key) const { return value(key).toDouble(); }
    bool isNull(const QString& key) const { return value(key).isNull(); }

    QStringList keys() const { return names_ ? *names_ : QStringList(); }
    const QVariantList& values() const { return values_; }
    // The columns with their values, in order (a copy).
    QList<Entry> entries() const {
        QList<Entry> out;
        out.reserve(values_.size());
        for (qsizetype i = 0; i < values_.size(); ++i) out.append({(*names_)[i], values_[i]});
        return out;
    }
    qsizetype size() const { return values_.size(); }
    // Whether both rows point at the same list of column names (rows of
    // one query result), so a column sits at the same place in both.
    bool sharesNamesWith(const Row& o) const { return names_ && names_ == o.names_; }
    bool isEmpty() const { return values_.isEmpty(); }
    bool operator==(const Row& o) const { return keys() == o.keys() && values_ == o.values_; }

private:
    qsizetype indexOf(const QString& key) const {
        if (!names_) return -1;
        const QStringList& n = *names_;
        for (qsizetype i = 0; i < n.size(); ++i)
            if (n[i] == key) return i;
        return -1;
    }

    std::shared_ptr<const QStringList> names_;
    QVariantList values_;
};

using Rows = QList<Row>;
using Args = QVariantList;
using OptRow = std::optional<Row>;
