// INSERT scripts of 5,000 and 50,000 statements run as a user runs them in
// the program's main window (offscreen unless a platform is set): the SQL
// editor opened on the connection from the side bar, the script pasted
// (Ctrl+V) and selected (Ctrl+A), then F5, the question whether to alter the
// data shown in its own message box and answered Yes the moment it shows,
// the statements executed on the connection in the recordset server and
// logged in the side bar. Each run is timed from the F5 key press to the end
// of the run, the last row written; beside it the same statements fed to
// the sqlite3 command-line client (`sqlite3 db < file`) on a file of its
// own, from its start to its exit. Both on SQLite files in a memory-backed
// folder. Round by round the two sides run one after the other, either
// going first; the report is min / median / max of the per-round ratio, with
// the aim and whether it holds, when the question showed after F5, and the
// processor time of each side. It also reports the window's longest stall
// during each run: the longest a movement of the user's mouse waited before
// the window took it.
//
// Usage: bench_editor_script [statements...]   (5000 and 50000 unless given)

#include "bench/BenchTiming.h"
#include "bench/support/BenchStart.h"
#include "editor/frmSQL.h"
#include "platform/ado/Connection.h"
#include "platform/ado/NumericLocale.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/RichTextBox.h"
#include "session_state/clsConns.h"
#include "session_state/modMain.h"
#include "shell/ConnectionFile.h"
#include "shell/mdiMother.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The aims: the editor within this many times sqlite3, no stall longer than this.
constexpr double kAimRatio = 1.5;
constexpr double kAimStallMs = 100.0;
// How often the user's hand moves the mouse, in milliseconds.
constexpr int kProbeIntervalMs = 1;
// A sqlite3 run that takes longer than this has failed.
constexpr int kClientTimeoutMs = 600000;
const QString kCreate = QStringLiteral("CREATE TABLE script_rows (id INTEGER, name VARCHAR(40), amount REAL)");

QStringList statements(int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("INSERT INTO script_rows VALUES (%1, 'name %1', %2)").arg(i).arg(i * 1.25);
    return out;
}

// Processor time of the children this process has waited for, in seconds.
double waitedChildrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool sqlite3(const QString &db, const QByteArray &input, double *seconds = nullptr, double *cpu = nullptr)
{
    QProcess process;
    QElapsedTimer clock;
    const double cpuBefore = waitedChildrenCpu();
    clock.start();
    process.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {db});
    if (!process.waitForStarted())
        return false;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kClientTimeoutMs))
        return false;
    if (seconds)
        *seconds = clock.nsecsElapsed() / 1e9;
    if (cpu)
        *cpu = waitedChildrenCpu() - cpuBefore;
    if (process.exitCode() != 0 || !process.readAllStandardError().isEmpty())
        return false;
    return true;
}

qint64 rowCount(const QString &db)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
                  {db, QStringLiteral("SELECT COUNT(*) FROM script_rows")});
    process.waitForFinished(kClientTimeoutMs);
    return process.readAllStandardOutput().trimmed().toLongLong();
}

// The user's hand: from a thread of its own, as the window system reads
// input whatever the window is doing, it moves the mouse every millisecond.
// The window reads a movement at its event loop's next turn, at any depth,
// and takes it when nothing holds input back: a wait for the server holds it
// to the wait's end. How long each movement waited, from its making to the
// window taking it, is the stall the user feels. A timer cannot tell this:
// the waits for the server turn the loop and fire it.
class InputProbe : public QObject {
public:
    explicit InputProbe(const QElapsedTimer &clock)
        : m_clock(clock)
    {
    }
    ~InputProbe() override
    {
        stop();
        QCoreApplication::removePostedEvents(this);
    }

    void start()
    {
        m_stop = false;
        m_hand = std::thread([this] {
            while (!m_stop) {
                QCoreApplication::postEvent(this, new Made(m_clock.nsecsElapsed()));
                std::this_thread::sleep_for(std::chrono::milliseconds(kProbeIntervalMs));
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_hand.joinable())
            m_hand.join();
    }
    qint64 longestNs() const { return m_longestNs; }
    // Seconds into the run when the longest wait ended.
    double longestEndsAt() const { return m_longestEndsAt; }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == Made::kType) {
            // Read from the window system: handed to the window, through
            // whatever holds input back.
            QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            move.setTimestamp(quint64(static_cast<Made *>(event)->madeNs));
            QCoreApplication::sendEvent(this, &move);
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 waited = now - qint64(static_cast<QMouseEvent *>(event)->timestamp());
            if (waited > m_longestNs) {
                m_longestNs = waited;
                m_longestEndsAt = now / 1e9;
            }
            return true;
        }
        return QObject::event(event);
    }

private:
    struct Made : QEvent {
        static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 1);
        explicit Made(qint64 ns)
            : QEvent(kType), madeNs(ns)
        {
        }
        qint64 madeNs;
    };

    const QElapsedTimer &m_clock;
    std::thread m_hand;
    std::atomic<bool> m_stop{false};
    qint64 m_longestNs = 0;
    double m_longestEndsAt = 0;
};

