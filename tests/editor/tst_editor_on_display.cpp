// The editor inside the main window on a real X display with a window
// manager: after every rewrite of its whole text (a brace run's steps, Undo
// after a paste, a file opened) the screen under the text shows what the
// editor holds, pixel for pixel; and Ctrl+F4 closes a child window as the
// desktop's keys reach it, where the platform's own close key is Ctrl+W.

#include "editor/frmSQL.h"
#include "platform/ado/OdbcSession.h"
#include "session_state/WaitNotice.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/RecordsetServer.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

namespace {

// How long the screen may take to show a rewrite: a few frames.
constexpr int kRepaintMs = 300;
// Pixels the caret may account for when it is drawn in one picture and not
// the other (a line of text high, two pixels wide).
constexpr int kCaretPixels = 80;

QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// What the X server shows under the box's text, against the box's own
// picture of its document now.
int screenAgainstDocument(ctl::RichTextBox *box)
{
    QWidget *view = box->viewport();
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const QImage shown = rgb(view->screen()->grabWindow(0, origin.x(), origin.y(), view->width(), view->height()).toImage());
    const QImage document = rgb(view->grab().toImage());
    return differingPixels(shown, document);
}

// Waits for the screen to catch up with the document; the pixels that
// still differ then.
int settledDifference(ctl::RichTextBox *box)
{
    int differing = screenAgainstDocument(box);
    QElapsedTimer waited;
    waited.start();
    while (differing > kCaretPixels && waited.elapsed() < kRepaintMs) {
        QTest::qWait(20);
        differing = screenAgainstDocument(box);
    }
    return differing;
}

} // namespace

class TestEditorOnDisplay : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<mdiMother> m_main;
    frmSQL *m_editor = nullptr;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("reads the pixels of an X display: runs through tests/support/on_display.sh");
        // A steady caret: both pictures draw it alike.
        QApplication::setCursorFlashTime(0);
    }

    void init()
    {
        m_main = shelltest::startConnected(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        QVERIFY(m_main);
        m_main->resize(1100, 800);
        m_main->activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(m_main.get()), "the main window did not become active within 5 s");
        m_editor = shelltest::firstWindowOf<frmSQL>(*m_main);
        QVERIFY(m_editor);
        m_editor->txtSQL->setFocus();
        qwtest::settle(m_main.get());
    }

    void cleanup()
    {
        m_main.reset();
        m_editor = nullptr;
    }

    // F10 shows the brace groups one after the other, each a new text in
    // italics; the screen shows every step and the plain text after the last.
    void braceRunStepsAreShown()
    {
        ctl::RichTextBox *box = m_editor->txtSQL;
        box->SetText(QStringLiteral("SELECT ) ( ( (x FROM t"));
        QVERIFY(settledDifference(box) <= kCaretPixels);
        QString step = box->TextRTF();
        QTest::keyClick(box, Qt::Key_F10);
        int steps = 0;
        QElapsedTimer running;
        running.start();
        // Each step stands for half a second or more: seen at its start.
        while (running.elapsed() < 10000) {
            QTest::qWait(5);
            const QString now = box->TextRTF();
            if (now == step)
                continue;
            step = now;
            ++steps;
            const int differing = settledDifference(box);
            QVERIFY2(differing <= kCaretPixels, qPrintable(QStringLiteral("step %1: %2 pixels").arg(steps).arg(differing)));
            if (!box->Locked())
                break; // the run is over, its text put back
        }
        QVERIFY2(steps >= 2, qPrintable(QString::number(steps)));
        QVERIFY(!box->Locked());
    }

    // Ctrl+F4 closes the active child window, whichever of its controls
    // has the focus; during a wait, it cancels the window's statement and
    // closes the window once the wait is over, as Ctrl+W does.
    void ctrlF4ClosesTheActiveWindow()
    {
        QPointer<QMdiSubWindow> other = m_main->mdiArea()->addSubWindow(new QLineEdit);
        other->show();
        m_main->mdiArea()->setActiveSubWindow(other);
        other->widget()->setFocus();
        QTRY_VERIFY(other->widget()->hasFocus());
        QTest::keyClick(m_main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY2(!other, "Ctrl+F4 left the window open");

        // Another connection holds the database's write lock: the editor's
        // statement waits for it.
        ado::OdbcSession holder;
        holder.open(modMain::gConn->ConnectionString());
        holder.execute(QStringLiteral("BEGIN EXCLUSIVE"), {}, nullptr);
        bool held = true;
        const auto release = [&] {
            if (held)
                holder.execute(QStringLiteral("ROLLBACK"), {}, nullptr);
            held = false;
        };
        const auto releaseAtEnd = qScopeGuard(release);
        // Should the wait not end at Ctrl+F4, the lock goes after a while.
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, this, release);
        safety.start(10000);
        QPointer<frmSQL> editor = m_editor;
        editor->txtSQL->SetText(QStringLiteral("DELETE FROM customers WHERE 1 = 0"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        bool pressed = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            modMain::WaitNotice *notice = modMain::WaitNotice::instance();
            if (pressed || !notice || !notice->isVisible())
                return;
            pressed = true;
            QTest::keyClick(m_main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        });
        poll.start(20);
        QTest::keyClick(editor->txtSQL, Qt::Key_F5);
        QVERIFY2(pressed, "the statement did not wait");
        QTRY_VERIFY2_WITH_TIMEOUT(!editor, "Ctrl+F4 during the wait left the editor open", 5000);
        QVERIFY2(safety.isActive(), "the wait ended only when the lock went");
    }

    // A paste taken back by Undo, and a file opened: each shows the text as
    // the editor holds it.
    void undoAndOpenAreShown()
    {
        ctl::RichTextBox *box = m_editor->txtSQL;
        box->SetText(QStringLiteral("SELECT 1 AS first FROM t"));
        box->SetSelStart(box->TextLength());
        QVERIFY(settledDifference(box) <= kCaretPixels);
        rt::ClipboardSetText(QStringLiteral("\r\nUNION SELECT 2 AS second FROM pasted_table"));
        m_main->MenuItem(QStringLiteral("mnuPaste"))->trigger();
        QVERIFY(box->Text().contains(QLatin1String("pasted_table")));
        QVERIFY(settledDifference(box) <= kCaretPixels);
        m_main->MenuItem(QStringLiteral("mnuUndo"))->trigger();
        QCOMPARE(box->Text(), QStringLiteral("SELECT 1 AS first FROM t"));
        QVERIFY2(settledDifference(box) <= kCaretPixels, "after Undo");

        const QString file = m_dir.filePath(QStringLiteral("opened.sql"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("SELECT opened_column\nFROM opened_table\nWHERE x = 'y'");
        out.close();
        rt::DialogScript script;
        script.answerOpen(file);
        m_main->MenuItem(QStringLiteral("mnuOpen"))->trigger();
        QVERIFY(box->Text().contains(QLatin1String("opened_table")));
        QVERIFY2(settledDifference(box) <= kCaretPixels, "after Open");
    }
};

QW_SERVER_TEST_MAIN(TestEditorOnDisplay)
#include "tst_editor_on_display.moc"
