#include "platform/controls/ExplorerBar.h"
#include "platform/runtime/Desktop.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

using namespace shelltest;

namespace {

// Milliseconds the update check waits in the test for a server that never answers.
constexpr int kShortTimeoutMs = 300;

// A web server on the loopback interface that answers every request with
// one status and body, or takes the connection and never answers. The
// program's update server is set to it.
class LocalWebServer : public QObject {
public:
    explicit LocalWebServer(int status = 200, const QString &body = {}) : m_status(status), m_body(body)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        m_port = m_server.serverPort();
        rt::SaveSetting(QStringLiteral("UpdateServer"), base());
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_silent)
                        return;
                    if (m_trickle) {
                        trickle(socket);
                        return;
                    }
                    const QByteArray body = m_body.toUtf8();
                    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\nContent-Type: text/html\r\n"
                                  "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    void answer(int status, const QString &body)
    {
        m_status = status;
        m_body = body;
    }
    void stayQuiet() { m_silent = true; }
    // Answers with a page of a few dozen bytes sent one byte at a time,
    // never silent for long.
    void sendSlowly() { m_trickle = true; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QByteArray request() const { return m_request; }
    void close() { m_server.close(); }

private:
    void trickle(QTcpSocket *socket)
    {
        const QByteArray body = "3/1/2005" + QByteArray(32, ' ');
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        auto *drip = new QTimer(socket);
        auto sent = std::make_shared<int>(0);
        connect(drip, &QTimer::timeout, socket, [socket, drip, body, sent] {
            socket->write(body.mid((*sent)++, 1));
            if (*sent == body.size())
                drip->stop();
        });
        drip->start(kShortTimeoutMs / 3);
    }

    QTcpServer m_server;
    QByteArray m_request;
    int m_status;
    QString m_body;
    bool m_silent = false;
    bool m_trickle = false;
    quint16 m_port = 0;
};

ctl::ExplorerBarItem *noticeItem(mdiMother &window)
{
    ctl::ExplorerBarGroup *group = window.eb->Group(QStringLiteral("UPDATE"));
    return group ? group->Item(QStringLiteral("UPDATE")) : nullptr;
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetState();
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
    }

