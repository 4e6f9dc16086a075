#pragma once

// Bulk loads into SQLite on the session's own connection. The SQLite ODBC
// driver binds and runs every row of a load through its own conversions,
// which costs more than SQLite's work on the row; this process links the
// same SQLite library as the driver, so the session can pick out the
// connection its driver opened and run the load's INSERT on it directly.
// The rows then go into exactly the transaction the driver's INSERT would
// have used: no second connection, no change of locking, commit and
// rollback stay the driver's. Where anything is not as it must be (the
// driver carries its own SQLite, the connection is not in a transaction, a
// text the driver would cut), the driver writes the rows.

#include "platform/ado/DriverOpenings.h"
#include "platform/ado/RowBatch.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>
#include <vector>

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

namespace ado {

struct RowTarget;

// The SQLite connections this thread opens while one of these lives.
class SqliteOpenings : public DriverOpenings<sqlite3> {
public:
    SqliteOpenings();
};

class SqliteLoader {
public:
    explicit SqliteLoader(sqlite3 *db) : m_db(db) {}
    ~SqliteLoader();
    SqliteLoader(const SqliteLoader &) = delete;
    SqliteLoader &operator=(const SqliteLoader &) = delete;

    // The connection the loader writes on: the session's own.
    sqlite3 *connection() const { return m_db; }

    // The file of the connection's main database as SQLite names it; empty
    // for a database in memory.
    QString fileName() const;
    // Whether a transaction is open on the connection, whoever began it.
    bool inTransaction() const;

    enum class Outcome {
        NotTaken, // nothing written: the driver writes the block
        Written,  // every row stored
        Refused   // a row failed; rows before it may be stored
    };
    // Writes a block to target's columns, inside the transaction the
    // connection has open.
    Outcome write(const RowTarget &target, const RowBatch &rows);
    // The rows the last write stored, as SQLite counts them: a row a
    // trigger passes over (RAISE(IGNORE)) is not one.
    qint64 stored() const { return m_stored; }

    // Runs sql, one statement that changes rows and returns none, over
    // parameters bound as the driver binds them (a Boolean as 0 or 1, whole
    // numbers and doubles as numbers, bytes as a blob, a date, time or
    // timestamp as its clock text, anything else as text), for SQLite's
    // affinity to store: the rows it changed. Nothing, with nothing run,
    // where the driver must run it (another kind of statement, a text
    // SQLite refuses to prepare); SQLite's error, in the driver's form,
    // where it ran and failed.
    std::optional<qint64> run(const QString &sql, const QVector<QVariant> &parameters);

private:
    bool prepare(const RowTarget &target);
    static bool bindsAsTheDriver(const RowBatch::Cell &cell);

    sqlite3 *m_db = nullptr;
    qint64 m_stored = 0;
    sqlite3_stmt *m_insert = nullptr;
    QString m_insertSql;
    // The statement of the last run, kept for the next of the same text.
    sqlite3_stmt *m_run = nullptr;
    QString m_runSql;
    // Texts rewritten for binding, alive until their row is stored.
    std::vector<QByteArray> m_rewritten;
};

} // namespace ado
