#include "frame/ChildActivation.h"
#include "frame/IChildWindow.h"
#include "platform/runtime/Error.h"
#include "shell/mdiMother.h"
#include "tests/support/QwTest.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

using Flag = bool clsMenuSettings::*;

// A child window that hands over a given flag set and records every command
// and activation it receives, in one log shared by all children of a test.
class RecordingChild : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    RecordingChild(const QString &name, QList<Flag> flags, QStringList *log, bool handsOver = true)
        : m_log(log), m_handsOver(handsOver)
    {
        setObjectName(name);
        setWindowTitle(name);
        for (Flag flag : flags)
            (*m_settings).*flag = true;
    }
    MenuSettingsPtr settings() const { return m_settings; }
    // Commands named here raise a run-time error after recording.
    QStringList failing;

    MenuSettingsPtr MenuSettings() override { return m_handsOver ? m_settings : nullptr; }
    void Form_Activate() override { record(QStringLiteral("Activate")); }
    void Form_Deactivate() override { record(QStringLiteral("Deactivate")); }
    void mnuSave() override { record(QStringLiteral("mnuSave ") + mdiMother::Instance()->StatusText()); }
    void mnuFind() override { record(QStringLiteral("mnuFind")); }
    void mnuUndo() override { record(QStringLiteral("mnuUndo")); }
    void mnuPrint() override { record(QStringLiteral("mnuPrint")); }
    void ChangeChartType(long ChartType) override { record(QStringLiteral("ChangeChartType %1").arg(ChartType)); }
    void Parse(int &intType) override { record(QStringLiteral("Parse %1").arg(intType)); }

private:
    void record(const QString &what)
    {
        const QString command = what.section(QLatin1Char(' '), 0, 0);
        *m_log << objectName() + QLatin1Char(' ') + what;
        if (failing.contains(command))
            throw rt::Error(5, QStringLiteral("Invalid procedure call or argument"));
    }
    QStringList *m_log;
    bool m_handsOver;
    MenuSettingsPtr m_settings = std::make_shared<clsMenuSettings>();
};

// The items whose enabled state follows the flags.
const QStringList kObserved{
    "mnuOpen", "mnuSave", "mnuPrint", "mnuFileSnapshot", "mnuCopy", "mnuCut", "mnuPaste", "mnuUndo",
    "mnuSelectAll", "mnuFind", "mnuReplace", "mnuNewChart", "mnuChartType", "mnuChartTitle", "mnuChartFootNote"};

void dropDown(mdiMother &main, const char *menu)
{
    emit main.Menu(QString::fromLatin1(menu))->aboutToShow();
}

QStringList enabledAfterDropDowns(mdiMother &main)
{
    for (const char *menu : {"mnuFile", "mnuEdit", "mnuChartMain"})
        dropDown(main, menu);
    QStringList enabled;
    for (const QString &name : kObserved)
        if (main.MenuItem(name)->isEnabled())
            enabled << name;
    return enabled;
}

QMdiSubWindow *addChild(mdiMother &main, QWidget *child)
{
    QMdiSubWindow *sub = main.mdiArea()->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    main.mdiArea()->setActiveSubWindow(sub);
    return sub;
}

// Messages printed while a test step runs.
QStringList &printed()
{
    static QStringList messages;
    return messages;
}
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    printed() << message;
}

} // namespace

class TestMenuState : public QObject {
    Q_OBJECT
private slots:
    void noChildEverActive()
    {
        mdiMother main;
        QCOMPARE(enabledAfterDropDowns(main), QStringList{"mnuPrint"});
        QVERIFY(main.MS());
    }

