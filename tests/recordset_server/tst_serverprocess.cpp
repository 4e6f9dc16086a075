// The halyard program on its own: it serves the program that started it
// and ends by itself when that program goes away or talks nonsense.

#include "tests/support/QwTest.h"

#include "platform/ipc/Wire.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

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
        QTest::addColumn<bool>("sendGarbage");
        QTest::newRow("client closes") << false;
        QTest::newRow("client sends a corrupt frame") << true;
    }
    void endsWhenItsClientGoesAway()
    {
        QFETCH(bool, sendGarbage);
        QLocalServer listener;
        listener.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(listener.listen(m_dir.filePath(QStringLiteral("sock-%1").arg(sendGarbage))));
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(program(), {QStringLiteral("--connect"), listener.fullServerName()});
        QVERIFY(server.waitForStarted(5000));
        QVERIFY(listener.waitForNewConnection(10000));
        QLocalSocket *socket = listener.nextPendingConnection();
        QVERIFY(socket);

        // It answers while its client is there.
        ipc::BodyWriter body;
        body << quint32(77);
        ipc::writeMessage(socket, ipc::Message{ipc::Op::CatalogueCreate, 1, body.take()});
        socket->flush();
        ipc::FrameReader reader;
        std::optional<ipc::Message> answer;
        for (int attempt = 0; attempt < 50 && !answer; ++attempt) {
            socket->waitForReadyRead(100);
            QVERIFY(reader.readFrom(socket));
            answer = reader.next();
        }
        QVERIFY(answer);
        QCOMPARE(answer->op, ipc::Op::Done);
        QCOMPARE(answer->id, 1u);
        QCOMPARE(server.state(), QProcess::Running);

        if (sendGarbage) {
            socket->write(QByteArray::fromHex("ffffffff0001000000010000"));
            socket->flush();
        } else {
            socket->disconnectFromServer();
        }
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
    }

private:
    static QString program() { return qwtest::binDir() + QStringLiteral("/halyard"); }

    QTemporaryDir m_dir;
};

QW_TEST_MAIN(TestServerProcess)
#include "tst_serverprocess.moc"
