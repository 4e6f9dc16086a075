#include "platform/ipc/ServerLink.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"
#include "platform/ipc/ServerOnTermination.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace ipc {

namespace {

// How long a starting server may take to connect back before the start fails.
constexpr int StartTimeoutMs = 15000;
// How long a server may take to end by itself once its socket is closed.
constexpr int StopTimeoutMs = 2000;
// How long a server may go without a sign of life while the program waits
// for it: long enough for a loaded machine, short enough for a user.
constexpr int DefaultAnswerBoundMs = 10000;
// The longest statement text a wait notice quotes.
constexpr int QuotedStatementChars = 300;

int &answerBoundMs()
{
    static int bound = DefaultAnswerBoundMs;
    return bound;
}

// The server is asked for a sign of life a few times within the bound.
int pingIntervalMs()
{
    return qMax(20, answerBoundMs() / 4);
}

// Statements as a wait notice quotes them: one a line, each on one line,
// cut short past the length a notice shows.
QString quoted(const QStringList &statements)
{
    QStringList lines;
    qsizetype length = 0;
    for (const QString &statement : statements) {
        QString line = statement.simplified();
        if (length + line.size() > QuotedStatementChars) {
            line = line.left(qMax<qsizetype>(0, QuotedStatementChars - length)) + QStringLiteral(" ...");
            lines << line;
            break;
        }
        length += line.size();
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// What a call waits for, told from its operation and its statement.
QString callPurpose(Op op, const QByteArray &body)
{
    BodyReader in(body);
    in.read<quint32>(); // the session
    switch (op) {
    case Op::SessionExecute:
        return QStringLiteral("the database to run:\n") + quoted({in.read<QString>()});
    case Op::SessionExecuteEach: {
        in.read<bool>();   // whether the first failure stops them
        in.read<qint32>(); // their time budget
        return QStringLiteral("the database to run:\n") + quoted(readTexts(in.stream()));
    }
    case Op::SessionOpen:
        return QStringLiteral("the database to open the connection");
    case Op::SessionBeginTrans:
        return QStringLiteral("the database to begin a transaction");
    case Op::SessionCommitTrans:
        return QStringLiteral("the database to commit the transaction");
    case Op::SessionRollbackTrans:
        return QStringLiteral("the database to roll the transaction back");
    case Op::SessionWriteRows:
        return QStringLiteral("the database to store a block of rows");
    case Op::SessionCompileEach:
        return QStringLiteral("the database to compile the statements");
    case Op::SessionOpenSchema:
    case Op::SessionDescribeEach:
    case Op::TableDefinitionNow:
        return QStringLiteral("the database to read its catalogue");
    default:
        return QStringLiteral("the recordset server");
    }
}

// What a call or request that the server's end leaves without an answer
// may have done: the statements it ran may have completed in the database,
// or not. Empty for one that changes nothing in the database.
QString unknownOutcome(Op op, const QByteArray &body)
{
    BodyReader in(body);
    try {
        in.read<quint32>(); // the session
        QStringList statements;
        switch (op) {
        case Op::SessionExecute:
        case Op::QueueStatement:
            statements << in.read<QString>();
            break;
        case Op::SessionExecuteEach:
            in.read<bool>();
            in.read<qint32>();
            statements = readTexts(in.stream());
            break;
        case Op::SessionCommitTrans:
            return QStringLiteral("The commit it was running may have completed or not: look at the data before "
                                  "you run anything again.");
        case Op::SessionWriteRows:
            return QStringLiteral("The block of rows it was storing may have been stored or not: look at the data "
                                  "before you store it again.");
        default:
            return {};
        }
        return (statements.size() == 1 ? QStringLiteral("The statement it was running may have completed or not")
                                       : QStringLiteral("The statements it was running may have completed or not"))
            + QStringLiteral("; look at the data before you run it again:\n") + quoted(statements);
    } catch (const rt::Error &) {
        return {};
    }
}

// The error that ends one call or request when the server is gone: why,
// and what may have become of its work.
rt::Error withOutcome(const rt::Error &error, const QString &outcome)
{
    if (outcome.isEmpty())
        return error;
    return rt::Error(error.Number(), error.Description() + QLatin1Char('\n') + outcome, error.Source());
}

// A statement whose database connection broke under it may have completed
// in the database, or not: the failure says so. Other failures are what
// the database said.
rt::Error withLostOutcome(const rt::Error &error, const QString &outcome)
{
    return error.Number() == ado::ErrorNumber::ConnectionLost ? withOutcome(error, outcome) : error;
}

rt::Error endedBySignal(int signal)
{
    return rt::Error(EndedBySignalNumber,
                     QStringLiteral("The recordset server was ended by %1 from outside the program; the next command "
                                    "starts a new one.")
                         .arg(SignalName(signal)),
                     QStringLiteral("Halyard"));
}

QString &programPath()
{
    static QString path;
    return path;
}

rt::Error lostError(const QString &why)
{
    return rt::Error(ServerError::CallFailed, QStringLiteral("The recordset server ended unexpectedly (%1).").arg(why),
                     QStringLiteral("Halyard"));
}

// The user id and process id of the peer of a connected local socket.
bool peerProcess(qintptr descriptor, pid_t *pid, uid_t *uid)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    *pid = credentials.pid;
    *uid = credentials.uid;
    return true;
}

// A socket's name: the program's process id and a random part.
const QRegularExpression &socketName()
{
    static const QRegularExpression name(QStringLiteral("^halyard-(\\d+)-[0-9a-f]{16}$"));
    return name;
}

QString uniqueSocketPath()
{
    const quint64 nonce = QRandomGenerator::system()->generate64();
    return ServerLink::socketFolder()
        + QStringLiteral("/halyard-%1-%2").arg(QCoreApplication::applicationPid()).arg(nonce, 16, 16, QLatin1Char('0'));
}

bool processIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

void ServerLink::removeStaleSockets()
{
    const QString folder = socketFolder();
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = socketName().match(name);
        if (!match.hasMatch())
            continue;
        bool isNumber = false;
        const qint64 pid = match.captured(1).toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max()
            || pid == QCoreApplication::applicationPid())
            continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != geteuid())
            continue;
        if (processIsGone(pid_t(pid)))
            ::unlink(path.constData());
    }
}

