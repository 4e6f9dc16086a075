#include "platform/ipc/RemoteSession.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/RowBatch.h"
#include "platform/ipc/ServerLink.h"

#include <QCoreApplication>

namespace ipc {

namespace {
QByteArray sessionBody(quint32 id)
{
    BodyWriter out;
    out << id;
    return out.take();
}
}

RemoteSession::~RemoteSession()
{
    // After the application object has gone, so has the server link.
    if (QCoreApplication::instance() && isOpen()) {
        ServerLink::instance().notify(Op::SessionClose, sessionBody(m_id));
        m_id = 0;
    }
}

bool RemoteSession::isOpen() const
{
    const ServerLink &link = ServerLink::instance();
    return m_id != 0 && m_generation == link.generation() && link.isRunning();
}

quint32 RemoteSession::serverId() const
{
    return isOpen() ? m_id : 0;
}

quint32 RemoteSession::requireOpen() const
{
    if (!isOpen())
        throw ado::closedError();
    return m_id;
}

void RemoteSession::open(const QString &connectionString)
{
    ServerLink &link = ServerLink::instance();
    if (isOpen())
        close();
    m_id = 0;
    link.ensureRunning();
    const quint32 id = link.nextId();
    BodyWriter out;
    out << id << connectionString << qint32(loginTimeout());
    link.call(Op::SessionOpen, out.take());
    link.forgetTransaction(m_lastOpened);
    m_id = id;
    m_lastOpened = id;
    m_generation = link.generation();
}

void RemoteSession::close()
{
    // Closed on purpose: nothing is lost with it.
    ServerLink::instance().forgetTransaction(std::exchange(m_lastOpened, 0));
    if (!isOpen()) {
        m_id = 0;
        return;
    }
    const quint32 id = std::exchange(m_id, 0);
    ServerLink::instance().call(Op::SessionClose, sessionBody(id));
}

QByteArray RemoteSession::call(Op op, const QByteArray &body, ado::RowSink *sink)
{
    try {
        return ServerLink::instance().call(op, body, sink);
    } catch (const rt::Error &error) {
        // The server's session lost its database: it is let go there, and
        // this one reports closed, so that the next use opens it again.
        if (error.Number() == ado::ErrorNumber::ConnectionLost)
            forgetLost();
        throw;
    }
}

void RemoteSession::forgetLost()
{
    if (!isOpen())
        return;
    ServerLink::instance().notify(Op::SessionClose, sessionBody(m_id));
    m_id = 0;
}

bool RemoteSession::lostTransaction() const
{
    return !isOpen() && m_lastOpened != 0 && ServerLink::instance().transactionOpen(m_lastOpened).value_or(false);
}

void RemoteSession::forgetLostTransaction()
{
    if (!isOpen())
        ServerLink::instance().forgetTransaction(m_lastOpened);
}

ado::ExecuteResult RemoteSession::execute(const QString &sql, const QVector<QVariant> &parameters, ado::RowSink *sink,
                                          ado::EscapeScan scan)
{
    BodyWriter out;
    out << requireOpen() << sql << parameters << quint8(scan);
    BodyReader results(call(Op::SessionExecute, out.take(), sink));
    ado::ExecuteResult result;
    results.stream() >> result.hasRows >> result.recordsAffected;
    return result;
}

void RemoteSession::openSchema(ado::SchemaKind kind, const QVector<QVariant> &restrictions, ado::RowSink *sink)
{
    BodyWriter out;
    out << requireOpen() << qint32(kind) << restrictions;
    call(Op::SessionOpenSchema, out.take(), sink);
}

void RemoteSession::beginTrans()
{
    call(Op::SessionBeginTrans, sessionBody(requireOpen()));
}

void RemoteSession::commitTrans()
{
    call(Op::SessionCommitTrans, sessionBody(requireOpen()));
}

void RemoteSession::rollbackTrans()
{
    call(Op::SessionRollbackTrans, sessionBody(requireOpen()));
}

ado::RowWriteResult RemoteSession::writeRows(const QString &sql, const ado::RowBatch &rows,
                                             const ado::RowTarget &target)
{
    BodyWriter out;
    out << requireOpen() << sql << rows.serialize() << target.table << target.columns;
    BodyReader results(call(Op::SessionWriteRows, out.take()));
    return readRowWriteResult(results.stream());
}

QVector<ado::StatementOutcome> RemoteSession::executeEach(const QStringList &statements, bool stopAtError,
                                                         int budgetMs)
{
    BodyWriter out;
    out << requireOpen() << stopAtError << qint32(budgetMs);
    writeTexts(out.stream(), statements);
    BodyReader results(call(Op::SessionExecuteEach, out.take()));
    return readOutcomes(results.stream());
}

QVector<ado::DescribedResult> RemoteSession::describeEach(const QStringList &statements, ado::EscapeScan scan)
{
    BodyWriter out;
    out << requireOpen() << quint8(scan);
    writeTexts(out.stream(), statements);
    BodyReader results(call(Op::SessionDescribeEach, out.take()));
    return readDescribed(results.stream());
}

QVector<ado::CompiledText> RemoteSession::compileEach(const QStringList &texts, bool stopAtChange)
{
    BodyWriter out;
    out << requireOpen() << stopAtChange;
    writeTexts(out.stream(), texts);
    BodyReader results(call(Op::SessionCompileEach, out.take()));
    return readCompiled(results.stream());
}

QVariant RemoteSession::property(const QString &name)
{
    BodyWriter out;
    out << requireOpen() << name;
    BodyReader results(call(Op::SessionProperty, out.take()));
    return results.read<QVariant>();
}

} // namespace ipc
