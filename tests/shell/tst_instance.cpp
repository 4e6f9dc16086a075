#include "shell/ConnectionFile.h"
#include "shell/SingleInstance.h"
#include "shell/clsConns.h"
#include "tests/support/QwTest.h"

#include <QFileInfo>
#include <QProcess>

// The real program, started twice for the same user.
class TestInstance : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceEndsAtOnce()
    {
        // A saved connection, so that the first instance shows no hint.
        clsConns conns;
        conns.Add(QStringLiteral("Driver={SQLite3};Database=/nowhere.db;"), QStringLiteral("One"));
        QVERIFY(connectionfile::Save(conns, connectionfile::DefaultPath()));
        const QString program = qwtest::binDir() + QStringLiteral("/quarrywell");

        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::LockPath()), 20000);
        QTest::qWait(200);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.start(program, {QStringLiteral("TestMode")});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));

        // A lock left by an instance that is gone does not keep the next one out.
        SingleInstance next;
        QVERIFY(next.Acquire());
    }
};

QW_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