    void flagsOfEachKindOfChild_data()
    {
        QTest::addColumn<QList<Flag>>("flags");
        QTest::addColumn<QStringList>("enabled");
        using M = clsMenuSettings;
        QTest::newRow("text") << QList<Flag>{&M::blnCanPrint, &M::blnCanSave, &M::blnFind, &M::blnCopy, &M::blnCut,
                                             &M::blnPaste, &M::blnReplace, &M::blnSelectAll}
                              << QStringList{"mnuSave", "mnuPrint", "mnuCopy", "mnuCut", "mnuPaste", "mnuSelectAll",
                                             "mnuFind", "mnuReplace"};
        QTest::newRow("list grid") << QList<Flag>{&M::blnCopy, &M::blnCanSave} << QStringList{"mnuSave", "mnuCopy"};
        QTest::newRow("sql editor") << QList<Flag>{&M::blnCanOpen, &M::blnCanSave, &M::blnCanPrint, &M::blnSelectAll,
                                                   &M::blnFind, &M::blnCopy, &M::blnCut, &M::blnPaste, &M::blnUndo,
                                                   &M::blnReplace}
                                    << QStringList{"mnuOpen", "mnuSave", "mnuPrint", "mnuCopy", "mnuCut", "mnuPaste",
                                                   "mnuUndo", "mnuSelectAll", "mnuFind", "mnuReplace"};
        QTest::newRow("result") << QList<Flag>{&M::blnCopy, &M::blnFind, &M::blnCanSave, &M::blnCanCreateChart,
                                               &M::blnCanPrint}
                                << QStringList{"mnuSave", "mnuPrint", "mnuCopy", "mnuFind", "mnuNewChart"};
        QTest::newRow("diagram") << QList<Flag>{&M::blnCanOpen, &M::blnSnapShot, &M::blnCanSave, &M::blnCopy,
                                                &M::blnCanPrint}
                                 << QStringList{"mnuOpen", "mnuSave", "mnuPrint", "mnuFileSnapshot", "mnuCopy"};
        QTest::newRow("chart") << QList<Flag>{&M::blnCanPrint, &M::blnCanSave, &M::blnCopy, &M::blnSnapShot,
                                              &M::blnCanChart}
                               << QStringList{"mnuSave", "mnuPrint", "mnuFileSnapshot", "mnuCopy", "mnuChartType",
                                              "mnuChartTitle", "mnuChartFootNote"};
        QTest::newRow("inline editor") << QList<Flag>{&M::blnCanCreateChart, &M::blnCanPrint, &M::blnCanSave,
                                                      &M::blnCopy, &M::blnEdit, &M::blnCut, &M::blnFind, &M::blnPaste,
                                                      &M::blnReplace}
                                       << QStringList{"mnuSave", "mnuPrint", "mnuCopy", "mnuCut", "mnuPaste",
                                                      "mnuFind", "mnuReplace", "mnuNewChart"};
        QTest::newRow("structure tree") << QList<Flag>{} << QStringList{};
    }

    void flagsOfEachKindOfChild()
    {
        QFETCH(QList<Flag>, flags);
        QFETCH(QStringList, enabled);
        mdiMother main;
        QStringList log;
        auto *child = new RecordingChild(QStringLiteral("child"), flags, &log);
        addChild(main, child);
        QCOMPARE(main.MS(), child->settings());
        QCOMPARE(enabledAfterDropDowns(main), enabled);
    }

    // The Edit items follow the child as soon as it is active, without the
    // menu being opened, so their shortcuts work in the first editor too.
    void editItemsFollowActivation()
    {
        mdiMother main;
        QStringList log;
        addChild(main, new RecordingChild(QStringLiteral("sql"), {&clsMenuSettings::blnUndo}, &log));
        QVERIFY(main.MenuItem(QStringLiteral("mnuUndo"))->isEnabled());
        addChild(main, new RecordingChild(QStringLiteral("grid"), {&clsMenuSettings::blnCopy}, &log));
        QVERIFY(!main.MenuItem(QStringLiteral("mnuUndo"))->isEnabled());
        QVERIFY(main.MenuItem(QStringLiteral("mnuCopy"))->isEnabled());
    }

    void closedChartStillOffersChartItems()
    {
        mdiMother main;
        QStringList log;
        auto *chart = new RecordingChild(QStringLiteral("chart"),
                                         {&clsMenuSettings::blnCanChart, &clsMenuSettings::blnSnapShot,
                                          &clsMenuSettings::blnCanPrint, &clsMenuSettings::blnCopy},
                                         &log);
        QMdiSubWindow *sub = addChild(main, chart);
        enabledAfterDropDowns(main);
        const QPointer<RecordingChild> gone(chart);
        sub->close();
        QTRY_VERIFY(!gone);
        // The flags outlive their window; Print keeps its last state.
        QVERIFY(main.MS()->blnCanChart);
        QCOMPARE(enabledAfterDropDowns(main), (QStringList{"mnuPrint", "mnuFileSnapshot", "mnuChartType",
                                                           "mnuChartTitle", "mnuChartFootNote"}));
        main.MenuItem(QStringLiteral("mnuChart3DBar"))->trigger();
        main.MenuItem(QStringLiteral("mnuChartTitle"))->trigger();
        QVERIFY(log.filter(QStringLiteral("Change")).isEmpty());
    }

