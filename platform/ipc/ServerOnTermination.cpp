#include "platform/ipc/ServerOnTermination.h"

#include "platform/ipc/ServerLink.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ipc {

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler only writes the signal's number down; the program's thread
// reads it from the other end of the pipe and does the work.
int g_pipe[2] = {-1, -1};

void heard(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
}

void endBy(int signal)
{
    ServerLink::instance().shutdown();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int SignalOfExitStatus(int status)
{
    const int signal = status - ExitStatusForSignal(0);
    return signal > 0 && signal < 64 ? signal : 0;
}

QString SignalName(int signal)
{
    static const struct {
        int number;
        const char *name;
    } names[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"}, {SIGKILL, "SIGKILL"},
                 {SIGQUIT, "SIGQUIT"}, {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}};
    for (const auto &entry : names)
        if (entry.number == signal)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("signal %1").arg(signal);
}

void StopServerOnTermination()
{
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char number = 0;
        if (::read(g_pipe[0], &number, 1) == 1)
            endBy(number);
    });
    struct sigaction action {};
    action.sa_handler = heard;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : EndingSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace ipc
