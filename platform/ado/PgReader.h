#pragma once

// Reads the rows of a query from PostgreSQL on the driver's own connection.
// The PostgreSQL driver reads every date and timestamp into fields of its
// own and writes them out again whatever form it is asked for: a year BC
// loses its era, infinity becomes 0000-00-00 or a date in 9999, and a
// timestamp with time zone loses its offset, so that the two instants of
// an hour the session's clock repeats read alike. A statement that returns
// rows and takes no parameters is run here instead, on the connection the
// driver opened (PgOpenings.h), in the transaction it has open and under
// the session's own settings: the driver describes its columns (prepared,
// never run), and each value is the text the server writes for it, read
// by the kind its column has: a date, time or timestamp as the server
// wrote it, whole numbers whole, doubles with the server's digits, bytea
// as its bytes.
//
// Inside a transaction the statement runs under a savepoint of its own, as
// the driver runs each of its statements, so that a failure leaves the
// transaction usable. The statement is parsed by the server before it
// runs; where the server refuses it (more than one statement, parameters,
// the driver's escapes, an error of its text) nothing has run, and the
// driver runs it as it always did.

#include "platform/ado/Session.h"
#include "platform/runtime/Error.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <sql.h>

typedef struct pg_conn PGconn;
typedef struct pg_cancel PGcancel;

namespace ado {

class PgReader {
public:
    // Lets a cancel from another thread reach the statement while it runs:
    // running(cancel) as it starts and running(nullptr) as it ends.
    using Running = std::function<void(PGcancel *)>;

    // Runs sql on conn, its columns described through the driver's
    // connection dbc, and hands its rows to sink. cancelled is asked
    // between rows. false, with nothing run, where the driver must run the
    // statement; the database's error, thrown, where it ran and failed.
    static bool read(PGconn *conn, SQLHDBC dbc, bool autocommit, const QString &sql, RowSink &sink,
                     const std::function<bool()> &cancelled, const Running &running);

    // Whether the server at conn is the one the driver's connection dbc
    // talks to, in the same session.
    static bool isSessionOf(PGconn *conn, SQLHDBC dbc);
};

// A statement kept prepared on the driver's connection under a name of its
// own, and run there over parameters of UTF-8 text, which the server reads
// with each one's input function as it reads the driver's: the driver would
// take them as UTF-16 and write them out again as UTF-8 for every run.
class PgPrepared {
public:
    explicit PgPrepared(const char *name) : m_name(name) {}

    struct Outcome {
        // The database's refusal, in the driver's words, and its SQLSTATE.
        std::optional<rt::Error> error;
        QString state;
        // The rows the statement stored, as the server counts them.
        qint64 stored = -1;
    };
    // Runs sql over parameters (prepared first where another text, or none,
    // is kept); running as for PgReader::read.
    Outcome run(PGconn *conn, const QString &sql, const QVector<QByteArray> &parameters,
                const PgReader::Running &running);
    // The session is gone, and with it what it held prepared.
    void forget() { m_prepared.clear(); }

private:
    QByteArray m_name;
    QString m_prepared;
};

} // namespace ado
