#pragma once

// The data-shape provider. A connection string "Provider=MSDataShape;Data
// Provider=..." opens a shape session: with "Data Provider=none" it builds
// fabricated hierarchies from SHAPE APPEND NEW ... commands; with any other
// data provider the rest of the string opens an ordinary connection (through
// the default session factory, so through the recordset server in the
// program), and SHAPE {parent} APPEND ({child} RELATE p TO c) commands run
// each statement once and relate the rows here.
//
// Relating: one index over the child's relate fields; numbers compare as
// numbers (a text holding a number relates to it), texts exactly, and Null
// relates to nothing. A parent row's chapter is a recordset that shares the
// child's rows through a list of row ids, made when it is first read and
// kept for that row.

#include "platform/ado/Recordset.h"
#include "platform/shape/ShapeCommand.h"

#include <QString>

namespace ado { class Connection; }

namespace shape {

// Makes connections understand the "MSDataShape" provider; once per program.
void RegisterShapeProvider();

// The connection string of a shape connection over the data source of
// baseConnectionString, with dataProvider as its "Data Provider".
QString ShapeConnectionString(const QString &baseConnectionString, const QString &dataProvider = QStringLiteral("MSDASQL"));

// Builds a parsed shape into target over connection (which runs the
// statements); a fabricated shape needs no connection.
void BuildShape(const ShapeNode &node, ado::Recordset &target, ado::Connection *connection);

} // namespace shape
