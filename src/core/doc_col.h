#pragma once
#include "core/format.h"
#include "data/row.h"

#include <QString>
#include <cmath>

// The kind of value a column holds, which says how it is shown, whether it
// is right-aligned and whether list totals and report sums add it up.
enum class C { text, money, qty, date, rate, num };

// One column of a table of rows: which value of the row it shows, under
// which heading, and as what.
struct DocCol {
    QString key;
    QString label;
    C kind = C::text;

    // Money, qty, rate and num columns are numbers (right-aligned).
    bool numeric() const { return kind != C::text && kind != C::date; }
    // Only money and qty columns are added up; rate and num never are.
    bool summed() const { return kind == C::money || kind == C::qty; }

    // A money or rate value as whole paisa: none counts 0, a real number is
    // cut toward zero.
    static qint64 paisaOf(const QVariant& v) {
        if (v.isNull()) return 0;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return qint64(std::trunc(v.toDouble()));
        return v.toLongLong();
    }
    // A qty or num value: none counts 0.
    static double qtyOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

    // The display text of the row's value under key.
    QString show(const Row& row) const { return showValue(row.value(key)); }
    // The display text of a value of this column.
    QString showValue(const QVariant& v) const {
        switch (kind) {
        case C::text: return v.isNull() ? QString() : v.toString();
        case C::date: return showDate(v);
        case C::money:
        case C::rate: return money(paisaOf(v));
        case C::qty:
        case C::num: return qtyText(qtyOf(v));
        }
        return QString();
    }
};
