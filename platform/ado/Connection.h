#pragma once

// A database connection shaped like ADO's Connection. It owns one Session:
// by default one made by the replaceable default factory (an in-process ODBC
// session unless the program installs another), or the one it was given.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"

#include <QString>
#include <QVariant>
#include <deque>
#include <memory>

namespace ado {

class Connection;

// One entry of Connection::Properties().
class Property {
public:
    Property(Connection *owner, QString name) : m_owner(owner), m_name(std::move(name)) {}
    QString Name() const { return m_name; }
    QVariant Value() const;

private:
    Connection *m_owner;
    QString m_name;
};

class PropertyCollection {
public:
    explicit PropertyCollection(Connection *owner) : m_owner(owner) {}
    // A property the session knows ("DBMS Name", "DBMS Version", "Current
    // Catalog", ...); an unknown name raises "item not found".
    Property &Item(const QString &name);
    Property &operator[](const QString &name) { return Item(name); }

private:
    Connection *m_owner;
    std::deque<Property> m_items;
};

class Connection {
public:
    Connection();
    explicit Connection(std::unique_ptr<Session> session);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The factory new connections take their session from.
    static void setDefaultSessionFactory(SessionFactory factory);
    static SessionFactory defaultSessionFactory();

    // Opens with an ODBC connection string (never prompting); a user id and
    // password, when given, are added to it as UID and PWD.
    void Open(const QString &connectionString = {}, const QString &userId = {}, const QString &password = {},
              long options = adOptionUnspecified);
    // Opens a further connection with the user id and password that other
    // was opened with, which its ConnectionString does not show.
    void OpenWithCredentialsOf(const QString &connectionString, const Connection &other);
    void Close();
    ObjectStateEnum State() const;
    // True when the connection was opened and its session went away without
    // Close: its database or the recordset server was lost.
    bool IsLost() const;
    // Opens a lost connection again in place, with the string and login it
    // was opened with: whoever holds this object, and the recordsets opened
    // on it, work on. Raises the opening's error.
    void Reopen();

    // The string as given to Open or set here (added credentials are not kept).
    QString ConnectionString() const { return m_connectionString; }
    void setConnectionString(const QString &connectionString) { m_connectionString = connectionString; }
    CursorLocationEnum CursorLocation() const { return m_cursorLocation; }
    // Seconds Open waits for the database to answer the login (ADO's ConnectionTimeout).
    long ConnectionTimeout() const { return m_session->loginTimeout(); }
    void setConnectionTimeout(long seconds) { m_session->setLoginTimeout(int(seconds)); }
    void setCursorLocation(CursorLocationEnum location) { m_cursorLocation = location; }

    // Runs a statement; the result is the first result set as a read-only
    // recordset, closed when the statement returns no rows. Options as ADO's
    // (adCmdTable, adCmdStoredProc, adExecuteNoRecords, ...).
    RecordsetPtr Execute(const QString &commandText, qint64 *recordsAffected = nullptr,
                         long options = adOptionUnspecified);
    // The same with values bound to the statement's '?' markers.
    RecordsetPtr Execute(const QString &commandText, const QVector<QVariant> &parameters,
                         qint64 *recordsAffected = nullptr, long options = adOptionUnspecified);

    // Statements run one after the other with one trip to wherever the
    // session lives, each as Execute would with its result discarded, until
    // budgetMs milliseconds have passed or, with stopAtError, one failed:
    // the outcome of each that ran, in order (Session::executeEach).
    QVector<StatementOutcome> ExecuteEach(const QStringList &statements, bool stopAtError, int budgetMs);
    // The columns each statement's recordset would have from Execute with
    // options, read in one call where the session lives and with no rows
    // fetched (Session::describeEach): one entry per statement, in order,
    // with the error of a statement that failed (or that never ran because
    // the session went away or the run was cancelled before it).
    QVector<DescribedResult> DescribeEach(const QStringList &statements, long options);

    // Each text compiled and never run where the session lives
    // (Session::compileEach).
    QVector<CompiledText> CompileEach(const QStringList &texts, bool stopAtChange);

    // Whether a transaction begun by a statement the user ran (BEGIN, not
    // BeginTrans) is open on the connection; false where the database
    // cannot tell. Raises the session's failure.
    bool UserTransactionOpen();

    // Returns the nesting level (1).
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    // A schema rowset (ADO SchemaEnum number) with the OLE DB column names.
    RecordsetPtr OpenSchema(int schema, const QVector<QVariant> &restrictions = {});

    PropertyCollection &Properties() { return m_properties; }

    // The session behind the connection.
    Session &session() { return *m_session; }
    const std::shared_ptr<Session> &sharedSession() const { return m_session; }

private:
    void requireOpen() const;
    // The connection string with a user id and password added.
    QString withLogin(const QString &userId, const QString &password) const;

    std::shared_ptr<Session> m_session;
    QString m_connectionString;
    // Kept in memory only, for further connections of the same login.
    QString m_userId;
    QString m_password;
    CursorLocationEnum m_cursorLocation = adUseServer;
    PropertyCollection m_properties{this};
    // Opened and not closed since.
    bool m_opened = false;
};

// The text a command becomes for the options ADO allows: a table name with
// adCmdTable, a procedure call with adCmdStoredProc, else the text itself.
// With tableByName, a lone name (quoted or qualified too) that is not a
// statement of its own also reads the table: a recordset opened on a
// table's name.
QString commandTextFor(const QString &commandText, long options, bool tableByName = false);
// Off for options holding adExecuteNoScan, else the driver's default.
EscapeScan escapeScanFor(long options);

} // namespace ado
