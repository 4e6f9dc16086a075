#pragma once

// Blocks of rows written into PostgreSQL with one statement each, on the
// session's own connection and in its transaction. Each column of the block
// goes as one text parameter that string_to_array splits into an array of
// texts, one element a row; unnest lays the arrays side by side into rows,
// and each element is cast from text to its column's type without a
// modifier, which reads it with that type's own input function in the
// session (its settings: DateStyle, lc_monetary, the search path, and for a
// column that is itself an array, array_nulls). The INSERT then assigns the
// values to its columns by its own rules: a varchar(n) refuses a longer
// text, a numeric(p,s) rounds, a domain checks. The statement is an INSERT
// like any other (triggers, rules, identity columns, row-level security,
// locks and their timeouts).
//
// A NULL is carried by string_to_array's own null string, a one-character
// text no value of the column equals; the texts are split at a control
// character none of them holds. Both are chosen per column and block and
// lead the parameter, so that the statement's text never changes and no
// session setting can turn a NULL into a text or a text into a NULL (the
// array text form would: its NULL depends on array_nulls).

#include "platform/ado/Session.h"

#include <QBitArray>
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace ado {

class RowBatch;

// A column of the target as the block statement reads it.
struct PgColumnType {
    QString type;      // as format_type writes it, with its modifier
    QString base;      // the type under any domain, without a modifier
    bool json = false; // json or jsonb, or a domain over one of them
};

// The statement that reads the declared types of target's columns on the
// session, with its parameters: one row per column, in order.
QString pgColumnTypesQuery();
QVector<QVariant> pgColumnTypesParameters(const RowTarget &target);
// The types read from its rows; none when a column or the table was not
// found, which the INSERT itself then reports.
std::optional<QVector<PgColumnType>> readPgColumnTypes(const QVector<QVector<QVariant>> &rows, qsizetype columns);

// The INSERT of target's columns from one parameter per column (pgColumnText),
// in order; the columns set in leftOut are left out of it, and take no
// parameter, so that they take their defaults. With every column left out,
// one row of defaults.
// The statement's parameters are marked as the driver takes them (?), or
// numbered as the server's own protocol takes them ($1, $2, ...).
enum class PgMarkers { Driver, Numbered };
QString pgBlockInsert(const RowTarget &target, const QVector<PgColumnType> &types, const QBitArray &leftOut = {},
                      PgMarkers markers = PgMarkers::Driver);

// The UPDATE of a block of rows of target.table from one parameter per
// column of target.columns (pgBlockTexts's texts, in order): the first sets
// columns are set to their values where the row's first keys columns after
// them equal its key and the checks columns after those still hold what
// they held, NULL included (IS NOT DISTINCT FROM). It returns the place of
// each row it updated, counted from 1, once for each table row it reached.
QString pgBlockUpdate(const RowTarget &target, const QVector<PgColumnType> &types, int sets, int keys, int checks);

// Writes the parameters of the rows rows[places[0]] .. rows[places[count -
// 1]], one per column, into bytes (UTF-8, as the server takes them), kept
// as room from block to block, and, where texts is given, into texts
// (UTF-16, as the driver takes them); false when no separator or null
// string can be chosen for a column (its texts hold every control
// character).
bool pgBlockTexts(const RowBatch &rows, const int *places, int count, QVector<QByteArray> &bytes,
                  QVector<QString> *texts);

// A query that reads the value of one column as its column's declared type
// reads it, and writes nothing: the database's judgement of that value
// alone. Its one parameter is pgValueJson's text.
QString pgValueReading(const QVector<PgColumnType> &types, qsizetype column);
QString pgValueJson(const RowBatch &rows, int row, int column);

// Whether a statement's SQLSTATE says a value was refused as its column's
// type reads it: a data exception, or a domain's check.
bool pgValueRefused(const QString &state);

// Why a row cannot be sent at all (a text holding NUL, which PostgreSQL
// stores in no text); empty when it can.
QString pgUnsendableRow(const RowBatch &rows, int row);

} // namespace ado
