// Rows as text for comparing results: each row its column names, storage
// types and values in order (reals to 17 digits), so byte-identical results
// give identical texts.
#pragma once
#include "data/row.h"

#include <QMetaType>
#include <QStringList>

inline QStringList exactly(const Rows& rows) {
    QStringList out;
    for (const Row& r : rows) {
        QStringList cells;
        for (const auto& [name, v] : r.entries()) {
            QString value = v.isNull() ? QStringLiteral("NULL")
                            : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                               : v.toString();
            cells << name + QLatin1Char('=') + QString::fromLatin1(v.typeName() ? v.typeName() : "null") +
                         QLatin1Char(':') + value;
        }
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}
