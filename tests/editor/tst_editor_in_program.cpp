// The editor inside the real main window: opened with the text saved for the
// connection when the connection opens, F5 through to a result window, and
// its text saved into the connection file at shut-down and back at the next
// start.

#include "editor/IntColorAll.h"
#include "editor/frmSQL.h"
#include "frame/clsColorTable.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "shell/ShellIcons.h"
#include "session_state/frmGetSelection.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"
#include "platform/controls/ExplorerBar.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/ProcessorTime.h"
#include "tests/support/RecordsetServer.h"
#include "viewers/frmHirarchy.h"

#include <QAction>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTreeWidget>

#include <csignal>

namespace {

// The colour of a cell of the program's syntax colour table.
QColor tableColour(const QString &key)
{
    static const QRegularExpression rgb(QStringLiteral("\\\\red(\\d+)\\\\green(\\d+)\\\\blue(\\d+)"));
    const QRegularExpressionMatch m = rgb.match(IntColorAll::gColorTable().Item(key)->Format);
    return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// The colour the editor shows for the first character of the n-th
// occurrence of word (counted from 0).
QColor colourOf(ctl::RichTextBox *box, const QString &word, int occurrence = 0)
{
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = box->Text().indexOf(word, at + 1);
    if (at < 0)
        return {};
    const long long start = box->SelStart(), length = box->SelLength();
    box->SetSelStart(at);
    box->SetSelLength(1);
    const QColor c = box->SelColor();
    box->SetSelStart(start);
    box->SetSelLength(length);
    return c;
}

void saveConnection(const QString &name, const QString &conn, const QString &sql)
{
    clsConns conns;
    conns.Add(conn, name, sql);
    QVERIFY(connectionfile::Save(conns, connectionfile::DefaultPath()));
}

} // namespace

class TestEditorInProgram : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The program started on a fresh copy of the sample database, connected
    // to it, so that its SQL editor is open.
    std::unique_ptr<mdiMother> startConnected()
    {
        return shelltest::startConnected(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
    }

private slots:
    // In the program the skin's colours colour the editor as the user types,
    // and the Edit menu's Undo (Ctrl+Z) reaches the editor's undo ring.
    void colouringAndUndoFromTheMenu()
    {
        auto window = startConnected();
        QVERIFY(window);
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        editor->txtSQL->SetText(QString());
        editor->txtSQL->setFocus();
        QTest::keyClicks(editor->txtSQL, QStringLiteral("select"));
        QTest::keyClick(editor->txtSQL, Qt::Key_Space);
        QTest::keyClicks(editor->txtSQL, QStringLiteral("x"));
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select x"));
        editor->txtSQL->SetSelStart(0);
        editor->txtSQL->SetSelLength(1);
        const QColor keyword = editor->txtSQL->SelColor();
        editor->txtSQL->SetSelStart(7);
        editor->txtSQL->SetSelLength(1);
        QVERIFY(keyword != editor->txtSQL->SelColor());

        auto *undo = window->findChild<QAction *>(QStringLiteral("mnuUndo"));
        QVERIFY(undo);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        undo->trigger();
        // Back to the snapshot taken as Space was pressed, keyword colour included.
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select"));
        QCOMPARE(editor->txtSQL->SelStart(), 6);
        editor->txtSQL->SetSelStart(0);
        editor->txtSQL->SetSelLength(1);
        QCOMPARE(editor->txtSQL->SelColor(), keyword);
    }

    // One Ctrl+Z takes back one paste, whichever way the paste came: the
    // text typed before it stays.
    void oneUndoTakesBackOnePaste_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Ctrl+V") << QStringLiteral("Ctrl+V");
        QTest::newRow("Shift+Insert") << QStringLiteral("Shift+Insert");
        QTest::newRow("Edit > Paste") << QStringLiteral("menu");
    }
    void oneUndoTakesBackOnePaste()
    {
        QFETCH(QString, way);
        auto window = startConnected();
        QVERIFY(window);
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        // Ctrl+Z is the main window's shortcut: the window must be the active one.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        editor->txtSQL->SetText(QString());
        editor->txtSQL->setFocus();
        const QString typed = QStringLiteral("SELECT 1 AS first FROM t");
        for (const QString &word : typed.split(QLatin1Char(' '))) {
            if (!editor->txtSQL->Text().isEmpty())
                QTest::keyClick(editor->txtSQL, Qt::Key_Space);
            QTest::keyClicks(editor->txtSQL, word);
        }
        QCOMPARE(editor->txtSQL->Text(), typed);
        rt::ClipboardSetText(QStringLiteral(" JOIN u ON u.id = t.id"));
        if (way == QLatin1String("Ctrl+V"))
            QTest::keyClick(editor->txtSQL, Qt::Key_V, Qt::ControlModifier);
        else if (way == QLatin1String("Shift+Insert"))
            QTest::keyClick(editor->txtSQL, Qt::Key_Insert, Qt::ShiftModifier);
        else
            window->findChild<QAction *>(QStringLiteral("mnuPaste"))->trigger();
        QCOMPARE(editor->txtSQL->Text(), typed + QStringLiteral(" JOIN u ON u.id = t.id"));
        QTest::keyClick(editor->txtSQL, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->txtSQL->Text(), typed);
    }

