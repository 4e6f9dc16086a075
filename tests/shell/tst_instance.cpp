#include "platform/runtime/DialogScript.h"
#include "shell/ConnectionFile.h"
#include "shell/SingleInstance.h"
#include "session_state/clsConns.h"
#include "tests/support/QwTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
// Milliseconds the program is given to reach its first-start hint.
constexpr int kHintSettles = 3000;
} // namespace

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

        // The second says so on the terminal and in a box that waits for
        // the user, who is not there: it is ended here.
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QString::fromLatin1(rt::kScriptedRunVariable));
        second.setProcessEnvironment(env);
        second.start(program, {});
        QVERIFY(second.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains("Quarrywell is already running."),
                                 20000);
        QCOMPARE(second.state(), QProcess::Running);
        second.terminate();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));

        // A lock left by an instance that is gone does not keep the next one out.
        SingleInstance next;
        QCOMPARE(next.Acquire(), SingleInstance::Outcome::Acquired);
    }
    // A second start asked for the sample connection finds the first one
    // running before it writes anything: the connection file stays the
    // first instance's to write.
    void secondInstanceLeavesTheConnectionFileAlone()
    {
        QFile::remove(connectionfile::DefaultPath());
        QFile::remove(SingleInstance::LockPath()); // left by the instance ended above
        const QString program = qwtest::binDir() + QStringLiteral("/quarrywell");
        const QStringList arguments{QStringLiteral("--sample-connection=") + qwtest::sampleDbPath()};
        {
            SingleInstance first;
            QCOMPARE(first.Acquire(), SingleInstance::Outcome::Acquired);
            QProcess second;
            second.start(program, arguments);
            QVERIFY(second.waitForFinished(20000));
            QVERIFY(second.readAllStandardError().contains("Quarrywell is already running."));
            QVERIFY(!QFileInfo::exists(connectionfile::DefaultPath()));
        }
        // Alone, the same start saves the connection.
        QProcess alone;
        alone.start(program, arguments);
        QVERIFY(alone.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::LockPath()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(connectionfile::DefaultPath()), 20000);
        alone.terminate();
        QVERIFY(alone.waitForFinished(10000));
        clsConns conns;
        connectionfile::Load(conns, connectionfile::DefaultPath());
        QVERIFY(conns.Item(QStringLiteral("Sample")));
    }

    // The program as a user starts it, on the offscreen platform and without
    // the test run's variable: its first-start hint is a real window that
    // waits for the user, not a refused prompt that ends the program.
    void shippedProgramShowsItsFirstStartHint()
    {
        QFile::remove(connectionfile::DefaultPath());
        QFile::remove(SingleInstance::LockPath()); // left by the instance ended above
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QString::fromLatin1(rt::kScriptedRunVariable));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(qwtest::binDir() + QStringLiteral("/quarrywell"), {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::LockPath()), 20000);
        // The hint opens as soon as the main window is active; a refused
        // prompt would end the program well within this time.
        QVERIFY(!program.waitForFinished(kHintSettles));
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(!program.readAllStandardError().contains("Unscripted"));
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
    }
};

QW_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
