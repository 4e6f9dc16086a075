#pragma once

// The server's end of the wire: holds the database sessions and the
// program's catalogue objects, answers calls at once and queues requests.

#include "platform/ado/RowBatchBuffer.h"
#include "platform/ipc/Wire.h"
#include "recordset_server/RequestQueue.h"

#include <QHash>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;

namespace ado { class Session; }

namespace halyard {

class FieldTypeCollection;

class RecordsetServer : public QObject {
    Q_OBJECT
public:
    using SessionMaker = std::function<std::unique_ptr<ado::Session>()>;

    RecordsetServer(QLocalSocket *socket, SessionMaker makeSession, QObject *parent = nullptr);
    ~RecordsetServer() override;

private:
    // Takes what the program sent and serves what waits; also run once a
    // request or held call has been served, for what came meanwhile.
    void onReadyRead();
    // Reads what the program has sent: cancels act at once, the rest waits
    // in the backlog. False when the stream is broken (the socket is closed).
    bool takeIncoming();
    void handle(const ipc::Message &message);
    // Answers a message whose turn has come.
    void serve(const ipc::Message &message);
    void handleCall(const ipc::Message &message);

    // One handler per call: it reads the call's body from in and, for an
    // answer of Done, writes the results to out; Given when it sent its
    // answer itself (a result streamed as it is fetched).
    enum class Answer { Done, Given };
    using CallHandler = Answer (RecordsetServer::*)(const ipc::Message &message, ipc::BodyReader &in,
                                                    ipc::BodyWriter &out);
    // The handler of a call; null for an operation that is not one.
    static CallHandler callHandler(ipc::Op op);
    Answer callSessionOpen(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionExecute(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionOpenSchema(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionBeginTrans(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionCommitTrans(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionRollbackTrans(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionWriteRows(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionExecuteEach(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionDescribeEach(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionCompileEach(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callSessionProperty(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callCatalogueCreate(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callCatalogueAdd(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callCatalogueItem(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callCatalogueCount(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callCatalogueRemove(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callTableDefinitionNow(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);
    Answer callServerFieldType(const ipc::Message &message, ipc::BodyReader &in, ipc::BodyWriter &out);

    void runRequest(const frmMAin &request);
    // False, with the request answered as failed, when its body did not decode.
    bool queueable(const ipc::Message &message, ipc::BodyReader &in);
    ado::Session &session(quint32 id) const;
    ado::Session *openSession(quint32 id) const; // null when not open
    FieldTypeCollection &catalogue(quint32 id) const;

    // Messages read while a result is fetched wait in the backlog, except
    // a cancel, which the fetch looks for between its blocks.
    void handleBacklog();
    void cancel(quint32 id);
    // Reads what the program sent meanwhile; true when it asked to stop
    // the fetch that runs.
    bool stopAsked();
    class Fetching;

    void trimWhenSent();
    void send(ipc::Op op, quint32 id, const QByteArray &body = {});
    void fail(quint32 id, const class rt::Error &error);
    // After a statement of the user's has run on a session: tells the
    // program when whether the user's own transaction is open changed, so
    // that it knows, should the session be lost, what was lost with it.
    void reportTransaction(quint32 sessionId);

    QLocalSocket *m_socket;
    SessionMaker m_makeSession;
    ipc::FrameReader m_reader;
    RequestQueue m_queue;
    QHash<quint32, std::shared_ptr<ado::Session>> m_sessions;
    QHash<quint32, std::shared_ptr<FieldTypeCollection>> m_catalogues;
    bool m_trimPending = false;
    QHash<quint32, bool> m_transactionReported;
    std::deque<ipc::Message> m_backlog;
    quint32 m_fetchingId = 0; // the request or call whose rows are fetched; 0 for none
    bool m_stopFetch = false;
    // Held from a block of rows to write until another call comes, so that
    // the blocks of one import fill the same pages instead of fresh ones.
    std::optional<ado::RowBatchBuffer::Filling> m_writingRows;
};

} // namespace halyard