    void postedDates_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("asked");   // the question, or "" when none
        QTest::addColumn<QString>("told");    // the information box, or ""
        QTest::addColumn<QString>("caption"); // the notice item's caption, or "" for no notice
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("midnight of the build day")
            << QStringLiteral("02/24/05") << QString() << QStringLiteral("No new updates were found.") << QString() << QString();
        QTest::newRow("the build's minute") << QStringLiteral("02/24/05 5:10 PM")
                                            << QStringLiteral("Last update was posted on 02/24/05 5:10 PM. Would you like to download the patch?")
                                            << QString() << QStringLiteral("02/24/05")
                                            << QStringLiteral("Last update was posted on 02/24/05 5:10 PM. Click here to download the patch?");
        QTest::newRow("four-digit year, with a line end")
            << QStringLiteral("3/1/2005\r\n") << QStringLiteral("Last update was posted on 3/1/2005. Would you like to download the patch?")
            << QString() << QStringLiteral("03/01/05")
            << QStringLiteral("Last update was posted on 3/1/2005. Click here to download the patch?");
        QTest::newRow("not a date") << QStringLiteral("<html>soon</html>") << QString() << QString() << QString() << QString();
    }
    void postedDates()
    {
        QFETCH(QString, page);
        QFETCH(QString, asked);
        QFETCH(QString, told);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        LocalWebServer server(200, page);
        // A final "/" of the setting is not part of the address.
        rt::SaveSetting(QStringLiteral("UpdateServer"), server.base() + QLatin1Char('/'));
        auto window = start();
        rt::DialogScript script;
        rt::DesktopRecorder browser;
        if (!asked.isEmpty() || !told.isEmpty())
            script.answerMsgBox(asked.isEmpty() ? rt::vbOK : rt::vbNo);
        window->mnuUpdates_Click();

        QVERIFY(server.request().startsWith("GET /common/downloads/LastUpdate.asp HTTP/1.1\r\n"));
        const auto boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), asked.isEmpty() && told.isEmpty() ? 0 : 1);
        if (!asked.isEmpty()) {
            QCOMPARE(boxes.first().text, asked);
            QCOMPARE(boxes.first().title, QStringLiteral("Update"));
            QCOMPARE(boxes.first().buttons, int(rt::vbYesNo | rt::vbExclamation));
        }
        if (!told.isEmpty()) {
            QCOMPARE(boxes.first().text, told);
            QCOMPARE(boxes.first().title, QStringLiteral("Updates"));
            QCOMPARE(boxes.first().icon(), int(rt::vbInformation));
        }
        ctl::ExplorerBarItem *item = noticeItem(*window);
        QCOMPARE(item != nullptr, !caption.isEmpty());
        if (item) {
            QCOMPARE(window->eb->Group(QStringLiteral("UPDATE"))->Title(), QStringLiteral("New Update"));
            QCOMPARE(item->Caption(), caption);
            QCOMPARE(item->ToolTipText(), toolTip);
        }
        QVERIFY(browser.opened().isEmpty());
    }

    // A page that cannot be read names the support page; nothing else happens.
    void unreadablePages_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("not found") << QStringLiteral("404");
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("no answer") << QStringLiteral("silent");
        QTest::newRow("a byte at a time") << QStringLiteral("trickle");
        QTest::newRow("too large") << QStringLiteral("large");
    }
    void unreadablePages()
    {
        QFETCH(QString, failure);
        LocalWebServer server;
        rt::SaveSetting(QStringLiteral("UpdateTimeoutMs"), QString::number(kShortTimeoutMs));
        if (failure == QLatin1String("404"))
            server.answer(404, QStringLiteral("3/1/2005"));
        else if (failure == QLatin1String("refused"))
            server.close();
        else if (failure == QLatin1String("silent"))
            server.stayQuiet();
        else if (failure == QLatin1String("trickle"))
            server.sendSlowly();
        else
            server.answer(200, QStringLiteral("3/1/2005") + QString(8192, QLatin1Char(' ')));
        auto window = start();
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        window->mnuUpdates_Click();
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(script.prompts().first().text, QStringLiteral("Error trying to connect to ") + server.base() + QStringLiteral("/Support.asp"));
        QCOMPARE(script.prompts().first().title, QStringLiteral("Error Connecting"));
        QCOMPARE(script.prompts().first().icon(), int(rt::vbExclamation));
        QVERIFY(!noticeItem(*window));
    }

    // Checking twice asks twice; the side bar keeps one notice. Yes sends the
    // browser to the patch, and the program only tells the user to close it.
    void newPatchTwiceThenDownload()
    {
        LocalWebServer server(200, QStringLiteral("3/1/2005"));
        auto window = start();
        rt::DialogScript script;
        rt::DesktopRecorder browser;
        script.answerMsgBox(rt::vbNo).answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        window->mnuUpdates_Click();
        window->mnuUpdates_Click();
        int groups = 0;
        for (int i = 0; i < window->eb->GroupCount(); ++i)
            groups += window->eb->GroupAt(i)->Key() == QLatin1String("UPDATE");
        QCOMPARE(groups, 1);
        QCOMPARE(window->eb->Group(QStringLiteral("UPDATE"))->ItemCount(), 1);
        const auto boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.at(0).text, boxes.at(1).text);
        QCOMPARE(boxes.at(2).text, QStringLiteral("You must close Quarrywell before running the patch."));
        QCOMPARE(boxes.at(2).title, QStringLiteral("Update"));
        QCOMPARE(browser.opened(), QList<QUrl>{QUrl(server.base() + QStringLiteral("/common/downloads/QW_patch.exe"))});

        // The notice's item runs the same download.
        script.answerMsgBox(rt::vbOK);
        window->eb_ItemClick(noticeItem(*window));
        QCOMPARE(browser.opened().size(), 2);
        QCOMPARE(script.prompts().size(), 4);
    }

    // Without a browser: the question's Yes ends in the connection error, a
    // click on the notice and the suggestion command say nothing.
    void noBrowser()
    {
        LocalWebServer server(200, QStringLiteral("3/1/2005"));
        auto window = start();
        rt::DialogScript script;
        rt::DesktopRecorder browser;
        browser.setFailing(true);
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        window->mnuUpdates_Click();
        QCOMPARE(script.prompts().size(), 2);
        QCOMPARE(script.prompts().last().title, QStringLiteral("Error Connecting"));
        window->eb_ItemClick(noticeItem(*window));
        window->mnuSuggestion_Click();
        QCOMPARE(script.prompts().size(), 2);
    }

    void suggestionPageAndDefaultServer()
    {
        auto window = start();
        rt::DesktopRecorder browser;
        window->mnuSuggestion_Click();
        QCOMPARE(browser.opened().size(), 1);
        QCOMPARE(browser.opened().first().scheme(), QStringLiteral("https"));
        QCOMPARE(browser.opened().first().path(), QStringLiteral("/Suggestions.asp"));
    }

    void noticeFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one argument") << QStringList{QStringLiteral("LU/03-01-05")} << QStringLiteral("03/01/05");
        QTest::newRow("two arguments") << QStringList{QStringLiteral("LU"), QStringLiteral("03-01-05")} << QStringLiteral("03/01/05");
        QTest::newRow("earlier than the build") << QStringList{QStringLiteral("LU/02-23-05")} << QString();
        QTest::newRow("not a date") << QStringList{QStringLiteral("LU/soon")} << QString();
        QTest::newRow("other case") << QStringList{QStringLiteral("lu/03-01-05")} << QString();
    }
    void noticeFromTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, caption);
        rt::DialogScript script; // nothing may be asked
        auto window = start(arguments);
        QCOMPARE(noticeItem(*window) ? noticeItem(*window)->Caption() : QString(), caption);
        if (!caption.isEmpty())
            QCOMPARE(noticeItem(*window)->ToolTipText(),
                     QStringLiteral("Last update was posted on 03/01/05. Click here to download the patch?"));
        QVERIFY(script.prompts().isEmpty());
    }
};

QW_TEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
