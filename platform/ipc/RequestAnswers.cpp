#include "platform/ipc/RequestAnswers.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/RowBatch.h"
#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/clsHalyard.h"

namespace halyard {

namespace {
// The runtime's error for an object reference that is not set.
constexpr long ObjectVariableNotSet = 91;
}

quint32 ServerSessionId(const std::shared_ptr<ado::Connection> &Conn)
{
    if (!Conn)
        return 0;
    const auto *remote = dynamic_cast<const ipc::RemoteSession *>(Conn->sharedSession().get());
    return remote ? remote->serverId() : 0;
}

rt::Error MissingConnectionError()
{
    return rt::Error(ObjectVariableNotSet, QStringLiteral("Object variable or With block variable not set"));
}

RecordRequest::RecordRequest(clsHalyard *owner, std::shared_ptr<ado::Connection> conn, QString source)
    : m_owner(owner)
    , m_conn(std::move(conn))
    , m_source(std::move(source))
{
}

void RecordRequest::restoreCursorTo(int cursorLocation)
{
    m_restore = true;
    m_streams = true;
    m_recordedLocation = cursorLocation;
}

void RecordRequest::cancel()
{
    if (m_cancelled || m_ended)
        return;
    m_cancelled = true;
    m_recordset.reset();
    m_sink = nullptr;
    ipc::ServerLink::instance().cancel(m_id);
}

void RecordRequest::columns(const QVector<ado::ColumnInfo> &columns)
{
    if (!m_owner) {
        cancel(); // nobody will receive the rows: the server need not fetch them
        return;
    }
    if (m_cancelled || !m_conn)
        return;
    m_recordset = std::make_shared<ado::Recordset>();
    m_sink = &m_recordset->beginStream(m_conn->sharedSession(), m_source, ado::adLockReadOnly,
                                       m_conn->CursorLocation());
    m_sink->columns(columns);
}

void RecordRequest::rows(ado::RowBatch &&batch)
{
    if (!m_owner) {
        // The receiver is gone: the rows that came so far go with it, and
        // the server stops fetching the rest.
        cancel();
        return;
    }
    if (!m_sink || batch.isEmpty())
        return;
    m_sink->rows(std::move(batch));
    // Statements only: a schema rowset is small and shown whole.
    if (!m_streams)
        return;
    m_recordset->openWhileStreaming();
    emit m_owner->RowsArrived(m_recordset);
}

void RecordRequest::done(ipc::BodyReader &results)
{
    m_ended = true;
    if (m_cancelled) {
        restore();
        return;
    }
    bool hasRows = false;
    results.stream() >> hasRows;
    if (m_owner) {
        if (!m_recordset)
            m_recordset = std::make_shared<ado::Recordset>();
        else if (hasRows)
            m_recordset->finishStream();
        else
            m_recordset->Close();
        emit m_owner->RecordsetOpened(m_recordset);
    }
    m_recordset.reset();
    restore();
}

void RecordRequest::failed(const rt::Error &error)
{
    m_ended = true;
    if (m_recordset)
        m_recordset->Close();
    m_recordset.reset();
    // Before the receiver hears it: its next command finds the connection
    // lost, and opens it again.
    if (error.Number() == ado::ErrorNumber::ConnectionLost && m_conn)
        if (auto *remote = dynamic_cast<ipc::RemoteSession *>(m_conn->sharedSession().get()))
            remote->forgetLost();
    raiseError(error);
    restore();
}

void RecordRequest::raiseError(const rt::Error &error)
{
    if (m_owner && !m_cancelled)
        emit m_owner->ErrorOccured(error.Number(), error.Description());
}

void RecordRequest::restore()
{
    if (!m_restore)
        return;
    if (!m_conn) {
        raiseError(MissingConnectionError());
        return;
    }
    m_conn->setCursorLocation(ado::CursorLocationEnum(m_recordedLocation));
}

} // namespace halyard
