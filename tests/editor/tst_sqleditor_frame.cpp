// The editor window's frame: its smallest size, the command-bar buttons it
// owns while active, the window-level keys and the command dispatcher.

#include "editor/frmSQL.h"
#include "platform/runtime/Twips.h"
#include "tests/editor/EditorFrame.h"
#include "tests/support/QwTest.h"

#include <QSignalSpy>
#include <QProgressBar>
#include <QTreeWidget>
#include <QLineEdit>

// Reaches the splitter so a test can say where the cursor is.
class frmSQLTestAccess {
public:
    static cSplitDDC &splitter(frmSQL &e) { return e.Splitter; }
};

namespace {

bool editorButtonsLocked(Frame &f)
{
    for (const char *key : {"SQLRun", "SQLTrans", "SQLMulti", "SQLSplit"})
        if (!f.cb->Button(QString::fromLatin1(key))->Locked())
            return false;
    return true;
}

bool editorButtonsUnlocked(Frame &f)
{
    for (const char *key : {"SQLRun", "SQLTrans", "SQLMulti", "SQLSplit"})
        if (f.cb->Button(QString::fromLatin1(key))->Locked())
            return false;
    return true;
}

} // namespace

class TestSqlEditorFrame : public QObject {
    Q_OBJECT
private slots:
    void smallestSize()
    {
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("X"), QString());
        QWidget *outer = editor->parentWidget();
        outer->resize(100, 80);
        QTRY_VERIFY(outer->width() >= rt::TwipsToPixelsX(7800));
        QVERIFY(outer->height() >= rt::TwipsToPixelsY(3000));
        // The text box fills the room right of the splitter bar.
        QCOMPARE(editor->txtSQL->x(), editor->picSplit->x() + editor->picSplit->width());
        QCOMPARE(editor->txtSQL->width(), editor->width() - editor->txtSQL->x());
        QCOMPARE(editor->tv->width(), editor->picSplit->x());
        QCOMPARE(editor->PB->y(), editor->tv->height() - editor->PB->height());

