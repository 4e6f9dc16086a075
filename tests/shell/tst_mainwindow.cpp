#include "designer/frmJoin.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Twips.h"
#include "shell/SingleInstance.h"
#include "shell/SqlEditorHook.h"
#include "session_state/frmGetSelection.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/DiskFaults.h"
#include "tests/support/QwTest.h"
#include "viewers/modDataShapeBuilders.h"

#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

using namespace shelltest;

namespace {

// The MDI area keeps the splitter's right margin of room, right of the side
// bar and the splitter, inside the window.
void expectClientRoom(mdiMother &window)
{
    const QRect client(window.mdiArea()->mapTo(&window, QPoint(0, 0)), window.mdiArea()->size());
    QVERIFY2(client.width() >= 150, qPrintable(QStringLiteral("MDI area %1 px wide").arg(client.width())));
    QVERIFY(window.rect().contains(client));
    QVERIFY(window.eb->width() > 0);
    QVERIFY(window.eb->geometry().right() < window.picSplit->geometry().left());
    QCOMPARE(window.SplitLeft(), rt::PixelsToTwipsX(window.picSplit->x()));
}

// A main window in its normal state, with one saved connection and the
// settings given, started and shown at the size; nullptr when it did not
// come up.
std::unique_ptr<mdiMother> startNormal(const QSize &size, const QList<QPair<QString, QString>> &settings = {})
{
    saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
    rt::SaveSetting(QStringLiteral("WindowState"), QStringLiteral("0"));
    for (const auto &setting : settings)
        rt::SaveSetting(setting.first, setting.second);
    auto window = start();
    window->resize(size);
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Answers the connection pick list with a name (or cancels it with "").
void pickConnection(rt::DialogScript &script, const QString &name)
{
    script.answerModal([name](QDialog &dialog) {
        auto &pick = dynamic_cast<frmGetSelection &>(dialog);
        if (name.isEmpty()) {
            pick.cmdCancel->click();
            return;
        }
        QTest::keyClicks(pick.txtCri, name);
        pick.cmdOK->click();
    });
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
    return path;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { resetState(); }

    void startsWithoutConnectionsAndHintsOnce()
    {
        rt::DialogScript script;
        script.answerModal([](QDialog &hint) {
            QCOMPARE(hint.windowTitle(), QStringLiteral("Add Connection"));
            QVERIFY(hint.findChild<QLabel *>(QStringLiteral("lblText"))->text().startsWith(
                QStringLiteral("Welcome to Quarrywell your comprehensive database management utility.")));
            hint.findChild<QPushButton *>()->click();
        });
        auto window = start();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(script.prompts(rt::PromptKind::Modal).size(), 1);
        QCOMPARE(script.prompts().first().className, QStringLiteral("frmRookie"));
        QVERIFY(window->RookieShown());
        QCOMPARE(connectionNames(*window), QStringList());
        QVERIFY(!schemaMenusEnabled(*window));
        QCOMPARE(window->StatusText(), QString());

        // Activated again: the hint is not shown a second time (an unanswered
        // prompt would end the test).
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::qWait(50);
        QCOMPARE(script.prompts().size(), 1);
    }

    void startsWithSavedConnectionsInOrder()
    {
        saveConnections({{QStringLiteral("Zeta"), QStringLiteral("Driver={SQLite3};Database=/z.db;")},
                         {QStringLiteral("Alpha"), QStringLiteral("Driver={SQLite3};Database=/a.db;")}});
        rt::DialogScript script; // no hint may show
        auto window = start();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::qWait(50);
        QVERIFY(script.prompts().isEmpty());
        QCOMPARE(connectionNames(*window), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
        for (int i = 0; i < 2; ++i) {
            ctl::ExplorerBarItem *item = connections(*window)->ItemAt(i);
            QCOMPARE(item->IconIndex(), 7);
            QCOMPARE(item->Tag(), QStringLiteral("CONN"));
            QVERIFY(item->Key().startsWith(QStringLiteral("C:")));
        }
        QVERIFY(!schemaMenusEnabled(*window));
    }

    void barsHoldTheToolItemsAndButtons()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto window = start();
        ctl::ExplorerBarGroup *tools = window->eb->Group(QStringLiteral("TB"));
        QVERIFY(tools);
        QCOMPARE(tools->Title(), QStringLiteral("Tool Bar"));
        QStringList keys, captions;
        for (int i = 0; i < tools->ItemCount(); ++i) {
            keys << tools->ItemAt(i)->Key();
            captions << tools->ItemAt(i)->Caption();
        }
        QCOMPARE(keys, (QStringList{"CONN", "RUN", "OPEN", "SAVE", "PRINT", "FIND", "HELP"}));
        QCOMPARE(captions, (QStringList{"New Connection", "SQL Analyzer", "Open", "Save", "Print", "Find", "Help"}));
        QCOMPARE(tools->Item(QStringLiteral("CONN"))->ToolTipText(), QStringLiteral("Create New Database Connection"));

        QStringList buttons;
        for (ctl::CommandBarButton *button : window->cb->ToolBar(QStringLiteral("MainTB"))->Buttons())
            buttons << button->Key();
        // The main window's buttons, the editor's and the diagram's, then Help.
        QCOMPARE(buttons.mid(0, 6), (QStringList{"MTBCONN", "MTBRUN", "MTBOPEN", "MTBSAVE", "MTBPRINT", "MTBFIND"}));
        QCOMPARE(buttons.mid(buttons.size() - 2), (QStringList{"MTBSeporator", "MTBHELP"}));
        QCOMPARE(buttons.size(), 6 + 21 + 12 + 2);
        QCOMPARE(window->cb->Button(QStringLiteral("MTBFIND"))->IconIndex(), 3);
        QCOMPARE(window->cb->Button(QStringLiteral("MTBFIND"))->ToolTip(), QStringLiteral("Search"));
        QCOMPARE(window->cb->Button(QStringLiteral("MTBSeporator"))->Style(), 1);
        QCOMPARE(window->cb->Strip()->actions().size(), buttons.size());
    }

    void schemaMenusSwitchTogether()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto window = start();
        window->SetSchemaMenuEnabled(true);
        QVERIFY(schemaMenusEnabled(*window));
        QVERIFY(window->MenuItem(QStringLiteral("mnuConn"))->isEnabled());
        window->SetSchemaMenuEnabled(false);
        QVERIFY(!schemaMenusEnabled(*window));
        QVERIFY(window->MenuItem(QStringLiteral("mnuConn"))->isEnabled());
    }

    void windowSettings_data()
    {
        QTest::addColumn<QString>("storedSize");
        QTest::addColumn<bool>("applied");
        QTest::newRow("4000 wide") << QStringLiteral("4000,6000") << false;
        QTest::newRow("4000 high") << QStringLiteral("6000,4000") << false;
        QTest::newRow("4001 by 4001") << QStringLiteral("4001,4001") << true;
        QTest::newRow("9000 by 7000") << QStringLiteral("9000,7000") << true;
        QTest::newRow("not a number") << QStringLiteral("wide,7000") << false;
    }
    void windowSettings()
    {
        QFETCH(QString, storedSize);
        QFETCH(bool, applied);
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        rt::SaveSetting(QStringLiteral("WindowState"), QStringLiteral("0"));
        rt::SaveSetting(QStringLiteral("WindowPos"), QStringLiteral("1500,1200"));
        rt::SaveSetting(QStringLiteral("WindowSize"), storedSize);
        auto window = start();
        const QStringList size = storedSize.split(QLatin1Char(','));
        const QSize expected(rt::TwipsToPixelsX(size.at(0).toDouble()), rt::TwipsToPixelsY(size.at(1).toDouble()));
        QCOMPARE(window->size() == expected, applied);
        if (applied)
            QCOMPARE(window->pos(), QPoint(100, 80));
        QCOMPARE(window->SideBarWidth(), 2500L);
    }

    void maximisedShutDownKeepsPositionAndSize()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        rt::SaveSetting(QStringLiteral("WindowPos"), QStringLiteral("1500,1200"));
        rt::SaveSetting(QStringLiteral("WindowSize"), QStringLiteral("9000,7000"));
        rt::SaveSetting(QStringLiteral("WindowSplit"), QStringLiteral("3000"));
        {
            auto window = start(); // no state stored: maximised
            QVERIFY(window->windowState().testFlag(Qt::WindowMaximized));
            QCOMPARE(window->SideBarWidth(), 3000L);
            QCOMPARE(window->SplitLeft(), 3000L);
            window->close();
        }
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowState")), QStringLiteral("2"));
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowPos")), QStringLiteral("1500,1200"));
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowSize")), QStringLiteral("9000,7000"));
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowSplit")), QStringLiteral("3000"));
    }

