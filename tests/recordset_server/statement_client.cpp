// A program that runs one statement through the real recordset server, as
// the program does, for tests that end it, or its server, while the
// statement runs. Its argument is the server program; it takes what else it
// needs on standard input, one item a line
// (the connection string never goes on a command line):
//   the connection string
//   how long the server may go without a sign of life, in milliseconds
//   statements to run first, each on a line of its own, then an empty line
//   the statement to run
// and says on standard output, once its session is open:
//   "ready <server process id> <database backend process id>"
// then "done", or "failed <the error>", when the statement has ended.

#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/ServerOnTermination.h"
#include "tests/support/FirstValue.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

using qwtest::firstValue;

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ipc::StopServerOnTermination();
    if (argc > 1)
        ipc::ServerLink::setProgram(QString::fromLocal8Bit(argv[1]));
    QTextStream in(stdin);
    const QString connection = in.readLine();
    ipc::ServerLink::setAnswerBound(in.readLine().toInt());
    QStringList first;
    for (QString line = in.readLine(); !line.isEmpty(); line = in.readLine())
        first << line;
    const QString statement = in.readLine();
    try {
        ipc::RemoteSession session;
        session.open(connection);
        for (const QString &sql : std::as_const(first))
            session.execute(sql, {}, nullptr);
        const int backend = firstValue(session, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        say(QStringLiteral("ready %1 %2").arg(ipc::ServerLink::instance().serverProcessId()).arg(backend));
        session.execute(statement, {}, nullptr);
        say(QStringLiteral("done"));
    } catch (const rt::Error &error) {
        say(QStringLiteral("failed ") + error.Description());
    }
    return 0;
}
