#include "recordset_server/RecordsetServer.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"
#include "platform/ipc/ServerOnTermination.h"
#include "platform/ipc/SocketWriting.h"
#include "recordset_server/CancelLine.h"
#include "recordset_server/FieldTypeCollection.h"
#include "recordset_server/TableDefinitionReader.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <algorithm>
#include <new>
#include <malloc.h>
#include <poll.h>

namespace halyard {

using ipc::BodyReader;
using ipc::BodyWriter;
using ipc::Op;

namespace {

// Unsent answer bytes above which a fetch waits for the program to read,
// so that a slow reader bounds the server's memory.
constexpr qint64 SendHighWaterBytes = 16 * 1024 * 1024;

// Bytes of rows sent for one result above which the memory freed after it is
// handed back to the system (RecordsetServer::trimWhenSent); for small
// results the trim is not worth its time.
constexpr qint64 TrimAfterBytes = 4 * 1024 * 1024;

// The runtime's error for a catalogue that does not exist yet.
constexpr long ObjectVariableNotSet = 91;

// The answer of a request or call that could not get the memory it needed.
rt::Error outOfMemoryError()
{
    return rt::Error(ipc::OutOfMemoryNumber,
                     QStringLiteral("Out of memory: the recordset server could not get the memory the request needs."),
                     QStringLiteral("Halyard"));
}

// The answer of what comes, or has yet to run, once the server closes.
rt::Error cancelledError()
{
    return rt::Error(ipc::CancelledNumber, QStringLiteral("Operation was cancelled."));
}

// The answer of what a signal from outside stopped, or kept from running,
// as the server ends: the database reported it stopped (or it never began).
rt::Error endedBySignalError(int signal)
{
    return rt::Error(ipc::EndedBySignalNumber,
                     QStringLiteral("The recordset server was ended by %1 from outside the program; the statement was "
                                    "stopped before it completed, and the next command starts a new server.")
                         .arg(ipc::SignalName(signal)),
                     QStringLiteral("Halyard"));
}

QByteArray executeResult(const ado::ExecuteResult &result)
{
    BodyWriter out;
    out << result.hasRows << result.recordsAffected;
    return out.take();
}

// Streams a result to the program while it is fetched, and answers the
// request as soon as the result is complete.
class StreamingSink : public ado::RowSink {
public:
    // largeResultGone runs once a result of many rows has been sent and let
    // go; stopAsked tells, between blocks, whether the program wants no more.
    StreamingSink(QLocalSocket *socket, quint32 id, std::function<void()> largeResultGone,
                  std::function<bool()> stopAsked = {})
        : m_socket(socket)
        , m_id(id)
        , m_largeResultGone(std::move(largeResultGone))
        , m_stopAsked(std::move(stopAsked))
    {
    }

    void columns(const QVector<ado::ColumnInfo> &columns) override
    {
        BodyWriter body;
        ipc::writeColumns(body.stream(), columns);
        ipc::writeMessage(m_socket, ipc::Message{Op::Columns, m_id, body.take()});
        m_socket->flush();
    }

    void rows(ado::RowBatch &&batch) override
    {
        if (batch.isEmpty())
            return; // nothing to carry
        const QByteArray header = batch.wireHeader();
        const qsizetype bytes = header.size() + batch.dataSize();
        if (quint64(bytes) > ipc::MaxBodyBytes)
            throw rt::Error(ado::ErrorNumber::Fail,
                            QStringLiteral("A row of the result is too large to pass to the program (over %1 MB).")
                                .arg(ipc::MaxMessageBytes / (1024 * 1024)));
        m_bytesSent += bytes;
        const QByteArrayView pieces[] = {header, QByteArrayView(batch.cellData(), batch.dataSize())};
        ipc::writeMessage(m_socket, Op::Rows, m_id, pieces);
        m_socket->flush();
        stopWhenAsked();
        while (m_socket->bytesToWrite() > SendHighWaterBytes) {
            if (!m_socket->waitForBytesWritten(-1))
                throw rt::Error(ado::ErrorNumber::Fail, QStringLiteral("The program stopped reading the result."));
            stopWhenAsked();
        }
    }

