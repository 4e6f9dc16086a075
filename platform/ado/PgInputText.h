#pragma once

// The text PostgreSQL's input functions read for a stored cell: what the
// driver would send for the value bound to an INSERT's marker, written once
// for every cell type, so that rows loaded in blocks are read by each
// column type's own input function exactly as the session's own INSERT
// would have them read.

#include "platform/ado/RowBatch.h"

#include <QByteArray>

namespace ado {

// Appends the cell's value in PostgreSQL's text input form (UTF-8) to out;
// false, with nothing appended, for NULL. Texts and decimals are their
// stored bytes; bytes go as bytea's hex form; doubles in their shortest
// form that reads back the same; dates, times and timestamps as the text
// they were read in, which PostgreSQL's input functions read with its
// microseconds, offset and era.
bool appendPgInputText(const RowBatch::Cell &cell, QByteArray &out);

} // namespace ado
