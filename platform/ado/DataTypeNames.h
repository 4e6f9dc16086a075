#pragma once

// Every ADO data type by the name ADO gives it, and whether it holds
// numbers: one table for all that reads a type by name or sorts types.

#include "platform/ado/AdoEnums.h"

class QString;

namespace ado {

// The type number of an ADO type name ("adInteger", any case), or -1 for a
// name ADO does not have.
int DataTypeFromName(const QString &name);

// Whether values of the type are numbers (the integer, floating, currency,
// decimal and numeric types, signed or not).
bool IsNumericType(int type);

} // namespace ado