ServerLink &ServerLink::instance()
{
    // Lives until the application object ends, then stops its server.
    static ServerLink *link = [] {
        auto *made = new ServerLink;
        qAddPostRoutine([] { ServerLink::instance().shutdown(); });
        return made;
    }();
    return *link;
}

ServerLink::ServerLink() = default;
ServerLink::~ServerLink() = default;

void ServerLink::setProgram(const QString &path)
{
    programPath() = path;
}

QString ServerLink::program()
{
    if (!programPath().isEmpty())
        return programPath();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/halyard");
}

QString ServerLink::socketFolder()
{
    // The user's runtime folder when the session has one; else the temporary
    // folder, where the socket's own permissions keep other users out.
    QString dir = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
        ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        : QString();
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

bool ServerLink::isRunning() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

qint64 ServerLink::serverProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

void ServerLink::ensureRunning()
{
    if (!isRunning())
        start();
}

void ServerLink::start()
{
    // The start waits for the server in an event loop, in which a timer or
    // a window's answer may ask for the server again; a second start there
    // would start a second server and leave the first one's callers on a
    // link that is gone. It fails instead, as the server is not there yet.
    if (m_starting)
        throw rt::Error(ServerError::Unavailable,
                        QStringLiteral("The recordset server is still starting; try again once it has started."),
                        QStringLiteral("Halyard"));
    m_starting = true;
    const auto started = qScopeGuard([this] { m_starting = false; });
    if (m_socket || m_process)
        lose(QStringLiteral("restarted"));
    if (!m_staleSocketsRemoved) {
        m_staleSocketsRemoved = true;
        removeStaleSockets();
    }

    QLocalServer listener;
    listener.setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = uniqueSocketPath();
    if (!listener.listen(path))
        throw rt::Error(ServerError::Unavailable,
                        QStringLiteral("The recordset server cannot be reached: %1").arg(listener.errorString()),
                        QStringLiteral("Halyard"));

    auto *process = new QProcess(this);
    // Standard input and output stay pipes: the line beside the socket.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program(), {QStringLiteral("--connect"), path});
    if (!process->waitForStarted(StartTimeoutMs)) {
        const QString why = process->errorString();
        delete process;
        throw rt::Error(ServerError::Unavailable,
                        QStringLiteral("The recordset server could not be started (%1): %2").arg(program(), why),
                        QStringLiteral("Halyard"));
    }

    // Wait for the started process to connect back; only it may use the socket.
    QLocalSocket *socket = nullptr;
    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    connect(&listener, &QLocalServer::newConnection, &wait, [&] {
        while (QLocalSocket *candidate = listener.nextPendingConnection()) {
            pid_t pid = 0;
            uid_t uid = 0;
            if (!socket && peerProcess(candidate->socketDescriptor(), &pid, &uid) && pid == process->processId()
                && uid == geteuid()) {
                socket = candidate;
                wait.quit();
            } else {
                candidate->abort();
                candidate->deleteLater();
            }
        }
    });
    timeout.start(StartTimeoutMs);
    if (process->state() == QProcess::Running) {
        const Waiting waiting(this);
        wait.exec();
    }
    listener.close();

    if (!socket) {
        process->kill();
        process->waitForFinished(StopTimeoutMs);
        delete process;
        throw rt::Error(ServerError::Unavailable, QStringLiteral("The recordset server did not answer."),
                        QStringLiteral("Halyard"));
    }

    socket->setParent(this);
    m_socket = socket;
    m_process = process;
    m_reader = FrameReader();
    ++m_generation;
    connect(socket, &QLocalSocket::readyRead, this, &ServerLink::onReadyRead);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (m_socket == socket)
            loseEnded(QStringLiteral("connection closed"));
    });
    connect(process, &QProcess::finished, this, [this, process] {
        if (m_process == process)
            loseEnded(QStringLiteral("process ended"));
    });
    m_serverOutput.clear();
    m_endingSignal = 0;
    m_unanswered.invalidate();
    connect(process, &QProcess::readyReadStandardOutput, this, &ServerLink::onServerOutput);
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &ServerLink::onReadyRead);
}

