// The halyard program on its own: it serves the program that started it
// and ends by itself when that program goes away or talks nonsense.

#include "tests/support/QwTest.h"

#include "platform/ipc/Wire.h"
#include "platform/runtime/Error.h"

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
            socket->write(QByteArray::fromHex("000000020001000000010000"));
            socket->flush();
        } else {
            socket->disconnectFromServer();
        }
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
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

private:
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

    // Sends one message and waits for the answer to it.
    static std::optional<ipc::Message> ask(QLocalSocket *socket, ipc::FrameReader &reader, const ipc::Message &message)
    {
        ipc::writeMessage(socket, message);
        socket->flush();
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (!reader.readFrom(socket))
                return std::nullopt;
            while (std::optional<ipc::Message> answer = reader.next())
                if (answer->id == message.id)
                    return answer;
            if (socket->state() != QLocalSocket::ConnectedState)
                return std::nullopt;
            socket->waitForReadyRead(100);
        }
        return std::nullopt;
    }

    static QString program() { return qwtest::binDir() + QStringLiteral("/halyard"); }

    QTemporaryDir m_dir;
};

QW_TEST_MAIN(TestServerProcess)
#include "tst_serverprocess.moc"
