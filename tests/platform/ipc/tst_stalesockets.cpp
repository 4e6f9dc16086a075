// Sockets left in the socket folder by programs of this user that died
// while their server started are removed when the next server starts;
// anything else there is left alone.

#include "tests/support/QwTest.h"

#include "platform/ipc/ServerLink.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket file at path, as a bound socket leaves it when its process dies.
bool makeSocketFile(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), name.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

QString socketPath(qint64 pid, const char *nonce)
{
    return ipc::ServerLink::socketFolder() + QStringLiteral("/halyard-%1-%2").arg(pid).arg(QLatin1String(nonce));
}

} // namespace

class TestStaleSockets : public QObject {
    Q_OBJECT
private slots:
    void deadProgramsSocketsGoAtTheFirstStart()
    {
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));

        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted(5000));
        const qint64 deadPid = ended.processId();
        QVERIFY(ended.waitForFinished(5000));
        QProcess living;
        living.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(living.waitForStarted(5000));
        const auto stop = qScopeGuard([&] {
            living.kill();
            living.waitForFinished(5000);
        });

        const QString stale = socketPath(deadPid, "00000000000000a1");
        const QString ofLiving = socketPath(living.processId(), "00000000000000a2");
        const QString ofThisProgram = socketPath(QCoreApplication::applicationPid(), "00000000000000a3");
        const QString notASocket = socketPath(deadPid, "00000000000000a4");
        const QString otherName = ipc::ServerLink::socketFolder() + QStringLiteral("/halyard-%1-x").arg(deadPid);
        for (const QString &path : {stale, ofLiving, ofThisProgram, otherName})
            QVERIFY2(makeSocketFile(path), qPrintable(path));
        QFile plain(notASocket);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Another user's socket stays, whoever its program was.
        QString ofOtherUser;
        if (geteuid() == 0) {
            ofOtherUser = socketPath(deadPid, "00000000000000a5");
            QVERIFY(makeSocketFile(ofOtherUser));
            QVERIFY(::chown(QFile::encodeName(ofOtherUser).constData(), 65534, 65534) == 0);
        }

        ipc::ServerLink::instance().ensureRunning();
        QVERIFY(ipc::ServerLink::instance().isRunning());

        QVERIFY(!QFile::exists(stale));
        for (const QString &kept : {ofLiving, ofThisProgram, notASocket, otherName})
            QVERIFY2(QFile::exists(kept), qPrintable(kept));
        if (!ofOtherUser.isEmpty())
            QVERIFY(QFile::exists(ofOtherUser));
        for (const QString &path : {ofLiving, ofThisProgram, notASocket, otherName, ofOtherUser})
            QFile::remove(path);
    }
};

QW_TEST_MAIN(TestStaleSockets)
#include "tst_stalesockets.moc"