        const QRect before = editor->txtSQL->geometry();
        static_cast<QMdiSubWindow *>(outer)->showMinimized();
        QCoreApplication::processEvents();
        QCOMPARE(editor->txtSQL->geometry(), before); // a minimised window does no layout
    }

    // The window opens with its design client area, inside the MDI area; a
    // smaller area gets a smaller window that still fits.
    void opensAtItsDesignSize_data()
    {
        QTest::addColumn<QSize>("mainSize");
        QTest::newRow("room enough") << QSize(1200, 900);
        QTest::newRow("smaller area") << QSize(700, 420);
    }
    void opensAtItsDesignSize()
    {
        QFETCH(QSize, mainSize);
        Frame f;
        f.main.resize(mainSize);
        QCoreApplication::processEvents();
        frmSQL *editor = f.openEditor(QStringLiteral("X"), QString());
        QCoreApplication::processEvents();
        const QSize design(rt::TwipsToPixelsX(10665), rt::TwipsToPixelsY(7515));
        const QRect area = f.area->viewport()->rect();
        const QRect outer = editor->parentWidget()->geometry();
        QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(outer.x()).arg(outer.y())
                                                      .arg(outer.width()).arg(outer.height()).arg(area.width()).arg(area.height())));
        if (area.width() > design.width() + 40 && area.height() > design.height() + 60) {
            QCOMPARE(editor->size(), design);
        } else {
            QVERIFY(outer.width() == area.width() || outer.height() == area.height());
            QVERIFY(editor->width() <= design.width() && editor->height() <= design.height());
        }
        // The layout followed: the text box fills the room right of the bar.
        QCOMPARE(editor->txtSQL->width(), editor->width() - editor->txtSQL->x());
        QCOMPARE(editor->txtSQL->height(), editor->height());
    }

    // The editor keeps the keyboard in its text, also while a run opens
    // result windows.
    void keepsTheFocus()
    {
        Frame f;
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        frmSQL *editor = f.openEditor(QStringLiteral("X"), QStringLiteral("SELECT 1"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->txtSQL));
    }

    // After a Tab keystroke a focus move by Tab is held back once; a second
    // one, or a click elsewhere, moves the focus as usual.
    void tabKeepsTheFocusOnce()
    {
        Frame f;
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        frmSQL *editor = f.openEditor(QStringLiteral("X"), QStringLiteral("SELECT 1"));
        QTRY_VERIFY(editor->txtSQL->hasFocus());
        QTest::keyClick(editor->txtSQL, Qt::Key_Tab);
        editor->tv->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(editor->txtSQL->hasFocus());
        editor->tv->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(editor->tv->hasFocus());

        editor->txtSQL->setFocus();
        QTRY_VERIFY(editor->txtSQL->hasFocus());
        QTest::keyClick(editor->txtSQL, Qt::Key_Tab);
        editor->tv->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QVERIFY(editor->tv->hasFocus());
    }

    void splitterDragLaysOutAgain()
    {
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("X"), QString());
        static_cast<QMdiSubWindow *>(editor->parentWidget())->showMaximized();
        QCoreApplication::processEvents();
        const QPoint barCentre = editor->picSplit->rect().center();
        QPoint cursor = editor->picSplit->mapToGlobal(barCentre);
        frmSQLTestAccess::splitter(*editor).setCursorSource([&] { return cursor; });
        const int left = editor->picSplit->x();
        QTest::mousePress(editor->picSplit, Qt::LeftButton, {}, barCentre);
        cursor += QPoint(120, 0);
        // The splitter holds the mouse on the window while it drags.
        QTest::mouseMove(editor, editor->picSplit->pos() + barCentre + QPoint(120, 0));
        QTest::mouseRelease(editor, Qt::LeftButton, {}, editor->picSplit->pos() + barCentre + QPoint(120, 0));
        QVERIFY(editor->picSplit->x() > left + 60);
        QCOMPARE(editor->tv->width(), editor->picSplit->x());
        QCOMPARE(editor->txtSQL->x(), editor->picSplit->x() + editor->picSplit->width());
    }

    void activationOwnsTheButtons()
    {
        Frame f;
        f.cb->Button(QStringLiteral("SQLMulti"))->SetChecked(true);
        frmSQL *one = f.openEditor(QStringLiteral("One"), QString());
        QTRY_VERIFY(editorButtonsUnlocked(f));
        QCOMPARE(one->MultiWindow, true);
        QCOMPARE(one->SplitWindow, false);

        f.cb->Button(QStringLiteral("SQLSplit"))->SetChecked(true);
        frmSQL *two = f.openEditor(QStringLiteral("Two"), QString());
        QTRY_VERIFY(editorButtonsUnlocked(f));
        QCOMPARE(two->SplitWindow, true);
        QCOMPARE(one->SplitWindow, false);

        auto *other = new QWidget;
        f.area->addSubWindow(other)->show();
        f.area->setActiveSubWindow(static_cast<QMdiSubWindow *>(other->parentWidget()));
        QTRY_VERIFY(editorButtonsLocked(f));
    }

    // The window itself losing the focus takes the history group away; its
    // text box losing it to the side bar does not.
    void losingTheFocusRemovesTheHistory()
    {
        Frame f;
        auto *elsewhere = new QLineEdit(&f.main);
        elsewhere->show();
        frmSQL *editor = f.openEditor(QStringLiteral("One"), QString());
        f.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        f.eb->AddGroup(QStringLiteral("DYNA"), QStringLiteral("History Bar"));
        editor->txtSQL->setFocus();
        elsewhere->setFocus();
        QVERIFY(elsewhere->hasFocus());
        QVERIFY(f.eb->Group(QStringLiteral("DYNA")));
        // From the window on into its own text is no loss of focus.
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        editor->txtSQL->setFocus();
        QVERIFY(f.eb->Group(QStringLiteral("DYNA")));
        editor->setFocus();
        elsewhere->setFocus();
        QVERIFY(!f.eb->Group(QStringLiteral("DYNA")));
    }

    void keys()
    {
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("X"), QStringLiteral("select 1"));
        editor->txtSQL->setFocus();
        for (Qt::Key key : {Qt::Key_F8, Qt::Key_F9})
            QTest::keyClick(editor->txtSQL, key);
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select 1"));
        QVERIFY(f.resultWindows().isEmpty());

        editor->txtSQL->SetSelStart(8);
        // The window swallows the box's own Tab; the editor puts one Tab in itself.
        QTest::keyClick(editor->txtSQL, Qt::Key_Tab);
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select 1\t"));

        // In the tree, Tab moves the focus on as usual.
        editor->tv->setFocus();
        QTRY_VERIFY(editor->tv->hasFocus());
        QTest::keyClick(editor->tv, Qt::Key_Tab);
        QTRY_VERIFY(!editor->tv->hasFocus());
    }

    void dispatcher_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper case") << "SQLUCase" << "SELECT A FROM t";
        QTest::newRow("lower case") << "SQLLCase" << "select a FROM t";
        QTest::newRow("unknown command") << "SQLNothing" << "Select a FROM t";
    }

    void dispatcher()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("X"), QStringLiteral("Select a FROM t"));
        editor->txtSQL->SetSelStart(0);
        editor->txtSQL->SetSelLength(8);
        ctl::CommandBarButton *button = f.cb->AddButton(key, -1, key, ctl::CommandBarButton::Plain, {});
        editor->ToolBar(button);
        QCOMPARE(editor->txtSQL->Text(), expected);
        QCOMPARE(editor->cursor().shape(), Qt::ArrowCursor);
    }

    void multiAndSplitFollowTheirButtons()
    {
        Frame f;
        frmSQL *editor = f.openEditor(QStringLiteral("X"), QString());
        ctl::CommandBarButton *multi = f.cb->Button(QStringLiteral("SQLMulti"));
        multi->SetChecked(true);
        editor->ToolBar(multi);
        QCOMPARE(editor->MultiWindow, true);
        multi->SetChecked(false);
        editor->ToolBar(multi);
        QCOMPARE(editor->MultiWindow, false);
        ctl::CommandBarButton *split = f.cb->Button(QStringLiteral("SQLSplit"));
        split->SetChecked(true);
        editor->ToolBar(split);
        QCOMPARE(editor->SplitWindow, true);
    }
};

QW_TEST_MAIN(TestSqlEditorFrame)
#include "tst_sqleditor_frame.moc"
