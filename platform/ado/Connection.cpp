#include "platform/ado/Connection.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionValue.h"
#include "platform/ado/OdbcSession.h"

#include <QRegularExpression>

namespace ado {

namespace {

SessionFactory &factorySlot()
{
    static SessionFactory factory = makeOdbcSession;
    return factory;
}

struct ProviderEntry {
    QString provider;
    SessionFactory factory;
};

std::vector<ProviderEntry> &providers()
{
    static std::vector<ProviderEntry> list;
    return list;
}

} // namespace

void registerProviderSession(const QString &provider, SessionFactory factory)
{
    auto &list = providers();
    for (ProviderEntry &e : list) {
        if (e.provider.compare(provider, Qt::CaseInsensitive) == 0) {
            e.factory = std::move(factory);
            return;
        }
    }
    list.push_back({provider, std::move(factory)});
}

SessionFactory providerSessionFor(const QString &connectionString)
{
    static const QRegularExpression key(QStringLiteral("(?:^|;)\\s*Provider\\s*=\\s*([^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(connectionString);
    if (!m.hasMatch())
        return {};
    const QString name = m.captured(1).trimmed();
    for (const ProviderEntry &e : providers()) {
        if (e.provider.compare(name, Qt::CaseInsensitive) == 0)
            return e.factory;
    }
    return {};
}

QVariant Property::Value() const
{
    return m_owner->session().property(m_name);
}

Property &PropertyCollection::Item(const QString &name)
{
    for (Property &p : m_items) {
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    if (!m_owner->session().property(name).isValid())
        throw itemNotFoundError();
    m_items.emplace_back(m_owner, name);
    return m_items.back();
}

Connection::Connection() : Connection(factorySlot()()) {}

Connection::Connection(std::unique_ptr<Session> session) : m_session(std::move(session)) {}

Connection::~Connection()
{
    if (m_session && m_session->isOpen())
        m_session->close();
}

void Connection::setDefaultSessionFactory(SessionFactory factory)
{
    factorySlot() = factory ? std::move(factory) : SessionFactory(makeOdbcSession);
}

SessionFactory Connection::defaultSessionFactory()
{
    return factorySlot();
}

void Connection::Open(const QString &connectionString, const QString &userId, const QString &password, long)
{
    if (!connectionString.isEmpty())
        m_connectionString = connectionString;
    m_opened = false;
    const QString full = withLogin(userId, password);
    m_userId = userId;
    m_password = password;
    // A string naming a registered provider gets that provider's session.
    if (SessionFactory provider = providerSessionFor(full)) {
        if (m_session->isOpen())
            m_session->close();
        const int timeout = m_session->loginTimeout();
        m_session = provider();
        m_session->setLoginTimeout(timeout);
    }
    m_session->open(full);
    m_opened = true;
}

bool Connection::IsLost() const
{
    return m_opened && !m_session->isOpen();
}

bool Connection::UserTransactionOpen()
{
    requireOpen();
    return m_session->property(QString::fromLatin1(kUserTransactionProperty)).toBool();
}

void Connection::Reopen()
{
    // The same session object: recordsets opened on this connection write
    // through it again.
    m_session->open(withLogin(m_userId, m_password));
}

QString Connection::withLogin(const QString &userId, const QString &password) const
{
    QString full = m_connectionString;
    if (!userId.isEmpty() || !password.isEmpty()) {
        if (!full.isEmpty() && !full.endsWith(QLatin1Char(';')))
            full += QLatin1Char(';');
        if (!userId.isEmpty())
            full += QStringLiteral("UID=%1;").arg(QuoteConnectionValue(userId));
        if (!password.isEmpty())
            full += QStringLiteral("PWD=%1;").arg(QuoteConnectionValue(password));
    }
    return full;
}

void Connection::OpenWithCredentialsOf(const QString &connectionString, const Connection &other)
{
    Open(connectionString, other.m_userId, other.m_password);
}

void Connection::Close()
{
    requireOpen();
    m_opened = false;
    m_session->close();
}

ObjectStateEnum Connection::State() const
{
    return m_session->isOpen() ? adStateOpen : adStateClosed;
}

void Connection::requireOpen() const
{
    if (!m_session->isOpen())
        throw m_opened ? connectionLostError() : closedError();
}

QString commandTextFor(const QString &commandText, long options, bool tableByName)
{
    if (options != adOptionUnspecified && (options & (adCmdTable | adCmdTableDirect)))
        return QStringLiteral("SELECT * FROM ") + commandText;
    if (options != adOptionUnspecified && (options & adCmdStoredProc))
        return QStringLiteral("{call ") + commandText + QLatin1Char('}');
    if (!tableByName)
        return commandText;
    static const QRegularExpression tableName(
        QStringLiteral(R"(^\s*((\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#]+)(\.(\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#]+))*)\s*$)"));
    // Statements that are one word on their own stay statements.
    static const QStringList oneWordStatements{
        QStringLiteral("ABORT"),   QStringLiteral("ANALYZE"),  QStringLiteral("BEGIN"),
        QStringLiteral("CHECKPOINT"), QStringLiteral("COMMIT"), QStringLiteral("END"),
        QStringLiteral("REINDEX"), QStringLiteral("ROLLBACK"), QStringLiteral("SHUTDOWN"),
        QStringLiteral("VACUUM"),  QStringLiteral("GO"),       QStringLiteral("START")};
    const QString trimmed = commandText.trimmed();
    if (tableName.match(trimmed).hasMatch() && !oneWordStatements.contains(trimmed, Qt::CaseInsensitive))
        return QStringLiteral("SELECT * FROM ") + trimmed;
    return commandText;
}

EscapeScan escapeScanFor(long options)
{
    return options != adOptionUnspecified && (options & adExecuteNoScan) ? EscapeScan::Off : EscapeScan::Driver;
}

RecordsetPtr Connection::Execute(const QString &commandText, qint64 *recordsAffected, long options)
{
    return Execute(commandText, {}, recordsAffected, options);
}

RecordsetPtr Connection::Execute(const QString &commandText, const QVector<QVariant> &parameters,
                                 qint64 *recordsAffected, long options)
{
    requireOpen();
    auto recordset = std::make_shared<Recordset>();
    const QString sql = commandTextFor(commandText, options);
    const bool noRecords = options != adOptionUnspecified && (options & adExecuteNoRecords);
    const EscapeScan scan = escapeScanFor(options);
    ExecuteResult result;
    if (noRecords) {
        result = m_session->execute(sql, parameters, nullptr, scan);
    } else {
        RowSink &sink = recordset->beginStream(m_session, commandText, adLockReadOnly, m_cursorLocation);
        try {
            result = m_session->execute(sql, parameters, &sink, scan);
        } catch (...) {
            recordset->Close();
            throw;
        }
        if (result.hasRows)
            recordset->finishStream();
        else
            recordset->Close();
    }
    if (recordsAffected)
        *recordsAffected = result.recordsAffected;
    return recordset;
}

QVector<StatementOutcome> Connection::ExecuteEach(const QStringList &statements, bool stopAtError, int budgetMs)
{
    requireOpen();
    if (statements.isEmpty())
        return {};
    return m_session->executeEach(statements, stopAtError, budgetMs);
}

QVector<CompiledText> Connection::CompileEach(const QStringList &texts, bool stopAtChange)
{
    requireOpen();
    if (texts.isEmpty())
        return {};
    return m_session->compileEach(texts, stopAtChange);
}

QVector<DescribedResult> Connection::DescribeEach(const QStringList &statements, long options)
{
    requireOpen();
    if (statements.isEmpty())
        return {};
    QStringList texts;
    texts.reserve(statements.size());
    for (const QString &statement : statements)
        texts << commandTextFor(statement, options);
    QVector<DescribedResult> results = m_session->describeEach(texts, escapeScanFor(options));
    // What ended the run fails the statements it kept from running.
    while (results.size() < statements.size()) {
        std::optional<rt::Error> stopped = results.isEmpty() ? std::nullopt : results.constLast().error;
        results.append({{}, stopped ? stopped : closedError()});
    }
    return results;
}

long Connection::BeginTrans()
{
    requireOpen();
    m_session->beginTrans();
    return 1;
}

void Connection::CommitTrans()
{
    requireOpen();
    m_session->commitTrans();
}

void Connection::RollbackTrans()
{
    requireOpen();
    m_session->rollbackTrans();
}

RecordsetPtr Connection::OpenSchema(int schema, const QVector<QVariant> &restrictions)
{
    requireOpen();
    auto recordset = std::make_shared<Recordset>();
    RowSink &sink = recordset->beginStream(m_session, QString(), adLockReadOnly, m_cursorLocation);
    try {
        m_session->openSchema(SchemaKind(schema), restrictions, &sink);
    } catch (...) {
        recordset->Close();
        throw;
    }
    recordset->finishStream();
    return recordset;
}

} // namespace ado