    void popUpModeKeepsSaveAndOpenDisabled()
    {
        mdiMother main;
        QStringList log;
        addChild(main, new RecordingChild(QStringLiteral("sql"),
                                          {&clsMenuSettings::blnCanOpen, &clsMenuSettings::blnCanSave,
                                           &clsMenuSettings::blnCanPrint},
                                          &log));
        main.Menu(QStringLiteral("mnuFile"))->menuAction()->setData(QStringLiteral("P"));
        dropDown(main, "mnuFile");
        QVERIFY(!main.MenuItem(QStringLiteral("mnuSave"))->isEnabled());
        QVERIFY(!main.MenuItem(QStringLiteral("mnuOpen"))->isEnabled());
        QVERIFY(main.MenuItem(QStringLiteral("mnuPrint"))->isEnabled());
        QVERIFY(main.MenuItem(QStringLiteral("mnuDeleteConn"))->isVisible());
        main.Menu(QStringLiteral("mnuFile"))->menuAction()->setData(QString());
        dropDown(main, "mnuFile");
        QVERIFY(main.MenuItem(QStringLiteral("mnuSave"))->isEnabled());
        QVERIFY(!main.MenuItem(QStringLiteral("mnuDeleteConn"))->isVisible());
    }

    void tablesMenuNeedsATable()
    {
        mdiMother main;
        dropDown(main, "mnuDBTables");
        QVERIFY(!main.MenuItem(QStringLiteral("mnuAddTable"))->isEnabled());
        main.Menu(QStringLiteral("mnuDBTables"))->menuAction()->setData(QStringLiteral("Orders"));
        dropDown(main, "mnuDBTables");
        QVERIFY(main.MenuItem(QStringLiteral("mnuAddTable"))->isEnabled());
        QVERIFY(main.MenuItem(QStringLiteral("mnuEditTable"))->isEnabled());
        main.MenuItem(QStringLiteral("mnuGenerateASP"))->setData(QStringLiteral("SELECT 1"));
        dropDown(main, "mnuScripts");
        QVERIFY(main.MenuItem(QStringLiteral("mnuGenerateASP"))->data().toString().isEmpty());
    }

    void commandsReachTheActiveChildWithTheirArguments()
    {
        mdiMother main;
        QStringList log;
        // Replace is enabled by its flag; a disabled item sends nothing.
        addChild(main, new RecordingChild(QStringLiteral("c"), {&clsMenuSettings::blnReplace}, &log));
        for (const char *item : {"mnuChart3DBar", "mnuChart2DXY", "mnuReplace", "mnuExportFlatFile", "mnuStatsSave"})
            main.MenuItem(QString::fromLatin1(item))->trigger();
        QMenu *parse = main.Menu(QStringLiteral("mnuParseMenu"));
        QStringList offered;
        for (QAction *a : parse->actions())
            if (a->isVisible())
                offered << a->text();
        QCOMPARE(offered, (QStringList{"Parse (Parenthesis)", "Parse [Bracket]", "Parse 'Single Quote'",
                                       "Parse \"Double Quote\""}));
        parse->actions().at(3)->trigger();
        QCOMPARE(log, (QStringList{"c Activate", "c ChangeChartType 0", "c ChangeChartType 16", "c mnuFind",
                                   "c mnuSave Exporting...", "c mnuSave Saving...", "c Parse 3"}));
        QCOMPARE(main.StatusText(), QString());
        // A status text naming the user's file shows as written.
        const QString saving = QStringLiteral("Saving \"<b>totals</b>.csv\": 50%");
        main.SetStatusText(saving);
        QCOMPARE(qwtest::shownText(main.findChild<QLabel *>(QStringLiteral("SB_Panel1"))), saving);
    }

    // No child, a child without the protocol, a child without the member
    // and a member that fails: nothing happens, nothing is printed, and the
    // status text is reset.
    void missingOrFailingCommandsDoNothing()
    {
        mdiMother main;
        QStringList log;
        printed().clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        main.MenuItem(QStringLiteral("mnuSave"))->trigger();
        QCOMPARE(main.StatusText(), QString());

        auto *plain = new QWidget;
        addChild(main, plain);
        main.MenuItem(QStringLiteral("mnuSave"))->trigger();
        main.MenuItem(QStringLiteral("mnuOpen"))->trigger();
        QCOMPARE(main.StatusText(), QString());

        auto *failing = new RecordingChild(QStringLiteral("f"), {}, &log);
        failing->failing = QStringList{"mnuSave", "mnuPrint"};
        addChild(main, failing);
        main.MenuItem(QStringLiteral("mnuSave"))->trigger();
        main.MenuItem(QStringLiteral("mnuPrint"))->trigger();
        main.MenuItem(QStringLiteral("mnuCopy"))->trigger();
        qInstallMessageHandler(previous);
        QCOMPARE(log, (QStringList{"f Activate", "f mnuSave Saving...", "f mnuPrint"}));
        QCOMPARE(main.StatusText(), QString());
        QCOMPARE(printed(), QStringList());
    }

