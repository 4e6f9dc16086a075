#pragma once

// Conversions between the values a field shows and takes and the form
// rows are stored in.

#include "platform/ado/Session.h"

#include <QByteArray>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace ado {

// A stored value as the field of that ADO type shows it (Integer as int,
// BigInt as qlonglong, Boolean as bool, decimals as their text, ...).
QVariant presentValue(const QVariant &stored, int adoType);

// A value assigned to a field, converted to the field's type; an empty
// text given to a field that is not text becomes Null. Throws rt::Error
// when the value cannot be converted.
QVariant coerceValue(const QVariant &value, const ColumnInfo &column);

// The bytes a text of the form \x followed by pairs of hexadecimal digits
// spells (the form the program's exports write and PostgreSQL's bytea
// reads); nothing for any other text.
std::optional<QByteArray> hexBytes(QStringView text);

} // namespace ado
