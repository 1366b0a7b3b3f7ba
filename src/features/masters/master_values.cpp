/*
 * Turns stored master values into list texts and input texts, and typed texts back into stored
 * values. The field's kind picks the conversion, and input that can't be read as money gives 0
 * instead of an error.
 */
#include "master_values.h"

#include "core/format.h"
#include "data/numbers.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

Row initialValues(const MasterDef& def, const OptRow& row) {
    Row values;
    for (const FieldDef& f : def.fields) {
        if (row) {
            values.set(f.key, row->value(f.key));
        } else if (!f.initial.isNull()) {
            values.set(f.key, f.initial);
        } else if (f.isNumeric()) {
            // Quantities start as a double and money and integers as a qint64, the types their
            // inputs store.
            values.set(f.key, f.kind == F::qty ? QVariant(0.0) : QVariant(qint64(0)));
        } else {
            values.set(f.key, QVariant());
        }
    }
    return values;
}

QString shownText(const FieldDef& field, const QVariant& value, const LookupNames& names) {
    switch (field.kind) {
    case F::money:
        return money(value.isNull() ? 0 : value.toLongLong());
    case F::qty:
        return qtyText(value.isNull() ? 0.0 : value.toDouble());
    case F::flag:
        // Anything but 1, null included, reads "No".
        return !value.isNull() && value.toLongLong() == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
    case F::choice:
        if (value.isNull()) return {};
        return field.optionLabel(value.toString()).value_or(value.toString());
    case F::lookup:
        return value.isNull() ? QString() : names.value(value.toString());
    case F::text:
    case F::integer:
        break;
    }
    return value.isNull() ? QString() : value.toString();
}

qint64 paisaOfInput(const QString& text) {
    // At most 15 digits before the point and two after, so the result fits a qint64. "12.5" gives
    // 12 and "5", padded to "50", so 1250; ".5" gives 50; "12.345" and "-3" don't match and give
    // 0.
    static const QRegularExpression re(QStringLiteral("^(\\d{0,15})(?:\\.(\\d{0,2}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return 0;
    const qint64 rupees = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong();
    const QString cents = (m.captured(2) + QStringLiteral("00")).left(2);
    return rupees * 100 + cents.toLongLong();
}

double qtyOfInput(const QString& text) { return q3(numOf(text)); }

qint64 integerOfInput(const QString& text) {
    const double x = std::round(numOf(text));  // halves away from zero
    // Converting a value that is not finite or beyond the qint64 range is undefined, so such input
    // gives 0 first.
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) return 0;
    return qint64(x);
}

QString inputTextOf(const FieldDef& field, const QVariant& value) {
    switch (field.kind) {
    case F::money: {
        const qint64 p = value.toLongLong();
        return p == 0 ? QString() : rupeesText(p);
    }
    case F::qty:
    case F::integer:
        return blankZero(value.toDouble());
    default:
        return value.isNull() ? QString() : value.toString();
    }
}
