#include "platform/ipc/clsHalyard.h"

#include "platform/ipc/RequestAnswers.h"

#include <QTimer>

namespace halyard {

using ipc::BodyWriter;
using ipc::Op;
using ipc::ServerLink;

namespace {
// When no server can take a request, its failure is still answered later,
// as if the request had run.
constexpr int UnqueuedAnswerDelayMs = 10;
}

clsHalyard::clsHalyard(QObject *parent)
    : QObject(parent)
{
}

// The window that asked goes: what it asked for stops too, so that the
// database does not go on with it, and the next statement on the connection
// runs at once.
clsHalyard::~clsHalyard()
{
    CancelRec();
}

void clsHalyard::OpenRec(const QString &strSQL, const std::shared_ptr<ado::Connection> &Conn, int CursorLoc)
{
    auto request = std::make_shared<RecordRequest>(this, Conn, strSQL);
    if (Conn) {
        request->restoreCursorTo(Conn->CursorLocation());
        Conn->setCursorLocation(ado::CursorLocationEnum(CursorLoc));
    } else {
        request->restoreCursorTo(CursorLoc);
    }
    ServerLink &link = ServerLink::instance();
    const quint32 id = link.nextId();
    request->setId(id);
    // The link holds a request until its end: the ones it let go are over.
    std::erase_if(m_statements, [](const std::weak_ptr<RecordRequest> &held) { return held.expired(); });
    m_statements.push_back(request);
    BodyWriter out;
    out << ServerSessionId(Conn) << strSQL;
    try {
        link.post(Op::QueueStatement, id, out.take(), request);
    } catch (const rt::Error &error) {
        QTimer::singleShot(UnqueuedAnswerDelayMs, [request, error] { request->failed(error); });
    }
}

void clsHalyard::CancelRec()
{
    for (const std::weak_ptr<RecordRequest> &held : std::exchange(m_statements, {}))
        if (const std::shared_ptr<RecordRequest> request = held.lock())
            request->cancel();
}

void clsHalyard::OpenSchemaRec(int RecType, const std::shared_ptr<ado::Connection> &Conn)
{
    if (!Conn)
        throw MissingConnectionError();
    auto request = std::make_shared<RecordRequest>(this, Conn, QString());
    ServerLink &link = ServerLink::instance();
    const quint32 id = link.nextId();
    BodyWriter out;
    out << ServerSessionId(Conn) << qint32(RecType);
    link.post(Op::QueueSchema, id, out.take(), request);
}

} // namespace halyard
