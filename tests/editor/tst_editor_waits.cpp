// The editor in the real main window, on the real PostgreSQL server through
// the real `halyard`, while a statement waits for another session's lock:
// what the user's keys and clicks do meanwhile (held text, refused commands,
// closing that cancels), and that closing a window, or the program, stops
// the window's statement in the database at once.

#include "editor/frmSQL.h"
#include "platform/ado/OdbcSession.h"
#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/ServerLink.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Interaction.h"
#include "session_state/WaitInput.h"
#include "session_state/WaitNotice.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/FirstValue.h"
#include "viewers/frmHirarchy.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>

namespace {

using qwtest::firstValue;

constexpr char kTable[] = "editor_waits_row";
// How soon a statement must have stopped in the database once its window
// closed: well short of kSafetyMs and of the statements' own length, so that
// only a stop meets it, with room for a busy machine or a sanitizer build
// (a stop takes a tenth of a second when the machine is quiet).
constexpr int kStoppedWithinMs = 8000;
// How long the row stays locked at most, so that a test whose statement was
// not stopped ends (failing) instead of waiting for ever.
constexpr int kSafetyMs = 15000;

// Another session of the database, which holds the test's row locked.
struct LockedRow {
    ado::OdbcSession holder;
    // Sessions are watched from outside any transaction, whose view of them
    // would stand still.
    ado::OdbcSession watcher;
    bool held = false;
    QTimer safety;

    LockedRow()
    {
        const QString table = QString::fromLatin1(kTable);
        holder.open(qwtest::postgresConnectionString());
        watcher.open(qwtest::postgresConnectionString());
        holder.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table, {}, nullptr);
        holder.execute(QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, v text)").arg(table), {}, nullptr);
        holder.execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'before'), (2, 'other')").arg(table), {}, nullptr);
        holder.beginTrans();
        firstValue(holder, QStringLiteral("SELECT v FROM %1 WHERE id = 1 FOR UPDATE").arg(table));
        held = true;
        // Should the statement not be stopped, the lock goes after a while
        // and the statement goes through: the row then says so.
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [this] { release(); });
        safety.start(kSafetyMs);
    }
    ~LockedRow() { release(); }
    void release()
    {
        if (held)
            holder.rollbackTrans();
        held = false;
    }
    // The rows' values, in order.
    QString value()
    {
        return firstValue(holder, QStringLiteral("SELECT string_agg(v, ',' ORDER BY id) FROM %1")
                                      .arg(QString::fromLatin1(kTable)))
            .toString();
    }
    // What a session of the database does now: "<wait event type>:<state>",
    // empty once it has gone.
    QString activity(int backend)
    {
        return firstValue(watcher, QStringLiteral("SELECT coalesce(wait_event_type, '') || ':' || state FROM "
                                                 "pg_stat_activity WHERE pid = %1")
                                      .arg(backend))
            .toString();
    }
};

QString blockedUpdate()
{
    return QStringLiteral("UPDATE %1 SET v = 'after' WHERE id = 1").arg(QString::fromLatin1(kTable));
}

// Runs act once, as soon as the wait notice shows (inside the wait), with
// main the active window again: the offscreen platform activates every
// window it shows, the notice too, where a desktop leaves the notice
// inactive as it asks.
void duringTheWait(QWidget *main, std::function<void()> act)
{
    auto *poll = new QTimer(main);
    QObject::connect(poll, &QTimer::timeout, main, [main, poll, act] {
        modMain::WaitNotice *notice = modMain::WaitNotice::instance();
        if (!notice || !notice->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        main->activateWindow();
        if (!QTest::qWaitFor([main] { return QApplication::activeWindow() == main; }))
            QFAIL("the main window did not become active again");
        act();
    });
    poll->start(20);
}

} // namespace

class TestEditorWaits : public QObject {
    Q_OBJECT

    std::unique_ptr<mdiMother> m_window;
    QPointer<frmSQL> m_editor;
    int m_backend = 0;

    // The program, connected to the test server, its editor holding text
    // with the caret at its end, the main window active.
    bool start(const QString &text)
    {
        m_window = shelltest::startConnected(qwtest::postgresConnectionString());
        if (!m_window)
            return false;
        m_editor = shelltest::firstWindowOf<frmSQL>(*m_window);
        if (!m_editor)
            return false;
        m_backend = modMain::gConn->Execute(QStringLiteral("SELECT pg_backend_pid()"))->Fields().Item(0).Value().toInt();
        m_editor->txtSQL->SetText(text);
        m_editor->txtSQL->SetSelStart(text.size());
        m_editor->txtSQL->setFocus();
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }

    QWindow *screen() const { return m_window->windowHandle(); }

private slots:
    void cleanup()
    {
        m_window.reset();
    }

