#pragma once

// The seam between the data-access object model and where a database session
// lives. A Connection owns one Session. The in-process implementation talks
// to ODBC directly (OdbcSession); the program's implementation forwards every
// call to the recordset server, which runs an OdbcSession of its own, so that
// statements run directly and statements run through the server share one
// database session.
//
// Every call may throw rt::Error with the driver's message and an ADO-style
// number. Implementations are used from one thread at a time.

#include "platform/ado/AdoEnums.h"
#include "platform/runtime/Error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace ado {

class Recordset;
class RowBatch; // compact, serialisable block of rows (RowBatch.h)

// What a result column is, in ADO's terms.
struct ColumnInfo {
    QString name;
    int type = 0;              // ADO DataTypeEnum number (3 = adInteger, 202 = adVarWChar, ...)
    qint64 definedSize = 0;    // ADO DefinedSize: bytes for fixed types, characters for text
    int precision = 0;
    int numericScale = 0;
    bool nullable = true;
    QString baseTable;         // the table the column comes from, when the driver says
    QString baseColumn;
    QString baseSchema;
    QString baseCatalog;
};

struct ExecuteResult {
    bool hasRows = false;       // the statement produced a result set (delivered to the sink)
    qint64 recordsAffected = -1; // -1 when the driver does not say
};

// Receives a result as it is fetched: the columns once, then rows in batches.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void columns(const QVector<ColumnInfo> &columns) = 0;
    virtual void rows(RowBatch &&batch) = 0;
    // The statement's result is complete: called by a session that can tell
    // before it has let go of the statement (which may take a while for a
    // large result); not every session calls it.
    virtual void finished(const ExecuteResult &) {}
};


// How the driver reads a statement's text. Statements the program builds
// from object names are read exactly as written, so that a name holding
// braces is never taken for an escape sequence ({fn ...}, {d ...}); the
// user's own text keeps the driver's default. A driver that cannot turn
// its scanning off reads the statement as it always does.
enum class EscapeScan { Driver, Off };

// Schema rowset kinds, with ADO's SchemaEnum numbers. Any other number may
// be passed too (as SchemaKind(n)); a kind the session cannot supply fails
// with a provider error.
enum class SchemaKind : int {
    Catalogs = 1,
    Columns = 4,
    CheckConstraints = 5,
    TableConstraints = 10,
    Indexes = 12,
    ColumnPrivileges = 13,
    TablePrivileges = 14,
    Procedures = 16,
    Schemata = 17,
    Tables = 20,
    ProviderTypes = 22,
    Views = 23,
    ProcedureParameters = 26,
    ForeignKeys = 27,
    PrimaryKeys = 28,
    ProcedureColumns = 29,
};

// What a session did with a block of rows handed to writeRows.
struct RowWriteResult {
    struct Rejected {
        int row = 0;     // index of the row in the block
        long number = 0; // ADO-style error number
        QString description;
        // A value refused and left out of its row, which was then written
        // without it (or refused on its own entry).
        bool valueLeftOut = false;
    };
    // The rows the database reports it stored: fewer than were accepted
    // where a trigger or a rule passes some over.
    qint64 written = 0;
    // In row order: the rows refused, and the values refused of rows
    // written without them (each before its row's own error, if any).
    QVector<Rejected> rejected;
};

// Where a block of rows goes, with the names as the INSERT writes them
// (quoted): a session with a faster way to load a table than running the
// INSERT for each row uses it. Empty when the caller does not say.
struct RowTarget {
    QString table;
    QStringList columns;
    bool isEmpty() const { return table.isEmpty() || columns.isEmpty(); }
};

// What one statement of a run of several did: the records it affected (-1
// when the driver does not say), or its failure.
struct StatementOutcome {
    qint64 recordsAffected = -1;
    std::optional<rt::Error> error;
};

// The result columns of one statement of a batch (Session::describeEach), as
// execute() would hand them to a sink, or why the statement failed.
struct DescribedResult {
    QVector<ColumnInfo> columns; // empty for a statement without a result
    std::optional<rt::Error> error;
};

// What the database makes of a text it compiles and never runs
// (Session::compileEach).
struct CompiledText {
    enum class Outcome : quint8 {
        Unavailable, // the session cannot compile without running
        Compiled,    // every statement of the text compiled
        Failed,      // a statement did not compile: message says why
        Refused      // a statement would act while it compiles (a PRAGMA): message names it
    };
    Outcome outcome = Outcome::Unavailable;
    QString message;
    // The statements compiled, ended where the database ends them.
    int statements = 0;
    // Compiled: every statement leaves the data, the schema, the session's
    // settings and attachments, and files as they were (a read, or a
    // transaction's BEGIN, COMMIT or SAVEPOINT), calling none but the
    // database's own functions that do nothing else.
    bool readOnly = false;
    // Some statement creates, drops, alters, attaches or detaches, so that
    // the names of a later one may mean something else once it ran.
    bool defines = false;
    // Failed: the text's first statement does not compile for a reason that
    // does not pass (its syntax or its names, not a busy database), so that
    // running the text as it stands fails before anything of it runs.
    bool failsBeforeRunning = false;
};

// Whether a transaction begun by a statement of the user's own (BEGIN, as
// opposed to beginTrans) is open on the session, as a bool property: work
// that must neither end nor join the user's transaction asks first.
// Invalid where the session cannot tell.
inline constexpr char kUserTransactionProperty[] = "User Transaction Open";
// The statements writeRows has run on the session so far, as the text
// "blocks=B arrays=A halvings=H rows=R": B of several rows each in one
// statement, A blocks as parameter arrays, H blocks the database refused
// split in halves, R of a single row.
inline constexpr char kRowWritesProperty[] = "Row Writes";