    // The previous child is deactivated before the next one is activated,
    // in both directions; a window that hands over nothing leaves MS as it was.
    void activationRunsInOnePlace()
    {
        mdiMother main;
        QStringList log;
        auto *a = new RecordingChild(QStringLiteral("a"), {&clsMenuSettings::blnCopy}, &log);
        auto *b = new RecordingChild(QStringLiteral("b"), {}, &log, false);
        QMdiSubWindow *subA = addChild(main, a);
        QMdiSubWindow *subB = addChild(main, b);
        QCOMPARE(main.MS(), a->settings());
        main.mdiArea()->setActiveSubWindow(subA);
        main.mdiArea()->setActiveSubWindow(subA);
        main.mdiArea()->setActiveSubWindow(subB);
        QCOMPARE(log, (QStringList{"a Activate", "a Deactivate", "b Activate", "b Deactivate", "a Activate",
                                   "a Deactivate", "b Activate"}));
    }

    // A window that shows another child and takes the activation back is
    // not deactivated on the way; if the other child keeps it, it is
    // activated once the hold ends.
    void activationsInsideAHoldAreNotDispatched()
    {
        mdiMother main;
        QStringList log;
        QMdiSubWindow *subA = addChild(main, new RecordingChild(QStringLiteral("a"), {}, &log));
        {
            ChildActivation::Hold hold(main.mdiArea());
            addChild(main, new RecordingChild(QStringLiteral("b"), {}, &log));
            main.mdiArea()->setActiveSubWindow(subA);
        }
        QCOMPARE(log, QStringList{"a Activate"});
        {
            ChildActivation::Hold hold(main.mdiArea());
            addChild(main, new RecordingChild(QStringLiteral("c"), {}, &log));
        }
        QCOMPARE(log, (QStringList{"a Activate", "a Deactivate", "c Activate"}));
    }

    void closingTheActiveChildDeactivatesItOnce()
    {
        mdiMother main;
        QStringList log;
        QMdiSubWindow *subA = addChild(main, new RecordingChild(QStringLiteral("a"), {}, &log));
        QMdiSubWindow *subB = addChild(main, new RecordingChild(QStringLiteral("b"), {}, &log));
        subB->close();
        QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 1);
        subA->close();
        QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);
        QCOMPARE(log, (QStringList{"a Activate", "a Deactivate", "b Activate", "b Deactivate", "a Activate",
                                   "a Deactivate"}));
    }

    void windowMenuListsAndArrangesTheWindows()
    {
        mdiMother main;
        main.resize(900, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QStringList log;
        QList<QMdiSubWindow *> subs;
        for (const char *name : {"one", "two", "three"}) {
            subs << addChild(main, new RecordingChild(QString::fromLatin1(name), {}, &log));
            subs.last()->resize(200, 150);
        }
        QMenu *window = main.Menu(QStringLiteral("mnuWindow"));
        emit window->aboutToShow();
        QStringList listed;
        QAction *first = nullptr;
        for (QAction *a : window->actions()) {
            if (a->isCheckable()) {
                listed << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
                first = first ? first : a;
            }
        }
        QCOMPARE(listed, (QStringList{"&1 one", "&2 two", "&3 three *"}));
        first->trigger();
        QCOMPARE(main.mdiArea()->currentSubWindow(), subs.first());
        emit window->aboutToShow();
        const auto actions = window->actions();
        QCOMPARE(std::count_if(actions.begin(), actions.end(), [](QAction *a) { return a->isCheckable(); }), 3);

        const QRect area = main.mdiArea()->viewport()->rect();
        main.MenuItem(QStringLiteral("mnuTileHorizantally"))->trigger();
        for (QMdiSubWindow *sub : subs) {
            QCOMPARE(sub->width(), area.width());
            QVERIFY(sub->height() <= area.height() / 3 + 1);
        }
        QCOMPARE(subs.at(0)->y(), 0);
        QVERIFY(subs.at(1)->y() >= subs.at(0)->geometry().bottom());
        main.MenuItem(QStringLiteral("mnuTileVertically"))->trigger();
        for (QMdiSubWindow *sub : subs) {
            QCOMPARE(sub->height(), area.height());
            QVERIFY(sub->width() <= area.width() / 3 + 1);
        }
        QVERIFY(subs.at(2)->x() >= subs.at(1)->geometry().right());

        subs.at(0)->showMinimized();
        subs.at(1)->showMinimized();
        subs.at(0)->move(300, 40);
        main.MenuItem(QStringLiteral("mnuArrangeIcons"))->trigger();
        QCOMPARE(subs.at(0)->geometry().bottom(), area.bottom());
        QCOMPARE(subs.at(0)->x(), 0);
        QCOMPARE(subs.at(1)->x(), subs.at(0)->width());
        QCOMPARE(subs.at(1)->y(), subs.at(0)->y());
    }
};

QW_TEST_MAIN(TestMenuState)
#include "tst_menustate.moc"
