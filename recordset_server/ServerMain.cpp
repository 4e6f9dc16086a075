#include "recordset_server/ServerMain.h"

#include "platform/ado/OdbcSession.h"
#include "recordset_server/RecordsetServer.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace halyard {

namespace {
// How long the server tries to reach the program that started it.
constexpr int ConnectTimeoutMs = 10000;
}

int ServerMain(int argc, char **argv)
{
    // A program that dies without closing its socket still takes its server
    // with it, even while a long statement keeps the server busy.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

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

    RecordsetServer server(&socket, [] { return std::make_unique<ado::OdbcSession>(); });
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    if (socket.state() != QLocalSocket::ConnectedState)
        return 0;
    return app.exec();
}

} // namespace halyard
