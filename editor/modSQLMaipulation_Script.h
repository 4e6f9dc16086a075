#pragma once

#include <QString>
#include <QStringList>

// Scripts made from the columns of a table: its definition, read from the
// catalogue of the global connection, and the program code of an INSERT.
namespace modSQLMaipulation {

// A CREATE TABLE statement rebuilt from the columns of a table of the
// global connection. On SQLite and PostgreSQL the names are quoted and the
// types written as the database declares them, so that the script runs
// there and makes the same columns; on other databases the catalogue's
// short type names. A table whose columns cannot be read gives a "--"
// comment line that says so.
QString ScriptCreateTable(const QString &strTable);
// The scripts of several tables in one text, each after an empty line;
// the text is gathered once, however many tables there are.
QString ScriptCreateTables(const QStringList &tables);

// Program code that builds an INSERT statement into table t from text
// boxes named after its fields, one line per field name and per value, in
// field order.
QString InsertScript(const QString &t, const QStringList &fields);

} // namespace modSQLMaipulation