void ServerLink::lose(const QString &reason)
{
    lose(lostError(reason), true);
}

void ServerLink::loseEnded(const QString &reason)
{
    // A server whose socket closed is on its way out: it is given the
    // moment that takes, so that how it ended can be told. Its end is
    // handled here alone: the wait would report it again.
    QProcess *process = m_process;
    if (process) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning)
            process->waitForFinished(StopTimeoutMs);
    }
    if (process && process->state() == QProcess::NotRunning) {
        int signal = 0;
        if (process->exitStatus() == QProcess::CrashExit)
            signal = process->exitCode(); // the signal, as the system reports it
        else
            signal = SignalOfExitStatus(process->exitCode());
        if (signal == SIGTERM || signal == SIGHUP || signal == SIGINT) {
            // It closed as those signals make it close, and says so to
            // the call it ran; what else waited ends here.
            lose(endedBySignal(signal), true);
            return;
        }
        if (signal != 0) {
            lose(lostError(QStringLiteral("killed by %1").arg(SignalName(signal))), true);
            return;
        }
    }
    lose(lostError(reason), true);
}

void ServerLink::abandon()
{
    const rt::Error abandoned(ServerError::CallFailed, QStringLiteral("The call to the recordset server was abandoned."),
                              QStringLiteral("Halyard"));
    if (!isRunning()) {
        lose(abandoned, false);
        return;
    }
    cancelCalls();
    // Only the calls cancelled here: a command started since is not abandoned.
    QTimer::singleShot(answerBound(), this, [this, abandoned, cancelled = m_calls.keys()] {
        for (quint32 id : cancelled)
            if (m_calls.contains(id)) {
                lose(abandoned, false);
                return;
            }
    });
}

void ServerLink::cancelCalls()
{
    if (!isRunning())
        return;
    for (auto it = m_calls.constBegin(); it != m_calls.constEnd(); ++it) {
        // The socket's cancel stops a fetch between two blocks; the line
        // beside it reaches a statement still inside the driver.
        writeMessage(m_socket, Message{Op::Cancel, it.key(), {}});
        sendAside("cancel " + QByteArray::number(it.key()));
    }
    m_socket->flush();
}

