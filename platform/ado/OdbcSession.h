#pragma once

// A database session in this process: one ODBC connection handle.

#include "platform/ado/Dbms.h"
#include "platform/ado/PgReader.h"
#include "platform/ado/PgRowBlocks.h"
#include "platform/ado/Session.h"

#include <sql.h>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <mutex>

typedef struct sqlite3 sqlite3;
typedef struct pg_conn PGconn;
typedef struct pg_cancel PGcancel;

namespace ado::odbc {
class Statement;
// The statement the driver executes now, for a cancel from another thread;
// the lock keeps the handle from being freed while the cancel uses it.
struct ExecutingStatement {
    std::mutex lock;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    // A query read on PostgreSQL's own connection (PgReader.h).
    PGcancel *pgCancel = nullptr;
    bool cancelled = false; // until the next resumeAfterCancel
};
}

namespace ado {

class SqliteBusyWait;
class SqliteLoader;

class OdbcSession : public Session {
public:
    OdbcSession();
    ~OdbcSession() override;

    void open(const QString &connectionString) override;
    void close() override;
    bool isOpen() const override;

    ExecuteResult execute(const QString &sql, const QVector<QVariant> &parameters, RowSink *sink,
                          EscapeScan scan = EscapeScan::Driver) override;
    void openSchema(SchemaKind kind, const QVector<QVariant> &restrictions, RowSink *sink) override;

    void beginTrans() override;
    void commitTrans() override;
    void rollbackTrans() override;

    RowWriteResult writeRows(const QString &sql, const RowBatch &rows, const RowTarget &target = {}) override;

    // A statement's result columns, its rows never fetched.
    QVector<ColumnInfo> describe(const QString &sql, EscapeScan scan) override;
    // On SQLite outside any transaction, the statements run in one
    // transaction that is rolled back.
    QVector<DescribedResult> describeEach(const QStringList &statements, EscapeScan scan) override;

    // On SQLite, on the driver's own connection (SqliteCompile.h).
    QVector<CompiledText> compileEach(const QStringList &texts, bool stopAtChange) override;

    QVariant property(const QString &name) override;

    void cancelRunning() override;
    void resumeAfterCancel() override;

    // The raw handle, for the catalogue readers and benchmarks.
    SQLHDBC handle() const { return m_dbc; }

private:
    void requireOpen() const;
    bool connectionDead() const;
    bool cancelRequested();
    template <typename Step>
    auto guarded(Step step) -> decltype(step());
    void endTransaction(SQLSMALLINT completion);
    void endOpenTransaction(SQLSMALLINT completion);
    RowWriteResult writeOpenRows(const QString &sql, const RowBatch &rows, const RowTarget &target);
    // Writes rows as multi-row INSERTs of target; false when one failed.
    // stored: the rows the database reports it stored.
    bool writeValues(const RowTarget &target, const RowBatch &rows, qint64 &stored);
    // PostgreSQL: blocks of target's rows with one statement each
    // (PgRowBlocks.h); false when the statement cannot be made for target
    // (a column not found), which the driver's INSERT then reports.
    bool writePgRows(const QString &sql, const RowBatch &rows, const RowTarget &target, RowWriteResult &result);
    // A block's parameters for PostgreSQL, one text a column (pgBlockTexts),
    // in UTF-8, and in UTF-16 where the driver writes the block, kept from
    // block to block: fresh memory for every block costs a fault every 4
    // KiB, on virtual machines more than writing the text into it.
    struct PgTexts {
        QVector<QByteArray> bytes;
        QVector<QString> texts; // empty where the server takes the block
    };
    // One PostgreSQL write of writePgRows: its rows, where they go, and the
    // rows of them that go (those a statement can carry).
    struct PgWrite {
        const RowBatch &rows;
        const RowTarget &target;
        const QVector<PgColumnType> &types;
        QVector<int> places;
        RowWriteResult &result;
    };
    // The parameters of rows places[first] .. places[end - 1] of write into
    // into (pgBlockTexts); false where no marks can be chosen.
    bool buildPgTexts(const PgWrite &write, int first, int end, PgTexts &into);
    // A statement the database refused: its error and SQLSTATE.
    struct PgRefusal {
        rt::Error error;
        QString state;
    };
    // Rows rows[places[first]] .. rows[places[end - 1]] with one statement
    // over their parameters (built, or built here when null), and where the
    // database refuses it, halves of them in turn down to single rows, each
    // refused row settled by writePgRowWithout.
    void writePgPieces(const PgWrite &write, int first, int end, const PgTexts *built = nullptr);
    // A single row the database refused (refused), under the block's
    // savepoint, with its parameters in texts: the values it refuses as
    // their columns' types read them, each reported, and the row written
    // again without them, so that their columns take their defaults; the
    // row's own error where it still is refused, or where no value was to
    // blame.
    void writePgRowWithout(const PgWrite &write, int row, const PgTexts &texts, const PgRefusal &refused);
    // Runs a statement over parameters (one text each): the block
    // statement, or sql prepared for the once. The database's refusal, or
    // nothing when it ran. A failure that is not the rows' (a cancel, a
    // lock or statement timeout, a read-only or lost session) is thrown.
    std::optional<PgRefusal> runPgStatement(SQLHSTMT statement, const QVector<const QString *> &parameters);
    std::optional<PgRefusal> runPgStatement(const QString &sql, const QVector<const QString *> &parameters);
    // A statement kept prepared for the next block of the same text.
    struct KeptStatement {
        std::unique_ptr<odbc::Statement> statement;
        QString sql;
        void clear();
    };
    // The handle of sql prepared in kept, prepared anew when kept holds
    // another text; where the driver refuses to prepare it, null, or its
    // error thrown when throwRefusal.
    SQLHSTMT keepPrepared(KeptStatement &kept, const QString &sql, bool throwRefusal);
    // SQLExecute of a prepared statement, reachable by cancelRunning.
    SQLRETURN executePrepared(SQLHSTMT statement);
    // The loader that writes rows on the driver's own SQLite connection;
    // null when that connection is not this process's to reach.
    SqliteLoader *sqliteLoader();
    // Reads a query's rows on SQLite's or PostgreSQL's own connection where
    // SqliteReader or PgReader takes it; false where the driver must run it.
    bool readDirectly(const QString &sql, RowSink &sink);
    bool readOnSqlite(const QString &sql, RowSink &sink);
    // Runs a change of rows with parameters on SQLite's own connection
    // (SqliteLoader::run): the rows it changed; nothing where the driver
    // must run it.
    std::optional<qint64> changeOnSqlite(const QString &sql, const QVector<QVariant> &parameters, EscapeScan scan);
    bool readOnPostgres(const QString &sql, RowSink &sink);
    // The PostgreSQL connection the driver opened for this session, once
    // checked to be the session's; null where it is out of reach.
    PGconn *pgConnection();
    // Runs the block statement of write over a piece's texts: on the
    // driver's connection where it is in reach, else through the driver.
    std::optional<PgRefusal> runPgBlock(const PgTexts &built);
    // Lets a cancel reach what runs on the driver's connection.
    PgReader::Running pgRunning();
    QVariant openProperty(const QString &name);
    // Whether a transaction begun by a statement of the user's own is open.
    bool userTransactionOpen();

