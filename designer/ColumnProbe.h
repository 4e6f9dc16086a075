#pragma once

// The designer's zero-row probes: a statement that returns a source's
// columns and no rows, run on the global connection, and its field names as
// the designer's sorted lists show them.

#include "platform/ado/Recordset.h"

#include <QStringList>

namespace designer {

// The probe's recordset; null without a connection. A probe the database
// refuses throws its error. A probe built from names only is read with the
// driver's escape scanning off; one around a query the user typed is not.
ado::RecordsetPtr RunColumnProbe(const QString &sql, ado::EscapeScan scan = ado::EscapeScan::Off);

// The probe's field names in the order of a sorted list (case-blind,
// names equal but for case kept in field order); the probe is closed.
QStringList SortedFieldNames(const ado::RecordsetPtr &probe);

} // namespace designer
