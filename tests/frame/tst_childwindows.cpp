#include "editor/frmCode.h"
#include "editor/frmSQL.h"
#include "editor/frmScriptMask.h"
#include "designer/frmDiagram.h"
#include "designer/frmLink.h"
#include "frame/ChildActivation.h"
#include "frame/IChildWindow.h"
#include "frame/modSkin.h"
#include "platform/controls/Animation.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "shell/SqlEditorHook.h"
#include "shell/frmAni.h"
#include "session_state/frmGetSelection.h"
#include "session_state/frmLogin.h"
#include "shell/frmNewConnection.h"
#include "shell/mdiMother.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"
#include "viewers/frmChart.h"
#include "viewers/frmGrid.h"
#include "viewers/frmHirarchy.h"
#include "viewers/frmInline.h"
#include "viewers/frmTextOutput.h"
#include "viewers/frmTree.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <type_traits>

namespace {

// The class that declares a member function.
template <typename M>
struct DeclaringClass;
template <typename C, typename R, typename... A>
struct DeclaringClass<R (C::*)(A...)> {
    using type = C;
};

// True when Window itself overrides the protocol member, so the command the
// main window sends reaches it (a misspelt name would not compile, a
// missing override would read false).
#define OVERRIDES(Window, member) std::is_same_v<typename DeclaringClass<decltype(&Window::member)>::type, Window>

// An editor that counts what reaches its Undo command.
class CountingEditor : public frmSQL {
public:
    int undos = 0;
    void mnuUndo() override { ++undos; }
};

QMdiSubWindow *show(mdiMother &main, QWidget *child)
{
    QMdiSubWindow *sub = main.mdiArea()->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    main.mdiArea()->setActiveSubWindow(sub);
    return sub;
}

// The main window as the program builds it, without a connection.
struct Main {
    mdiMother main;
    Main()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        modSkin::SetSkin(0);
        // A saved connection, so that no first-run help comes up.
        if (modMain::gConns().Count() == 0)
            modMain::gConns().Add(QStringLiteral("DSN=none"), QStringLiteral("One"));
        main.BuildExplorerBar();
        main.BuildCommandBar();
        modSkin::ApplySkin(&main);
        main.resize(1200, 900);
        main.show();
        main.activateWindow();
    }
    bool editorButtonsUnlocked() const
    {
        for (const char *key : {"SQLRun", "SQLTrans", "SQLRefresh"})
            if (main.cb->Button(QString::fromLatin1(key))->Locked())
                return false;
        return true;
    }
    bool editorButtonsLocked() const
    {
        for (const char *key : {"SQLRun", "SQLTrans", "SQLRefresh"})
            if (!main.cb->Button(QString::fromLatin1(key))->Locked())
                return false;
        return true;
    }
};

QColor pixel(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

} // namespace