    // A right click in the text offers the main window's Edit menu, whose
    // commands act on the editor.
    void rightClickOffersTheEditMenu()
    {
        auto window = startConnected();
        QVERIFY(window);
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        editor->txtSQL->SetText(QStringLiteral("select 1"));
        rt::DialogScript script;
        script.answerPopupMenu(QStringLiteral("mnuSelectAll"));
        QTest::mouseClick(editor->txtSQL->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        const QList<rt::Prompt> menus = script.prompts(rt::PromptKind::PopupMenu);
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0].objectName, QStringLiteral("mnuEdit"));
        QCOMPARE(editor->txtSQL->SelLength(), 8);
        // The left button pops nothing up.
        QTest::mouseClick(editor->txtSQL->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(script.prompts(rt::PromptKind::PopupMenu).size(), 1);
    }

    // The object tree offers the main window's Tables and Views menus over
    // its nodes, with the node's name in the Tag their commands read; a
    // history entry in the main window's side bar, third after its own two
    // groups, brings its node back.
    void treeOffersTheMainMenusAndHistory()
    {
        auto window = startConnected();
        QVERIFY(window);
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        QTreeWidget *tv = editor->tv;
        QVERIFY(tv->topLevelItemCount() > 0);
        rt::DialogScript script;
        script.answerPopupMenu(QString());
        script.answerPopupMenu(QString());
        for (const char *key : {"orders", "order_totals"}) {
            QTreeWidgetItem *node = modMain::FindNode(tv, QString::fromLatin1(key));
            QVERIFY2(node, key);
            tv->scrollToItem(node);
            QTest::mouseClick(tv->viewport(), Qt::RightButton, {}, tv->visualItemRect(node).center());
        }
        const QList<rt::Prompt> menus = script.prompts(rt::PromptKind::PopupMenu);
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0].objectName, QStringLiteral("mnuDBTables"));
        QCOMPARE(window->Tag(QStringLiteral("mnuDBTables")), QStringLiteral("orders"));
        QCOMPARE(menus[1].objectName, QStringLiteral("mnuView"));
        QCOMPARE(window->Tag(QStringLiteral("mnuViews")), QStringLiteral("order_totals"));

        // Entries are made with the server's catalogue, there once it has
        // read a first definition.
        for (const char *key : {"customers", "orders"}) {
            QTreeWidgetItem *node = modMain::FindNode(tv, QString::fromLatin1(key));
            node->setExpanded(true);
            QVERIFY(QTest::qWaitFor(
                [node] { return node->data(0, modMain::kNodeTagRole).toString().endsWith(QLatin1Char(' ')); }, 20000));
        }
        ctl::ExplorerBarGroup *history = window->eb->Group(QStringLiteral("DYNA"));
        QVERIFY(history);
        QCOMPARE(window->eb->GroupAt(2), history);
        ctl::ExplorerBarItem *orders = history->ItemAt(history->ItemCount() - 1);
        QCOMPARE(orders->Caption(), QStringLiteral("orders"));
        modMain::FindNode(tv, QStringLiteral("orders"))->setExpanded(false);
        tv->setCurrentItem(tv->topLevelItem(0));
        emit window->eb->ItemClick(orders);
        QCOMPARE(tv->currentItem(), modMain::FindNode(tv, QStringLiteral("orders")));
        QVERIFY(tv->currentItem()->isExpanded());
    }

    void textSurvivesARestart()
    {
        shelltest::resetState();
        const QString db = qwtest::copySampleDb(m_dir.path());
        saveConnection(QStringLiteral("Sample"), qwtest::sqliteConnectionString(db),
                       QStringLiteral("SELECT COUNT(*) AS n FROM employees"));
        {
            auto window = shelltest::start();
            QVERIFY(window);
            window->ConnectTo(shelltest::connectionItem(*window, QStringLiteral("Sample")), QString());
            frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QStringLiteral("SQL Analyzer: [Sample]"));
            QCOMPARE(editor->ConnName, QStringLiteral("Sample"));
            QCOMPARE(editor->txtSQL->Text(), QStringLiteral("SELECT COUNT(*) AS n FROM employees"));

            editor->txtSQL->setFocus();
            QTest::keyClick(editor->txtSQL, Qt::Key_F5);
            QPointer<frmHirarchy> result = editor->ResultWindow;
            QVERIFY(result);
            QVERIFY(QTest::qWaitFor([&] { return result->windowTitle() == QLatin1String("SQL Result: Sample"); },
                                    20000));
            QCOMPARE(result->mfg->TextMatrix(0, 1), QStringLiteral("n"));
            QVERIFY(result->mfg->TextMatrix(1, 1).toInt() > 0);

            editor->txtSQL->SetText(QStringLiteral("SELECT 1\r\n\r\nSELECT 2 -- kept"));
            window->close();
        }
        QCOMPARE(modMain::gConns().Item(QStringLiteral("Sample"))->SQL, QStringLiteral("SELECT 1\r\n\r\nSELECT 2 -- kept"));
        modMain::gConns().Clear();
        {
            auto window = shelltest::start();
            QVERIFY(window);
            QCOMPARE(modMain::gConns().Item(QStringLiteral("Sample"))->SQL,
                     QStringLiteral("SELECT 1\r\n\r\nSELECT 2 -- kept"));
            window->ConnectTo(shelltest::connectionItem(*window, QStringLiteral("Sample")), QString());
            frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
            QVERIFY(editor);
            QCOMPARE(editor->txtSQL->Text(), QStringLiteral("SELECT 1\r\n\r\nSELECT 2 -- kept"));
            window->close();
        }
    }

    void reconnectionRefreshSwapsTheText()
    {
        shelltest::resetState();
        const QString db = qwtest::copySampleDb(m_dir.path());
        clsConns conns;
        conns.Add(qwtest::sqliteConnectionString(db), QStringLiteral("One"), QStringLiteral("SELECT 'one'"));
        conns.Add(qwtest::sqliteConnectionString(db), QStringLiteral("Two"), QStringLiteral("SELECT 'two'"));
        QVERIFY(connectionfile::Save(conns, connectionfile::DefaultPath()));
        auto window = shelltest::start();
        QVERIFY(window);
        window->ConnectTo(shelltest::connectionItem(*window, QStringLiteral("One")), QString());
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        // The stored text opens coloured.
        QCOMPARE(colourOf(editor->txtSQL, QStringLiteral("SELECT")), tableColour(QStringLiteral("KW")));
        QCOMPARE(colourOf(editor->txtSQL, QStringLiteral("'one'")), tableColour(QStringLiteral("SQ")));
        editor->txtSQL->SetText(QStringLiteral("SELECT 'edited one'"));
        window->ConnectTo(shelltest::connectionItem(*window, QStringLiteral("Two")), QString());
        QCOMPARE(shelltest::firstWindowOf<frmSQL>(*window), editor); // no second editor
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("SELECT 'two'"));
        QCOMPARE(colourOf(editor->txtSQL, QStringLiteral("SELECT")), tableColour(QStringLiteral("KW")));
        QCOMPARE(colourOf(editor->txtSQL, QStringLiteral("'two'")), tableColour(QStringLiteral("SQ")));
        QCOMPARE(editor->windowTitle(), QStringLiteral("SQL Analyzer: [Two]"));
        QCOMPARE(modMain::gConns().Item(QStringLiteral("One"))->SQL, QStringLiteral("SELECT 'edited one'"));
        window->close();
    }

    // Files dropped on the main window fill one editor, every file's text
    // coloured, also those written while the colouring was held back; a
    // UTF-16 file is read as the editor's own Open reads it.
    void droppedFilesAreColoured()
    {
        shelltest::resetState();
        const QString db = qwtest::copySampleDb(m_dir.path());
        saveConnection(QStringLiteral("Sample"), qwtest::sqliteConnectionString(db), QString());
        auto window = shelltest::start();
        QVERIFY(window);
        QStringList files;
        for (const char *name : {"one", "two", "three"}) {
            files << m_dir.filePath(QStringLiteral("%1.sql").arg(QLatin1String(name)));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QString text = QStringLiteral("select '%1' -- %1").arg(QLatin1String(name));
            file.write(qstrcmp(name, "two") == 0 ? QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text)
                                                 : text.toUtf8());
        }
        rt::DialogScript script;
        script.answerModal([](QDialog &dialog) {
            auto &pick = dynamic_cast<frmGetSelection &>(dialog);
            QTest::keyClicks(pick.txtCri, QStringLiteral("Sample"));
            pick.cmdOK->click();
        });
        window->MDIForm_OLEDragDrop(files);
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select 'one' -- one\r\n\r\nselect 'two' -- two\r\n\r\n"
                                                        "select 'three' -- three"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(colourOf(editor->txtSQL, QStringLiteral("select"), i), tableColour(QStringLiteral("KW")));
            QCOMPARE(colourOf(editor->txtSQL, QStringLiteral("--"), i), tableColour(QStringLiteral("C")));
        }
        window->close();
    }

    // Clicking another connection moves the open editor onto it: its caption
    // names the connection its statements now run on, SQLite or PostgreSQL.
    void captionFollowsTheConnection()
    {
        QW_REQUIRE_POSTGRES();
        shelltest::resetState();
        const QString db = qwtest::copySampleDb(m_dir.path());
        clsConns conns;
        conns.Add(qwtest::postgresConnectionString(), QStringLiteral("Pg"), QString());
        conns.Add(qwtest::sqliteConnectionString(db), QStringLiteral("Lite"), QString());
        QVERIFY(connectionfile::Save(conns, connectionfile::DefaultPath()));
        auto window = shelltest::start();
        QVERIFY(window);
        const auto cleanUp = qScopeGuard([&] { window->close(); });
        // F5 on one statement; the answer in the result window's first cell.
        const auto answer = [&](frmSQL *editor, const QString &statement) {
            for (frmHirarchy *old : shelltest::windowsOf<frmHirarchy>(*window))
                delete old->parentWidget();
            editor->txtSQL->SetText(statement);
            editor->txtSQL->setFocus();
            QTest::keyClick(editor->txtSQL, Qt::Key_F5);
            QString cell;
            if (!QTest::qWaitFor([&] {
                    const QList<frmHirarchy *> results = shelltest::windowsOf<frmHirarchy>(*window);
                    if (results.size() == 1 && results.first()->mfg->Rows() > 1)
                        cell = results.first()->mfg->TextMatrix(1, 1);
                    return !cell.isEmpty();
                }, 20000))
                qWarning("no result window with a row within 20 s of F5 on: %s", qPrintable(statement));
            return cell;
        };
        const auto connect = [&](const QString &name) {
            window->ConnectTo(shelltest::connectionItem(*window, name), QString());
            return shelltest::firstWindowOf<frmSQL>(*window);
        };
        frmSQL *editor = connect(QStringLiteral("Pg"));
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("SQL Analyzer: [Pg]"));
        QCOMPARE(connect(QStringLiteral("Lite")), editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("SQL Analyzer: [Lite]"));
        QVERIFY(answer(editor, QStringLiteral("SELECT sqlite_version() AS v")).startsWith(QLatin1String("3.")));
        QCOMPARE(connect(QStringLiteral("Pg")), editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("SQL Analyzer: [Pg]"));
        QVERIFY(answer(editor, QStringLiteral("SELECT version() AS v")).startsWith(QLatin1String("PostgreSQL")));
    }

    // The statements of one run reach the database in the order they are
    // written, whether they run at once (changes) or in result windows.
    void oneRunKeepsTheOrderOfItsStatements_data()
    {
        qwtest::addBackendRows();
    }
    void oneRunKeepsTheOrderOfItsStatements()
    {
        QW_BACKEND_CONNECTION(cs, qwtest::copySampleDb(m_dir.path()))
        shelltest::resetState();
        saveConnection(QStringLiteral("Ordered"), cs, QString());
        auto window = shelltest::start();
        QVERIFY(window);
        window->ConnectTo(shelltest::connectionItem(*window, QStringLiteral("Ordered")), QString());
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        const QString table = QStringLiteral("run_order_%1").arg(QCoreApplication::applicationPid());
        modMain::gConn->Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE %1 (n INTEGER)").arg(table));
        modMain::gConn->Execute(QStringLiteral("INSERT INTO %1 (n) VALUES (1)").arg(table));
        const auto cleanUp = qScopeGuard([&] {
            rt::SkipErrors({[&] { modMain::gConn->Execute(QStringLiteral("DROP TABLE %1").arg(table)); }});
            window->close();
        });

        // Runs the whole text with F5, agreeing to change data, and waits
        // until every result window has its answer; returns them in order.
        const auto run = [&](const QString &text) {
            for (frmHirarchy *old : shelltest::windowsOf<frmHirarchy>(*window))
                delete old->parentWidget();
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes);
            editor->txtSQL->SetText(text);
            editor->txtSQL->SetSelStart(0);
            editor->txtSQL->SetSelLength(editor->txtSQL->Text().size());
            editor->txtSQL->setFocus();
            QTest::keyClick(editor->txtSQL, Qt::Key_F5);
            const bool answered = QTest::qWaitFor([&] {
                const QList<frmHirarchy *> results = shelltest::windowsOf<frmHirarchy>(*window);
                return std::all_of(results.begin(), results.end(), [](frmHirarchy *w) {
                    return w->windowTitle() == QLatin1String("SQL Result: Ordered");
                });
            }, 20000);
            if (!answered)
                qFatal("the result windows got no answer");
            if (script.prompts(rt::PromptKind::MessageBox).size() != 1)
                qFatal("the run did not ask once before changing data");
            return shelltest::windowsOf<frmHirarchy>(*window);
        };
        const auto value = [&] {
            return modMain::gConn->Execute(QStringLiteral("SELECT n FROM %1").arg(table))->Fields().Item(0).Value().toInt();
        };

        // A change made inside a transaction that the run rolls back is undone.
        run(QStringLiteral("BEGIN\r\n\r\nUPDATE %1 SET n = 2\r\n\r\nROLLBACK").arg(table));
        QCOMPARE(value(), 1);

        // A count read before an insert of the same run does not include it.
        const QList<frmHirarchy *> results =
            run(QStringLiteral("SELECT COUNT(*) AS c FROM %1\r\n\r\nINSERT INTO %1 (n) VALUES (5)").arg(table));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first()->mfg->TextMatrix(1, 1), QStringLiteral("1"));
        QCOMPARE(modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))->Fields().Item(0).Value().toInt(),
                 2);
    }

    // When the server dies, idle or during a query, the user is told once,
    // the connection's side-bar item shows it closed, and the next F5
    // opens it again and runs.
    void lostServerIsToldOnceAndF5Reopens_data() { qwtest::addSwitchRows("duringAQuery", "idle", "during a query"); }
    void lostServerIsToldOnceAndF5Reopens()
    {
        QFETCH(bool, duringAQuery);
        shelltest::resetState();
        saveConnection(QStringLiteral("Sample"), qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())),
                       QString());
        auto window = shelltest::start();
        QVERIFY(window);
        ctl::ExplorerBarItem *item = shelltest::connectionItem(*window, QStringLiteral("Sample"));
        window->ConnectTo(item, QString());
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        QCOMPARE(item->IconIndex(), int(shellicons::NewConnection));
        const auto pressF5 = [&](const QString &text) {
            editor->txtSQL->SetText(text);
            editor->txtSQL->setFocus();
            QTest::keyClick(editor->txtSQL, Qt::Key_F5);
        };

        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        const qint64 first = ipc::ServerLink::instance().serverProcessId();
        QVERIFY(first > 0);
        if (duringAQuery) {
            // A query long enough to be running when the server dies.
            pressF5(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000000) "
                                   "SELECT COUNT(*) FROM c"));
            QVERIFY(editor->ResultWindow);
            // Once the server is at work on it: a tenth of a second of its processor time.
            const qint64 ticks = qwtest::processorTicks(first);
            QVERIFY2(QTest::qWaitFor([&] { return qwtest::processorTicks(first) >= ticks + 10; }, 20000),
                     "waited 20 s for the recordset server to spend processor time on the query");
        }
        QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
        QVERIFY(QTest::qWaitFor([&] { return script.prompts().size() == 1; }, 10000));
        QCOMPARE(script.prompts().first().title, QStringLiteral("Connection"));
        QVERIFY(script.prompts().first().text.contains(QLatin1String("connection to the database was lost")));
        QCOMPARE(item->IconIndex(), int(shellicons::ConnectionIdle));
        QVERIFY(!shelltest::schemaMenusEnabled(*window));
        if (duringAQuery)
            QVERIFY(QTest::qWaitFor([&] { return editor->ResultWindow->windowTitle() == QLatin1String("SQL Result: Sample"); }, 5000));

        pressF5(QStringLiteral("SELECT 42 AS answer"));
        QPointer<frmHirarchy> result = editor->ResultWindow;
        QVERIFY(result);
        // Rows show while they arrive: the run has ended once the caption is back.
        QVERIFY(QTest::qWaitFor([&] { return result->windowTitle() == QLatin1String("SQL Result: Sample"); }, 20000));
        QCOMPARE(result->mfg->TextMatrix(1, 1), QStringLiteral("42"));
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(item->IconIndex(), int(shellicons::NewConnection));
        QVERIFY(shelltest::schemaMenusEnabled(*window));
        QVERIFY(ipc::ServerLink::instance().serverProcessId() != first);
        window->close();
    }

    // The database ends the session (as a restart of its server does): the
    // command that meets it fails with the driver's reason, the next one opens
    // the connection again in place and runs, and the other windows on it work on.
    void lostDatabaseSessionIsOpenedAgainByTheNextCommand()
    {
        QW_REQUIRE_POSTGRES();
        shelltest::resetState();
        saveConnection(QStringLiteral("PG"), qwtest::postgresConnectionString(), QString());
        auto window = shelltest::start();
        QVERIFY(window);
        ctl::ExplorerBarItem *item = shelltest::connectionItem(*window, QStringLiteral("PG"));
        window->ConnectTo(item, QString());
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        const std::shared_ptr<ado::Connection> held = modMain::gConn;
        const int backend = held->Execute(QStringLiteral("SELECT pg_backend_pid()"))->Fields().Item(0).Value().toInt();
        const auto pressF5 = [&](const QString &text) -> QPointer<frmHirarchy> {
            editor->txtSQL->SetText(text);
            editor->txtSQL->setFocus();
            QTest::keyClick(editor->txtSQL, Qt::Key_F5);
            return editor->ResultWindow;
        };
        {
            ado::Connection admin;
            admin.Open(qwtest::postgresConnectionString());
            admin.Execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        }

        rt::DialogScript script;
        QPointer<frmHirarchy> failed = pressF5(QStringLiteral("SELECT 41 AS answer"));
        QVERIFY(failed);
        QVERIFY(QTest::qWaitFor([&] { return held->State() != ado::adStateOpen; }, 20000));
        QVERIFY(held->IsLost());

        QPointer<frmHirarchy> result = pressF5(QStringLiteral("SELECT 42 AS answer"));
        QVERIFY(result);
        QVERIFY(QTest::qWaitFor([&] { return result->windowTitle() == QLatin1String("SQL Result: PG"); }, 20000));
        QCOMPARE(result->mfg->TextMatrix(1, 1), QStringLiteral("42"));
        QVERIFY(script.prompts().isEmpty());
        // The same connection object, open again for whoever holds it.
        QCOMPARE(modMain::gConn, held);
        QCOMPARE(held->State(), ado::adStateOpen);
        QVERIFY(held->Execute(QStringLiteral("SELECT pg_backend_pid()"))->Fields().Item(0).Value().toInt() != backend);
        QCOMPARE(item->IconIndex(), int(shellicons::NewConnection));
        window->close();
    }

    // A query file named on the command line opens an editor at its design
    // size, with the keyboard in its text: Ctrl+A selects the whole query.
    void queryFileEditorHasTheFocus()
    {
        shelltest::resetState();
        const QString db = qwtest::copySampleDb(m_dir.path());
        saveConnection(QStringLiteral("Sample"), qwtest::sqliteConnectionString(db), QString());
        const QString file = m_dir.filePath(QStringLiteral("query.sql"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("SELECT 1 AS one");
        }
        rt::DialogScript script;
        script.answerModal([](QDialog &dialog) {
            auto &pick = dynamic_cast<frmGetSelection &>(dialog);
            QTest::keyClicks(pick.txtCri, QStringLiteral("Sample"));
            pick.cmdOK->click();
        });
        auto window = shelltest::start({file});
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        frmSQL *editor = shelltest::firstWindowOf<frmSQL>(*window);
        QVERIFY(editor);
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("SELECT 1 AS one"));
        // The design client area, or as much of it as the MDI area holds.
        const QSize design(rt::TwipsToPixelsX(10665), rt::TwipsToPixelsY(7515));
        const QRect outer = editor->parentWidget()->geometry();
        const QRect room = window->mdiArea()->viewport()->rect();
        QVERIFY(room.contains(outer));
        const QSize frame = outer.size() - editor->size();
        QCOMPARE(outer.size(), (design + frame).boundedTo(room.size()));
        QVERIFY(editor->width() > rt::TwipsToPixelsX(7800) || editor->width() == room.width() - frame.width());

        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->txtSQL));
        QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor->txtSQL->SelText(), QStringLiteral("SELECT 1 AS one"));
        window->close();
    }
};

QW_SERVER_TEST_MAIN(TestEditorInProgram)
#include "tst_editor_in_program.moc"
