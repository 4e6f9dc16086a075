// The halyard program on its own: it serves the program that started it
// and ends by itself when that program goes away or talks nonsense.

#include "tests/support/ProcessorTime.h"
#include "tests/support/QwTest.h"

#include "platform/ado/RowBatch.h"
#include "platform/ipc/SocketWriting.h"
#include "platform/ipc/Wire.h"
#include "platform/runtime/Error.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QtEndian>

#include <csignal>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace {

// About 65 MB of rows, far more than the server holds unsent.
const QString kLongResult = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                           "WHERE x < 500000) SELECT x, hex(zeroblob(60)) FROM c");
constexpr int kLongResultRows = 500000;

QByteArray openBody(quint32 session, const QString &connectionString)
{
    ipc::BodyWriter out;
    out << session << connectionString << qint32(15);
    return out.take();
}

QByteArray executeBody(quint32 session, const QString &sql)
{
    ipc::BodyWriter out;
    out << session << sql << quint32(0); // no parameters
    return out.take();
}

// Bytes the connection holds for this end to read.
int unread(QLocalSocket *socket)
{
    int bytes = 0;
    ::ioctl(int(socket->socketDescriptor()), FIONREAD, &bytes);
    return bytes;
}

// Bytes this end sent that the other end has not read yet.
int unsent(QLocalSocket *socket)
{
    int bytes = 0;
    ::ioctl(int(socket->socketDescriptor()), SIOCOUTQ, &bytes);
    return bytes;
}

using qwtest::processorTicks;

} // namespace

