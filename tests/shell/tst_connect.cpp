#include "frame/IChildWindow.h"
#include "platform/ado/AdoErrors.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/ConnectionString.h"
#include "shell/SampleConnection.h"
#include "platform/controls/Animation.h"
#include "shell/frmAni.h"
#include "session_state/frmDataLink.h"
#include "session_state/frmLogin.h"
#include "shell/frmNewConnection.h"
#include "shell/frmRookie.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"
#include "platform/runtime/Twips.h"
#include <QStatusBar>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

using namespace shelltest;

namespace {

// Pixels a dialog may leave between two rows of its form: the layout's spacing, not a gap.
constexpr int kMostSpaceBetweenRows = 12;

// A window that takes part in the reconnection refresh.
class RefreshingWindow : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    RefreshingWindow() { setProperty("Tag", QStringLiteral("1")); }
    QStringList calls;
    void SaveState() override { calls << QStringLiteral("SaveState"); }
    void RefreshForm(const QString &NewConnName) override { calls << QStringLiteral("RefreshForm ") + NewConnName; }
};

// A child window with some of the commands the main window sends.
class CommandTarget : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    QStringList calls;
    void mnuFind() override { calls << QStringLiteral("mnuFind"); }
    void mnuSave() override { calls << QStringLiteral("mnuSave ") + mdiMother::Instance()->StatusText(); }
    void ToolBar(ctl::CommandBarButton *Button) override { calls << QStringLiteral("ToolBar ") + Button->Key(); }
};

// Fills the connection dialog for an SQLite file and accepts it.
void chooseSqliteFile(QDialog &dialog, const QString &file)
{
    auto &link = dynamic_cast<frmDataLink &>(dialog);
    const int driver = link.cboSource->findText(QStringLiteral("Driver: SQLite3"));
    QVERIFY(driver >= 0);
    link.cboSource->setCurrentIndex(driver);
    QVERIFY(link.txtFile->isVisibleTo(&link));
    QVERIFY(!link.txtServer->isVisibleTo(&link));
    link.txtFile->setText(file);
    link.cmdOK->click();
}

// Whether the login dialog found the status window on screen.
bool aniDuringLogin = false;

void answerLogin(rt::DialogScript &script, const QString &user, const QString &password, bool cancel = false)
{
    script.answerModal([=](QDialog &dialog) {
        aniDuringLogin = false;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *ani = qobject_cast<frmAni *>(top); ani && ani->isVisible()) {
                aniDuringLogin = true;
                QCOMPARE(ani->windowTitle(), QStringLiteral("Connecting..."));
                QVERIFY(ani->ani->IsPlaying());
            }
        }
        auto &login = dynamic_cast<frmLogin &>(dialog);
        QCOMPARE(login.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(login.txtPassword->echoMode(), QLineEdit::Password);
        if (cancel) {
            login.cmdCancel->click();
            return;
        }
        QTest::keyClicks(login.txtUserName, user);
        QTest::keyClicks(login.txtPassword, password);
        login.cmdOK->click();
    });
}

QString postgresString(const QString &user, const QString &password)
{
    return connectionstring::Compose({{QStringLiteral("Driver"), QStringLiteral("PostgreSQL Unicode")},
                                      {QStringLiteral("Server"), qwtest::postgresHost()},
                                      {QStringLiteral("Port"), qwtest::postgresPort()},
                                      {QStringLiteral("Database"), qwtest::postgresDatabase()},
                                      {QStringLiteral("Uid"), user},
                                      {QStringLiteral("Pwd"), password}});
}

} // namespace

class TestConnect : public QObject {
    Q_OBJECT
private slots:
    void init() { resetState(); }