void ServerLink::setAnswerBound(int ms)
{
    answerBoundMs() = qMax(1, ms);
}

int ServerLink::answerBound()
{
    return answerBoundMs();
}

void ServerLink::sendAside(const QByteArray &line)
{
    if (m_process && m_process->state() == QProcess::Running)
        m_process->write(line + '\n');
}

void ServerLink::onServerOutput()
{
    if (!m_process)
        return;
    m_serverOutput += m_process->readAllStandardOutput();
    const qsizetype end = m_serverOutput.lastIndexOf('\n');
    if (end < 0)
        return;
    const QList<QByteArray> lines = m_serverOutput.left(end).split('\n');
    m_serverOutput.remove(0, end + 1);
    for (const QByteArray &line : lines) {
        if (line == "pong") {
            m_unanswered.invalidate();
        } else if (line.startsWith("ending ")) {
            // A signal from outside closes the server; it answers no more.
            m_endingSignal = line.mid(7).toInt();
        } else if (line.startsWith("dropped ") && isRunning()) {
            // A cancelled call or request that had not begun: it never will.
            giveUp(line.mid(8).toUInt(), rt::Error(CancelledNumber, QStringLiteral("Operation was cancelled.")));
        }
    }
}

void ServerLink::watchServer()
{
    if (!m_watch) {
        m_watch = new QTimer(this);
        connect(m_watch, &QTimer::timeout, this, &ServerLink::checkServer);
    }
    if (!m_watch->isActive()) {
        m_unanswered.invalidate();
        m_watch->start(pingIntervalMs());
    }
}

bool ServerLink::serverSilent() const
{
    return m_unanswered.isValid() && m_unanswered.elapsed() > 2 * pingIntervalMs();
}

QString ServerLink::waitText() const
{
    if (serverSilent())
        return QStringLiteral("The recordset server does not answer. Without an answer within %1 seconds it is "
                              "stopped, and the next command starts a new one.")
            .arg(qMax(1, answerBound() / 1000));
    return QStringLiteral("Waiting for ") + m_waitingFor;
}

void ServerLink::checkServer()
{
    if (!isRunning() || (m_calls.isEmpty() && m_requests.isEmpty())) {
        m_watch->stop();
        m_unanswered.invalidate();
        return;
    }
    if (m_watch->interval() != pingIntervalMs())
        m_watch->setInterval(pingIntervalMs()); // the bound was changed
    // An answer that came while the program did not turn its loop counts.
    m_process->waitForReadyRead(0);
    if (!isRunning())
        return; // it ended meanwhile, and has been given up already
    if (m_unanswered.isValid() && m_unanswered.elapsed() > answerBound()) {
        if (m_endingSignal != 0) {
            lose(endedBySignal(m_endingSignal), true);
            return;
        }
        lose(rt::Error(ServerError::CallFailed,
                       QStringLiteral("The recordset server did not answer for %1 seconds and was stopped; "
                                      "the next command starts a new one.")
                           .arg(qMax(1, answerBound() / 1000)),
                       QStringLiteral("Halyard")),
             true);
        return;
    }
    if (!m_unanswered.isValid())
        m_unanswered.start();
    sendAside("ping");
    if (m_noticeShown) {
        const QString text = waitText();
        if (text != m_noticeText) {
            m_noticeText = text;
            emit waitNotice(text);
        }
    }
}

void ServerLink::lose(const rt::Error &error, bool announce)
{
    QLocalSocket *socket = m_socket;
    QProcess *process = m_process;
    m_socket = nullptr;
    m_process = nullptr;
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (process) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(StopTimeoutMs);
        }
        process->deleteLater();
    }

    for (PendingCall *call : std::as_const(m_calls)) {
        call->error = withOutcome(error, call->outcome);
        call->finished = true;
        if (call->loop)
            call->loop->quit();
    }
    m_calls.clear();
    // Pending requests fail in the order they were made (ids only grow).
    const auto requests = std::exchange(m_requests, {});
    const auto outcomes = std::exchange(m_requestOutcomes, {});
    QList<quint32> ids = requests.keys();
    std::sort(ids.begin(), ids.end());
    for (quint32 id : std::as_const(ids)) {
        std::shared_ptr<RequestHandler> handler = requests.value(id);
        defer([handler, failure = withOutcome(error, outcomes.value(id))] { handler->failed(failure); });
    }
    if (announce)
        emit serverLost();
}

