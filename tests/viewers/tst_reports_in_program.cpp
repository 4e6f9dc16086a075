// The windows of results as the main window opens them: the result menu's
// Edit Data and Chart Results on a statement an editor ran, the Browse Data
// maker, the Chart menu's types, and the program kept open while the table
// editor keeps unsaved edits.

#include "editor/frmSQL.h"
#include "frame/WindowMakers.h"
#include "platform/controls/Chart.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ado/Connection.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Twips.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"
#include "viewers/DataGrid.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"
#include "viewers/frmHirarchy.h"
#include "viewers/frmInline.h"

#include <QMdiArea>
#include <QScopeGuard>
#include <QMdiSubWindow>
#include <QPushButton>

#include <csignal>

namespace {

// The bottom-most window of a kind in the main area.
template <typename T>
T *childOf(mdiMother &window)
{
    return shelltest::firstWindowOf<T>(window, QMdiArea::StackingOrder);
}

} // namespace

class TestReportsInProgram : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<mdiMother> m_main;

    // The result window of `sql` run from the editor with F5.
    frmHirarchy *run(const QString &sql)
    {
        m_main = shelltest::startConnected(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        if (!m_main)
            return nullptr;
        frmSQL *editor = childOf<frmSQL>(*m_main);
        if (!editor)
            return nullptr;
        editor->txtSQL->SetText(sql);
        QTest::keyClick(editor->txtSQL, Qt::Key_F5);
        QPointer<frmHirarchy> w = editor->ResultWindow;
        if (!QTest::qWaitFor([&] { return w && w->windowTitle().startsWith(QLatin1String("SQL Result")); }, 20000))
            return nullptr;
        return w;
    }

    // The window a click into it makes the active one.
    void activate(QWidget &w)
    {
        m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w.parentWidget()));
    }

    // A right click on the result grid, choosing an item of the pop-up.
    void choose(frmHirarchy &w, const QString &item)
    {
        activate(w);
        rt::DialogScript script;
        script.answerPopupMenu(item);
        const QRect cell = w.mfg->visualRect(w.mfg->model()->index(2, 2));
        QTest::mousePress(w.mfg->viewport(), Qt::RightButton, {}, cell.center());
        QTest::mouseRelease(w.mfg->viewport(), Qt::RightButton, {}, cell.center());
        QCOMPARE(script.prompts(rt::PromptKind::PopupMenu).size(), 1);
    }