    void addConnectionThroughTheDialogsAndConnect()
    {
        QTemporaryDir dir;
        const QString db = qwtest::copySampleDb(dir.path());
        saveConnections({{QStringLiteral("Old"), qwtest::sqliteConnectionString(db)}});
        auto window = start();
        QVERIFY(!modMain::IsConnected(false));

        rt::DialogScript script;
        script.answerModal([&](QDialog &dialog) {
            auto &form = dynamic_cast<frmNewConnection &>(dialog);
            QVERIFY(!form.cmdOK->isEnabled());
            QTest::keyClicks(form.txtName, QStringLiteral("   "));
            form.cmdGetCS->click(); // answered by the connection dialog below
            QVERIFY(!form.cmdOK->isEnabled()); // a name of blanks only
            form.txtName->clear();
            QTest::keyClicks(form.txtName, QStringLiteral("Sample DB"));
            QVERIFY(form.cmdOK->isEnabled());
            QVERIFY(form.txtCS->toPlainText().contains(db));
            form.cmdOK->click();
        });
        script.answerModal([&](QDialog &dialog) { chooseSqliteFile(dialog, db); });
        window->eb->Group(QStringLiteral("TB"))->Item(QStringLiteral("CONN"))->click();
        QCOMPARE(script.pendingAnswers(), 0);
        QCOMPARE(connectionNames(*window), (QStringList{QStringLiteral("Old"), QStringLiteral("Sample DB")}));
        QVERIFY(modMain::gConns().Item(QStringLiteral("sample db")));
        const QString composed = modMain::gConns().Item(QStringLiteral("sample db"))->Conn;
        QCOMPARE(connectionstring::Parse(composed).value(1).second, db);
        QVERIFY(!schemaMenusEnabled(*window));

        // Clicking it connects: the status line, the icons and the menus follow.
        ctl::ExplorerBarItem *item = connectionItem(*window, QStringLiteral("Sample DB"));
        QCOMPARE(item->IconIndex(), 7);
        QTest::mouseClick(item, Qt::LeftButton);
        QVERIFY(modMain::IsConnected(false));
        QCOMPARE(modMain::gConn->ConnectionString(), composed);
        QCOMPARE(modMain::gConn->CursorLocation(), ado::adUseClient);
        QCOMPARE(item->IconIndex(), 1);
        QCOMPARE(window->StatusText(), QStringLiteral("Done."));
        QVERIFY(schemaMenusEnabled(*window));
        QCOMPARE(window->MenuItem(QStringLiteral("mnuViewCS"))->data().toString(), QStringLiteral("Sample DB"));
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("frmAni")));
        QVERIFY(script.prompts(rt::PromptKind::MessageBox).isEmpty());

        // A second connection: the first item goes back to rest.
        ctl::ExplorerBarItem *old = connectionItem(*window, QStringLiteral("Old"));
        QTest::mouseClick(old, Qt::LeftButton);
        QCOMPARE(old->IconIndex(), 1);
        QCOMPARE(item->IconIndex(), 7);
        QVERIFY(modMain::IsConnected(false));
    }

    void sampleConnectionForANewcomer()
    {
        QTemporaryDir dir;
        const QString db = qwtest::copySampleDb(dir.path());
        QVERIFY(samplecon::SaveSampleConnectionIfNone(db));
        QVERIFY(!samplecon::SaveSampleConnectionIfNone(dir.filePath(QStringLiteral("other.db"))));
        auto window = start();
        QCOMPARE(connectionNames(*window), QStringList{QStringLiteral("Sample")});
        QTest::mouseClick(connectionItem(*window, QStringLiteral("Sample")), Qt::LeftButton);
        QVERIFY(modMain::IsConnected(false));
        auto rs = modMain::gConn->Execute(QStringLiteral("select count(*) from sqlite_master"));
        QVERIFY(rs);
    }

    // With a key of the user's own, a connection that the file cannot store
    // is refused with a message when it is made, and left out (by name) of
    // the rewrite at shut-down while the others are saved.
    void unstorableConnectionIsRefusedWithAMessage()
    {
        rt::SaveSetting(QStringLiteral("ConnectionFileKey"), QStringLiteral("C")); // 'A' ^ 'C' == 2
        saveConnections({{QStringLiteral("Kept"), QStringLiteral("conn")}, {QStringLiteral("Edited"), QStringLiteral("c2")}});
        auto window = start();
        rt::DialogScript script;
        script.answerModal([&](QDialog &dialog) {
            auto &form = dynamic_cast<frmNewConnection &>(dialog);
            QTest::keyClicks(form.txtName, QStringLiteral("New"));
            form.txtCS->setPlainText(QStringLiteral("Database=A;"));
            form.cmdOK->click();
        });
        script.answerMsgBox(rt::vbOK);
        script.answerModal([](QDialog &dialog) { dynamic_cast<frmNewConnection &>(dialog).cmdCancel->click(); });
        window->mnuConn_Click();
        QVERIFY(!modMain::gConns().Item(QStringLiteral("New")));
        QCOMPARE(connectionNames(*window), (QStringList{QStringLiteral("Kept"), QStringLiteral("Edited")}));

        modMain::gConns().Item(QStringLiteral("Edited"))->SQL = QStringLiteral("select 'A'");
        script.answerMsgBox(rt::vbOK);
        window->close();
        const auto boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.at(0).text.contains(QStringLiteral("\"New\" cannot be saved")), qPrintable(boxes.at(0).text));
        QVERIFY2(boxes.at(1).text.contains(QStringLiteral("\"Edited\" cannot be saved")), qPrintable(boxes.at(1).text));
        clsConns read;
        connectionfile::Load(read, connectionfile::DefaultPath());
        QCOMPARE(read.Count(), 1);
        QCOMPARE(read.Item(QStringLiteral("Kept"))->Conn, QStringLiteral("conn"));
    }

    // A damaged connection file is reported at start-up, with its copy.
    void damagedConnectionFileIsReported()
    {
        saveConnections({{QStringLiteral("Good"), QStringLiteral("c1")}, {QStringLiteral("Hit"), QStringLiteral("c2")}});
        QFile file(connectionfile::DefaultPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes[bytes.lastIndexOf('\x02', bytes.size() - 2) + 1] ^= 1; // the first byte of the second record
        file.seek(0);
        file.write(bytes);
        file.close();
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        auto window = start();
        QCOMPARE(connectionNames(*window), QStringList{QStringLiteral("Good")});
        const auto boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().text.contains(connectionfile::DefaultPath() + QStringLiteral(".damaged")));
        QVERIFY(QFile::exists(connectionfile::DefaultPath() + QStringLiteral(".damaged")));
    }

    // The status window sits in the main window's bottom-right corner, its
    // whole frame (title bar included) above the status bar.
    void statusWindowSitsAboveTheStatusBar()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        rt::SaveSetting(QStringLiteral("WindowState"), QStringLiteral("0"));
        auto window = start();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        frmAni ani(window.get());
        ani.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ani));
        const QRect frame = ani.frameGeometry();
        const QRect main = window->frameGeometry();
        const int statusTop = window->statusBar()->mapToGlobal(QPoint(0, 0)).y();
        QVERIFY2(frame.height() > ani.height(), "the status window has a title bar");
        QCOMPARE(frame.bottom() + 1, statusTop - rt::TwipsToPixelsY(75));
        QCOMPARE(frame.right(), main.right() - rt::TwipsToPixelsX(50));
    }

    // The small dialogs as the user sees them: the first-start hint shows its
    // whole text above its button, the login dialog has a fixed size.
    void smallDialogsShowEverything()
    {
        frmRookie rookie;
        rookie.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rookie));
        auto *text = rookie.findChild<QLabel *>(QStringLiteral("lblText"));
        QVERIFY(text);
        QVERIFY2(text->heightForWidth(text->width()) <= text->height(),
                 qPrintable(QStringLiteral("the text needs %1 px, it has %2").arg(text->heightForWidth(text->width())).arg(text->height())));
        QVERIFY(text->text().endsWith(QStringLiteral("Click on it to connect and begin.")));
        QVERIFY(text->geometry().bottom() < rookie.cmdOK->y());
        QVERIFY(rookie.rect().contains(rookie.cmdOK->geometry()));
        QCOMPARE(rookie.width(), rt::TwipsToPixelsX(5520));

        frmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCOMPARE(login.minimumSize(), login.maximumSize());
        QCOMPARE(login.size(), rt::TwipsToPixels(QSize(3750, 1545)));
    }

    // The connection dialog lines its labels and fields up in two columns,
    // gives the database file a field as wide as the others, and leaves no
    // gap where the rows of another kind of source are hidden.
    void connectionDialogFieldsLineUp()
    {
        frmDataLink link;
        link.show();
        QVERIFY(QTest::qWaitForWindowExposed(&link));
        bool sawFile = false, sawServer = false;
        for (int i = 0; i < link.cboSource->count(); ++i) {
            link.cboSource->setCurrentIndex(i);
            QTest::qWait(0);
            const bool file = link.txtFile->isVisible();
            const bool server = link.txtServer->isVisible();
            sawFile = sawFile || file;
            sawServer = sawServer || server;
            const int left = link.txtUser->mapTo(&link, QPoint(0, 0)).x();
            if (file) {
                QCOMPARE(link.txtFile->mapTo(&link, QPoint(0, 0)).x(), left);
                const int browseRight = link.cmdBrowse->mapTo(&link, QPoint(link.cmdBrowse->width(), 0)).x();
                QCOMPARE(browseRight, left + link.txtUser->width());
                QVERIFY2(link.txtFile->width() >= link.txtUser->width() / 2,
                         qPrintable(QStringLiteral("database file field %1 px wide").arg(link.txtFile->width())));
            }
            if (server)
                QCOMPARE(link.txtServer->mapTo(&link, QPoint(0, 0)).x(), left);
            const int fieldsEnd = link.txtExtra->mapTo(&link, QPoint(0, link.txtExtra->height())).y();
            const int buttonsTop = link.cmdOK->mapTo(&link, QPoint(0, 0)).y();
            QVERIFY2(buttonsTop - fieldsEnd <= kMostSpaceBetweenRows,
                     qPrintable(QStringLiteral("%1 px between the fields and the buttons").arg(buttonsTop - fieldsEnd)));
        }
        QVERIFY(sawFile && sawServer);
    }

    void duplicateNameIsRefusedAndAskedAgain()
    {
        saveConnections({{QStringLiteral("Dev"), QStringLiteral("Driver={SQLite3};Database=/d.db;")}});
        auto window = start();
        rt::DialogScript script;
        const QString typed = QStringLiteral("Driver={SQLite3};Database=/e.db;Pwd=secret;");
        script.answerModal([&](QDialog &dialog) {
            auto &form = dynamic_cast<frmNewConnection &>(dialog);
            QTest::keyClicks(form.txtName, QStringLiteral("dEV"));
            form.txtCS->setPlainText(typed);
            form.cmdOK->click();
        });
        script.answerMsgBox(rt::vbOK);
        script.answerModal([&](QDialog &dialog) {
            auto &form = dynamic_cast<frmNewConnection &>(dialog);
            QCOMPARE(form.txtName->text(), QStringLiteral("dEV"));
            QCOMPARE(form.txtName->selectedText(), QStringLiteral("dEV"));
            // The kept string comes back with its password masked.
            QVERIFY(!form.txtCS->toPlainText().contains(QStringLiteral("secret")));
            QVERIFY(form.txtCS->toPlainText().contains(QStringLiteral("/e.db")));
            form.cmdCancel->click();
        });
        window->mnuConn_Click();
        const auto boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("This name is aready in use. Please enter another connection name."));
        QCOMPARE(boxes.first().title, QStringLiteral("Connection Name"));
        QCOMPARE(boxes.first().icon(), int(rt::vbExclamation));
        QCOMPARE(connectionNames(*window), QStringList{QStringLiteral("Dev")});
        QCOMPARE(modMain::gConns().Count(), 1);
    }

    void maskedPasswordIsKeptBehindTheMask()
    {
        frmNewConnection form;
        form.SetConnectionString(QStringLiteral("Driver={PostgreSQL Unicode};Server=h;Uid=u;Pwd={p;w}}};"));
        QVERIFY(!form.txtCS->toPlainText().contains(QStringLiteral("p;w")));
        QTest::keyClicks(form.txtName, QStringLiteral("n"));
        form.cmdOK->click();
        QCOMPARE(connectionstring::Parse(form.CString).last().second, QStringLiteral("p;w}"));
        // A string typed by hand is taken as it stands.
        frmNewConnection typed;
        QTest::keyClicks(typed.txtName, QStringLiteral("n"));
        typed.txtCS->setPlainText(QStringLiteral("DSN=x;Pwd=plain;"));
        typed.cmdOK->click();
        QCOMPARE(typed.CString, QStringLiteral("DSN=x;Pwd=plain;"));
        QVERIFY(!typed.Canceled);
    }

    void connectionStringsQuoteWhatNeedsIt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("abc");
        QTest::newRow("semicolon") << QStringLiteral("a;b");
        QTest::newRow("braces") << QStringLiteral("{a}}b");
        QTest::newRow("outer blanks") << QStringLiteral(" a ");
    }
    void connectionStringsQuoteWhatNeedsIt()
    {
        QFETCH(QString, value);
        const QString text = connectionstring::Compose({{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                                                        {QStringLiteral("Pwd"), value},
                                                        {QStringLiteral("Port"), QString()}});
        QVERIFY(text.startsWith(QStringLiteral("Driver={SQLite3};")));
        QVERIFY(!text.contains(QStringLiteral("Port")));
        const auto pairs = connectionstring::Parse(text);
        QCOMPARE(pairs.size(), 2);
        QCOMPARE(pairs.at(1).second, value);
    }

    void connectionDialogComposesAndTests()
    {
        QTemporaryDir dir;
        const QString db = qwtest::copySampleDb(dir.path());
        frmDataLink link;
        link.show();
        const int postgres = link.cboSource->findText(QStringLiteral("Driver: PostgreSQL Unicode"));
        QVERIFY(postgres >= 0);
        link.cboSource->setCurrentIndex(postgres);
        QVERIFY(link.txtServer->isVisible());
        QVERIFY(!link.txtFile->isVisible());
        QCOMPARE(link.txtPassword->echoMode(), QLineEdit::Password);
        link.txtServer->setText(QStringLiteral("db.example"));
        link.txtPort->setText(QStringLiteral("5433"));
        link.txtDatabase->setText(QStringLiteral("shop"));
        link.txtUser->setText(QStringLiteral("ann"));
        link.txtPassword->setText(QStringLiteral("se;cret"));
        link.txtExtra->setText(QStringLiteral("SSLmode=disable"));
        QCOMPARE(link.ConnectionString(),
                 QStringLiteral("Driver={PostgreSQL Unicode};Server=db.example;Port=5433;Database=shop;Uid=ann;"
                                "Pwd={se;cret};SSLmode=disable;"));

        link.cboSource->setCurrentIndex(link.cboSource->findText(QStringLiteral("Driver: SQLite3")));
        link.txtUser->clear();
        link.txtPassword->clear();
        link.txtExtra->clear();
        link.txtFile->setText(db);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        link.cmdTest->click();
        QCOMPARE(script.prompts().first().text, QStringLiteral("Test connection succeeded."));
        link.txtFile->setText(dir.filePath(QStringLiteral("missing/none.db")));
        script.answerMsgBox(rt::vbOK);
        link.cmdTest->click();
        QVERIFY(script.prompts().last().text.startsWith(QStringLiteral("Test connection failed.")));
    }

    void cancelledConnectionDialogGivesNothing()
    {
        rt::DialogScript script;
        script.answerModal([](QDialog &dialog) { dynamic_cast<frmDataLink &>(dialog).cmdCancel->click(); });
        QCOMPARE(modMain::GetConnString(), QString());
    }

    void clickedNameMissingFromTheListIsOutOfSync()
    {
        saveConnections({{QStringLiteral("Gone"), QStringLiteral("Driver={SQLite3};Database=/g.db;")}});
        auto window = start();
        modMain::gConns().Remove(QStringLiteral("Gone"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        QTest::mouseClick(connectionItem(*window, QStringLiteral("Gone")), Qt::LeftButton);
        const auto box = script.prompts().first();
        QCOMPARE(box.text, QStringLiteral("Quarrywell core files seem to be out of sync. Please restart the program to fix this error."));
        QCOMPARE(box.title, QStringLiteral("Sync"));
        QCOMPARE(box.icon(), int(rt::vbCritical));
        QVERIFY(!modMain::gConn);
        QCOMPARE(window->StatusText(), QStringLiteral("Done."));
    }

    void failureWithoutLoginShowsOneMessage()
    {
        saveConnections({{QStringLiteral("Broken"), QStringLiteral("Driver={No Such Driver};Database=x;")}});
        auto window = start();
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        ctl::ExplorerBarItem *item = connectionItem(*window, QStringLiteral("Broken"));
        QTest::mouseClick(item, Qt::LeftButton);
        QCOMPARE(script.prompts().size(), 1);
        // The driver's reason follows the program's words.
        const QString text = script.prompts().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Faild to connect.\n")) &&
                     text.contains(QStringLiteral("driver"), Qt::CaseInsensitive),
                 qPrintable(text));
        QCOMPARE(script.prompts().first().title, QStringLiteral("Connection"));
        QCOMPARE(item->IconIndex(), 7);
        QVERIFY(!modMain::IsConnected(false));
        QVERIFY(!schemaMenusEnabled(*window));
        QCOMPARE(window->StatusText(), QStringLiteral("Done."));
        QCOMPARE(window->CurrentConnectionString(), QString());
    }

    // The wait for a login is the setting's, never longer than the
    // program's bound, which "0" (no end at all) gets too.
    void loginWaitIsBounded_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<long>("seconds");
        QTest::newRow("unset") << QString() << 15L;
        QTest::newRow("one second") << QStringLiteral("1") << 1L;
        QTest::newRow("zero has no end") << QStringLiteral("0") << 120L;
        QTest::newRow("above the bound") << QStringLiteral("3600") << 120L;
        QTest::newRow("not a number") << QStringLiteral("soon") << 15L;
        QTest::newRow("negative") << QStringLiteral("-4") << 15L;
    }
    void loginWaitIsBounded()
    {
        QFETCH(QString, setting);
        QFETCH(long, seconds);
        if (setting.isNull())
            rt::DeleteSetting(QStringLiteral("LoginTimeout"));
        else
            rt::SaveSetting(QStringLiteral("LoginTimeout"), setting);
        QCOMPARE(modMain::LoginTimeoutSeconds(), seconds);
        rt::DeleteSetting(QStringLiteral("LoginTimeout"));
    }

    void loginErrorsAreRecognised_data()
    {
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("login");
        QTest::newRow("login number") << ado::ErrorNumber::LoginFailed << QStringLiteral("refused") << true;
        QTest::newRow("PASSWORD in the text") << -1L << QStringLiteral("bad PASSWORD given") << true;
        QTest::newRow("login failed in words only") << -1L << QStringLiteral("Login failed for user") << false;
    }
    void loginErrorsAreRecognised()
    {
        QFETCH(long, number);
        QFETCH(QString, text);
        QFETCH(bool, login);
        QCOMPARE(modMain::IsLoginError(rt::Error(number, text)), login);
    }

    void wrongPasswordAsksOnceThenReports()
    {
        QW_REQUIRE_POSTGRES();
        saveConnections({{QStringLiteral("PG"), postgresString(qwtest::postgresUser(), QStringLiteral("wrong"))}});
        auto window = start();
        rt::DialogScript script;
        answerLogin(script, qwtest::postgresUser(), QStringLiteral("still wrong"));
        script.answerMsgBox(rt::vbOK);
        ctl::ExplorerBarItem *item = connectionItem(*window, QStringLiteral("PG"));
        QTest::mouseClick(item, Qt::LeftButton);
        QCOMPARE(script.prompts(rt::PromptKind::Modal).size(), 1);
        QVERIFY(aniDuringLogin); // the status window plays while the connection opens
        const auto boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().text.startsWith(QStringLiteral("Faild to connect.\n")));
        QVERIFY(boxes.first().text.size() > QStringLiteral("Faild to connect.\n").size());
        QVERIFY(!boxes.first().text.contains(QStringLiteral("still wrong")));
        QCOMPARE(item->IconIndex(), 7);
        QVERIFY(!modMain::IsConnected(false));
        QCOMPARE(window->StatusText(), QStringLiteral("Done."));
    }

    void rightPasswordInTheLoginDialogConnects()
    {
        QW_REQUIRE_POSTGRES();
        saveConnections({{QStringLiteral("PG"), postgresString(qwtest::postgresUser(), QStringLiteral("wrong"))}});
        auto window = start({QStringLiteral("TestMode")});
        QVERIFY(modMain::gTestMode);
        rt::DialogScript script;
        answerLogin(script, qwtest::postgresUser(), qwtest::postgresPassword());
        QTest::mouseClick(connectionItem(*window, QStringLiteral("PG")), Qt::LeftButton);
        QCOMPARE(script.prompts().size(), 1);
        QVERIFY(!aniDuringLogin); // no status window in diagnostic mode
        QVERIFY(modMain::IsConnected(false));
        QVERIFY(schemaMenusEnabled(*window));
        // The typed password is not kept in the connection string.
        QVERIFY(!modMain::gConn->ConnectionString().contains(qwtest::postgresPassword()) ||
                qwtest::postgresPassword() == QStringLiteral("wrong"));
    }

    void cancelledLoginCannotOpen()
    {
        QW_REQUIRE_POSTGRES();
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto window = start();
        rt::DialogScript script;
        answerLogin(script, {}, {}, true);
        QVERIFY(!modMain::OpenConnection(postgresString(qwtest::postgresUser(), QStringLiteral("wrong"))));
        QCOMPARE(window->StatusText(), QStringLiteral("Cannot open connection!"));
        QVERIFY(!schemaMenusEnabled(*window));
        QVERIFY(!modMain::IsConnected(false));
        // The second connection of a caller: cancelled login, the provider's text in a box.
        answerLogin(script, {}, {}, true);
        script.answerMsgBox(rt::vbOK);
        QVERIFY(!modMain::OpenAdoConnection(postgresString(qwtest::postgresUser(), QStringLiteral("wrong"))));
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 1);
    }

    void secondConnectionOfACaller()
    {
        QTemporaryDir dir;
        const QString db = qwtest::copySampleDb(dir.path());
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto window = start();
        window->SetStatusText(QStringLiteral("untouched"));
        auto conn = modMain::OpenAdoConnection(qwtest::sqliteConnectionString(db));
        QVERIFY(conn);
        QCOMPARE(conn->State(), ado::adStateOpen);
        QCOMPARE(conn->CursorLocation(), ado::adUseClient);
        QVERIFY(!modMain::gConn);
        QCOMPARE(window->StatusText(), QStringLiteral("untouched"));
    }

    void isConnectedWithoutAConnection()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto window = start();
        window->SetSchemaMenuEnabled(true);
        QVERIFY(!modMain::IsConnected(false));
        QVERIFY(!schemaMenusEnabled(*window));
        window->SetSchemaMenuEnabled(true);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        QVERIFY(!modMain::IsConnected(true));
        QCOMPARE(script.prompts().first().text, QStringLiteral("No current database connection is active."));
        QCOMPARE(script.prompts().first().title, QStringLiteral("Conection"));
        QVERIFY(!schemaMenusEnabled(*window));
    }

    void reconnectionRefreshesMarkedWindows()
    {
        QTemporaryDir dir;
        const QString db = qwtest::copySampleDb(dir.path());
        saveConnections({{QStringLiteral("Sample"), qwtest::sqliteConnectionString(db)}});
        auto window = start();
        auto *marked = new RefreshingWindow;
        auto *plain = new RefreshingWindow;
        plain->setProperty("Tag", QString());
        window->mdiArea()->addSubWindow(marked)->show();
        window->mdiArea()->addSubWindow(plain)->show();
        QTest::mouseClick(connectionItem(*window, QStringLiteral("Sample")), Qt::LeftButton);
        QCOMPARE(marked->calls, (QStringList{QStringLiteral("SaveState"), QStringLiteral("RefreshForm Sample")}));
        QCOMPARE(plain->calls, QStringList());
        window->CloseAllChildForms();
        QTRY_COMPARE(window->mdiArea()->subWindowList().size(), 0);
    }

    void barCommandsReachTheActiveChild()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto window = start();
        auto *child = new CommandTarget;
        window->mdiArea()->addSubWindow(child)->show();
        window->mdiArea()->setActiveSubWindow(window->mdiArea()->subWindowList().first());
        auto clickButton = [&](const QString &key) {
            QAction *action = window->cb->Button(key)->Action();
            QTest::mouseClick(window->cb->Strip()->widgetForAction(action), Qt::LeftButton);
        };
        clickButton(QStringLiteral("MTBFIND"));
        QTest::mouseClick(window->eb->Group(QStringLiteral("TB"))->Item(QStringLiteral("FIND")), Qt::LeftButton);
        clickButton(QStringLiteral("MTBSAVE"));
        // Print and Open: the child lacks them and is not affected.
        clickButton(QStringLiteral("MTBPRINT"));
        clickButton(QStringLiteral("MTBOPEN"));
        // The editor's buttons stay locked until an editor unlocks them.
        window->cb->Button(QStringLiteral("SQLRun"))->SetLocked(false);
        clickButton(QStringLiteral("SQLRun"));
        QCOMPARE(child->calls, (QStringList{QStringLiteral("mnuFind"), QStringLiteral("mnuFind"),
                                            QStringLiteral("mnuSave Saving..."), QStringLiteral("ToolBar SQLRun")}));
        QCOMPARE(window->StatusText(), QString());
    }

    void sqlAnalyzerItemOpensAnEditorOnlyWhenConnected()
    {
        QTemporaryDir dir;
        const QString db = qwtest::copySampleDb(dir.path());
        saveConnections({{QStringLiteral("N"), qwtest::sqliteConnectionString(db)}});
        auto window = start();
        ctl::ExplorerBarItem *analyzer = window->eb->Group(QStringLiteral("TB"))->Item(QStringLiteral("RUN"));
        rt::DialogScript script; // nothing may be asked
        QTest::mouseClick(analyzer, Qt::LeftButton);
        QCOMPARE(window->mdiArea()->subWindowList().size(), 0);
        QTest::mouseClick(connectionItem(*window, QStringLiteral("N")), Qt::LeftButton);
        QCOMPARE(window->mdiArea()->subWindowList().size(), 1);
        QTest::mouseClick(analyzer, Qt::LeftButton);
        QCOMPARE(window->mdiArea()->subWindowList().size(), 2);
        QCOMPARE(window->mdiArea()->subWindowList().last()->widget()->windowTitle(), QStringLiteral("SQL Analyzer[N]"));
        QVERIFY(script.prompts().isEmpty());
    }

    void rightClickOnAConnectionShowsTheFileMenu()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto window = start();
        QMenu *file = window->Menu(QStringLiteral("mnuFile"));
        bool shown = false;
        QTimer::singleShot(50, window.get(), [&] {
            shown = file->isVisible();
            QVERIFY(window->MenuItem(QStringLiteral("mnuDeleteConn"))->isVisible());
            QVERIFY(!window->MenuItem(QStringLiteral("mnuSave"))->isEnabled());
            QVERIFY(!window->MenuItem(QStringLiteral("mnuOpen"))->isEnabled());
            file->close();
        });
        ctl::ExplorerBarItem *item = connectionItem(*window, QStringLiteral("One"));
        QTest::mouseClick(item, Qt::RightButton);
        QTRY_VERIFY(shown);
        QTRY_COMPARE(file->menuAction()->data().toString(), QString());
        QCOMPARE(window->MenuItem(QStringLiteral("mnuDeleteConn"))->data().toString(), item->Key());
        QCOMPARE(window->MenuItem(QStringLiteral("mnuViewCS"))->data().toString(), QStringLiteral("One"));
        // Opened from the menu bar the File menu hides Delete Connection again.
        window->mnuFile_Click();
        QVERIFY(!window->MenuItem(QStringLiteral("mnuDeleteConn"))->isVisible());
        // A right click on a tool item shows nothing.
        QTest::mouseClick(window->eb->Group(QStringLiteral("TB"))->Item(QStringLiteral("FIND")), Qt::RightButton);
    }
};

QW_TEST_MAIN(TestConnect)
#include "tst_connect.moc"