    // Only a statement inside the driver's execute is cancelled there: one
    // whose rows are being fetched is stopped between blocks by its reader.
    odbc::ExecutingStatement m_executing;
    // On SQLite, the wait for another's lock, which a cancel ends (and which
    // cancels in place of the driver); under m_executing.lock.
    std::unique_ptr<SqliteBusyWait> m_busyWait;

    // The statement of the last writeRows, the last multi-row INSERT and
    // PostgreSQL's block statement, each kept prepared for the next block
    // of the same text, and the types of the targets' columns, read once
    // and kept until the session runs a statement of its own.
    KeptStatement m_rowStatement;
    KeptStatement m_valuesStatement;
    KeptStatement m_pgStatement;
    QHash<QString, QVector<PgColumnType>> m_pgTypes;
    // The parameters of the block being written and of the next, built
    // while the database writes the first; and those of halves and rows.
    PgTexts m_pgTexts[3];
    // The rows the last statement of runPgStatement stored, as the
    // database reports them; -1 when it does not say.
    qint64 m_pgStored = 0;
    // Statements the row writing ran: blocks of several rows in one
    // statement, blocks as parameter arrays (which the driver may run row
    // by row), blocks split in halves, single rows (property "Row Writes").
    struct {
        qint64 blocks = 0;
        qint64 arrays = 0;
        qint64 halvings = 0;
        qint64 rows = 0;
    } m_rowWrites;
    // A row was refused inside the current transaction (see endTransaction).
    bool m_rowRefusedInTransaction = false;
    // Set while connected: the handle is kept only for an open session.
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_inTransaction = false;
    // The driver steps through a result as it is fetched (see open).
    bool m_stepping = false;
    // The product the session reaches (asked once per connection).
    DbmsKind m_dbms = DbmsKind::Unknown;
    // The SQLite connection the driver opened as this session connected,
    // until sqliteLoader has checked it is the session's; then its loader.
    sqlite3 *m_sqliteOpened = nullptr;
    std::unique_ptr<SqliteLoader> m_sqlite;
    // Likewise the PostgreSQL connection the driver opened, until it is
    // checked to be the session's; then in m_pgConn.
    PGconn *m_pgOpened = nullptr;
    PGconn *m_pgConn = nullptr;
    // PostgreSQL's block statement, kept prepared on that connection, and
    // its text for the block being written.
    PgPrepared m_pgBlock{"qw_block_insert"};
    QString m_pgBlockSql;
};

// The factory for in-process sessions.
std::unique_ptr<Session> makeOdbcSession();

} // namespace ado
