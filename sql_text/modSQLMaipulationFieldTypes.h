#pragma once

// The program's field-type catalogue and its look-ups. The catalogue is an
// object of the recordset server, made on first use and kept for the run.

#include "platform/ipc/clsFieldTypes.h"

#include <QString>
#include <memory>

namespace modSQLMaipulation {

// The catalogue; empty until LoadFieldTypes has made it.
extern std::unique_ptr<halyard::clsFieldTypes> gFieldTypes;

// Fills the catalogue with its 27 rows; a row that cannot be added is skipped.
void LoadFieldTypes();

// The catalogue's facts about an ADO type number; a number without a row of
// its own answers from the "K0" row. When the catalogue cannot be reached:
// False, False and "Unknown".
bool FieldTypeHasScale(int lngType);
bool FieldTypeHasSize(int lngType);
QString GetFieldTypeName(int lngType, bool blnLong);

} // namespace modSQLMaipulation
