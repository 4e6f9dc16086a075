#pragma once

// Conversions between the values a field shows and takes and the form
// rows are stored in.

#include "platform/ado/Session.h"

#include <QStringView>
#include <QVariant>

namespace ado {

// A stored value as the field of that ADO type shows it (Integer as int,
// BigInt as qlonglong, Boolean as bool, decimals as their text, ...).
QVariant presentValue(const QVariant &stored, int adoType);

// A value assigned to a field, converted to the field's type; an empty
// text given to a field that is not text becomes Null. Throws rt::Error
// when the value cannot be converted.
QVariant coerceValue(const QVariant &value, const ColumnInfo &column);

} // namespace ado