class TestServerProcess : public QObject {
    Q_OBJECT
private slots:
    void refusesToRunWithoutItsProgram()
    {
        QProcess server;
        server.start(program(), {});
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitCode(), 2);
    }

    void endsWhenItsClientGoesAway_data()
    {
        qwtest::addSwitchRows("sendGarbage", "client closes", "client sends a frame shorter than its header");
    }
    void endsWhenItsClientGoesAway()
    {
        QFETCH(bool, sendGarbage);
        QLocalServer listener;
        QProcess server;
        QLocalSocket *socket = startServer(listener, server, QStringLiteral("sock-%1").arg(sendGarbage));
        QVERIFY(socket);

        // It answers while its client is there.
        ipc::BodyWriter body;
        body << quint32(77);
        ipc::writeMessage(socket, ipc::Message{ipc::Op::CatalogueCreate, 1, body.take()});
        socket->flush();
        ipc::FrameReader reader;
        std::optional<ipc::Message> answer;
        QElapsedTimer waited;
        waited.start();
        while (!answer && waited.elapsed() < 30000) {
            socket->waitForReadyRead(100);
            QVERIFY(reader.readFrom(socket));
            answer = reader.next();
        }
        QVERIFY(answer);
        QCOMPARE(answer->op, ipc::Op::Done);
        QCOMPARE(answer->id, 1u);
        QCOMPARE(server.state(), QProcess::Running);

        if (sendGarbage) {
            socket->write(QByteArray::fromHex("000000020001000000010000"));
            socket->flush();
        } else {
            socket->disconnectFromServer();
        }
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
    }

    // A server whose program dies ends with it, though its socket and its
    // input stay open (held here, as a process the program started might
    // hold them): the program's death sends it the signal that ends it.
    void endsWhenItsProgramDies()
    {
        QLocalServer listener;
        listener.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(listener.listen(m_dir.filePath(QStringLiteral("orphan"))));
        // The server's input: a pipe whose writing end the test holds open.
        const QByteArray input = QFile::encodeName(m_dir.filePath(QStringLiteral("orphan-input")));
        QCOMPARE(::mkfifo(input.constData(), 0600), 0);
        const int held = ::open(input.constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto closeInput = qScopeGuard([held] { ::close(held); });
        // The shell stands for the program: it starts the server and waits.
        QProcess parent;
        parent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        parent.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("\"$0\" --connect \"$1\" <\"$2\" & wait"), program(),
                      listener.fullServerName(), QFile::decodeName(input)});
        QVERIFY(parent.waitForStarted(5000));
        QVERIFY(listener.waitForNewConnection(10000));
        QLocalSocket *socket = listener.nextPendingConnection();
        QVERIFY(socket);
        struct ucred peer {};
        socklen_t length = sizeof peer;
        QCOMPARE(::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length), 0);
        const pid_t server = peer.pid;
        QVERIFY(server > 0 && server != pid_t(parent.processId()));
        const auto cleanUp = qScopeGuard([&] {
            if (serverRuns(server))
                ::kill(server, SIGKILL);
        });
        QVERIFY(serverRuns(server));

        QCOMPARE(::kill(pid_t(parent.processId()), SIGKILL), 0);
        QVERIFY(parent.waitForFinished(5000));
        QTRY_VERIFY2_WITH_TIMEOUT(!serverRuns(server), "the server outlived its program", 10000);
    }

    // Counts inside a frame are checked against the frame: a frame that
    // claims more items than it carries is refused, and the server goes on.
    void refusesAbsurdCounts_data()
    {
        QTest::addColumn<quint16>("op");
        QTest::addColumn<QByteArray>("body");
        const auto body = [](auto fill) {
            ipc::BodyWriter out;
            fill(out);
            return out.take();
        };
        QTest::newRow("parameters") << quint16(ipc::Op::SessionExecute) << body([](ipc::BodyWriter &out) {
            out << quint32(5) << QStringLiteral("SELECT ?") << quint32(0xFFFFFFFF);
        });
        QTest::newRow("restrictions") << quint16(ipc::Op::SessionOpenSchema) << body([](ipc::BodyWriter &out) {
            out << quint32(5) << qint32(20) << quint32(0xFFFFFFFF) << quint32(0);
        });
        // A key that is a list of values with an absurd length.
        QTest::newRow("list as key") << quint16(ipc::Op::CatalogueItem) << body([](ipc::BodyWriter &out) {
            out << quint32(77) << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0xFFFFFFFF);
        });
        QTest::newRow("string list as key") << quint16(ipc::Op::CatalogueItem) << body([](ipc::BodyWriter &out) {
            out << quint32(77) << quint32(QMetaType::QStringList) << qint8(0) << quint32(0x7FFFFFFF);
        });
    }
    void refusesAbsurdCounts()
    {
        QFETCH(quint16, op);
        QFETCH(QByteArray, body);
        QLocalServer listener;
        QProcess server;
        QLocalSocket *socket = startServer(listener, server, QStringLiteral("counts-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(socket);
        ipc::FrameReader reader;

        ipc::BodyWriter create;
        create << quint32(77);
        std::optional<ipc::Message> answer = ask(socket, reader, ipc::Message{ipc::Op::CatalogueCreate, 1, create.take()});
        QVERIFY(answer);
        QCOMPARE(answer->op, ipc::Op::Done);

        answer = ask(socket, reader, ipc::Message{ipc::Op(op), 2, body});
        QVERIFY(answer);
        QCOMPARE(answer->id, 2u);
        QCOMPARE(answer->op, ipc::Op::Failed);
        ipc::BodyReader failure(answer->body);
        QVERIFY(ipc::readError(failure.stream()).Description().contains(QLatin1String("malformed")));

        ipc::BodyWriter count;
        count << quint32(77);
        answer = ask(socket, reader, ipc::Message{ipc::Op::CatalogueCount, 3, count.take()});
        QVERIFY(answer);
        QCOMPARE(answer->id, 3u);
        QCOMPARE(answer->op, ipc::Op::Done);
        QCOMPARE(server.state(), QProcess::Running);

        socket->disconnectFromServer();
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitCode(), 0);
    }

    // A frame over the limit is refused alone: the server passes over its
    // body, fails that message and goes on with every session it holds.
    // The sender refuses such a body before a byte goes out, a length
    // the frame's 32 bits cannot carry included.
    void oversizedMessageIsRefusedAndTheServerGoesOn()
    {
        QLocalServer listener;
        QProcess server;
        QLocalSocket *socket = startServer(listener, server, QStringLiteral("oversized"));
        QVERIFY(socket);
        ipc::FrameReader reader;
        QVERIFY(openTwoSessions(socket, reader));

        for (const qint64 bytes : {qint64(600) * 1000 * 1000, qint64(5) * 1000 * 1000 * 1000}) {
            void *mapped = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            QVERIFY(mapped != MAP_FAILED);
            const auto unmap = qScopeGuard([&] { ::munmap(mapped, size_t(bytes)); });
            const QByteArrayView pieces[] = {QByteArrayView("head"), QByteArrayView(static_cast<const char *>(mapped), bytes)};
            QVERIFY_THROWS_EXCEPTION(rt::Error, ipc::writeMessage(socket, ipc::Op::SessionWriteRows, 3, pieces));
            QCOMPARE(socket->bytesToWrite(), 0);
        }

        // The same 600 MB block from a sender that does not check.
        constexpr quint32 bodyBytes = 600u * 1000u * 1000u;
        QByteArray header(int(ipc::HeaderBytes), Qt::Uninitialized);
        qToBigEndian<quint32>(bodyBytes + 6, header.data());
        qToBigEndian<quint16>(quint16(ipc::Op::SessionWriteRows), header.data() + 4);
        qToBigEndian<quint32>(4, header.data() + 6);
        socket->write(header);
        const QByteArray chunk(4 * 1024 * 1024, '\x01');
        for (quint32 left = bodyBytes; left > 0;) {
            const quint32 now = qMin<quint32>(left, quint32(chunk.size()));
            socket->write(chunk.constData(), now);
            left -= now;
            while (socket->bytesToWrite() > 0 && socket->state() == QLocalSocket::ConnectedState)
                socket->waitForBytesWritten(1000);
        }
        std::optional<ipc::Message> answer = ask(socket, reader, ipc::Message{ipc::Op::SessionExecute, 5, executeBody(12, QStringLiteral("SELECT 42"))});
        QVERIFY(answer);
        QCOMPARE(answer->op, ipc::Op::Done);
        QCOMPARE(server.state(), QProcess::Running);
        const std::optional<ipc::Message> refused = m_seen.value(4);
        QVERIFY(refused);
        QCOMPARE(refused->op, ipc::Op::Failed);
        ipc::BodyReader failure(refused->body);
        const rt::Error error = ipc::readError(failure.stream());
        QVERIFY2(error.Description().contains(QLatin1String("too large")), qPrintable(error.Description()));
        answer = ask(socket, reader, ipc::Message{ipc::Op::SessionExecute, 6, executeBody(11, QStringLiteral("SELECT 7"))});
        QVERIFY(answer);
        QCOMPARE(answer->op, ipc::Op::Done);
        stop(socket, server);
    }

    // What the program sends while a result is fetched is read at once,
    // also while the server waits for the program to take what it sent:
    // a cancel stops the fetch, and a second call is answered when the
    // fetch ends, with nothing more sent.
    void messagesDuringAFetch_data()
    {
        QTest::addColumn<bool>("throttled");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("read as sent") << false << false;
        QTest::newRow("read as sent, cancelled") << false << true;
        QTest::newRow("throttled") << true << false;
        QTest::newRow("throttled, cancelled") << true << true;
    }
    void messagesDuringAFetch()
    {
        QFETCH(bool, throttled);
        QFETCH(bool, cancel);
        QLocalServer listener;
        QProcess server;
        QLocalSocket *socket = startServer(listener, server, QStringLiteral("fetch-%1-%2").arg(throttled).arg(cancel));
        QVERIFY(socket);
        ipc::FrameReader reader;
        QVERIFY(openTwoSessions(socket, reader));

        ipc::writeMessage(socket, ipc::Message{ipc::Op::SessionExecute, 100, executeBody(11, kLongResult)});
        socket->flush();
        const auto sendMeanwhile = [&] {
            if (cancel)
                ipc::writeMessage(socket, ipc::Message{ipc::Op::Cancel, 100, {}});
            ipc::writeMessage(socket, ipc::Message{ipc::Op::SessionExecute, 101, executeBody(12, QStringLiteral("SELECT 'second'"))});
            socket->flush();
        };
        if (throttled) {
            // Nothing is read until the server has stopped sending: the
            // connection is full and the server, idle, waits with more unsent.
            QElapsedTimer clock;
            clock.start();
            int lastUnread = -1;
            qint64 lastTicks = -1;
            for (int steady = 0; steady < 3 && clock.elapsed() < 20000;) {
                QThread::msleep(100);
                const int nowUnread = unread(socket);
                const qint64 nowTicks = processorTicks(server.processId());
                steady = nowUnread > 0 && nowUnread == lastUnread && nowTicks == lastTicks ? steady + 1 : 0;
                lastUnread = nowUnread;
                lastTicks = nowTicks;
            }
            sendMeanwhile();
            // Read by the server before this end reads again.
            QElapsedTimer reading;
            reading.start();
            while ((socket->bytesToWrite() > 0 || unsent(socket) > 0) && reading.elapsed() < 20000) {
                socket->flush();
                QThread::msleep(10);
            }
            QVERIFY2(socket->bytesToWrite() == 0 && unsent(socket) == 0,
                     "waited 20 s for the server to read what was sent while it waited");
        }

        int rows = 0;
        std::optional<ipc::Message> end, second;
        QElapsedTimer clock;
        clock.start();
        while ((!end || !second) && clock.elapsed() < 30000 && socket->state() == QLocalSocket::ConnectedState) {
            socket->waitForReadyRead(50);
            QVERIFY(reader.readFrom(socket));
            while (std::optional<ipc::Message> message = reader.next()) {
                if (message->id == 100 && message->op == ipc::Op::Rows) {
                    if (rows == 0 && !throttled)
                        sendMeanwhile();
                    rows += ado::RowBatch::deserialize(message->body).rowCount();
                } else if (message->id == 100 && (message->op == ipc::Op::Done || message->op == ipc::Op::Failed)) {
                    end = std::move(message);
                } else if (message->id == 101 && (message->op == ipc::Op::Done || message->op == ipc::Op::Failed)) {
                    second = std::move(message);
                }
            }
        }
        QVERIFY2(end, "the fetch never ended");
        QVERIFY2(second, "the call sent during the fetch was never answered");
        QCOMPARE(second->op, ipc::Op::Done);
        if (cancel) {
            QCOMPARE(end->op, ipc::Op::Failed);
            ipc::BodyReader failure(end->body);
            QCOMPARE(ipc::readError(failure.stream()).Number(), ipc::CancelledNumber);
            QVERIFY2(rows < kLongResultRows / 2, qPrintable(QStringLiteral("%1 rows came").arg(rows)));
        } else {
            QCOMPARE(end->op, ipc::Op::Done);
            QCOMPARE(rows, kLongResultRows);
        }
        QCOMPARE(server.state(), QProcess::Running);
        stop(socket, server);
    }

    // A request that cannot get the memory it needs fails with "Out of
    // memory", whether its message is too large to hold, the block of rows
    // it carries, or the result of a queued statement; the server and its
    // sessions go on.
    void requestWithoutMemoryFailsAlone_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("message body") << QStringLiteral("message");
        QTest::newRow("block of rows") << QStringLiteral("rows");
        QTest::newRow("queued statement's result") << QStringLiteral("queued");
        // Read whole, but its rows find no room in the socket's buffer once
        // part of them went out: the rest follows, and the answer with it.
        QTest::newRow("rows past the socket's buffer") << QStringLiteral("unbuffered");
    }
    void requestWithoutMemoryFailsAlone()
    {
        QFETCH(QString, what);
        QLocalServer listener;
        QProcess server;
        // Built with the address sanitizer, the server's failed allocation
        // must come back as one (std::bad_alloc), as it does in the program,
        // and freed memory must be free again, not held back to catch a use
        // after it: else the sanitizer's own keeping fills the limit and
        // stops the server where the program would not fail.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                               + QStringLiteral(":allocator_may_return_null=1:quarantine_size_mb=0"));
        server.setProcessEnvironment(environment);
        QLocalSocket *socket = startServer(listener, server, QStringLiteral("memory-%1").arg(what));
        QVERIFY(socket);
        ipc::FrameReader reader;
        QVERIFY(openTwoSessions(socket, reader));

        // A block of 50 MB fits twice, as the message and the bytes read
        // from it, but not a third time, as the rows taken from those; a
        // plain message of 300 MB does not fit at all; a value of 80 MB
        // fits where the database holds it, but not again in the rows the
        // server sends; one of 50 MB fits there too, but not again in the
        // socket's buffer.
        QByteArray body;
        ipc::Op op = ipc::Op::SessionWriteRows;
        if (what == QLatin1String("queued") || what == QLatin1String("unbuffered")) {
            op = ipc::Op::QueueStatement;
            ipc::BodyWriter out;
            out << quint32(11)
                << QStringLiteral("SELECT zeroblob(%1)").arg(what == QLatin1String("queued") ? 80000000 : 50000000);
            body = out.take();
        } else if (what == QLatin1String("rows")) {
            ado::RowBatch rows(1);
            rows.appendRow({QByteArray(50 * 1000 * 1000, '\x01')});
            ipc::BodyWriter out;
            out << quint32(11) << QStringLiteral("INSERT INTO nowhere VALUES (?)") << rows.serialize();
            body = out.take();
        } else {
            body.fill('\x01', 300 * 1000 * 1000);
        }
        QVERIFY(limitAddressSpace(server.processId(), 125 * 1024 * 1024));
        std::optional<ipc::Message> answer = ask(socket, reader, ipc::Message{op, 3, body});
        body.clear();
        QVERIFY(answer);
        if (what == QLatin1String("unbuffered")) {
            QCOMPARE(answer->op, ipc::Op::Done);
            answer = ask(socket, reader, ipc::Message{ipc::Op::SessionExecute, 4, executeBody(12, QStringLiteral("SELECT 1"))});
            QVERIFY(answer);
            QCOMPARE(answer->op, ipc::Op::Done);
            stop(socket, server);
            return;
        }
        QCOMPARE(answer->op, ipc::Op::Failed);
        ipc::BodyReader failure(answer->body);
        const rt::Error error = ipc::readError(failure.stream());
        QCOMPARE(error.Number(), ipc::OutOfMemoryNumber);
        QVERIFY2(error.Description().startsWith(QLatin1String("Out of memory")), qPrintable(error.Description()));
        answer = ask(socket, reader, ipc::Message{ipc::Op::SessionExecute, 4, executeBody(12, QStringLiteral("SELECT 1"))});
        QVERIFY(answer);
        QCOMPARE(answer->op, ipc::Op::Done);
        stop(socket, server);
    }