    // The wait notice quotes the statement that changes data. Text typed
    // during the wait is held and arrives in order where it was typed; F5
    // and Ctrl+S are refused with a beep and never run later. The Cancel
    // ends the run: the statements after the cancelled one never run.
    void keysDuringAWait()
    {
        QW_REQUIRE_POSTGRES();
        LockedRow row;
        const QString text = blockedUpdate() + QStringLiteral("\r\n\r\nSELECT 1 AS one\r\n\r\nUPDATE %1 SET v = "
                                                              "'second' WHERE id = 2")
                                                   .arg(QString::fromLatin1(kTable));
        QVERIFY(start(text));
        // The whole text runs, as selected.
        m_editor->txtSQL->SetSelStart(0);
        m_editor->txtSQL->SetSelLength(text.size());
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes); // the one question before the run
        int refusedBeeps = -1;
        duringTheWait(m_window.get(), [&] {
            // The notice names the statement that waits.
            const QString notice = modMain::WaitNotice::instance()->text();
            QVERIFY2(notice.contains(blockedUpdate()), qPrintable(notice));
            QTest::keyClick(screen(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(screen(), Qt::Key_X);
            const int before = rt::BeepCount();
            QTest::keyClick(screen(), Qt::Key_F5);
            QTest::keyClick(screen(), Qt::Key_S, Qt::ControlModifier);
            refusedBeeps = rt::BeepCount() - before;
            QTest::keyClick(screen(), Qt::Key_Return);
            QTest::keyClick(screen(), Qt::Key_Y);
            QCoreApplication::processEvents();
            QCOMPARE(m_editor->txtSQL->Text(), text); // nothing arrived yet
            QTest::mouseClick(modMain::WaitNotice::instance()->cancelButton(), Qt::LeftButton);
        });
        QSignalSpy finished(m_editor.data(), &frmSQL::RunFinished);
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QVERIFY(row.safety.isActive());
        QCOMPARE(refusedBeeps, 2);
        QTRY_COMPARE(m_editor->txtSQL->Text(), text + QStringLiteral("x\r\ny"));
        // Neither a second run nor a Save asked anything, nor ran.
        QTest::qWait(300);
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!m_editor->Running());
        QVERIFY(shelltest::windowsOf<frmHirarchy>(*m_window).isEmpty());
        row.release();
        QCOMPARE(row.value(), QStringLiteral("before,other"));
    }