class TestChildWindows : public QObject {
    Q_OBJECT
private slots:
    // Every command the main window sends by name reaches each window that
    // implements it: the whole protocol table, member by member.
    void protocolMembersExistOnTheirWindows()
    {
        struct Row {
            const char *member;
            QList<QPair<const char *, bool>> windows;
        };
#define ON(Window, member) qMakePair(#Window, OVERRIDES(Window, member))
        const Row table[] = {
            {"mnuSave",
             {ON(frmTextOutput, mnuSave), ON(frmGrid, mnuSave), ON(frmTree, mnuSave), ON(frmSQL, mnuSave),
              ON(frmHirarchy, mnuSave), ON(frmDiagram, mnuSave), ON(frmChart, mnuSave), ON(frmInline, mnuSave)}},
            {"mnuOpen", {ON(frmSQL, mnuOpen)}},
            {"mnuPrint",
             {ON(frmTextOutput, mnuPrint), ON(frmSQL, mnuPrint), ON(frmHirarchy, mnuPrint), ON(frmDiagram, mnuPrint),
              ON(frmChart, mnuPrint), ON(frmInline, mnuPrint)}},
            {"SnapShot", {ON(frmDiagram, SnapShot), ON(frmChart, SnapShot)}},
            {"mnuCopy",
             {ON(frmTextOutput, mnuCopy), ON(frmGrid, mnuCopy), ON(frmSQL, mnuCopy), ON(frmHirarchy, mnuCopy),
              ON(frmChart, mnuCopy), ON(frmInline, mnuCopy)}},
            {"mnuCut", {ON(frmTextOutput, mnuCut), ON(frmSQL, mnuCut), ON(frmInline, mnuCut)}},
            {"mnuPaste", {ON(frmTextOutput, mnuPaste), ON(frmSQL, mnuPaste), ON(frmInline, mnuPaste)}},
            {"mnuUndo", {ON(frmSQL, mnuUndo)}},
            {"mnuSelectAll", {ON(frmTextOutput, mnuSelectAll), ON(frmSQL, mnuSelectAll)}},
            {"mnuFind",
             {ON(frmTextOutput, mnuFind), ON(frmSQL, mnuFind), ON(frmHirarchy, mnuFind), ON(frmInline, mnuFind)}},
            {"mnuAddTable", {ON(frmDiagram, mnuAddTable)}},
            {"mnuChart", {ON(frmHirarchy, mnuChart), ON(frmInline, mnuChart)}},
            {"ChangeChartType", {ON(frmChart, ChangeChartType)}},
            {"ChangeTitle", {ON(frmChart, ChangeTitle)}},
            {"ChangeFootNote", {ON(frmChart, ChangeFootNote)}},
            {"result pop-up",
             {ON(frmHirarchy, mnuMax_Click), ON(frmHirarchy, mnuMin_Click), ON(frmHirarchy, mnuAvg_Click),
              ON(frmHirarchy, mnuSum_Click), ON(frmHirarchy, mnuClearLog), ON(frmHirarchy, mnuEditData)}},
            {"Parse", {ON(frmSQL, Parse)}},
            {"InsertString", {ON(frmSQL, InsertString)}},
            {"ToolBar", {ON(frmSQL, ToolBar), ON(frmDiagram, ToolBar)}},
            {"DynaMenuItemClick", {ON(frmSQL, DynaMenuItemClick)}},
            // The windows that take part in the refresh after a reconnection.
            {"SaveState, RefreshForm",
             {ON(frmSQL, SaveState), ON(frmSQL, RefreshForm), ON(frmTree, RefreshForm),
              ON(frmScriptMask, RefreshForm)}},
            // The windows that hand over their menu flags as they are activated.
            {"MenuSettings",
             {ON(frmTextOutput, MenuSettings), ON(frmGrid, MenuSettings), ON(frmSQL, MenuSettings),
              ON(frmHirarchy, MenuSettings), ON(frmDiagram, MenuSettings), ON(frmChart, MenuSettings),
              ON(frmInline, MenuSettings), ON(frmTree, MenuSettings), ON(frmScriptMask, MenuSettings),
              ON(frmCode, MenuSettings), ON(frmLink, MenuSettings)}},
            {"activation", {ON(frmSQL, Form_Activate), ON(frmSQL, Form_Deactivate)}},
        };
#undef ON
        for (const Row &row : table)
            for (const auto &[window, overridden] : row.windows)
                QVERIFY2(overridden, qPrintable(QStringLiteral("%1 on %2").arg(QLatin1String(row.member),
                                                                               QLatin1String(window))));
        // The check tells a member the window lacks.
        QVERIFY(!OVERRIDES(frmHirarchy, ToolBar));
        frmSQL editor;
        frmHirarchy result;
        QVERIFY(AsChildWindow(&editor));
        QVERIFY(AsChildWindow(&result));
    }

    // Two editors and a result window: whichever way the activation goes,
    // the editor's buttons are unlocked exactly while an editor is active,
    // and the menu flags are the active window's.
    void activationInBothDirections()
    {
        Main m;
        auto *a = qobject_cast<frmSQL *>(sqleditor::OpenEditor(m.main, QString()));
        QMdiSubWindow *subA = qobject_cast<QMdiSubWindow *>(a->parentWidget());
        QVERIFY(m.editorButtonsUnlocked());
        QCOMPARE(m.main.MS(), a->MenuSettings());
        QVERIFY(m.main.MenuItem(QStringLiteral("mnuUndo"))->isEnabled());

        auto *result = new frmHirarchy;
        QMdiSubWindow *subR = show(m.main, result);
        QVERIFY(m.editorButtonsLocked());
        QCOMPARE(m.main.MS(), result->MenuSettings());
        QVERIFY(!m.main.MenuItem(QStringLiteral("mnuUndo"))->isEnabled());
        QVERIFY(m.main.MenuItem(QStringLiteral("mnuCopy"))->isEnabled());

        auto *b = qobject_cast<frmSQL *>(sqleditor::OpenEditor(m.main, QString()));
        QMdiSubWindow *subB = qobject_cast<QMdiSubWindow *>(b->parentWidget());
        QVERIFY(m.editorButtonsUnlocked());

        // The editor that loses the active state takes its side-bar groups along.
        m.main.eb->AddGroup(QStringLiteral("DYNA"), QStringLiteral("History"));
        m.main.mdiArea()->setActiveSubWindow(subA);
        QVERIFY(m.editorButtonsUnlocked());
        QCOMPARE(m.main.MS(), a->MenuSettings());
        QTRY_VERIFY(!m.main.eb->Group(QStringLiteral("DYNA")));
        m.main.mdiArea()->setActiveSubWindow(subB);
        QVERIFY(m.editorButtonsUnlocked());
        m.main.mdiArea()->setActiveSubWindow(subR);
        QVERIFY(m.editorButtonsLocked());
        m.main.mdiArea()->setActiveSubWindow(subA);
        QVERIFY(m.editorButtonsUnlocked());
        m.main.CloseAllChildForms();
    }

