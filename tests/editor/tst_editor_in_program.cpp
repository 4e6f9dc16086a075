// The editor inside the real main window: opened with the text saved for the
// connection when the connection opens, F5 through to a result window, and
// its text saved into the connection file at shut-down and back at the next
// start.

#include "editor/frmSQL.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Twips.h"
#include "shell/frmGetSelection.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"
#include "viewers/frmHirarchy.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QMdiSubWindow>

namespace {

frmSQL *editorOf(mdiMother &window)
{
    for (QMdiSubWindow *sub : window.mdiArea()->subWindowList())
        if (auto *e = qobject_cast<frmSQL *>(sub->widget()))
            return e;
    return nullptr;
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

private slots:
    void initTestCase()
    {
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));
        ipc::UseRecordsetServer();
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
            frmSQL *editor = editorOf(*window);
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
            frmSQL *editor = editorOf(*window);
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
        frmSQL *editor = editorOf(*window);
        QVERIFY(editor);
        editor->txtSQL->SetText(QStringLiteral("SELECT 'edited one'"));
        window->ConnectTo(shelltest::connectionItem(*window, QStringLiteral("Two")), QString());
        QCOMPARE(editorOf(*window), editor); // no second editor
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("SELECT 'two'"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("SQL Analyzer: [One]"));
        QCOMPARE(modMain::gConns().Item(QStringLiteral("One"))->SQL, QStringLiteral("SELECT 'edited one'"));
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
        frmSQL *editor = editorOf(*window);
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

QW_TEST_MAIN(TestEditorInProgram)
#include "tst_editor_in_program.moc"