    // Closing the window the wait came from, or the program, during the
    // wait stops the statement in the database at once; the window closes
    // once the wait has returned.
    void closingDuringAWait_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+W") << QStringLiteral("ctrl+w");
        QTest::newRow("the editor's close box") << QStringLiteral("close box");
        QTest::newRow("the main window closes") << QStringLiteral("main window");
    }
    void closingDuringAWait()
    {
        QW_REQUIRE_POSTGRES();
        QFETCH(QString, how);
        LockedRow row;
        QVERIFY(start(blockedUpdate()));
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(m_editor->parentWidget());
        QVERIFY(sub);
        const QPoint closeBox = sub->mapTo(m_window.get(), modMain::CloseBoxOf(sub).center());
        if (how == QLatin1String("close box")) {
            // The spot is the close box a user sees: outside a wait a click
            // there closes a child window like the editor's.
            QPointer<QMdiSubWindow> other = m_window->mdiArea()->addSubWindow(new QWidget);
            other->setGeometry(sub->geometry());
            other->show();
            QTest::mouseClick(screen(), Qt::LeftButton, {}, other->mapTo(m_window.get(), modMain::CloseBoxOf(other).center()));
            QTRY_VERIFY(!other);
            m_window->mdiArea()->setActiveSubWindow(sub);
        }
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        QElapsedTimer sinceClose;
        duringTheWait(m_window.get(), [&] {
            QCOMPARE(row.activity(m_backend), QStringLiteral("Lock:active"));
            sinceClose.start();
            if (how == QLatin1String("ctrl+w"))
                QTest::keyClick(screen(), Qt::Key_W, Qt::ControlModifier);
            else if (how == QLatin1String("close box"))
                QTest::mouseClick(screen(), Qt::LeftButton, {}, closeBox);
            else
                m_window->close();
        });
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QVERIFY(sinceClose.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(!row.activity(m_backend).startsWith(QLatin1String("Lock:")), kStoppedWithinMs);
        QVERIFY2(sinceClose.elapsed() < kStoppedWithinMs, qPrintable(QString::number(sinceClose.elapsed())));
        if (how == QLatin1String("main window"))
            QTRY_VERIFY(!m_window->isVisible());
        else
            QTRY_VERIFY(!m_editor);
        QCOMPARE(script.prompts().size(), 1);
        QVERIFY(row.safety.isActive());
        row.release();
        QCOMPARE(row.value(), QStringLiteral("before,other"));
    }

    // A transaction the user began, lost with the recordset server: before
    // the next statement goes out, the user is told that the transaction
    // was rolled back and that what runs next runs outside any; the next
    // UPDATE then runs on its own, as told.
    void lostTransactionIsToldBeforeTheNextStatement()
    {
        QW_REQUIRE_POSTGRES();
        const QString table = QStringLiteral("editor_waits_tx");
        ado::OdbcSession watcher;
        watcher.open(qwtest::postgresConnectionString());
        watcher.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table, {}, nullptr);
        watcher.execute(QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, v text)").arg(table), {}, nullptr);
        watcher.execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'before')").arg(table), {}, nullptr);
        const auto value = [&] {
            return firstValue(watcher, QStringLiteral("SELECT v FROM %1 WHERE id = 1").arg(table)).toString();
        };
        QVERIFY(start(QStringLiteral("BEGIN")));
        ipc::ServerLink &link = ipc::ServerLink::instance();
        const auto *session = dynamic_cast<ipc::RemoteSession *>(&modMain::gConn->session());
        QVERIFY(session);
        const quint32 serverSession = session->serverId();
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes); // the question before a text that begins a transaction
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(link.transactionOpen(serverSession).value_or(false), 10000);

        script.answerMsgBox(rt::vbYes); // the question before the UPDATE
        m_editor->txtSQL->SetText(QStringLiteral("UPDATE %1 SET v = 'in-tx' WHERE id = 1").arg(table));
        QSignalSpy finished(m_editor.data(), &frmSQL::RunFinished);
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QCOMPARE(value(), QStringLiteral("before")); // not committed: the transaction is open

        // The user runs the next UPDATE as soon as the program hears of the
        // loss, before anything else has turned.
        m_editor->txtSQL->SetText(QStringLiteral("UPDATE %1 SET v = 'after-loss' WHERE id = 1").arg(table));
        script.answerMsgBox(rt::vbOK).answerMsgBox(rt::vbYes);
        bool ranAtOnce = false;
        const QMetaObject::Connection atLoss = connect(&link, &ipc::ServerLink::serverLost, this, [&] {
            ranAtOnce = true;
            QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        });
        QCOMPARE(::kill(pid_t(link.serverProcessId()), SIGKILL), 0);
        QVERIFY(finished.count() == 2 || finished.wait(20000));
        disconnect(atLoss);
        QVERIFY(ranAtOnce);

        QStringList texts;
        for (const rt::Prompt &prompt : script.prompts())
            texts << prompt.text;
        const qsizetype told = texts.indexOf(QRegularExpression(QStringLiteral(".*connection to the database was lost.*")));
        const qsizetype asked = texts.lastIndexOf(QRegularExpression(QStringLiteral(".*may alter the data.*")));
        QVERIFY2(told >= 0 && told < asked, qPrintable(texts.join(QLatin1String("\n---\n"))));
        QVERIFY2(texts.at(told).contains(QLatin1String("transaction that was open on it was rolled back"))
                     && texts.at(told).contains(QLatin1String("outside any transaction")),
                 qPrintable(texts.at(told)));
        // Told once only.
        QCOMPARE(texts.filter(QStringLiteral("connection to the database was lost")).size(), 1);
        QCOMPARE(script.pendingAnswers(), 0);
        QCOMPARE(value(), QStringLiteral("after-loss"));
    }

    // A result window closed while its statement runs stops it in the
    // database at once, and the editor's next statement runs without
    // waiting behind it.
    void closingAResultWindowStopsItsStatement()
    {
        QW_REQUIRE_POSTGRES();
        LockedRow row;
        QVERIFY(start(QStringLiteral("SELECT pg_sleep(120)")));
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QPointer<frmHirarchy> result = m_editor->ResultWindow;
        QVERIFY(result);
        QTRY_COMPARE_WITH_TIMEOUT(row.activity(m_backend), QStringLiteral("Timeout:active"), 10000);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(result->parentWidget()->close());
        QTRY_COMPARE_WITH_TIMEOUT(row.activity(m_backend), QStringLiteral("Client:idle"), kStoppedWithinMs);
        QVERIFY(clock.elapsed() < kStoppedWithinMs);

        m_editor->txtSQL->SetText(QStringLiteral("SELECT 42 AS answer"));
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QPointer<frmHirarchy> next = m_editor->ResultWindow;
        QVERIFY(next);
        QTRY_COMPARE_WITH_TIMEOUT(next->windowTitle(), QStringLiteral("SQL Result: Sample"), 5000);
    }
};

QW_TEST_MAIN(TestEditorWaits)
#include "tst_editor_waits.moc"