void ServerLink::shutdown()
{
    // What still runs is stopped in the driver, and what has yet to run
    // never starts; the sessions roll back what is open as they close.
    if (m_process && m_process->state() == QProcess::Running) {
        sendAside("cancel all");
        m_process->waitForBytesWritten(StopTimeoutMs);
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->flush();
        m_socket->disconnectFromServer();
    }
    if (m_process) {
        m_process->disconnect(this);
        if (!m_process->waitForFinished(StopTimeoutMs))
            m_process->kill();
        m_process->waitForFinished(StopTimeoutMs);
    }
    delete m_socket;
    delete m_process;
}

QByteArray ServerLink::call(Op op, const QByteArray &body, ado::RowSink *sink)
{
    ensureRunning();
    const quint32 id = nextId();
    PendingCall pending;
    pending.sink = sink;
    pending.outcome = unknownOutcome(op, body);
    QEventLoop loop;
    pending.loop = &loop;
    // A body too large is refused before anything is sent.
    writeMessage(m_socket, Message{op, id, body});
    m_calls.insert(id, &pending);
    m_socket->flush();
    watchServer();

    // The outermost call says, after a moment, what it waits for.
    const bool outermost = m_callDepth == 0;
    QTimer notice;
    if (outermost) {
        m_waitingFor = callPurpose(op, body);
        notice.setSingleShot(true);
        connect(&notice, &QTimer::timeout, this, [this] {
            m_noticeShown = true;
            m_noticeText = waitText();
            emit waitNotice(m_noticeText);
        });
        notice.start(WaitNoticeDelayMs);
    }
    {
        const Waiting waiting(this);
        while (!pending.finished)
            loop.exec();
    }
    if (outermost && m_noticeShown) {
        m_noticeShown = false;
        emit waitNoticeEnded();
    }
    m_calls.remove(id);
    if (pending.error)
        throw *pending.error;
    return pending.results;
}

std::optional<bool> ServerLink::transactionOpen(quint32 session) const
{
    const auto found = m_transactionOpen.constFind(session);
    if (found == m_transactionOpen.constEnd())
        return std::nullopt;
    return found.value();
}

void ServerLink::forgetTransaction(quint32 session)
{
    m_transactionOpen.remove(session);
}

void ServerLink::notify(Op op, const QByteArray &body)
{
    if (!isRunning())
        return;
    writeMessage(m_socket, Message{op, nextId(), body});
    m_socket->flush();
}

void ServerLink::cancel(quint32 id)
{
    if (!isRunning() || !m_requests.contains(id))
        return;
    writeMessage(m_socket, Message{Op::Cancel, id, {}});
    m_socket->flush();
    sendAside("cancel " + QByteArray::number(id));
}

void ServerLink::post(Op op, quint32 id, const QByteArray &body, std::shared_ptr<RequestHandler> handler)
{
    ensureRunning();
    writeMessage(m_socket, Message{op, id, body});
    m_requests.insert(id, std::move(handler));
    if (const QString outcome = unknownOutcome(op, body); !outcome.isEmpty())
        m_requestOutcomes.insert(id, outcome);
    m_socket->flush();
    watchServer();
}

void ServerLink::onReadyRead()
{
    QLocalSocket *socket = m_socket;
    if (!socket)
        return;
    if (!m_reader.readFrom(socket)) {
        lose(QStringLiteral("corrupt message"));
        return;
    }
    try {
        while (m_socket == socket) {
            std::optional<Message> message = m_reader.next();
            if (!message)
                break;
            if (message->refused != Message::Refusal::None) {
                giveUp(message->id, refusalError(*message));
                continue;
            }
            const quint32 id = message->id;
            if (message->op == Op::SessionTransaction) {
                BodyReader in(message->body);
                m_transactionOpen.insert(id, in.read<bool>());
                continue;
            }
            try {
                dispatch(std::move(*message));
            } catch (const std::bad_alloc &) {
                // The rows had no room here: that one call or request ends,
                // the link and every other one go on.
                giveUp(id, rt::Error(OutOfMemoryNumber,
                                     QStringLiteral("Out of memory: the result does not fit in the memory left."),
                                     QStringLiteral("Halyard")));
            }
        }
        if (m_socket == socket && m_reader.corrupt())
            lose(QStringLiteral("corrupt message"));
    } catch (const rt::Error &) {
        // a batch that does not decode means the stream cannot be trusted
        lose(QStringLiteral("corrupt message"));
    }
}

