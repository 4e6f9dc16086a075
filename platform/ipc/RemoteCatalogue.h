#pragma once

#include "platform/ipc/clsFieldType.h"

namespace ipc {

// The row of a type number in the server's own catalogue (the "K0" row for
// a number without one). Fails with the runtime's error while the server
// has read no table definition yet, and when the server cannot be reached.
halyard::clsFieldType ServerFieldType(int typeNumber);

} // namespace ipc
