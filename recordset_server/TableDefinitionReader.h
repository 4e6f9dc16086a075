#pragma once

// Reads a table's definition for the program's object tree: one column per
// field of a zero-row probe, in the order the provider lists them, with the
// key roles found in the primary-key and foreign-key schema rowsets. Every
// failing step is skipped, so a definition always comes back, possibly empty.

#include "platform/ipc/clsFields.h"

#include <memory>

namespace ado { class Session; }

namespace halyard {

class FieldTypeCollection;

// The server's own catalogue, replaced with a freshly filled one at every
// read; none exists before the first read.
std::shared_ptr<FieldTypeCollection> &ServerFieldTypes();

// A null session (a closed connection) gives an empty definition. The
// table's name is probed quoted whole, as the session's database writes it.
std::unique_ptr<clsFields> GetTableFieldCOL(ado::Session *session, const QString &strTable);

} // namespace halyard