private slots:
    void initTestCase() { ipc::UseRecordsetServer(); }
    void cleanup()
    {
        if (m_main) {
            for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
                if (auto *e = qobject_cast<frmInline *>(sub->widget()))
                    e->Recordset()->CancelBatch();
            rt::DialogScript script;
            for (int i = 0; i < 8; ++i)
                script.answerMsgBox(rt::vbNo);
            m_main.reset();
        }
    }

    // Edit Data opens the statement, as written over two lines, in a table
    // editor inside the main window; with its edits unsaved, Cancel in its
    // question keeps the program open; Save then lets it close.
    void editDataAndQuitting()
    {
        frmHirarchy *w = run(QStringLiteral("SELECT customer_id, city\r\nFROM customers WHERE customer_id < 4"));
        QVERIFY(w);
        // The log's pop-up offers Edit Data as well.
        {
            activate(*w);
            w->ts->setCurrentIndex(1);
            QTRY_VERIFY(w->mfgMessge->isVisible());
            rt::DialogScript script;
            script.answerPopupMenu(QString());
            const QPoint inLog = w->mfgMessge->viewport()->rect().center();
            QTest::mousePress(w->mfgMessge->viewport(), Qt::RightButton, {}, inLog);
            QTest::mouseRelease(w->mfgMessge->viewport(), Qt::RightButton, {}, inLog);
            QCOMPARE(script.prompts(rt::PromptKind::PopupMenu).size(), 1);
            QVERIFY(script.prompts(rt::PromptKind::PopupMenu).first().enabledItems.contains(QStringLiteral("mnuEditData")));
            w->ts->setCurrentIndex(0);
        }
        choose(*w, QStringLiteral("mnuEditData"));
        frmInline *editor = childOf<frmInline>(*m_main);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral(" Table"));
        QCOMPARE(editor->dg->tableModel()->rowCount(), 4);
        QVERIFY(editor->dg->isVisible());
        QCOMPARE(editor->size(), editor->sizeHint().boundedTo(m_main->mdiArea()->viewport()->size()
                                                              - (editor->parentWidget()->size() - editor->size())));
        QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), static_cast<QWidget *>(editor));
        editor->dg->tableModel()->setData(editor->dg->tableModel()->index(0, 1), QStringLiteral("Lyon"));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbCancel);
            QVERIFY(!m_main->close());
            QCOMPARE(script.prompts().first().title, QStringLiteral("Changes"));
        }
        QVERIFY(m_main->isVisible());
        QVERIFY(childOf<frmInline>(*m_main));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
            for (int i = 0; i < 4; ++i)
                script.answerMsgBox(rt::vbNo);
            QVERIFY(m_main->close());
        }
    }

    // Quitting asks every table editor with unsaved edits before any window
    // closes: Cancel in the second one leaves every window as it was, the
    // first one's edits too, though its answer was No.
    void cancelOnQuittingKeepsEveryWindow()
    {
        frmHirarchy *w = run(QStringLiteral("SELECT customer_id, city FROM customers WHERE customer_id < 4"));
        QVERIFY(w);
        QList<frmInline *> editors;
        for (int i = 0; i < 2; ++i) {
            choose(*w, QStringLiteral("mnuEditData"));
            auto *editor = qobject_cast<frmInline *>(m_main->mdiArea()->activeSubWindow()->widget());
            QVERIFY(editor && !editors.contains(editor));
            editor->dg->tableModel()->setData(editor->dg->tableModel()->index(i, 1), QStringLiteral("Edited %1").arg(i));
            editors << editor;
        }
        const QList<QMdiSubWindow *> before = m_main->mdiArea()->subWindowList();
        QCOMPARE(before.size(), 4);
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbNo).answerMsgBox(rt::vbCancel);
            QVERIFY(!m_main->close());
            QCOMPARE(script.pendingAnswers(), 0);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_main->mdiArea()->subWindowList(), before);
        for (QMdiSubWindow *sub : before)
            QVERIFY(sub->isVisible());
        for (int i = 0; i < 2; ++i) {
            QVERIFY(editors[i]->HasChanges());
            QCOMPARE(editors[i]->dg->tableModel()->cellText(i, 1), QStringLiteral("Edited %1").arg(i));
        }
        // Asked again, the answers hold: both give their edits up and all close.
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbNo).answerMsgBox(rt::vbNo);
            QVERIFY(m_main->close());
            QCOMPARE(script.pendingAnswers(), 0);
        }
    }

    // Browse Data opens a table in the editor through the window maker.
    void browseData()
    {
        QVERIFY(run(QStringLiteral("SELECT 1")));
        QVERIFY(frame::windowMakers().inlineEditor);
        frame::windowMakers().inlineEditor(QStringLiteral("customers"));
        frmInline *editor = childOf<frmInline>(*m_main);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("customers Table"));
        QCOMPARE(editor->dg->tableModel()->rowCount(), 501);
        QVERIFY(editor->dg->viewport()->height() > 100);
    }

    // The recordset server dies while the table editor holds unsaved edits:
    // a save that cannot open the connection again says why and keeps them;
    // once the server can start again, the next save writes them.
    void editsOutliveALostServer()
    {
        QVERIFY(run(QStringLiteral("SELECT 1")));
        frame::windowMakers().inlineEditor(QStringLiteral("customers"));
        frmInline *editor = childOf<frmInline>(*m_main);
        QVERIFY(editor);
        QAbstractItemModel *model = editor->dg->tableModel();
        const QString keyColumn = model->headerData(0, Qt::Horizontal).toString();
        const QString column = model->headerData(1, Qt::Horizontal).toString();
        const QString key = model->index(0, 0).data().toString();
        model->setData(model->index(0, 1), QStringLiteral("kept through the loss"));

        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        QCOMPARE(::kill(pid_t(ipc::ServerLink::instance().serverProcessId()), SIGKILL), 0);
        QVERIFY(QTest::qWaitFor([&] { return script.prompts().size() == 1; }, 10000));
        QVERIFY(script.prompts().first().text.contains(QLatin1String("connection to the database was lost")));

        const QString program = ipc::ServerLink::program();
        const auto restore = qScopeGuard([&] { ipc::ServerLink::setProgram(program); });
        ipc::ServerLink::setProgram(m_dir.filePath(QStringLiteral("no-server-here")));
        script.answerMsgBox(rt::vbOK);
        editor->mnuSave();
        QCOMPARE(script.prompts().size(), 2);
        QVERIFY2(script.prompts().last().text.startsWith(QStringLiteral("Faild to connect.\n")) &&
                     script.prompts().last().text.contains(QLatin1String("no-server-here")),
                 qPrintable(script.prompts().last().text));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("kept through the loss"));

        ipc::ServerLink::setProgram(program);
        script.answerMsgBox(rt::vbOK);
        editor->mnuSave();
        QCOMPARE(script.prompts().size(), 3);
        QCOMPARE(script.prompts().last().text, QStringLiteral("Changes to this table have been saved."));
        const ado::RecordsetPtr saved = modMain::gConn->Execute(
            QStringLiteral("SELECT %1 FROM customers WHERE %2 = %3").arg(column, keyColumn, key));
        QCOMPARE(saved->Fields().Item(0).Value().toString(), QStringLiteral("kept through the loss"));
    }

    // Chart Results, then the Chart menu's types reach the chart window.
    void chartResults()
    {
        frmHirarchy *w = run(QStringLiteral("SELECT city, COUNT(*) AS n FROM customers GROUP BY city"));
        QVERIFY(w);
        activate(*w);
        {
            rt::DialogScript script;
            script.answerPopupMenu(QStringLiteral("mnuChart")).answerModal([](QDialog &dialog) {
                auto &d = static_cast<frmChartSetup &>(dialog);
                d.lvFields->topLevelItem(0)->setSelected(true);
                d.cmdAddSeries->click();
                d.lvFields->topLevelItem(0)->setSelected(true);
                d.cmdAddData->click();
                d.cmdOK->click();
            });
            const QRect cell = w->mfg->visualRect(w->mfg->model()->index(2, 2));
            QTest::mousePress(w->mfg->viewport(), Qt::RightButton, {}, cell.center());
            QTest::mouseRelease(w->mfg->viewport(), Qt::RightButton, {}, cell.center());
        }
        frmChart *chart = childOf<frmChart>(*m_main);
        QVERIFY(chart);
        QCOMPARE(chart->windowTitle(), QStringLiteral("Chart - Quarrywell"));
        QCOMPARE(chart->Chart->ColumnCount(), 1);
        QVERIFY(chart->Chart->RowCount() > 3);
        m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(chart->parentWidget()));
        m_main->MenuItem(QStringLiteral("mnuChart2DPie"))->trigger();
        QCOMPARE(chart->Chart->ChartType(), 14L);
        m_main->MenuItem(QStringLiteral("mnuChart3DBar"))->trigger();
        QCOMPARE(chart->Chart->ChartType(), 0L);
    }
};

QW_TEST_MAIN(TestReportsInProgram)
#include "tst_reports_in_program.moc"