    void normalAndMinimisedShutDown()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        rt::SaveSetting(QStringLiteral("WindowState"), QStringLiteral("0"));
        {
            auto window = start();
            window->move(60, 40);
            window->resize(600, 450);
            window->close();
        }
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowState")), QStringLiteral("0"));
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowPos")),
                 QStringLiteral("%1,%2").arg(rt::PixelsToTwipsX(60)).arg(rt::PixelsToTwipsY(40)));
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowSize")),
                 QStringLiteral("%1,%2").arg(rt::PixelsToTwipsX(600)).arg(rt::PixelsToTwipsY(450)));
        {
            auto window = start();
            QCOMPARE(window->size(), QSize(600, 450));
            window->setWindowState(Qt::WindowMinimized);
            window->close();
        }
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowState")), QStringLiteral("1"));
        auto window = start();
        QVERIFY(window->windowState().testFlag(Qt::WindowMinimized));
    }

    void shutDownRewritesTheConnectionFile()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("c1")}, {QStringLiteral("Two"), QStringLiteral("c2")}});
        {
            auto window = start();
            modMain::gConns().Remove(QStringLiteral("one"));
            modMain::gConns().Item(QStringLiteral("two"))->SQL = QStringLiteral("select 2");
            window->close();
            QCOMPARE(window->StatusText(), QStringLiteral("Done."));
        }
        clsConns read;
        connectionfile::Load(read, connectionfile::DefaultPath());
        QCOMPARE(read.Count(), 1);
        QCOMPARE(read.Item(QStringLiteral("Two"))->SQL, QStringLiteral("select 2"));
        modMain::gConns().Clear();
        {
            auto window = start();
            modMain::gConns().Clear();
            window->close();
        }
        QCOMPARE(QFileInfo(connectionfile::DefaultPath()).size(), 0);
    }

    // A connection file that cannot be written at the end (a full disk, an
    // immutable file, a folder in its place, which the start reports too)
    // is reported with a chance to keep the program open, and the file and
    // its backup stay as they were.
    void shutDownThatCannotSaveAsksToStay_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full disk") << QStringLiteral("full disk");
        QTest::newRow("immutable") << QStringLiteral("immutable");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void shutDownThatCannotSaveAsksToStay()
    {
        QFETCH(QString, fault);
        const QString path = connectionfile::DefaultPath();
        QW_SMALL_DISK(disk, 16, QFileInfo(path).absolutePath());
        saveConnections({{QStringLiteral("One"), QStringLiteral("c1")}});
        saveConnections({{QStringLiteral("One"), QStringLiteral("c1")}, {QStringLiteral("Two"), QStringLiteral("c2")}});
        const auto bytesOf = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        };
        const QByteArray saved = bytesOf(path), backup = bytesOf(connectionfile::BackupPath(path));
        rt::DialogScript script;
        if (fault == QLatin1String("folder")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            script.answerMsgBox(rt::vbOK);
        }
        auto window = start();
        QVERIFY(window);
        if (fault == QLatin1String("folder")) {
            QVERIFY(connectionNames(*window).isEmpty());
            const QString told = script.prompts(rt::PromptKind::MessageBox).value(0).text;
            QVERIFY2(told.contains(QStringLiteral("cannot be read")) && told.contains(path), qPrintable(told));
        } else {
            QCOMPARE(connectionNames(*window), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        }
        modMain::gConns().Add(QStringLiteral("c3"), QStringLiteral("Three"), QString(12000, u'x'));
        std::optional<qwtest::ImmutableFile> immutable;
        if (fault == QLatin1String("full disk"))
            disk.fill();
        else if (fault == QLatin1String("immutable") && !immutable.emplace(path).set())
            QW_DISK_FAULT_UNAVAILABLE("cannot make a file immutable");

        script.answerMsgBox(rt::vbNo);
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        const rt::Prompt asked = script.prompts(rt::PromptKind::MessageBox).last();
        QVERIFY2(asked.text.contains(QStringLiteral("could not be saved")) && asked.text.contains(path)
                     && asked.text.contains(QStringLiteral("Quit anyway?")),
                 qPrintable(asked.text));
        QCOMPARE(asked.buttonSet(), int(rt::vbYesNo));
        if (fault == QLatin1String("folder")) {
            QVERIFY(QFileInfo(path).isDir());
        } else {
            QCOMPARE(bytesOf(path), saved);
        }
        QCOMPARE(bytesOf(connectionfile::BackupPath(path)), backup);
        script.answerMsgBox(rt::vbYes);
        QVERIFY(window->close());
        QCOMPARE(script.pendingAnswers(), 0);
    }

    void testModeFlag_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("flag");
        QTest::newRow("exact") << QStringList{QStringLiteral("TestMode")} << true;
        QTest::newRow("other case") << QStringList{QStringLiteral("testmode")} << false;
        QTest::newRow("leading blank") << QStringList{QStringLiteral(" TestMode")} << false;
        QTest::newRow("with more") << QStringList{QStringLiteral("TestMode"), QStringLiteral("R")} << false;
        QTest::newRow("none") << QStringList() << false;
    }
    void testModeFlag()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, flag);
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto window = start(arguments);
        QCOMPARE(modMain::gTestMode, flag);
    }

    // The result windows' shape builders ask for the relating fields through
    // the join dialog the program registers at start-up.
    void startUpRegistersTheJoinDialog()
    {
        modDataShape::setJoinAsker({});
        auto window = start();
        QVERIFY(window);
        QString shown;
        rt::DialogScript script;
        script.answerModal([&shown](QDialog &d) {
            shown = d.objectName();
            static_cast<frmJoin &>(d).cmdCancel->click();
        });
        modDataShape::JoinChoice choice;
        QVERIFY(!modDataShape::AskJoin(QStringLiteral("SELECT 1 AS a"), QStringLiteral("MotherShp"),
                                       QStringLiteral("SELECT 1 AS a"), QStringLiteral("ChildShp"), choice));
        QCOMPARE(shown, QStringLiteral("frmJoin"));
    }

    void queryFileOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %1 is the file
        QTest::addColumn<QString>("pick");
        QTest::addColumn<bool>("connects");
        QTest::newRow("path") << QStringList{QStringLiteral("%1")} << QStringLiteral("Sample") << true;
        QTest::newRow("quoted path, blank, /R in one") << QStringList{QStringLiteral("\"%1\" /R")} << QStringLiteral("Sample") << true;
        QTest::newRow("path and /R") << QStringList{QStringLiteral("%1"), QStringLiteral("/R")} << QStringLiteral("Sample") << true;
        QTest::newRow("pick list cancelled") << QStringList{QStringLiteral("%1")} << QString() << false;
    }
    void queryFileOnTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, pick);
        QFETCH(bool, connects);
        QTemporaryDir dir;
        const QString db = qwtest::copySampleDb(dir.path());
        const QString file = writeFile(dir, QStringLiteral("my query.sql"), QStringLiteral("select 1"));
        saveConnections({{QStringLiteral("Other"), QStringLiteral("Driver={SQLite3};Database=/nowhere/x.db;")},
                         {QStringLiteral("Sample"), qwtest::sqliteConnectionString(db)}});
        auto window = start();
        rt::DialogScript script;
        pickConnection(script, pick);
        for (QString &argument : arguments)
            argument.replace(QStringLiteral("%1"), file);
        QWidget *editor = window->HandleCommandLine(arguments);
        QCOMPARE(script.prompts(rt::PromptKind::Modal).size(), 1);
        QCOMPARE(script.prompts().first().className, QStringLiteral("frmGetSelection"));
        QCOMPARE(modMain::IsConnected(false), connects);
        QCOMPARE(connectionItem(*window, QStringLiteral("Sample"))->IconIndex(), connects ? 1 : 7);
        QCOMPARE(window->CurrentConnectionString(), connects ? qwtest::sqliteConnectionString(db) : QString());
        QCOMPARE(editor != nullptr, connects);
        if (!editor)
            return;
        QCOMPARE(editor->windowTitle(), QStringLiteral("SQL Analyzer: [Sample]"));
        QCOMPARE(sqleditor::Text(editor), QStringLiteral("select 1"));
        QCOMPARE(window->mdiArea()->subWindowList().size(), 1);

        // With an editor open, a second query file opens no window.
        pickConnection(script, QStringLiteral("Sample"));
        QCOMPARE(window->HandleCommandLine(arguments), nullptr);
        QCOMPARE(window->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(sqleditor::Text(editor), QStringLiteral("select 1"));
    }

    void droppedFilesFillOneEditor()
    {
        QTemporaryDir dir;
        const QString db = qwtest::copySampleDb(dir.path());
        saveConnections({{QStringLiteral("Sample"), qwtest::sqliteConnectionString(db)}});
        auto window = start();
        rt::DialogScript script;
        pickConnection(script, QStringLiteral("Sample"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(writeFile(dir, QStringLiteral("1.sql"), QStringLiteral("select 'one'"))),
                      QUrl::fromLocalFile(writeFile(dir, QStringLiteral("2.sql"), QStringLiteral("select 'two'"))),
                      QUrl::fromLocalFile(writeFile(dir, QStringLiteral("3.sql"), QStringLiteral("select 'three'")))});
        const QString joined = QStringLiteral("select 'one'\r\n\r\nselect 'two'\r\n\r\nselect 'three'");
        const QPoint at = window->mdiArea()->geometry().center();
        auto dropOnWindow = [&] {
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &drop);
        };
        dropOnWindow();
        QCOMPARE(script.prompts(rt::PromptKind::Modal).size(), 1);
        QVERIFY(modMain::IsConnected(false));
        QCOMPARE(window->mdiArea()->subWindowList().size(), 1);
        QWidget *editor = window->mdiArea()->subWindowList().first()->widget();
        QCOMPARE(sqleditor::Text(editor), joined);
        QCOMPARE(editor->property("KillFix").toBool(), false);

        // No connection chosen: nothing opens and the further files change nothing.
        pickConnection(script, QString());
        dropOnWindow();
        QCOMPARE(script.prompts(rt::PromptKind::Modal).size(), 2);
        QCOMPARE(window->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(sqleditor::Text(editor), joined);
    }

    void splitterDragResizesTheSideBar()
    {
        auto window = startNormal(QSize(900, 600));
        QVERIFY(window);
        const long before = window->SideBarWidth();
        QTest::mousePress(window->picSplit, Qt::LeftButton, Qt::NoModifier, QPoint(1, 50));
        const QPoint release = window->mdiArea()->mapTo(window.get(), QPoint(40, 50));
        QCursor::setPos(window->mapToGlobal(release));
        QTest::mouseMove(window.get(), release);
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, release);
        QCOMPARE(window->SideBarWidth(), before + rt::PixelsToTwipsX(40) + 150);
        // The splitter stands where that width puts it, to the pixel.
        QCOMPARE(window->picSplit->x(), rt::TwipsToPixelsX(double(window->SideBarWidth())));
        // A release without a drag changes nothing.
        const long after = window->SideBarWidth();
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, release);
        QCOMPARE(window->SideBarWidth(), after);
    }

    // Let go past the window's right edge, the splitter stops where its
    // margin leaves the MDI area its room; the saved split is that place.
    void splitterDropPastTheRightEdgeKeepsTheClientArea()
    {
        auto window = startNormal(QSize(700, 500));
        QVERIFY(window);
        QTest::mousePress(window->picSplit, Qt::LeftButton, Qt::NoModifier, QPoint(1, 50));
        const QPoint beyond(window->width() + 400, 50);
        QCursor::setPos(window->mapToGlobal(beyond));
        QTest::mouseMove(window.get(), beyond);
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, beyond);
        expectClientRoom(*window);
        window->close();
        const long saved = rt::GetSetting(QStringLiteral("WindowSplit")).toLong();
        QVERIFY2(saved < rt::PixelsToTwipsX(window->width() - 150), qPrintable(QString::number(saved)));
    }

    // A window too narrow for the side bar lays it out narrower, activated
    // and resized as often as it may be; the width the user set is what is
    // stored, and the next start in a wide window shows it whole.
    void narrowWindowKeepsTheStoredSplit()
    {
        {
            auto window = startNormal(QSize(280, 400), {{QStringLiteral("WindowSplit"), QStringLiteral("3000")}});
            QVERIFY(window);
            window->activateWindow();
            window->resize(260, 400);
            window->resize(300, 420);
            qwtest::settle(window.get());
            expectClientRoom(*window);
            QVERIFY(window->SplitLeft() < 3000);
            window->close();
        }
        QCOMPARE(rt::GetSetting(QStringLiteral("WindowSplit")), QStringLiteral("3000"));
        auto window = startNormal(QSize(900, 600));
        QVERIFY(window);
        QCOMPARE(window->SplitLeft(), 3000L);
    }

    // In a window too narrow for the stored width, a drag counts from the
    // side bar as it is shown.
    void splitterDragInANarrowWindowCountsFromWhatIsShown()
    {
        auto window = startNormal(QSize(420, 400), {{QStringLiteral("WindowSplit"), QStringLiteral("9000")}});
        QVERIFY(window);
        const int shown = window->eb->width();
        QVERIFY(rt::TwipsToPixelsX(9000.0) > shown);
        QTest::mousePress(window->picSplit, Qt::LeftButton, Qt::NoModifier, QPoint(1, 50));
        const QPoint release = window->mdiArea()->mapTo(window.get(), QPoint(-60, 50));
        QCursor::setPos(window->mapToGlobal(release));
        QTest::mouseMove(window.get(), release);
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, release);
        QCOMPARE(window->SideBarWidth(), rt::PixelsToTwipsX(shown) + rt::PixelsToTwipsX(-60) + 150);
        expectClientRoom(*window);
    }

    // A stored split wider than the window opens with the MDI area usable.
    void storedSplitThatLeavesNoRoomIsClamped()
    {
        auto window = startNormal(QSize(700, 500), {{QStringLiteral("WindowSplit"), QStringLiteral("999999")}});
        QVERIFY(window);
        expectClientRoom(*window);
    }

    void secondWindowOfTheSameUserDoesNotStart()
    {
        saveConnections({{QStringLiteral("One"), QStringLiteral("x")}});
        auto first = start();
        QVERIFY(first);
        mdiMother second;
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        QVERIFY(!second.MDIForm_Load({}));
        QCOMPARE(second.StartExitCode(), 1);
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(script.prompts().first().text, QStringLiteral("Quarrywell is already running."));
        QCOMPARE(script.prompts().first().icon(), int(rt::vbExclamation));
        first.reset();
        mdiMother third;
        QVERIFY(third.MDIForm_Load({}));
    }
    // A data folder the lock cannot be made in (a file stands where the
    // folder should be, which stops root as well as any other user) is not
    // another instance: the user is told, and the start fails.
    void unusableDataFolderIsReportedNotSilent()
    {
        const QString folder = QFileInfo(SingleInstance::LockPath()).absolutePath();
        const QString moved = folder + QStringLiteral(".aside");
        QVERIFY(QDir().rename(folder, moved) || !QFileInfo::exists(folder));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        mdiMother window;
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        const bool started = window.MDIForm_Load({});
        QFile::remove(folder);
        QDir().rename(moved, folder);
        QVERIFY(!started);
        QVERIFY(window.StartExitCode() != 0);
        QCOMPARE(script.prompts().size(), 1);
        const rt::Prompt told = script.prompts().first();
        QCOMPARE(told.icon(), int(rt::vbCritical));
        QVERIFY2(told.text.contains(QStringLiteral("cannot start")) && told.text.contains(folder),
                 qPrintable(told.text));
    }
};

QW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
