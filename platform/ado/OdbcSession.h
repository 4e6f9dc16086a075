#pragma once

// A database session in this process: one ODBC connection handle.

#include "platform/ado/Dbms.h"
#include "platform/ado/Session.h"

#include <sql.h>
#include <QStringList>
#include <memory>
#include <optional>
#include <mutex>

typedef struct sqlite3 sqlite3;

namespace ado::odbc {
class Statement;
// The statement the driver executes now, for a cancel from another thread;
// the lock keeps the handle from being freed while the cancel uses it.
struct ExecutingStatement {
    std::mutex lock;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    bool cancelled = false; // until the next resumeAfterCancel
};
}

namespace ado {

class PgCopyLoader;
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
    bool writeValues(const RowTarget &target, const RowBatch &rows);
    // The loader that copies target's rows in this transaction, opened at
    // its first block; null when the rows go through the driver.
    PgCopyLoader *copyLoaderFor(const RowTarget &target);
    // The loader that writes rows on the driver's own SQLite connection;
    // null when that connection is not this process's to reach.
    SqliteLoader *sqliteLoader();
    // Reads a query's rows on SQLite's own connection where SqliteReader
    // takes it; false where the driver must run it.
    bool readDirectly(const QString &sql, RowSink &sink);
    // Ends the transaction's loader: committed after the session's own
    // commit, or dropped, which rolls it back.
    void endCopy(bool commit);
    QVariant openProperty(const QString &name);

    // Only a statement inside the driver's execute is cancelled there: one
    // whose rows are being fetched is stopped between blocks by its reader.
    odbc::ExecutingStatement m_executing;
    // On SQLite, the wait for another's lock, which a cancel ends (and which
    // cancels in place of the driver); under m_executing.lock.
    std::unique_ptr<SqliteBusyWait> m_busyWait;

    // The statement of the last writeRows, kept prepared for the next block
    // of the same text.
    std::unique_ptr<odbc::Statement> m_rowStatement;
    QString m_rowSql;
    // The last multi-row INSERT, kept prepared likewise.
    std::unique_ptr<odbc::Statement> m_valuesStatement;
    QString m_valuesSql;
    // A row was refused inside the current transaction (see endTransaction).
    bool m_rowRefusedInTransaction = false;
    // Set while connected: the handle is kept only for an open session.
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_inTransaction = false;
    // The driver steps through a result as it is fetched (see open).
    bool m_stepping = false;
    // Kept for the bulk loader's second connection to the same database;
    // never written anywhere.
    QString m_connectionString;
    // The product the session reaches (asked once per connection).
    DbmsKind m_dbms = DbmsKind::Unknown;
    std::unique_ptr<PgCopyLoader> m_copy;
    // The SQLite connection the driver opened as this session connected,
    // until sqliteLoader has checked it is the session's; then its loader.
    sqlite3 *m_sqliteOpened = nullptr;
    std::unique_ptr<SqliteLoader> m_sqlite;
    // Tables found this transaction that COPY may not load for the session.
    QStringList m_copyRefused;
};

// The factory for in-process sessions.
std::unique_ptr<Session> makeOdbcSession();

} // namespace ado