private:
    // Lets process pid map at most bytes more than it has mapped now.
    static bool limitAddressSpace(qint64 pid, qint64 bytes)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("VmSize:"))
                continue;
            const qint64 mapped = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
            const rlimit limit{rlim_t(mapped + bytes), rlim_t(mapped + bytes)};
            return mapped > 0 && ::prlimit(pid_t(pid), RLIMIT_AS, &limit, nullptr) == 0;
        }
        return false;
    }

    // A server started on a socket of its own; its connection, or null.
    QLocalSocket *startServer(QLocalServer &listener, QProcess &server, const QString &name)
    {
        listener.setSocketOptions(QLocalServer::UserAccessOption);
        if (!listener.listen(m_dir.filePath(name)))
            return nullptr;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(program(), {QStringLiteral("--connect"), listener.fullServerName()});
        if (!server.waitForStarted(5000) || !listener.waitForNewConnection(10000))
            return nullptr;
        return listener.nextPendingConnection();
    }

    // Sessions 11 and 12 on one copy of the sample database.
    bool openTwoSessions(QLocalSocket *socket, ipc::FrameReader &reader)
    {
        const QString connection = qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path()));
        for (quint32 session : {11u, 12u}) {
            const std::optional<ipc::Message> opened =
                ask(socket, reader, ipc::Message{ipc::Op::SessionOpen, session, openBody(session, connection)});
            if (!opened || opened->op != ipc::Op::Done)
                return false;
        }
        return true;
    }

    static void stop(QLocalSocket *socket, QProcess &server)
    {
        socket->disconnectFromServer();
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitCode(), 0);
    }

    // Sends one message and waits for its end (Done or Failed); the ends
    // of other messages that come meanwhile are kept in m_seen.
    std::optional<ipc::Message> ask(QLocalSocket *socket, ipc::FrameReader &reader, const ipc::Message &message)
    {
        ipc::writeMessage(socket, message);
        socket->flush();
        // A bound in time, not in rounds: a large message takes long to
        // cross on a busy machine.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            if (!reader.readFrom(socket))
                return std::nullopt;
            while (std::optional<ipc::Message> answer = reader.next()) {
                if (answer->op != ipc::Op::Done && answer->op != ipc::Op::Failed)
                    continue;
                if (answer->id == message.id)
                    return answer;
                m_seen.insert(answer->id, *answer);
            }
            if (socket->state() != QLocalSocket::ConnectedState)
                return std::nullopt;
            socket->waitForReadyRead(100);
        }
        qWarning("waited 60 s for the server's answer to message %u", message.id);
        return std::nullopt;
    }

    static QString program() { return qwtest::binDir() + QStringLiteral("/halyard"); }

    // True while the process runs (a process that ended and waits to be
    // reaped by whoever adopted it runs no more).
    static bool serverRuns(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2).left(1) != "Z";
    }

    QTemporaryDir m_dir;
    QHash<quint32, std::optional<ipc::Message>> m_seen;
};

QW_TEST_MAIN(TestServerProcess)
#include "tst_serverprocess.moc"
