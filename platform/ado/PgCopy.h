#pragma once

// Bulk loads into PostgreSQL through its COPY protocol. The ODBC driver has
// no way to COPY, and its per-row path is many times slower, so the rows of
// a load inside a transaction go on a second connection to the same
// database, opened for that transaction only: the rows are committed with
// the session's transaction, after it, and rolled back with it. It stands
// in for the session's own INSERTs only where nothing the session did can
// tell the two apart (see PgCopyFacts); elsewhere the session writes the
// rows itself.

#include "platform/ado/Session.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

typedef struct pg_conn PGconn;

namespace ado {

class RowBatch;

// What the session's own connection says about itself and the table, read
// inside its transaction (PgCopyFacts::query, one parameter: the table's
// name as the statement names it).
struct PgCopyFacts {
    // The statement that reads them on the session.
    static const QString &query();
    // Reads the first row of query()'s result; false when the table is not
    // one COPY may load for this session.
    bool read(const QVector<QVariant> &row);

    QString table;        // schema-qualified and quoted by the database
    QString tableOid;
    QString database;
    QString user;
    QString port;
    QString host;         // the server's address as the session reaches it; empty over a socket
    QString startedAt;    // the server's start time: the same server
    QString timeZone;
    QString dateStyle;
    QString intervalStyle;
};

class PgCopyLoader {
public:
    ~PgCopyLoader();
    PgCopyLoader(const PgCopyLoader &) = delete;
    PgCopyLoader &operator=(const PgCopyLoader &) = delete;

    // A connection beside the session, with a transaction begun under the
    // session's settings; null when it cannot be opened or reaches another
    // server or table than the session's.
    static std::unique_ptr<PgCopyLoader> open(const QString &odbcConnectionString, const PgCopyFacts &facts,
                                              const QString &name);

    // The name this loader writes the table the session calls name by;
    // empty when it serves no such table.
    QString tableFor(const QString &name) const { return m_tables.value(name); }
    // Checks the table the session calls name by, of the same transaction;
    // false when this connection does not see the one the session sees.
    bool adopt(const PgCopyFacts &facts, const QString &name);

    // Writes a block to table's columns (quoted); a block COPY refuses is
    // written again row by row, each refused row reported with its own
    // error. A lost connection is thrown.
    RowWriteResult write(const QString &table, const QStringList &columns, const RowBatch &rows);

    // Commits the rows; throws the database's refusal.
    void commit();

private:
    explicit PgCopyLoader(PGconn *connection) : m_conn(connection) {}
    bool run(const char *sql);
    // Rows first to end - 1 of rows: COPY under a savepoint of their own,
    // and where it refuses them, halves of them in turn, down to pieces
    // written row by row.
    void writeRange(const QString &table, const QStringList &columns, const RowBatch &rows, int first, int end,
                    RowWriteResult &result);
    bool copyBlock(const QString &table, const QStringList &columns, const RowBatch &rows, int first, int end);
    void rowByRow(const QString &table, const QStringList &columns, const RowBatch &rows, int first, int end,
                  RowWriteResult &result);
    [[noreturn]] void throwFailure(const QString &what);

    PGconn *m_conn = nullptr;
    // The COPY text of the block being sent.
    QByteArray m_chunk;
    QHash<QString, QString> m_tables; // the session's names -> the qualified names checked here
};

// The COPY text form of a block's rows, appended to out: tab-separated,
// "\N" for NULL, backslashes, tabs and line ends escaped. A row holding a
// NUL character, which PostgreSQL text cannot store, gives false.
bool appendCopyRow(const RowBatch &rows, int row, QByteArray &out);

} // namespace ado