    // The program gets its answer while the session still frees the
    // statement, which for a large result takes a while.
    void finished(const ado::ExecuteResult &result) override { answer(result); }

    // Sends the answer unless it went out already.
    void answer(const ado::ExecuteResult &result)
    {
        if (m_answered)
            return;
        m_answered = true;
        ipc::writeMessage(m_socket, ipc::Message{Op::Done, m_id, executeResult(result)});
        m_socket->flush();
    }

    ~StreamingSink() override
    {
        if (m_bytesSent > TrimAfterBytes && m_largeResultGone)
            m_largeResultGone();
    }

private:
    // Leaving by an error lets the session free the statement, so the rest
    // of the result is never read.
    void stopWhenAsked()
    {
        if (m_stopAsked && m_stopAsked())
            throw cancelledError();
    }

    QLocalSocket *m_socket;
    quint32 m_id;
    std::function<void()> m_largeResultGone;
    std::function<bool()> m_stopAsked;
    bool m_answered = false;
    qint64 m_bytesSent = 0;
};

} // namespace

// Marks the fetch of one request's or call's rows, which a cancel may stop.
class RecordsetServer::Fetching {
public:
    Fetching(RecordsetServer *server, quint32 id)
        : m_server(server)
    {
        m_server->m_fetchingId = id;
        m_server->m_stopFetch = false;
    }
    ~Fetching()
    {
        m_server->m_fetchingId = 0;
        m_server->m_stopFetch = false;
    }
    StreamingSink sink()
    {
        return StreamingSink(
            m_server->m_socket, m_server->m_fetchingId, [s = m_server] { s->trimWhenSent(); },
            [s = m_server] { return s->stopAsked(); });
    }

private:
    RecordsetServer *m_server;
};

RecordsetServer::RecordsetServer(QLocalSocket *socket, SessionMaker makeSession, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_makeSession(std::move(makeSession))
{
    connect(m_socket, &QLocalSocket::readyRead, this, &RecordsetServer::onReadyRead);
    connect(m_socket, &QLocalSocket::bytesWritten, this, [this] {
        if (m_trimPending && m_socket->bytesToWrite() == 0)
            trimWhenSent();
    });
    connect(&m_queue, &RequestQueue::run, this, &RecordsetServer::runRequest);
    connect(&m_queue, &RequestQueue::release, this, [this](const ipc::Message &call) {
        serve(call);
        onReadyRead();
    });
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
}

RecordsetServer::~RecordsetServer() = default;

// A large result's rows are gone once the socket has passed its last bytes
// on: the memory the driver and the sending took is then free, and goes back
// to the system, which the allocator would not do by itself.
void RecordsetServer::trimWhenSent()
{
    m_trimPending = m_socket->bytesToWrite() > 0;
    if (!m_trimPending)
        malloc_trim(0);
}

void RecordsetServer::send(Op op, quint32 id, const QByteArray &body)
{
    ipc::writeMessage(m_socket, ipc::Message{op, id, body});
    m_socket->flush();
}

void RecordsetServer::fail(quint32 id, const rt::Error &error)
{
    BodyWriter out;
    // A statement stopped because a signal ends the server was not
    // cancelled by the user: the program is told what stopped it.
    const int signal = CancelLine::instance().endedBy();
    const bool cancelled = error.Number() == ipc::CancelledNumber || error.Number() == ado::ErrorNumber::Cancelled;
    if (signal != 0 && cancelled)
        ipc::writeError(out.stream(), endedBySignalError(signal));
    else
        ipc::writeError(out.stream(), error);
    send(Op::Failed, id, out.take());
}

bool RecordsetServer::queueable(const ipc::Message &message, BodyReader &in)
{
    try {
        ipc::requireWhole(in.stream());
        return true;
    } catch (const rt::Error &error) {
        CancelLine::instance().begin(message.id); // it ends here
        fail(message.id, error);
        return false;
    }
}

void RecordsetServer::onReadyRead()
{
    // A fetch reads the socket while it waits to send; what it read into
    // the socket's buffer brings no readyRead of its own, so it is taken
    // here once the work in hand is done.
    do {
        if (!takeIncoming())
            return;
        handleBacklog();
    } while (m_fetchingId == 0 && m_socket->bytesAvailable() > 0);
}

bool RecordsetServer::takeIncoming()
{
    if (!m_reader.readFrom(m_socket)) {
        m_socket->abort();
        return false;
    }
    while (std::optional<ipc::Message> message = m_reader.next()) {
        if (message->refused != ipc::Message::Refusal::None)
            fail(message->id, ipc::refusalError(*message)); // the one message; the stream goes on
        else if (message->op == Op::Cancel)
            cancel(message->id);
        else if (!CancelLine::instance().arrived(message->id))
            fail(message->id, cancelledError()); // cancelled before it was read
        else
            m_backlog.push_back(std::move(*message));
    }
    if (m_reader.corrupt()) {
        m_socket->abort();
        return false;
    }
    return true;
}

void RecordsetServer::handleBacklog()
{
    // A fetch reads the socket while it waits (to see a cancel): what else
    // came is handled once the fetch is over, in the order it came.
    while (m_fetchingId == 0 && !m_backlog.empty()) {
        const ipc::Message message = std::move(m_backlog.front());
        m_backlog.pop_front();
        handle(message);
    }
}

void RecordsetServer::cancel(quint32 id)
{
    if (id != 0 && id == m_fetchingId) {
        m_stopFetch = true;
        return;
    }
    // A request or call that has not begun: it never will, and is answered now.
    const auto waiting = std::find_if(m_backlog.begin(), m_backlog.end(),
                                      [id](const ipc::Message &message) { return message.id == id; });
    bool dropped = false;
    if (waiting != m_backlog.end()) {
        m_backlog.erase(waiting);
        dropped = true;
    }
    if (dropped || m_queue.remove(id)) {
        CancelLine::instance().begin(id); // it never will
        fail(id, cancelledError());
    }
    // Otherwise it has ended, and its answer is on its way.
}

bool RecordsetServer::stopAsked()
{
    if (m_stopFetch)
        return true;
    // Only what the program has already sent: the fetch never waits here.
    // It is in the descriptor, or already in the socket's buffer, where a
    // wait for the bytes sent to be written puts what arrives meanwhile.
    pollfd ready{int(m_socket->socketDescriptor()), POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0)
        m_socket->waitForReadyRead(0);
    // The bytes are taken here, not left to readyRead: a fetch that runs
    // inside the readyRead handler gets no second signal for them, and a
    // message left in the socket's buffer would never be answered.
    if (m_socket->bytesAvailable() > 0)
        takeIncoming();
    return m_stopFetch;
}

ado::Session &RecordsetServer::session(quint32 id) const
{
    const auto found = m_sessions.constFind(id);
    if (found == m_sessions.constEnd())
        throw ado::closedError();
    // Opened here and gone since: its database went away.
    if (!(*found)->isOpen())
        throw ado::connectionLostError();
    return **found;
}

ado::Session *RecordsetServer::openSession(quint32 id) const
{
    const auto found = m_sessions.constFind(id);
    return found != m_sessions.constEnd() && (*found)->isOpen() ? found->get() : nullptr;
}

FieldTypeCollection &RecordsetServer::catalogue(quint32 id) const
{
    const auto found = m_catalogues.constFind(id);
    if (found == m_catalogues.constEnd())
        throw rt::Error(ObjectVariableNotSet, QStringLiteral("Object variable or With block variable not set"));
    return **found;
}

namespace {
// Calls that act on a session: they wait for the requests queued before them.
bool actsOnSession(Op op)
{
    switch (op) {
    case Op::SessionClose:
    case Op::SessionExecute:
    case Op::SessionOpenSchema:
    case Op::SessionBeginTrans:
    case Op::SessionCommitTrans:
    case Op::SessionRollbackTrans:
    case Op::SessionProperty:
    case Op::SessionWriteRows:
    case Op::SessionExecuteEach:
    case Op::SessionDescribeEach:
    case Op::SessionCompileEach:
    case Op::TableDefinitionNow:
        return true;
    default:
        return false;
    }
}
} // namespace

void RecordsetServer::handle(const ipc::Message &message)
{
    if (m_queue.pending() > 0 && actsOnSession(message.op)) {
        m_queue.hold(message);
        return;
    }
    serve(message);
}

namespace {
// Requests, which begin when they run, not when they are queued.
bool isRequest(Op op)
{
    return op == Op::QueueStatement || op == Op::QueueSchema || op == Op::QueueTableDefinition;
}
} // namespace

void RecordsetServer::serve(const ipc::Message &message)
{
    if (CancelLine::instance().closing() || (!isRequest(message.op) && !CancelLine::instance().begin(message.id))) {
        fail(message.id, cancelledError());
        return;
    }
    BodyReader in(message.body);
    switch (message.op) {
    case Op::QueueStatement: {
        frmMAin request;
        request.kind = frmMAin::Kind::Statement;
        request.requestId = message.id;
        in.stream() >> request.sessionId >> request.strSQL;
        if (!queueable(message, in))
            return;
        request.RecType = -1;
        request.isRecordRequest = true;
        m_queue.enqueue(std::move(request));
        return;
    }
    case Op::QueueSchema: {
        frmMAin request;
        request.kind = frmMAin::Kind::Schema;
        request.requestId = message.id;
        qint32 kind = 0;
        in.stream() >> request.sessionId >> kind;
        if (!queueable(message, in))
            return;
        request.RecType = kind;
        request.isRecordRequest = true;
        m_queue.enqueue(std::move(request));
        return;
    }
    case Op::QueueTableDefinition: {
        frmMAin request;
        request.kind = frmMAin::Kind::TableDefinition;
        request.requestId = message.id;
        in.stream() >> request.sessionId >> request.strSQL;
        if (!queueable(message, in))
            return;
        request.RecType = 0;
        request.isRecordRequest = false;
        m_queue.enqueue(std::move(request));
        return;
    }
    case Op::CatalogueRelease:
        m_catalogues.remove(in.read<quint32>());
        return;
    case Op::SessionClose: {
        // Closing never fails towards the program: a session that cannot
        // close cleanly is dropped all the same.
        const quint32 sessionId = in.read<quint32>();
        m_transactionReported.remove(sessionId);
        if (auto found = m_sessions.take(sessionId)) {
            try {
                found->close();
            } catch (const rt::Error &) {
            }
        }
        send(Op::Done, message.id);
        return;
    }
    default:
        break;
    }
    try {
        handleCall(message);
    } catch (const rt::Error &error) {
        fail(message.id, error);
    } catch (const std::bad_alloc &) {
        fail(message.id, outOfMemoryError());
    }
}

void RecordsetServer::reportTransaction(quint32 sessionId)
{
    ado::Session *target = openSession(sessionId);
    if (!target || CancelLine::instance().closing())
        return;
    bool open = false;
    try {
        const QVariant told = target->property(QString::fromLatin1(ado::kUserTransactionProperty));
        if (!told.isValid())
            return; // the database cannot tell
        open = told.toBool();
    } catch (const rt::Error &) {
        return;
    }
    const auto known = m_transactionReported.constFind(sessionId);
    if (known != m_transactionReported.constEnd() && known.value() == open)
        return;
    m_transactionReported.insert(sessionId, open);
    BodyWriter out;
    out << open;
    send(Op::SessionTransaction, sessionId, out.take());
}

RecordsetServer::CallHandler RecordsetServer::callHandler(Op op)
{
    struct Entry {
        Op op;
        CallHandler handler;
    };
    static const Entry handlers[] = {
        {Op::SessionOpen, &RecordsetServer::callSessionOpen},
        {Op::SessionExecute, &RecordsetServer::callSessionExecute},
        {Op::SessionOpenSchema, &RecordsetServer::callSessionOpenSchema},
        {Op::SessionBeginTrans, &RecordsetServer::callSessionBeginTrans},
        {Op::SessionCommitTrans, &RecordsetServer::callSessionCommitTrans},
        {Op::SessionRollbackTrans, &RecordsetServer::callSessionRollbackTrans},
        {Op::SessionWriteRows, &RecordsetServer::callSessionWriteRows},
        {Op::SessionExecuteEach, &RecordsetServer::callSessionExecuteEach},
        {Op::SessionDescribeEach, &RecordsetServer::callSessionDescribeEach},
        {Op::SessionCompileEach, &RecordsetServer::callSessionCompileEach},
        {Op::SessionProperty, &RecordsetServer::callSessionProperty},
        {Op::CatalogueCreate, &RecordsetServer::callCatalogueCreate},
        {Op::CatalogueAdd, &RecordsetServer::callCatalogueAdd},
        {Op::CatalogueItem, &RecordsetServer::callCatalogueItem},
        {Op::CatalogueCount, &RecordsetServer::callCatalogueCount},
        {Op::CatalogueRemove, &RecordsetServer::callCatalogueRemove},
        {Op::TableDefinitionNow, &RecordsetServer::callTableDefinitionNow},
        {Op::ServerFieldType, &RecordsetServer::callServerFieldType},
    };
    for (const Entry &entry : handlers)
        if (entry.op == op)
            return entry.handler;
    return nullptr;
}

void RecordsetServer::handleCall(const ipc::Message &message)
{
    if (message.op == Op::SessionWriteRows) {
        if (!m_writingRows)
            m_writingRows.emplace();
    } else {
        m_writingRows.reset();
    }
    const CallHandler handler = callHandler(message.op);
    if (!handler)
        throw rt::Error(ado::ErrorNumber::NotSupported, QStringLiteral("Unknown request to the recordset server."));
    BodyReader in(message.body);
    BodyWriter out;
    if ((this->*handler)(message, in, out) == Answer::Done)
        send(Op::Done, message.id, out.take());
}

RecordsetServer::Answer RecordsetServer::callSessionOpen(const ipc::Message &, BodyReader &in, BodyWriter &)
{
    quint32 sessionId = 0;
    QString connectionString;
    qint32 loginTimeout = 0;
    in.stream() >> sessionId >> connectionString >> loginTimeout;
    ipc::requireWhole(in.stream());
    std::shared_ptr<ado::Session> made = m_makeSession();
    made->setLoginTimeout(loginTimeout);
    made->open(connectionString);
    m_sessions.insert(sessionId, std::move(made));
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionExecute(const ipc::Message &message, BodyReader &in, BodyWriter &)
{
    quint32 sessionId = 0;
    QString sql;
    QVector<QVariant> parameters;
    quint8 scan = quint8(ado::EscapeScan::Driver);
    in.stream() >> sessionId >> sql;
    parameters = ipc::readValues(in.stream());
    // The scanning mode follows the parameters; a request without it
    // keeps the driver's default.
    if (!in.stream().atEnd())
        in.stream() >> scan;
    ipc::requireWhole(in.stream());
    ado::Session &target = session(sessionId);
    const CancelLine::Running running(message.id, target);
    Fetching fetching(this, message.id);
    StreamingSink sink = fetching.sink();
    sink.answer(target.execute(
        sql, parameters, &sink, scan == quint8(ado::EscapeScan::Off) ? ado::EscapeScan::Off : ado::EscapeScan::Driver));
    return Answer::Given;
}

RecordsetServer::Answer RecordsetServer::callSessionOpenSchema(const ipc::Message &message, BodyReader &in,
                                                               BodyWriter &)
{
    quint32 sessionId = 0;
    qint32 kind = 0;
    QVector<QVariant> restrictions;
    in.stream() >> sessionId >> kind;
    restrictions = ipc::readValues(in.stream());
    ipc::requireWhole(in.stream());
    Fetching fetching(this, message.id);
    StreamingSink sink = fetching.sink();
    session(sessionId).openSchema(ado::SchemaKind(kind), restrictions, &sink);
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionBeginTrans(const ipc::Message &, BodyReader &in, BodyWriter &)
{
    session(in.read<quint32>()).beginTrans();
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionCommitTrans(const ipc::Message &, BodyReader &in, BodyWriter &)
{
    session(in.read<quint32>()).commitTrans();
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionRollbackTrans(const ipc::Message &, BodyReader &in, BodyWriter &)
{
    session(in.read<quint32>()).rollbackTrans();
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionWriteRows(const ipc::Message &message, BodyReader &in,
                                                              BodyWriter &out)
{
    quint32 sessionId = 0;
    QString sql;
    QByteArray rows;
    ado::RowTarget target;
    in.stream() >> sessionId >> sql >> rows;
    // The target is left out by a caller that does not name one.
    if (!in.stream().atEnd())
        in.stream() >> target.table >> target.columns;
    ipc::requireWhole(in.stream());
    // A malformed block fails here, before anything reaches the database.
    const ado::RowBatch batch = ado::RowBatch::deserialize(rows);
    ado::Session &writing = session(sessionId);
    const CancelLine::Running running(message.id, writing);
    ipc::writeRowWriteResult(out.stream(), writing.writeRows(sql, batch, target));
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionExecuteEach(const ipc::Message &message, BodyReader &in,
                                                                BodyWriter &out)
{
    quint32 sessionId = 0;
    bool stopAtError = false;
    qint32 budgetMs = 0;
    in.stream() >> sessionId >> stopAtError >> budgetMs;
    const QStringList statements = ipc::readTexts(in.stream());
    ipc::requireWhole(in.stream());
    {
        ado::Session &target = session(sessionId);
        const CancelLine::Running running(message.id, target);
        ipc::writeOutcomes(out.stream(), target.executeEach(statements, stopAtError, budgetMs));
    }
    // The editor's statements that change data come this way: the
    // program hears what became of the user's transaction before the
    // answer, so that it knows when the answer is in.
    reportTransaction(sessionId);
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionDescribeEach(const ipc::Message &message, BodyReader &in,
                                                                 BodyWriter &out)
{
    quint32 sessionId = 0;
    quint8 scan = quint8(ado::EscapeScan::Driver);
    in.stream() >> sessionId >> scan;
    const QStringList statements = ipc::readTexts(in.stream());
    ipc::requireWhole(in.stream());
    ado::Session &target = session(sessionId);
    const CancelLine::Running running(message.id, target);
    ipc::writeDescribed(out.stream(),
                        target.describeEach(statements, scan == quint8(ado::EscapeScan::Off) ? ado::EscapeScan::Off
                                                                                           : ado::EscapeScan::Driver));
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionCompileEach(const ipc::Message &message, BodyReader &in,
                                                                BodyWriter &out)
{
    quint32 sessionId = 0;
    bool stopAtChange = false;
    in.stream() >> sessionId >> stopAtChange;
    const QStringList texts = ipc::readTexts(in.stream());
    ipc::requireWhole(in.stream());
    // A compile may wait for a lock on the schema.
    ado::Session &target = session(sessionId);
    const CancelLine::Running running(message.id, target);
    ipc::writeCompiled(out.stream(), target.compileEach(texts, stopAtChange));
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callSessionProperty(const ipc::Message &, BodyReader &in, BodyWriter &out)
{
    quint32 sessionId = 0;
    QString name;
    in.stream() >> sessionId >> name;
    ipc::requireWhole(in.stream());
    out << session(sessionId).property(name);
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callCatalogueCreate(const ipc::Message &, BodyReader &in, BodyWriter &)
{
    m_catalogues.insert(in.read<quint32>(), std::make_shared<FieldTypeCollection>());
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callCatalogueAdd(const ipc::Message &, BodyReader &in, BodyWriter &out)
{
    quint32 objectId = 0;
    clsFieldType row;
    QString key;
    in.stream() >> objectId >> row >> key;
    ipc::requireWhole(in.stream());
    out << catalogue(objectId).Add(row.TypeNumber, row.ShortName, row.Name, row.RequiresSizeDefinition,
                                   row.RequiresPersisionDefinition, row.Category, key);
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callCatalogueItem(const ipc::Message &, BodyReader &in, BodyWriter &out)
{
    quint32 objectId = 0;
    QVariant indexKey;
    in.stream() >> objectId;
    indexKey = ipc::readValue(in.stream());
    ipc::requireWhole(in.stream());
    out << catalogue(objectId).Item(indexKey);
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callCatalogueCount(const ipc::Message &, BodyReader &in, BodyWriter &out)
{
    out << qint32(catalogue(in.read<quint32>()).Count());
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callCatalogueRemove(const ipc::Message &, BodyReader &in, BodyWriter &)
{
    quint32 objectId = 0;
    QVariant indexKey;
    in.stream() >> objectId;
    indexKey = ipc::readValue(in.stream());
    ipc::requireWhole(in.stream());
    catalogue(objectId).Remove(indexKey);
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callTableDefinitionNow(const ipc::Message &, BodyReader &in, BodyWriter &out)
{
    quint32 sessionId = 0;
    QString table;
    in.stream() >> sessionId >> table;
    ipc::requireWhole(in.stream());
    out << *GetTableFieldCOL(openSession(sessionId), table);
    return Answer::Done;
}

RecordsetServer::Answer RecordsetServer::callServerFieldType(const ipc::Message &, BodyReader &in, BodyWriter &out)
{
    const std::shared_ptr<FieldTypeCollection> &own = ServerFieldTypes();
    if (!own)
        throw rt::Error(ObjectVariableNotSet, QStringLiteral("Object variable or With block variable not set"));
    out << own->Item(FieldTypeKey(in.read<qint32>()));
    return Answer::Done;
}

void RecordsetServer::runRequest(const frmMAin &request)
{
    if (CancelLine::instance().closing() || !CancelLine::instance().begin(request.requestId)) {
        fail(request.requestId, cancelledError());
        return;
    }
    try {
        switch (request.kind) {
        case frmMAin::Kind::Statement: {
            ado::Session &target = session(request.sessionId);
            const CancelLine::Running running(request.requestId, target);
            Fetching fetching(this, request.requestId);
            StreamingSink sink = fetching.sink();
            sink.answer(target.execute(request.strSQL, {}, &sink));
            break;
        }
        case frmMAin::Kind::Schema: {
            Fetching fetching(this, request.requestId);
            StreamingSink sink = fetching.sink();
            session(request.sessionId).openSchema(ado::SchemaKind(request.RecType), {}, &sink);
            send(Op::Done, request.requestId, executeResult(ado::ExecuteResult{true, -1}));
            break;
        }
        case frmMAin::Kind::TableDefinition: {
            const std::unique_ptr<clsFields> fields = GetTableFieldCOL(openSession(request.sessionId), request.strSQL);
            BodyWriter out;
            out << *fields;
            send(Op::Done, request.requestId, out.take());
            break;
        }
        }
    } catch (const rt::Error &error) {
        fail(request.requestId, error);
    } catch (const std::bad_alloc &) {
        fail(request.requestId, outOfMemoryError());
    }
    if (request.kind == frmMAin::Kind::Statement)
        reportTransaction(request.sessionId);
    onReadyRead();
}

} // namespace halyard
