#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <optional>

// A map from column name to value that keeps its columns in the order they
// were given (query result order, INSERT column order). Values are
// SQLite storage classes: qint64, double, QString or a null QVariant.
class Row {
public:
    using Entry = QPair<QString, QVariant>;

    Row() = default;
    Row(std::initializer_list<Entry> entries) {
        for (const auto& e : entries) set(e.first, e.second);
    }

    // Sets a column; an existing column keeps its place.
    void set(const QString& key, const QVariant& value) {
        for (auto& e : entries_)
            if (e.first == key) { e.second = value; return; }
        entries_.append({key, value});
    }
    QVariant value(const QString& key, const QVariant& fallback = {}) const {
        for (const auto& e : entries_)
            if (e.first == key) return e.second;
        return fallback;
    }
    QVariant operator[](const QString& key) const { return value(key); }
    bool contains(const QString& key) const {
        for (const auto& e : entries_)
            if (e.first == key) return true;
        return false;
    }
    bool remove(const QString& key) {
        for (qsizetype i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) { entries_.removeAt(i); return true; }
        return false;
    }
    QString text(const QString& key) const { return value(key).toString(); }
    qint64 integer(const QString& key) const { return value(key).toLongLong(); }
    double real(const QString& key) const { return value(key).toDouble(); }
    bool isNull(const QString& key) const { return value(key).isNull(); }

    QStringList keys() const {
        QStringList k;
        for (const auto& e : entries_) k << e.first;
        return k;
    }
    const QList<Entry>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    bool operator==(const Row& o) const { return entries_ == o.entries_; }

private:
    QList<Entry> entries_;
};

using Rows = QList<Row>;
using Args = QVariantList;
using OptRow = std::optional<Row>;