// Answers the program's question the moment its message box shows, as a
// user whose hand waits on the key: Yes, through the box's own button.
// Notes when the box showed.
class QuestionAnswerer : public QObject {
public:
    explicit QuestionAnswerer(const QElapsedTimer &clock)
        : m_clock(clock)
    {
        qApp->installEventFilter(this);
    }
    ~QuestionAnswerer() override { qApp->removeEventFilter(this); }

    int asked = 0;
    double askedAt = 0; // seconds on the clock

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show) {
            if (asked++ == 0)
                askedAt = m_clock.nsecsElapsed() / 1e9;
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                QTimer::singleShot(0, yes, &QAbstractButton::click);
            else
                qFatal("an unexpected question: %s", qPrintable(box->text()));
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

struct EditorRun {
    double seconds = 0;
    double questionSeconds = 0; // when the question showed, after F5
    int questions = 0;
    double serverCpu = 0; // the recordset server's processor time during the run
    double ownCpu = 0;    // this process's
    double stallMs = 0;
    double longestEndsAt = 0; // seconds into the run when the longest stall ended
    int logLines = 0;
    bool ok = false;
};

// The script through the program's main window, from the key press.
EditorRun runEditor(const QString &db, const QString &script)
{
    EditorRun result;
    // The connection in the side bar, as the user saved it.
    clsConns conns;
    conns.Add(QStringLiteral("Driver=SQLite3;Database=%1;").arg(db), QStringLiteral("Bench"), QString());
    if (!connectionfile::Save(conns, connectionfile::DefaultPath()))
        qFatal("cannot save the connection file");
    modMain::gConns().Clear();
    auto main = std::make_unique<mdiMother>();
    if (!main->MDIForm_Load({}))
        qFatal("the main window did not start");
    main->resize(1200, 900);
    main->show();
    ctl::ExplorerBarGroup *connections = main->eb->Group(QStringLiteral("CONN"));
    ctl::ExplorerBarItem *item = nullptr;
    for (int i = 0; connections && i < connections->ItemCount(); ++i)
        if (connections->ItemAt(i)->Caption() == QLatin1String("Bench"))
            item = connections->ItemAt(i);
    auto *editor = item ? qobject_cast<frmSQL *>(main->ConnectTo(item, QString())) : nullptr;
    if (!editor)
        qFatal("no SQL editor opened on the connection");

    // Pasted and selected as the user does; the user presses F5 on a text
    // the box has laid out: its layout, which the box does bit by bit from
    // the event loop, is not the run's cost.
    editor->txtSQL->setFocus();
    QApplication::clipboard()->setText(script);
    QTest::keyClick(editor->txtSQL, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor->txtSQL, Qt::Key_A, Qt::ControlModifier);
    QTextDocument *document = editor->txtSQL->document();
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    QCoreApplication::processEvents();
    if (editor->txtSQL->Text() != script || editor->txtSQL->SelLength() != script.size())
        qFatal("the pasted script is not in the editor, selected");

    QElapsedTimer clock;
    InputProbe probe(clock);
    QuestionAnswerer answerer(clock);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(editor, &frmSQL::RunFinished, &loop, [&](bool ok) {
        result.seconds = clock.nsecsElapsed() / 1e9;
        result.ok = ok;
        finished = true;
        loop.quit();
    });
    const QList<qint64> servers = bench::childProcesses("halyard");
    const qint64 server = servers.isEmpty() ? 0 : servers.first();
    const double serverCpuBefore = bench::cpuSeconds(server);
    const double ownCpuBefore = bench::cpuSeconds(getpid());
    clock.start();
    probe.start();
    QTest::keyClick(editor->txtSQL, Qt::Key_F5);
    if (!finished) {
        QTimer::singleShot(kClientTimeoutMs, &loop, [&] {
            std::fprintf(stderr, "the run did not end within %d s\n", kClientTimeoutMs / 1000);
            loop.quit();
        });
        loop.exec();
    }
    probe.stop();
    // Movements made before the end and not yet taken are read now: a
    // stall at the very end counts too.
    QCoreApplication::processEvents();
    result.questions = answerer.asked;
    result.questionSeconds = answerer.askedAt;
    result.stallMs = probe.longestNs() / 1e6;
    result.longestEndsAt = probe.longestEndsAt();
    result.serverCpu = bench::cpuSeconds(server) - serverCpuBefore;
    result.ownCpu = bench::cpuSeconds(getpid()) - ownCpuBefore;
    if (ctl::ExplorerBarGroup *log = main->eb->Group(QStringLiteral("LOG")))
        result.logLines = log->LineCount();
    // Gone without being asked to close: closing would ask to save the text.
    main.reset();
    modMain::gConn.reset();
    modMain::gConns().Clear();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's settings and connection file in a folder of the run's
    // own, the user's left alone.
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QFile::encodeName(home.filePath(QString::fromLatin1(name))));
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    ado::UseCNumericLocale();
    QApplication::setApplicationName(QStringLiteral("Quarrywell"));
    QApplication::setOrganizationName(QStringLiteral("Quarrywell"));
    bench::useBuiltServer();

    std::vector<int> counts;
    for (const QString &arg : app.arguments().mid(1))
        counts.push_back(arg.toInt());
    if (counts.empty())
        counts = {5000, 50000};
    // A memory-backed folder where there is one: the figures then compare the
    // two ways of running the script, not the disk's flushes.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/qw-bench-XXXXXX") : QString());
    if (!dir.isValid() || !home.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    for (const int count : counts) {
        const QStringList script = statements(count);
        const QByteArray clientInput = (script.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8();
        const QString editorText = script.join(QStringLiteral("\r\n\r\n"));
        std::vector<double> stalls, stallEnds, questions, serverCpu, ownCpu, clientCpu;
        bool failed = false;
        int round = 0;
        // The editor goes first every other round.
        const bench::Ratios ratios = bench::alternateMeasured(
            bench::kMinRounds,
            [&] {
                const QString db = dir.filePath(QStringLiteral("editor%1-%2.db").arg(count).arg(round));
                if (!sqlite3(db, kCreate.toUtf8() + ";\n"))
                    failed = true;
                const EditorRun e = runEditor(db, editorText);
                if (!e.ok || e.questions != 1 || rowCount(db) != count || e.logLines != count) {
                    std::fprintf(stderr, "the editor run failed (questions %d, rows %lld, log lines %d)\n",
                                 e.questions, rowCount(db), e.logLines);
                    failed = true;
                }
                stalls.push_back(e.stallMs);
                stallEnds.push_back(e.seconds > 0 ? e.longestEndsAt / e.seconds : 0);
                questions.push_back(e.questionSeconds * 1000);
                serverCpu.push_back(e.serverCpu);
                ownCpu.push_back(e.ownCpu);
                QFile::remove(db);
                return e.seconds * 1000;
            },
            [&] {
                const QString db = dir.filePath(QStringLiteral("client%1-%2.db").arg(count).arg(round++));
                double seconds = 0, cpu = 0;
                if (!sqlite3(db, kCreate.toUtf8() + ";\n") || !sqlite3(db, clientInput, &seconds, &cpu)
                    || rowCount(db) != count) {
                    std::fprintf(stderr, "the sqlite3 run failed\n");
                    failed = true;
                }
                clientCpu.push_back(cpu);
                QFile::remove(db);
                return seconds * 1000;
            });
        if (failed)
            return 1;
        const auto spread = [](const std::vector<double> &v) {
            return QStringLiteral("%1 / %2 / %3").arg(*std::min_element(v.begin(), v.end()), 0, 'f', 1)
                .arg(bench::median(v), 0, 'f', 1).arg(*std::max_element(v.begin(), v.end()), 0, 'f', 1);
        };
        std::printf("%d INSERT statements on a SQLite file in %s, %d rounds:\n", count,
                    qPrintable(QFileInfo(dir.path()).absolutePath()), ratios.rounds());
        ratios.reportTimes("  editor (F5 to the last row) vs sqlite3", kAimRatio, "sqlite3");
        std::printf("  the question showed %s ms after F5 (min / median / max)\n", qPrintable(spread(questions)));
        std::printf("  processor time (medians): halyard %.2f s, the window %.2f s, sqlite3 %.2f s\n",
                    bench::median(serverCpu), bench::median(ownCpu), bench::median(clientCpu));
        std::printf("  editor's stalls: %s ms (min / median / max); the longest ended at %.0f%% of its run (median)\n",
                    qPrintable(spread(stalls)), 100 * bench::median(stallEnds));
        bench::reportLimit("  editor's longest stall", *std::max_element(stalls.begin(), stalls.end()), kAimStallMs,
                           "ms");
    }
    return bench::exitStatus();
}
