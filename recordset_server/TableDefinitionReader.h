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

// The probe's spelling of a table name: unchanged when it holds "[" or no
// blank, else enclosed in "[" and "]".
QString BracketTableName(const QString &table);

// A null session (a closed connection) gives an empty definition.
std::unique_ptr<clsFields> GetTableFieldCOL(ado::Session *session, const QString &strTable);

} // namespace halyard
