#pragma once

// The program's one link to its recordset server. The server is started on
// first use, beside the program's executable, and connects back to a socket
// that only this user can open and only the started process may use. Calls
// wait for their answer in a local event loop that holds user input back
// (it is delivered once the wait is over), so windows keep painting; requests return at once and their answers arrive
// later, one by one, from the program's own event loop.
//
// If the server dies, or gives no sign of life within the answer bound,
// waiting calls fail, every pending request is answered with a failure, and
// the next use starts a new server.

#include "platform/ipc/Wire.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/InputHold.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;
class QEventLoop;
class QProcess;
class QTimer;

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

    // Starts a server when none runs; throws rt::Error when it cannot, and
    // when a start is under way already (asked for again from inside its wait).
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

    // Whether a transaction the user began was open on the server's
    // session when the server last said (it says so after each of the
    // user's statements); none when it never said. Kept after the session
    // or its server is lost, until forgotten: the program then knows what
    // the loss took.
    std::optional<bool> transactionOpen(quint32 session) const;
    void forgetTransaction(quint32 session);

    // True while the program waits for the server (a call, a start).
    bool isWaiting() const { return m_callDepth > 0; }
    // Stops the statements that waiting calls run, in the driver if they
    // are inside it: each call then fails.
    void cancelCalls();
    // For a program that closes while a call waits: stops every statement
    // the server runs or has yet to run; a server that has not let the
    // calls go within the answer bound is stopped, and the calls fail.
    void abandon();

    // Stops the server at the end of the run, with what it runs cancelled
    // and what is open rolled back.
    void shutdown();

    // How long the server may leave the program without any sign of life
    // while the program waits for it, before it counts as gone: the calls
    // fail, and the next use starts a new server. A busy server still
    // answers; one that is stopped or hung does not.
    static void setAnswerBound(int ms);
    static int answerBound();
    // How long a call waits before it says what it waits for (waitNotice).
    static constexpr int WaitNoticeDelayMs = 600;

signals:
    // The server ended by itself (died, or broke the wire).
    void serverLost();
    // A call has waited longer than a moment: text says what for. Sent
    // again when that changes; waitNoticeEnded when the call is over. A
    // window may offer cancelCalls() meanwhile.
    void waitNotice(const QString &text);
    void waitNoticeEnded();

private:
    ServerLink();
    ~ServerLink() override;

    void start();
    void onReadyRead();
    void dispatch(Message &&message);
    // Ends the call or request id with error and asks the server to stop it.
    void giveUp(quint32 id, const rt::Error &error);
    void lose(const QString &reason);
    // The server closed its end by itself: told by how its process ended.
    void loseEnded(const QString &reason);
    void lose(const rt::Error &error, bool announce);
    void defer(std::function<void()> step);
    void deliver();

    // The line beside the socket (the server's standard input and output),
    // which the server reads and answers while it is inside the database.
    void sendAside(const QByteArray &line);
    void onServerOutput();
    // While anything waits for the server, it is asked for a sign of life.
    void watchServer();
    void checkServer();
    bool serverSilent() const;
    QString waitText() const;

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
        // What may have become of its work should the server end first.
        QString outcome;
    };

    QPointer<QProcess> m_process;
    QPointer<QLocalSocket> m_socket;
    FrameReader m_reader;
    quint64 m_generation = 0;
    quint32 m_lastId = 0;
    int m_callDepth = 0;
    bool m_deliveryScheduled = false;
    bool m_staleSocketsRemoved = false;
    bool m_starting = false;
    QHash<quint32, PendingCall *> m_calls;
    QHash<quint32, std::shared_ptr<RequestHandler>> m_requests;
    QHash<quint32, QString> m_requestOutcomes;
    QHash<quint32, bool> m_transactionOpen;
    std::deque<std::function<void()>> m_deferred;
    std::unique_ptr<rt::InputHold> m_inputHold; // while the program waits
    QTimer *m_watch = nullptr;
    // Since when a ping has gone unanswered; invalid when all were answered.
    QElapsedTimer m_unanswered;
    QByteArray m_serverOutput;
    // The signal from outside that the server said it closes by; 0 for none.
    int m_endingSignal = 0;
    // What the outermost call waits for, and whether it has said so.
    QString m_waitingFor;
    bool m_noticeShown = false;
    QString m_noticeText;
};

} // namespace ipc