void ServerLink::giveUp(quint32 id, const rt::Error &error)
{
    if (PendingCall *call = m_calls.take(id)) {
        call->error = error;
        call->finished = true;
        call->loop->quit();
    } else if (std::shared_ptr<RequestHandler> handler = m_requests.take(id)) {
        m_requestOutcomes.remove(id);
        defer([handler, error] { handler->failed(error); });
    } else {
        return; // ended already, or its receiver is gone
    }
    // What the server still sends for it is dropped as it arrives.
    writeMessage(m_socket, Message{Op::Cancel, id, {}});
    m_socket->flush();
}

void ServerLink::dispatch(Message &&message)
{
    if (PendingCall *call = m_calls.value(message.id)) {
        switch (message.op) {
        case Op::Columns:
            if (call->sink) {
                BodyReader in(message.body);
                call->sink->columns(readColumns(in.stream()));
            }
            return;
        case Op::Rows:
            if (call->sink)
                call->sink->rows(ado::RowBatch::deserialize(message.body));
            m_reader.recycle(std::move(message.body));
            return;
        case Op::Done:
            call->results = std::move(message.body);
            break;
        case Op::Failed: {
            BodyReader in(message.body);
            call->error = withLostOutcome(readError(in.stream()), call->outcome);
            break;
        }
        default:
            return;
        }
        call->finished = true;
        call->loop->quit();
        return;
    }

    const auto found = m_requests.constFind(message.id);
    if (found == m_requests.constEnd())
        return; // the receiver is gone: dropped quietly
    std::shared_ptr<RequestHandler> handler = found.value();
    switch (message.op) {
    case Op::Columns: {
        BodyReader in(message.body);
        handler->columns(readColumns(in.stream()));
        break;
    }
    case Op::Rows:
        handler->rows(ado::RowBatch::deserialize(message.body));
        m_reader.recycle(std::move(message.body));
        break;
    case Op::Done: {
        m_requests.remove(message.id);
        m_requestOutcomes.remove(message.id);
        QByteArray body = std::move(message.body);
        defer([handler, body] {
            BodyReader results(body);
            handler->done(results);
        });
        break;
    }
    case Op::Failed: {
        m_requests.remove(message.id);
        BodyReader in(message.body);
        const rt::Error error = withLostOutcome(readError(in.stream()), m_requestOutcomes.take(message.id));
        defer([handler, error] { handler->failed(error); });
        break;
    }
    default:
        break;
    }
}

ServerLink::Waiting::Waiting(ServerLink *link)
    : m_link(link)
{
    // The wait turns the event loop, so that windows paint and a request to
    // close arrives; the user's keys and clicks wait for its end.
    if (m_link->m_callDepth++ == 0)
        m_link->m_inputHold = std::make_unique<rt::InputHold>();
}

ServerLink::Waiting::~Waiting()
{
    if (m_link->m_callDepth == 1)
        m_link->m_inputHold.reset();
    if (--m_link->m_callDepth == 0 && !m_link->m_deferred.empty() && !m_link->m_deliveryScheduled) {
        m_link->m_deliveryScheduled = true;
        QTimer::singleShot(0, m_link, &ServerLink::deliver);
    }
}

void ServerLink::defer(std::function<void()> step)
{
    m_deferred.push_back(std::move(step));
    if (!m_deliveryScheduled) {
        m_deliveryScheduled = true;
        QTimer::singleShot(0, this, &ServerLink::deliver);
    }
}

void ServerLink::deliver()
{
    m_deliveryScheduled = false;
    // Answers wait while a call is in progress, so that no handler runs
    // inside another's call; they keep the order in which they arrived.
    while (!m_deferred.empty() && m_callDepth == 0) {
        std::function<void()> step = std::move(m_deferred.front());
        m_deferred.pop_front();
        step();
    }
}

} // namespace ipc
