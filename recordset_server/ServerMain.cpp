#include "recordset_server/ServerMain.h"

#include "platform/ado/OdbcSession.h"
#include "platform/ipc/ServerOnTermination.h"
#include "recordset_server/CancelLine.h"
#include "recordset_server/RecordsetServer.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halyard {

namespace {
// How long the server tries to reach the program that started it.
constexpr int ConnectTimeoutMs = 10000;
// The allocator keeps this much memory freed at the top of its heap, and
// serves blocks up to the mapping size from the heap. A result passes
// through in blocks of a few hundred KiB that are made, sent and freed one
// after the other; with the allocator's own settings each of them was mapped
// and unmapped, or the heap grown and shrunk, so every block faulted in fresh
// pages, which cost the server about a sixth of its time on a large result.
// A large result's memory still goes back once it is sent (trimWhenSent).
constexpr int KeptFreeBytes = 4 * 1024 * 1024;
constexpr int HeapBlockBytes = 1024 * 1024;
// Bytes the connection holds on their way to the program: room for a few
// blocks of rows, so that a block goes out in one write while the program
// reads the one before (the system may grant less).
constexpr int SendBufferBytes = 1024 * 1024;

// The signals that end the server: taken by the thread beside the one that
// runs statements (CancelLine), which can stop a statement in the driver
// while that thread waits in it. Blocked in every thread, made before any.
int takeEndingSignals()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    return signalfd(-1, &ending, SFD_CLOEXEC);
}
}

int ServerMain(int argc, char **argv)
{
    // A program that dies without closing its socket still takes its server
    // with it, even while a long statement keeps the server busy: its
    // death sends the signal that closes the server.
    const int endingSignals = takeEndingSignals();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    mallopt(M_TRIM_THRESHOLD, KeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, HeapBlockBytes);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halyard"));

    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--connect"));
    if (at < 0 || at + 1 >= arguments.size()) {
        std::fputs("halyard: the recordset server is started by the program that uses it.\n", stderr);
        return 2;
    }

    QLocalSocket socket;
    socket.connectToServer(arguments.at(at + 1));
    if (!socket.waitForConnected(ConnectTimeoutMs)) {
        std::fprintf(stderr, "halyard: cannot reach the program: %s\n", qPrintable(socket.errorString()));
        return 3;
    }

    const int sendBuffer = SendBufferBytes;
    setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // The line's thread wakes this one through a pipe when the server
    // closes (without the pipe, the process ends when that thread's bound
    // runs out).
    int wake[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> woken;
    if (pipe2(wake, O_CLOEXEC) == 0) {
        woken = std::make_unique<QSocketNotifier>(wake[0], QSocketNotifier::Read);
        QObject::connect(woken.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    CancelLine::instance().listen(STDIN_FILENO, STDOUT_FILENO, endingSignals, wake[1]);
    // Sessions close as the server goes out of scope, which rolls back what
    // they had open.
    RecordsetServer server(&socket, [] { return std::make_unique<ado::OdbcSession>(); });
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    if (socket.state() != QLocalSocket::ConnectedState)
        return 0;
    const int status = app.exec();
    // Ended from outside: the program tells its user by what.
    if (const int signal = CancelLine::instance().endedBy())
        return ipc::ExitStatusForSignal(signal);
    return status;
}

} // namespace halyard
