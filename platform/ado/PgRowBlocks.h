#pragma once

// Blocks of rows written into PostgreSQL with one statement each, on the
// session's own connection and in its transaction. The block goes as one
// JSON text parameter, which json_to_recordset reads back into records
// whose columns are declared with the table's own types: every value is
// then read by its column type's input function in the session, as the
// driver's text for a value bound to the session's own INSERT is (its
// settings, its search path, array_nulls, DateStyle, lc_monetary), and the
// statement is an INSERT like any other (triggers, rules, identity columns,
// row-level security, locks and their timeouts).

#include "platform/ado/Session.h"

#include <QBitArray>
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace ado {

class RowBatch;

// How a column of the target is declared in the records read from JSON.
struct PgColumnType {
    QString type;      // as format_type writes it, with its modifier
    bool json = false; // json or jsonb, or a domain over one of them
};

// The statement that reads the declared types of target's columns on the
// session, with its parameters: one row per column, in order.
QString pgColumnTypesQuery();
QVector<QVariant> pgColumnTypesParameters(const RowTarget &target);
// The types read from its rows; none when a column or the table was not
// found, which the INSERT itself then reports.
std::optional<QVector<PgColumnType>> readPgColumnTypes(const QVector<QVector<QVariant>> &rows, qsizetype columns);

// The INSERT of target's columns from the block's one parameter; the
// columns set in leftOut are left out of it, so that they take their
// defaults.
QString pgBlockInsert(const RowTarget &target, const QVector<PgColumnType> &types, const QBitArray &leftOut = {});

// A query that reads column's values of the block's parameter as
// pgBlockInsert reads them, and writes nothing: the database's judgement
// of those values alone.
QString pgValueReading(const QVector<PgColumnType> &types, qsizetype column);

// Whether a statement's SQLSTATE says a value was refused as its column's
// type reads it: a data exception, or a domain's check.
bool pgValueRefused(const QString &state);

// Why a row cannot be sent at all (a text holding NUL, which PostgreSQL
// stores in no text); empty when it can.
QString pgUnsendableRow(const RowBatch &rows, int row);

// Appends the block's rows as the JSON array pgBlockInsert reads: an
// object per row, its columns keyed by their place, NULL left out.
void appendPgJsonRow(const RowBatch &rows, int row, QByteArray &out);

} // namespace ado