    // The Edit menu's keys reach the menu, not the text box's own undo and
    // select-all.
    void editKeysReachTheMenu()
    {
        Main m;
        QVERIFY(QTest::qWaitForWindowActive(&m.main));
        auto *editor = new CountingEditor;
        editor->Form_Load();
        show(m.main, editor);
        editor->txtSQL->setFocus();
        QTRY_VERIFY(editor->txtSQL->hasFocus());
        QTest::keyClicks(editor->txtSQL, QStringLiteral("select"));
        QTest::keyClick(editor->txtSQL, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->undos, 1);
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select"));
        QTest::keyClick(editor->txtSQL, Qt::Key_Home);
        QTest::keyClick(editor->txtSQL, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor->txtSQL->SelStart(), 0LL);
        QCOMPARE(editor->txtSQL->SelLength(), 6LL);
        m.main.CloseAllChildForms();
    }

    // The dialogs: the form and a text box in the skin's colours.
    void dialogsTakeTheSkin_data()
    {
        QTest::addColumn<std::shared_ptr<QWidget>>("dialog");
        QTest::addColumn<QWidget *>("text");
        modSkin::SetSkin(0);
        auto *connection = new frmNewConnection;
        QTest::newRow("new connection") << std::shared_ptr<QWidget>(connection) << static_cast<QWidget *>(connection->txtName);
        auto *login = new frmLogin;
        QTest::newRow("login") << std::shared_ptr<QWidget>(login) << static_cast<QWidget *>(login->txtUserName);
        auto *ani = new frmAni(nullptr);
        QTest::newRow("status animation") << std::shared_ptr<QWidget>(ani) << static_cast<QWidget *>(ani->ani);
        auto *pick = new frmGetSelection;
        QTest::newRow("pick list") << std::shared_ptr<QWidget>(pick) << static_cast<QWidget *>(pick->txtCri);
    }

    void dialogsTakeTheSkin()
    {
        QFETCH(std::shared_ptr<QWidget>, dialog);
        QFETCH(QWidget *, text);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(pixel(dialog.get(), QPoint(1, 1)), modSkin::SkinColor(3));
        // A text box, or the animation on the form's colour.
        const bool animation = qobject_cast<ctl::Animation *>(text) != nullptr;
        const QPoint at = animation ? QPoint(1, 1) : text->rect().center();
        QCOMPARE(pixel(text, at), modSkin::SkinColor(animation ? 3 : 7));
    }

    // What a user sees of the skin on the built windows.
    void builtWindowsTakeTheSkin()
    {
        Main m;
        QVERIFY(QTest::qWaitForWindowExposed(&m.main));
        const auto skin = [](int index) { return modSkin::SkinColor(index); };
        auto *editor = qobject_cast<frmSQL *>(sqleditor::OpenEditor(m.main, QString()));
        auto *result = new frmHirarchy;
        show(m.main, result);
        m.main.mdiArea()->tileSubWindows();
        QApplication::processEvents();

        struct Sample {
            const char *what;
            QWidget *widget;
            QPoint at;
            int colour;
        };
        const QRect cell = result->mfg->visualRect(result->mfg->gridModel()->index(0, 0));
        const QList<Sample> samples{
            {"MDI background", m.main.mdiArea()->viewport(), QPoint(m.main.mdiArea()->viewport()->width() - 3, m.main.mdiArea()->viewport()->height() - 3), -1},
            {"editor text", editor->txtSQL->viewport(), QPoint(editor->txtSQL->viewport()->width() - 3, editor->txtSQL->viewport()->height() - 3), 7},
            {"editor tree", editor->tv->viewport(), QPoint(editor->tv->viewport()->width() - 3, editor->tv->viewport()->height() - 3), 5},
            {"result form", result, QPoint(result->width() - 2, result->ts->geometry().center().y()), 3},
            {"result cells", result->mfg->viewport(), cell.center(), 5},
            {"result grid outside the cells", result->mfg->viewport(), QPoint(result->mfg->viewport()->width() - 3, result->mfg->viewport()->height() - 3), 0},
            {"result fixed cells", result->mfg->horizontalHeader(), QPoint(result->mfg->horizontalHeader()->width() / 2, 3), 3},
        };
        for (const Sample &s : samples) {
            if (s.colour < 0)
                continue;
            QVERIFY2(s.widget->isVisible(), s.what);
            QCOMPARE(pixel(s.widget, s.at), skin(s.colour));
        }
        // Tiled, the MDI area shows no background; cascade leaves room.
        m.main.mdiArea()->cascadeSubWindows();
        for (QMdiSubWindow *sub : m.main.mdiArea()->subWindowList())
            sub->resize(200, 150);
        QApplication::processEvents();
        QCOMPARE(pixel(samples.first().widget, samples.first().at), skin(0));
        m.main.CloseAllChildForms();
    }
};

QW_TEST_MAIN(TestChildWindows)
#include "tst_childwindows.moc"
