// The SQL editor driven as a user drives it, against the real recordset
// server on SQLite and PostgreSQL: which text runs, the question before
// changing data, the affected-rows log, result windows, errors, F5.

#include "editor/frmSQL.h"
#include "tests/editor/EditorFrame.h"
#include "platform/ado/Connection.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Interaction.h"
#include "frame/modSkin.h"
#include "session_state/modMain.h"
#include "tests/support/RecordsetServer.h"
#include "viewers/frmHirarchy.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QUuid>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>

namespace {

// The statement a result window was given (its status panel 1).
QStringList statementsShown(const QList<frmHirarchy *> &windows)
{
    QStringList out;
    for (frmHirarchy *w : windows)
        out << w->panelText(1);
    out.sort();
    return out;
}

bool allAnswered(const QList<frmHirarchy *> &windows)
{
    return QTest::qWaitFor(
        [&] {
            for (frmHirarchy *w : windows)
                if (w->windowTitle() == QLatin1String("Loading Results..."))
                    return false;
            return true;
        },
        20000);
}

void pressF5(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_F5);
}

} // namespace

class TestSqlEditor : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_sqlite;

    void connect(const QString &backend)
    {
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(backend == QLatin1String("sqlite") ? m_sqlite : qwtest::postgresConnectionString());
    }

    // A table of its own for one test: three rows 1, 2, 3.
    QString makeTable()
    {
        const QString name = QStringLiteral("t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, v VARCHAR(20))").arg(name));
        for (int i = 1; i <= 3; ++i)
            modMain::gConn->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2, 'v%2')").arg(name).arg(i));
        return name;
    }

    // Statements that each insert one row (id) into table and take a while,
    // so that a run of them takes many slices, in a transaction too.
    static QStringList slowInserts(const QString &table, int count)
    {
        QStringList statements;
        for (int i = 0; i < count; ++i)
            statements << QStringLiteral("INSERT INTO %1 SELECT %2, 'r' FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION "
                                         "ALL SELECT x + 1 FROM c WHERE x < 100) SELECT MAX(x) FROM c)")
                              .arg(table)
                              .arg(i + 10);
        return statements;
    }

    qint64 count(const QString &sql)
    {
        return modMain::gConn->Execute(sql)->Fields().Item(0).Value().toLongLong();
    }

