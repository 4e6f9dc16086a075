// A database server that accepts the connection and never answers: opening
// it ends after the login timeout, and closing the main window while the
// program waits for it closes the program as usual, saving what it saves.

#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "shell/ShellIcons.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace shelltest;

namespace {

// Takes every connection and never says a word.
class SilentServer : public QTcpServer {
public:
    SilentServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *accepted = nextPendingConnection())
                m_kept << accepted;
        });
    }
    QString connectionString() const
    {
        return QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=quiet;Uid=nobody;"
                              "Pwd=nothing;CommLog=0;")
            .arg(serverPort());
    }

private:
    QList<QTcpSocket *> m_kept;
};

} // namespace

class TestSilentDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The main window started with the connections "Sample", a copy of the
    // sample database, and "Silent", the server; with that login timeout.
    std::unique_ptr<mdiMother> startBeside(const SilentServer &silent, const QString &loginTimeout)
    {
        saveConnections({{QStringLiteral("Sample"), qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path()))},
                         {QStringLiteral("Silent"), silent.connectionString()}});
        rt::SaveSetting(QStringLiteral("LoginTimeout"), loginTimeout);
        return start();
    }

private slots:
    void initTestCase() { ipc::UseRecordsetServer(); }
    void init() { resetState(); }

    void openingEndsAfterTheLoginTimeout()
    {
        SilentServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto window = startBeside(silent, QStringLiteral("1"));
        QVERIFY(window);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        // While the opening waits, the window paints but takes no input: a
        // click on another connection does nothing.
        QString statusWhileWaiting;
        QTimer::singleShot(300, window.get(), [&] {
            statusWhileWaiting = window->StatusText();
            QTest::mouseClick(connectionItem(*window, QStringLiteral("Sample")), Qt::LeftButton);
        });
        ctl::ExplorerBarItem *item = connectionItem(*window, QStringLiteral("Silent"));
        window->ConnectTo(item, QString());

        QCOMPARE(statusWhileWaiting, QStringLiteral("Opening Connection ..."));
        QVERIFY(!firstWindowOf<frmSQL>(*window));
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(script.prompts().first().text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Faild to connect."));
        QCOMPARE(item->IconIndex(), int(shellicons::ConnectionIdle));
        QVERIFY(!modMain::IsConnected(false));
        QVERIFY(!schemaMenusEnabled(*window));
        window->close();
    }

    void closingWhileTheOpeningWaitsClosesTheProgram()
    {
        SilentServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto window = startBeside(silent, QStringLiteral("600"));
        QVERIFY(window);
        window->ConnectTo(connectionItem(*window, QStringLiteral("Sample")), QString());
        frmSQL *editor = firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        editor->txtSQL->SetText(QStringLiteral("SELECT 'typed before the wait'"));

        rt::DialogScript script;
        bool closeAsked = false;
        QTimer::singleShot(500, window.get(), [&] {
            closeAsked = true;
            window->close();
        });
        window->ConnectTo(connectionItem(*window, QStringLiteral("Silent")), QString());
        QVERIFY(closeAsked);
        QVERIFY(QTest::qWaitFor([&] { return !window->isVisible(); }, 10000));
        QCOMPARE(script.prompts().size(), 0);

        // What the program saves at its end was saved: the editor's text in
        // the connection file.
        modMain::gConns().Clear();
        QCOMPARE(connectionfile::Load(modMain::gConns(), connectionfile::DefaultPath()).added, 2);
        QCOMPARE(modMain::gConns().Item(QStringLiteral("Sample"))->SQL, QStringLiteral("SELECT 'typed before the wait'"));
    }
};

QW_TEST_MAIN(TestSilentDatabase)
#include "tst_silentdatabase.moc"