// ADO's default for how long opening a connection may wait for the database.
constexpr int DefaultLoginTimeoutSeconds = 15;

class Session {
public:
    virtual ~Session() = default;

    // How long open() waits for the database to answer the login, in
    // seconds; 0 waits as long as the driver does.
    void setLoginTimeout(int seconds) { m_loginTimeout = qMax(0, seconds); }
    int loginTimeout() const { return m_loginTimeout; }

    virtual void open(const QString &connectionString) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Runs one statement; parameters bind to its '?' markers in order.
    // Parameter values: null QVariant = SQL NULL; integers, double, bool,
    // QString, QByteArray (binary), QDate, QTime, QDateTime.
    // Only the first result set is kept; a statement without rows delivers
    // none. A null sink discards any rows.
    virtual ExecuteResult execute(const QString &sql, const QVector<QVariant> &parameters, RowSink *sink,
                                  EscapeScan scan = EscapeScan::Driver) = 0;

    // A schema rowset with the OLE DB column names; restrictions as in ADO's
    // OpenSchema (catalog, schema, table, ... in the kind's order; empty = any).
    virtual void openSchema(SchemaKind kind, const QVector<QVariant> &restrictions, RowSink *sink) = 0;

    virtual void beginTrans() = 0;
    virtual void commitTrans() = 0;
    virtual void rollbackTrans() = 0;

    // Writes a block of rows with one statement (an INSERT whose '?' markers
    // take a row's values in column order), for bulk loads, inside the
    // session's own transaction. Inside a transaction a block that fails as
    // a whole is undone and written again in smaller pieces, down to single
    // rows, so that every row either is stored or comes back rejected with
    // its own error; the transaction stays usable. Where the database reads
    // the values itself (PostgreSQL), a single row refused for a value it
    // cannot read as its column's type is written again without the values
    // it refuses, so that their columns take their defaults, and each such
    // value comes back rejected with the row's place and its own error. A
    // failure that is not the rows' (the session closed or lost, the
    // statement cancelled or timed out, a read-only transaction) is thrown.
    // target, when given, names the INSERT's table and columns.
    virtual RowWriteResult writeRows(const QString &sql, const RowBatch &rows, const RowTarget &target = {});

    // Runs statements one after the other, each on its own as execute()
    // would with its rows discarded, until budgetMs milliseconds have passed
    // (the first always runs) or, with stopAtError, one has failed. Returns
    // the outcome of each statement that ran, in order: a caller that gets
    // fewer than it gave goes on from there. A session held elsewhere runs
    // them all with one round trip.
    virtual QVector<StatementOutcome> executeEach(const QStringList &statements, bool stopAtError, int budgetMs);

    // The result columns of each statement, run one after the other as
    // execute() runs them, with their rows never read: for zero-row probes
    // that learn the columns of many tables at once. A statement that fails
    // gets its error and the next one still runs; a lost session or a
    // cancel ends the list there, so a caller that gets fewer than it gave
    // counts the rest as failed. Work a statement does only as its rows are
    // read may not be done: not for statements that change data. A session
    // held elsewhere answers the whole list with one round trip.
    virtual QVector<DescribedResult> describeEach(const QStringList &statements, EscapeScan scan);
    // One statement of describeEach: its result columns, or it throws.
    virtual QVector<ColumnInfo> describe(const QString &sql, EscapeScan scan);

    // Compiles each text on the session's own connection without running
    // any of it, statement by statement as the database ends them, and
    // tells what each would do; with stopAtChange, stops after the first
    // text that is not read-only (or not compiled). Where that is not
    // possible every text is Unavailable. A session held elsewhere answers
    // the whole list with one round trip.
    virtual QVector<CompiledText> compileEach(const QStringList &texts, bool stopAtChange)
    {
        Q_UNUSED(stopAtChange);
        return QVector<CompiledText>(texts.size());
    }

    // Connection properties the program reads ("DBMS Name", "DBMS Version",
    // "Current Catalog", "Identifier Quote Char", ...); an invalid QVariant
    // when unknown.
    virtual QVariant property(const QString &name) = 0;

    // Asks the driver to stop the statement that execute() runs now (one
    // waiting on a lock, say), which then fails, and fails every statement
    // started after it with cancelledError() until resumeAfterCancel().
    // Called from another thread than the one that runs the statements.
    virtual void cancelRunning() {}
    virtual void resumeAfterCancel() {}

    // A session that builds recordsets itself (a shape provider relating
    // several results) fills target here and returns true; the others
    // return false and the recordset streams the statement's rows.
    virtual bool openRecordset(Recordset &target, const QString &source, LockTypeEnum lockType)
    {
        Q_UNUSED(target);
        Q_UNUSED(source);
        Q_UNUSED(lockType);
        return false;
    }

private:
    int m_loginTimeout = DefaultLoginTimeoutSeconds;
};

using SessionFactory = std::function<std::unique_ptr<Session>()>;

// Sessions of a provider named by a connection string's "Provider=" key,
// registered by whoever implements that provider.
void registerProviderSession(const QString &provider, SessionFactory factory);
// The registered factory of the string's provider, or null.
SessionFactory providerSessionFor(const QString &connectionString);

} // namespace ado