private slots:
    void initTestCase()
    {
        m_sqlite = qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path()));
    }

    void cleanup()
    {
        if (modMain::gConn)
            modMain::gConn->Close();
        modMain::gConn.reset();
    }

    void textThatRuns_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"SELECT 1 AS a", "SELECT 2 AS b", "SELECT 3 AS c"};
        for (const char *backend : {"sqlite", "postgres"}) {
            const QString b = QString::fromLatin1(backend);
            // The block takes its bounding blank lines along.
            QTest::addRow("%s: caret in the second block", backend) << b << 20 << 0 << QStringList{" SELECT 2 AS b "};
            QTest::addRow("%s: caret on the blank line", backend) << b << 15 << 0 << all;
            QTest::addRow("%s: selection", backend) << b << 0 << 8 << QStringList{"SELECT 1"};
        }
    }

    void textThatRuns()
    {
        QFETCH(QString, backend);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QStringList, expected);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        connect(backend);
        Frame f;
        // "SELECT 1 AS a" CR LF CR LF "SELECT 2 AS b" CR LF CR LF "SELECT 3 AS c"
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"),
                                      QStringLiteral("SELECT 1 AS a\r\n\r\nSELECT 2 AS b\r\n\r\nSELECT 3 AS c"));
        editor->txtSQL->SetSelStart(selStart);
        editor->txtSQL->SetSelLength(selLength);
        editor->txtSQL->setFocus();
        QSignalSpy finished(editor, &frmSQL::RunFinished);
        pressF5(editor->txtSQL);
        // A run of several statements may go on from the event loop.
        if (editor->Running())
            QVERIFY(finished.wait(60000));
        const auto windows = f.resultWindows();
        QCOMPARE(windows.size(), expected.size());
        QVERIFY(allAnswered(windows));
        QCOMPARE(statementsShown(windows), expected);
        for (frmHirarchy *w : windows) {
            QCOMPARE(w->windowTitle(), QStringLiteral("SQL Result: Sample"));
            QCOMPARE(w->mfg->Rows(), 2);
            QCOMPARE(w->mfgMessge->TextMatrix(2, 3), QStringLiteral("GO"));
        }
        if (expected.size() == 1)
            QCOMPARE(windows.first(), editor->ResultWindow.data());
        else
            QVERIFY(!editor->ResultWindow);
    }

    // A line separator of the file is a line break in the editor; inside a
    // literal it reaches the database as the file holds it, in a plain run
    // and in a transaction run. Between words it stays a line break, which
    // SQLite reads as a blank (the separator itself would be no token). The
    // result's status line shows the statement on one line.
    void aLineSeparatorInALiteralRunsAsTheFileHoldsIt()
    {
        connect(QStringLiteral("sqlite"));
        const QString path = m_dir.filePath(QStringLiteral("separator.sql"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("SELECT hex('a\u2028b') AS h,\u2028hex('c\u2029') AS i").toUtf8());
        file.close();
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), QString());
        rt::DialogScript script;
        script.answerOpen(path);
        editor->mnuOpen();
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("SELECT hex('a\r\nb') AS h,\r\nhex('c\r\n') AS i"));
        for (const bool transaction : {false, true}) {
            QVERIFY(runToEnd(editor, transaction));
            QVERIFY(allAnswered(f.resultWindows()));
            frmHirarchy *w = editor->ResultWindow;
            QVERIFY(w);
            QCOMPARE(w->mfg->TextMatrix(1, 1), QStringLiteral("61E280A862"));
            QCOMPARE(w->mfg->TextMatrix(1, 2), QStringLiteral("63E280A9"));
            QCOMPARE(w->panelText(1), QStringLiteral("SELECT hex('a b') AS h, hex('c ') AS i"));
        }
    }

    void oneStatementReusesItsWindow()
    {
        connect(QStringLiteral("sqlite"));
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), QStringLiteral("SELECT 1 AS one"));
        QVERIFY(runToEnd(editor));
        QVERIFY(allAnswered(f.resultWindows()));
        QPointer<frmHirarchy> first = editor->ResultWindow;
        editor->txtSQL->SetText(QStringLiteral("SELECT 2 AS two"));
        QVERIFY(runToEnd(editor));
        QVERIFY(allAnswered(f.resultWindows()));
        QCOMPARE(f.resultWindows().size(), 1);
        QCOMPARE(editor->ResultWindow.data(), first.data());
        QCOMPARE(first->mfg->TextMatrix(0, 1), QStringLiteral("two"));

        // Closed by the user, it is made again on the next run.
        first->parentWidget()->close();
        QTRY_VERIFY(first.isNull());
        QVERIFY(runToEnd(editor));
        QVERIFY(editor->ResultWindow);
        QVERIFY(allAnswered(f.resultWindows()));
        QCOMPARE(f.resultWindows().size(), 1);
    }

    void multiWindowAndSplit()
    {
        connect(QStringLiteral("sqlite"));
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), QStringLiteral("SELECT 1 AS one"));
        editor->SplitWindow = true;
        QVERIFY(runToEnd(editor));
        QVERIFY(allAnswered(f.resultWindows()));
        const QSize inner = f.area->viewport()->size();
        QCOMPARE(editor->parentWidget()->geometry(), QRect(0, 0, inner.width(), inner.height() / 2));
        QCOMPARE(editor->ResultWindow->parentWidget()->geometry(),
                 QRect(0, inner.height() / 2, inner.width(), inner.height() / 2));

        editor->SplitWindow = false;
        editor->MultiWindow = true;
        QVERIFY(runToEnd(editor));
        const auto windows = f.resultWindows();
        QCOMPARE(windows.size(), 2);
        QVERIFY(allAnswered(windows));
        int minimised = 0;
        for (frmHirarchy *w : windows)
            minimised += w->parentWidget()->isMinimized() ? 1 : 0;
        QCOMPARE(minimised, 0); // a result puts its window back to the normal state
    }

    void alteringAsksOnce_data()
    {
        qwtest::addBackendRows();
    }

    void alteringAsksOnce()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        connect(backend);
        const QString t = makeTable();
        Frame f;
        const QString text = QStringLiteral("SELECT * FROM %1\r\n\r\nUPDATE %1 SET v = 'x' WHERE id = 1").arg(t);
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), text);
        editor->txtSQL->SetSelStart(0);
        editor->txtSQL->SetSelLength(text.size());
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbNo);
            pressF5(editor->txtSQL);
            QCOMPARE(script.prompts().size(), 1);
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v = 'x'").arg(t)), 0);
        QVERIFY(f.resultWindows().isEmpty());
        QVERIFY(!f.eb->Group(QStringLiteral("LOG")));

        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes);
            QVERIFY(runToEnd(editor));
            QCOMPARE(script.prompts().size(), 1);
            QCOMPARE(script.prompts().first().text,
                     QStringLiteral("This SQL statement(s) may alter the data or structure of the database. Are you "
                                    "sure you want to continue?"));
            QCOMPARE(script.prompts().first().title, QStringLiteral("SQL"));
            QCOMPARE(script.prompts().first().buttons, int(rt::vbYesNo | rt::vbExclamation));
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v = 'x'").arg(t)), 1);
        QCOMPARE(f.resultWindows().size(), 1); // the SELECT went to a window
        QVERIFY(allAnswered(f.resultWindows()));
    }

    void affectedRowsLog_data() { alteringAsksOnce_data(); }

    void affectedRowsLog()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        connect(backend);
        const QString t = makeTable();
        Frame f;
        const QString one = QStringLiteral("DELETE FROM %1 WHERE id = 1").arg(t);
        const QString three = QStringLiteral("UPDATE %1 SET v = 'changed value' WHERE id > 0 OR id IS NULL").arg(t);
        const QString bad = QStringLiteral("DELETE FROM no_such_table_%1").arg(t);
        frmSQL *editor =
            f.openEditor(QStringLiteral("Sample"), one + QStringLiteral("\r\n\r\n") + three + QStringLiteral("\r\n\r\n") + bad);
        editor->txtSQL->SetSelStart(0);
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
        const int beeps = rt::BeepCount();
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        QVERIFY(!runToEnd(editor)); // the bad statement fails the run
        const QStringList log = f.logLines();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(0), one.left(25) + QStringLiteral("... 1 record have been affected"));
        QCOMPARE(log.at(1), three.left(25) + QStringLiteral("... 2 records have been affected"));
        QVERIFY2(log.at(2).startsWith(QStringLiteral("Error: ")) && log.at(2).contains(QStringLiteral("no_such_table")),
                 qPrintable(log.at(2)));
        QCOMPARE(rt::BeepCount(), beeps + 3);
        QVERIFY(f.resultWindows().isEmpty());
    }

    void shortStatementLogLine()
    {
        connect(QStringLiteral("sqlite"));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE s (x INTEGER)"));
        modMain::gConn->Execute(QStringLiteral("INSERT INTO s VALUES (1)"));
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), QStringLiteral("DELETE FROM s"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        QVERIFY(runToEnd(editor));
        QCOMPARE(f.logLines(), QStringList{QStringLiteral("DELETE FROM s 1 record have been affected")});
    }

    // The log is drawn in the side bar's colours, and a line too long for
    // the bar shows whole as its tip.
    void logTakesTheSkinAndTips()
    {
        modSkin::SetSkin(0);
        connect(QStringLiteral("sqlite"));
        const QString t = makeTable();
        Frame f;
        f.eb->setGeometry(0, 0, 160, 400);
        f.eb->raise();
        const QString statement = QStringLiteral("UPDATE %1 SET v = 'a rather long value' WHERE id > 1").arg(t);
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), statement);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        QVERIFY(runToEnd(editor));
        ctl::ExplorerBarGroup *log = f.eb->Group(QStringLiteral("LOG"));
        QVERIFY(log);
        QCOMPARE(log->Title(), QStringLiteral("Log"));
        ctl::ExplorerBarLines *lines = log->Lines();
        QVERIFY(lines);
        QTRY_VERIFY(lines->isVisible() && lines->height() > 0);
        // Some of the text's pixels are the skin's bar text colour.
        const QImage shot = lines->grab().toImage();
        const QColor text = modSkin::SkinColor(13);
        bool found = false;
        for (int y = 0; y < shot.height() && !found; ++y)
            for (int x = 0; x < shot.width() && !found; ++x) {
                const QColor c = shot.pixelColor(x, y);
                found = qAbs(c.red() - text.red()) + qAbs(c.green() - text.green()) + qAbs(c.blue() - text.blue()) < 40;
            }
        QVERIFY(found);
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 2), lines->mapToGlobal(QPoint(5, 2)));
        QCoreApplication::sendEvent(lines, &tip);
        QTRY_COMPARE(QToolTip::text(), statement.left(25) + QStringLiteral("... 2 records have been affected"));
    }

    void badSelectStaysInItsWindow_data() { alteringAsksOnce_data(); }

    void badSelectStaysInItsWindow()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        connect(backend);
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), QStringLiteral("SELECT * FROM missing_table_x"));
        QVERIFY(runToEnd(editor));
        QVERIFY(allAnswered(f.resultWindows()));
        frmHirarchy *w = editor->ResultWindow;
        QVERIFY(w);
        const QString last = w->mfgMessge->TextMatrix(w->mfgMessge->Rows() - 1, 3);
        QVERIFY2(last.startsWith(QStringLiteral("Error: ")) && last.contains(QStringLiteral("missing_table_x")),
                 qPrintable(last));
        QCOMPARE(w->windowTitle(), QStringLiteral("SQL Result: Sample"));
    }

    void f5InTheResultWindowRunsAgain()
    {
        connect(QStringLiteral("sqlite"));
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), QStringLiteral("SELECT COUNT(*) AS n FROM employees"));
        QVERIFY(runToEnd(editor));
        QVERIFY(allAnswered(f.resultWindows()));
        frmHirarchy *w = editor->ResultWindow;
        QCOMPARE(w->CallerSQLForm.data(), editor);
        editor->txtSQL->SetText(QStringLiteral("SELECT 42 AS answer"));
        // The result window active, the editor has locked its Run button:
        // the editor's own Run does nothing, F5 in the result window runs.
        auto *resultSub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        f.area->setActiveSubWindow(resultSub);
        QVERIFY(f.cb->Button(QStringLiteral("SQLRun"))->Locked());
        const QString count = w->mfg->TextMatrix(1, 1);
        QVERIFY(editor->RunSQL());
        QVERIFY(w->windowTitle() != QLatin1String("Loading Results..."));
        QTest::qWait(300);
        QCOMPARE(w->mfg->TextMatrix(1, 1), count);
        pressF5(w->mfg);
        QVERIFY(allAnswered(f.resultWindows()));
        QTRY_COMPARE(w->mfg->TextMatrix(1, 1), QStringLiteral("42"));
    }

    void transactionRollsBack_data() { alteringAsksOnce_data(); }

    void transactionRollsBack()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        connect(backend);
        const QString t = makeTable();
        Frame f;
        frmSQL *editor = f.openEditor(
            QStringLiteral("Sample"),
            QStringLiteral("DELETE FROM %1\r\n\r\nUPDATE no_such_%1 SET a = 1\r\n\r\nINSERT INTO %1 VALUES (9, 'late')")
                .arg(t));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        QVERIFY(!runToEnd(editor, true));
        QCOMPARE(script.prompts().size(), 2);
        QVERIFY(script.prompts().at(1).text.endsWith(QStringLiteral("\r\nWill now atempt to rollback.")));
        QCOMPARE(script.prompts().at(1).title, QStringLiteral("Error"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 3);
    }

    // What the user typed inside quotes reaches the database unchanged. The
    // altering words there ask (the question errs on asking), yet a
    // statement whose code only reads still shows its rows.
    void quotedTextIsKeptAsTyped()
    {
        connect(QStringLiteral("sqlite"));
        const QString t = makeTable();
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"),
                                      QStringLiteral("INSERT INTO %1 VALUES (7,  'Lemon    Drop')").arg(t));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes);
            QVERIFY(runToEnd(editor));
            QCOMPARE(script.prompts().size(), 1);
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v = 'Lemon    Drop'").arg(t)), 1);

        editor->txtSQL->SetText(QStringLiteral("SELECT id FROM %1 WHERE v = 'Lemon    Drop' -- update later").arg(t));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes);
            QVERIFY(runToEnd(editor));
            QCOMPARE(script.prompts().size(), 1);
        }
        QVERIFY(editor->ResultWindow);
        QVERIFY(allAnswered(f.resultWindows()));
        QCOMPARE(editor->ResultWindow->mfg->Rows(), 2);
        QCOMPARE(editor->ResultWindow->mfg->TextMatrix(1, 1), QStringLiteral("7"));
    }

    // Only blanks make a blank line: a line holding a Tab stays in its block.
    void tabLineIsText()
    {
        connect(QStringLiteral("sqlite"));
        Frame f;
        frmSQL *editor =
            f.openEditor(QStringLiteral("Sample"), QStringLiteral("SELECT 1\r\n\t\r\nAS a\r\n\r\nSELECT 2 AS b"));
        editor->txtSQL->SetSelStart(0);
        QVERIFY(runToEnd(editor));
        QVERIFY(allAnswered(f.resultWindows()));
        QCOMPARE(f.resultWindows().size(), 1);
        QCOMPARE(editor->ResultWindow->mfg->TextMatrix(0, 1), QStringLiteral("a"));
    }

    // A run does not hand the keyboard to the result windows it opens: the
    // editor stays the active window, so its log keeps every line.
    void editorKeepsTheFocusWhileItRuns()
    {
        connect(QStringLiteral("sqlite"));
        const QString t = makeTable();
        Frame f;
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"),
                                      QStringLiteral("INSERT INTO %1 VALUES (4, 'a')\r\n\r\nSELECT * FROM %1\r\n\r\n"
                                                     "INSERT INTO %1 VALUES (5, 'b')")
                                          .arg(t));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->txtSQL));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
        pressF5(QApplication::focusWidget());
        QTRY_VERIFY(!editor->Running());
        QCOMPARE(f.resultWindows().size(), 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->txtSQL));
        QCOMPARE(f.area->activeSubWindow(), editor->parentWidget());
        QCOMPARE(f.logLines().size(), 2);
        QVERIFY(allAnswered(f.resultWindows()));
    }

    // A long script logs every statement, in order, in one widget of the
    // side bar, whatever its length.
    void longScriptLog()
    {
        connect(QStringLiteral("sqlite"));
        // A temporary table: the log is what is tested, not the disk.
        modMain::gConn->Execute(QStringLiteral("CREATE TEMP TABLE lg (id INTEGER)"));
        constexpr int kStatements = 400;
        QStringList statements;
        for (int i = 0; i < kStatements; ++i)
            statements << QStringLiteral("INSERT INTO lg VALUES(%1)").arg(i);
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), statements.join(QStringLiteral("\r\n\r\n")));
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        QVERIFY(runToEnd(editor));
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM lg")), kStatements);
        const QStringList log = f.logLines();
        QCOMPARE(log.size(), kStatements);
        for (int i = 0; i < kStatements; ++i) {
            const QString &statement = statements.at(i);
            const QString shown = statement.size() > 25 ? statement.left(25) + QStringLiteral("...") : statement;
            QCOMPARE(log.at(i), shown + QStringLiteral(" 1 record have been affected"));
        }
        ctl::ExplorerBarGroup *group = f.eb->Group(QStringLiteral("LOG"));
        QVERIFY(group->findChildren<QWidget *>().size() < 10);
        QVERIFY(group->isVisible());
    }

    // A long script keeps the order of its statements and their log lines
    // around a result window and a failure: a plain run goes on after the
    // failing statement, a transaction stops there and rolls back.
    void longScriptStopsWhereItFails_data() { closingStopsALongRun_data(); }
    void longScriptStopsWhereItFails()
    {
        QFETCH(bool, transaction);
        connect(QStringLiteral("sqlite"));
        const QString t = makeTable();
        constexpr int kStatements = 3000;
        constexpr int kSelect = 1500;
        constexpr int kFailing = 2000;
        QStringList statements;
        for (int i = 0; i < kStatements; ++i)
            statements << QStringLiteral("INSERT INTO %1 VALUES (%2, 'r')").arg(t).arg(i + 10);
        statements[kSelect] = QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(t);
        statements[kFailing] = QStringLiteral("INSERT INTO no_such_%1 VALUES (1)").arg(t);
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), statements.join(QStringLiteral("\r\n\r\n")));
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
        const int beeps = rt::BeepCount();
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        QVERIFY(!runToEnd(editor, transaction));

        // Lines for the statements that change data, in order, up to the
        // failure or past it.
        const int logged = transaction ? kFailing : kStatements - 1;
        const QStringList log = f.logLines();
        QCOMPARE(log.size(), logged);
        for (int i = 0, line = 0; i < kStatements && line < logged; ++i) {
            if (i == kSelect)
                continue;
            if (i == kFailing) {
                QVERIFY2(log.at(line).startsWith(QStringLiteral("Error: ")), qPrintable(log.at(line)));
            } else {
                QCOMPARE(log.at(line), statements.at(i).left(25) + QStringLiteral("... 1 record have been affected"));
            }
            ++line;
        }
        QCOMPARE(script.prompts().size(), transaction ? 2 : 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), transaction ? 3 : 3 + kStatements - 2);

        // The SELECT ran after the statements before it and before those after it.
        const auto windows = f.resultWindows();
        QCOMPARE(windows.size(), 1);
        QVERIFY(allAnswered(windows));
        QCOMPARE(windows.first()->mfg->TextMatrix(1, 1), QString::number(3 + kSelect));
        // A beep for each statement that changed data, and the result window's own.
        QCOMPARE(rt::BeepCount(), beeps + logged + 1);
    }

    // A text of over a million characters is split and looked through while
    // the window keeps turning: F5 returns before the question, which comes
    // once, and the run goes on as any other; No runs nothing, and closing
    // the editor meanwhile ends the run before its first statement.
    void longTextIsReadWhileTheWindowTurns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("yes") << QStringLiteral("yes");
        QTest::newRow("no") << QStringLiteral("no");
        QTest::newRow("closed meanwhile") << QStringLiteral("closed");
    }
    void longTextIsReadWhileTheWindowTurns()
    {
        QFETCH(QString, how);
        connect(QStringLiteral("sqlite"));
        // A temporary table: the text's length is what is tested, not the disk.
        modMain::gConn->Execute(QStringLiteral("CREATE TEMP TABLE lt (id INTEGER, v VARCHAR(200))"));
        constexpr int kStatements = 8000;
        const QString padding(120, QLatin1Char('x'));
        QStringList statements;
        for (int i = 0; i < kStatements; ++i)
            statements << QStringLiteral("INSERT INTO lt VALUES (%1, '%2')").arg(i).arg(padding);
        const QString text = statements.join(QStringLiteral("\r\n\r\n"));
        QVERIFY(text.size() > 1000000);
        Frame f;
        QPointer<frmSQL> editor = f.openEditor(QStringLiteral("Sample"), text);
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
        rt::DialogScript script;
        script.answerMsgBox(how == QLatin1String("no") ? rt::vbNo : rt::vbYes);
        QSignalSpy finished(editor.data(), &frmSQL::RunFinished);
        QVERIFY(editor->RunSQL());
        QVERIFY(editor->Running());
        QVERIFY(script.prompts().isEmpty()); // the text is still being read
        if (how == QLatin1String("closed")) {
            editor->parentWidget()->close();
            QTRY_VERIFY(editor.isNull());
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toBool(), false);
            QTest::qWait(200);
            QVERIFY(script.prompts().isEmpty());
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM lt")), 0);
            return;
        }
        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(script.prompts().size(), 1);
        const bool yes = how == QLatin1String("yes");
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM lt")), yes ? kStatements : 0);
        QCOMPARE(f.logLines().size(), yes ? kStatements : 0);
        if (yes)
            QCOMPARE(f.logLines().last(), statements.last().left(25) + QStringLiteral("... 1 record have been affected"));
        else
            QVERIFY(!f.eb->Group(QStringLiteral("LOG")));
    }

    // While a run holds a transaction on the connection, another editor's run
    // on it is refused with a message, and a transaction is refused while
    // another run goes on: neither may share the other's rollback. Two runs
    // without a transaction share the connection.
    void aTransactionHoldsItsConnection_data()
    {
        QTest::addColumn<bool>("firstInTransaction");
        QTest::addColumn<bool>("secondInTransaction");
        QTest::addColumn<bool>("refused");
        QTest::newRow("transaction, then a plain run") << true << false << true;
        QTest::newRow("transaction, then a transaction") << true << true << true;
        QTest::newRow("plain run, then a transaction") << false << true << true;
        QTest::newRow("two plain runs") << false << false << false;
    }
    void aTransactionHoldsItsConnection()
    {
        QFETCH(bool, firstInTransaction);
        QFETCH(bool, secondInTransaction);
        QFETCH(bool, refused);
        connect(QStringLiteral("sqlite"));
        const QString t = makeTable();
        const QStringList statements = slowInserts(t, 5000); // more than one slice takes
        Frame f;
        QPointer<frmSQL> first = f.openEditor(QStringLiteral("Sample"), statements.join(QStringLiteral("\r\n\r\n")));
        first->txtSQL->SetSelLength(first->txtSQL->TextLength());
        frmSQL *second = f.openEditor(QStringLiteral("Sample"), QStringLiteral("INSERT INTO %1 VALUES (-1, 'b')").arg(t));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes);
            QVERIFY(firstInTransaction ? first->RunSQL_Trans() : first->RunSQL());
            QVERIFY(first->Running());
        }
        rt::DialogScript script;
        script.answerMsgBox(refused ? rt::vbOK : rt::vbYes);
        QCOMPARE(runToEnd(second, secondInTransaction), !refused);
        QCOMPARE(script.prompts().size(), 1);
        if (refused) {
            QCOMPARE(script.prompts().first().text,
                     QStringLiteral("Another SQL window is still running statements on this connection, and a "
                                    "transaction would share them. Run this again when that run has finished."));
            QCOMPARE(script.prompts().first().title, QStringLiteral("SQL"));
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = -1").arg(t)), refused ? 0 : 1);
        QVERIFY(first->Running());
        first->parentWidget()->close(); // stops the first run; a transaction rolls back
        QTRY_VERIFY(first.isNull());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = -1").arg(t)), refused ? 0 : 1);
    }

    // Closing the editor during a long run stops it between two statements:
    // what ran stays stored, an unfinished transaction is rolled back, and
    // nothing runs after the window has gone.
    void closingStopsALongRun_data()
    {
        qwtest::addSwitchRows("transaction", "statement by statement", "in a transaction");
    }
    void closingStopsALongRun()
    {
        QFETCH(bool, transaction);
        connect(QStringLiteral("sqlite"));
        const QString t = makeTable();
        // More statements than one slice of the run can take.
        constexpr int kStatements = 5000;
        const QStringList statements = slowInserts(t, kStatements);
        Frame f;
        QPointer<frmSQL> editor = f.openEditor(QStringLiteral("Sample"), statements.join(QStringLiteral("\r\n\r\n")));
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        QSignalSpy finished(editor.data(), &frmSQL::RunFinished);
        QVERIFY(transaction ? editor->RunSQL_Trans() : editor->RunSQL());
        QVERIFY(editor->Running()); // the window is back in the user's hands
        // The first slice ran within the call, and its lines are logged.
        QVERIFY(f.logLines().size() > 0);

        editor->parentWidget()->close();
        QTRY_VERIFY(editor.isNull());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        const qint64 rows = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t));
        if (transaction) {
            QCOMPARE(rows, 3);
        } else {
            QVERIFY(rows > 3);
            QVERIFY(rows < 3 + kStatements);
        }
        QTest::qWait(100);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), rows);
    }

    // Keys typed while a long run goes on (within its calls to the server
    // and between its slices) all reach the editor once the run is over, in
    // the order they were typed, and none lands in the text while it runs.
    void keysTypedDuringARunArriveAfterIt()
    {
        connect(QStringLiteral("sqlite"));
        const QString t = makeTable();
        constexpr int kStatements = 5000;
        const QString text = slowInserts(t, kStatements).join(QStringLiteral("\r\n\r\n"));
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("Sample"), text);
        editor->txtSQL->setFocus();
        editor->txtSQL->SetSelStart(editor->txtSQL->TextLength());
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        QSignalSpy finished(editor, &frmSQL::RunFinished);

        const QString typed = QStringLiteral("typed while it ran, in order");
        int posted = 0;
        bool textChangedDuringRun = false;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, this, [&] {
            if (!editor->Running())
                return;
            if (editor->txtSQL->Text() != text)
                textChangedDuringRun = true;
            if (posted == typed.size())
                return;
            const QChar c = typed.at(posted++);
            const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : int(c.unicode());
            QCoreApplication::postEvent(editor->txtSQL, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, c));
            QCoreApplication::postEvent(editor->txtSQL, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, c));
        });
        typist.start(3);
        QVERIFY(editor->RunSQL_Trans());
        QVERIFY(editor->Running());
        QVERIFY(finished.wait(120000));
        typist.stop();
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(posted, typed.size()); // all of them were typed while it ran
        QVERIFY(!textChangedDuringRun);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 3 + kStatements);
        QTRY_COMPARE(editor->txtSQL->Text(), text + typed);
    }
};

QW_SERVER_TEST_MAIN(TestSqlEditor)
#include "tst_sqleditor.moc"
