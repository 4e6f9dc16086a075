#pragma once

// The program's one link to its recordset server. The server is started on
// first use, beside the program's executable, and connects back to a socket
// that only this user can open and only the started process may use. Calls
// wait for their answer in a local event loop that keeps user input out, so
// windows keep painting; requests return at once and their answers arrive
// later, one by one, from the program's own event loop.
//
// If the server dies, waiting calls fail, every pending request is answered
// with a failure, and the next use starts a new server.

#include "platform/ipc/Wire.h"
#include "platform/runtime/Error.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

class QLocalSocket;
class QEventLoop;
class QProcess;

namespace ado { class RowSink; class RowBatch; }

namespace ipc {

// COM's numbers for a server that went away, which callers may test.
namespace ServerError {
constexpr long CallFailed = -2147023170;  // the server ended during the call
constexpr long Unavailable = -2147023174; // the server could not be reached
}

// Receives the answer of one request.
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // Streamed parts, handed over as they arrive.
    virtual void columns(const QVector<ado::ColumnInfo> &columns) = 0;
    virtual void rows(ado::RowBatch &&batch) = 0;
    // The end, delivered from the program's event loop, never inside a call.
    virtual void done(BodyReader &results) = 0;
    virtual void failed(const rt::Error &error) = 0;
};

class ServerLink : public QObject {
    Q_OBJECT
public:
    static ServerLink &instance();

    // Where the server program is; by default "halyard" beside this executable.
    static void setProgram(const QString &path);
    static QString program();

    // The folder of the sockets on which servers connect back.
    static QString socketFolder();
    // Removes the sockets that programs of this user left there when they
    // died while their server started; done before the first start.
    static void removeStaleSockets();

    // Starts a server when none runs; throws rt::Error when it cannot.
    void ensureRunning();
    bool isRunning() const;
    // Counts the servers started in this run; a handle made under another
    // generation belongs to a server that has ended.
    quint64 generation() const { return m_generation; }
    qint64 serverProcessId() const;

    quint32 nextId() { return ++m_lastId; }

    // Sends a call and waits for its end. Streamed columns and rows go to
    // sink. Returns the results; throws rt::Error on failure.
    QByteArray call(Op op, const QByteArray &body, ado::RowSink *sink = nullptr);
    // Sends a message that expects no answer (ignored when no server runs).
    void notify(Op op, const QByteArray &body);
    // Sends a request (starting the server when needed); its answer goes to handler.
    void post(Op op, quint32 id, const QByteArray &body, std::shared_ptr<RequestHandler> handler);
    // Asks the server to stop a request posted before: one that has not run
    // never runs, one whose rows are fetched stops at the next block. The
    // handler still gets the end (failed with CancelledNumber, or the
    // answer that was already on its way).
    void cancel(quint32 id);

    // True while the program waits for the server (a call, a start).
    bool isWaiting() const { return m_callDepth > 0; }
    // Ends every wait with an error and stops the server, without the
    // serverLost signal: for a program that closes while a call waits on a
    // database that does not answer.
    void abandon();

    // Stops the server at the end of the run.
    void shutdown();

signals:
    // The server ended by itself (died, or broke the wire).
    void serverLost();

private:
    ServerLink();
    ~ServerLink() override;

    void start();
    void onReadyRead();
    void dispatch(Message &&message);
    // Ends the call or request id with error and asks the server to stop it.
    void giveUp(quint32 id, const rt::Error &error);
    void lose(const QString &reason);
    void lose(const rt::Error &error, bool announce);
    void defer(std::function<void()> step);
    void deliver();

    // While the program waits for the server (a call, a start), answers to
    // requests are held back; they are handed out once the wait is over.
    class Waiting {
    public:
        explicit Waiting(ServerLink *link);
        ~Waiting();

    private:
        ServerLink *m_link;
    };

    struct PendingCall {
        ado::RowSink *sink = nullptr;
        bool finished = false;
        QByteArray results;
        std::optional<rt::Error> error;
        QEventLoop *loop = nullptr;
    };

    QPointer<QProcess> m_process;
    QPointer<QLocalSocket> m_socket;
    FrameReader m_reader;
    quint64 m_generation = 0;
    quint32 m_lastId = 0;
    int m_callDepth = 0;
    bool m_deliveryScheduled = false;
    bool m_staleSocketsRemoved = false;
    QHash<quint32, PendingCall *> m_calls;
    QHash<quint32, std::shared_ptr<RequestHandler>> m_requests;
    std::deque<std::function<void()>> m_deferred;
    std::unique_ptr<QObject> m_inputBlocker; // while the program waits
};

} // namespace ipc
