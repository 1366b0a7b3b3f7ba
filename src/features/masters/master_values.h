#pragma once
#include "master_defs.h"

#include "data/row.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

// Stored values of master fields and the texts screens show for them.
// Nothing here touches a widget.

// Id -> name of the rows of a look-up table, active or not.
using LookupNames = QHash<QString, QString>;

// The values of a new row (no row), or of the given row: one entry per
// field of the definition, in field order. A new row takes each field's
// initial value, or 0 for money, quantity and integer fields, or none; a
// row that lacks a column gives none.
Row initialValues(const MasterDef& def, const OptRow& row = std::nullopt);

// The text a list shows for a stored value of the field (also the text its
// search looks in): grouped money without "Rs ", quantities as qtyText, a
// flag as "Yes" or "No", an option's label (an unknown key as it is), the
// referenced row's name (empty when unknown), or the value as text.
QString shownText(const FieldDef& field, const QVariant& value, const LookupNames& names = {});

// What an input's text stores, by the field's kind:
// money: paisa of the typed rupees (0 when empty or unreadable), read as a
// decimal text without going through floating point;
qint64 paisaOfInput(const QString& text);
// qty: the number rounded to three decimals;
double qtyOfInput(const QString& text);
// integer: the number rounded to a whole number, halves away from zero.
qint64 integerOfInput(const QString& text);
// The starting text of a number input for a stored value ("" for 0).
QString inputTextOf(const FieldDef& field, const QVariant& value);
