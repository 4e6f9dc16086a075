#pragma once

// Conversions between the values a field shows and takes and the form
// rows are stored in.

#include "platform/ado/Session.h"

#include <QStringView>
#include <QVariant>

namespace ado {

class RowBatch;

// A stored value as the field of that ADO type shows it (Integer as int,
// BigInt as qlonglong, Boolean as bool, decimals as their text, ...).
QVariant presentValue(const QVariant &stored, int adoType);

// A value assigned to a field, converted to the field's type; an empty
// text given to a field that is not text becomes Null. Throws rt::Error
// when the value cannot be converted.
QVariant coerceValue(const QVariant &value, const ColumnInfo &column);

// Writes the text of a field given to the column as the next cell of rows,
// as coerceValue and RowBatch::addVariant together would, where reading it
// is plain: text without NUL characters for a text column, a whole number
// of at most 18 digits for a whole-number column, a plain number without
// blanks for a decimal or floating column. Anything else is left to
// coerceValue: false then, with nothing written.
bool addPlainText(RowBatch &rows, QStringView text, const ColumnInfo &column);
// The same for a value: a text as addPlainText writes it, a whole number
// for a whole-number column, a double for a floating column.
bool addPlainValue(RowBatch &rows, const QVariant &value, const ColumnInfo &column);

} // namespace ado
