// INSERT scripts of 5,000 and 50,000 statements run through the SQL editor
// (Ctrl+A, F5, Yes: split, asked once, the statements executed on the
// connection in the recordset server and logged in the side bar) on a SQLite
// file in a memory-backed folder, beside the same statements fed to the
// sqlite3 command-line client (`sqlite3 db < file`) on a file of its own.
// Round by round the two sides run one after the other, either going first;
// the report is min / median / max of the per-round ratio, with the aim and
// whether it holds, and the processor time of each side. It
// also reports the window's longest stall during each run: the longest a
// movement of the user's mouse waited before the window took it.

#include "bench/support/BenchStart.h"
#include "bench/BenchTiming.h"
#include "editor/frmSQL.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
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

struct EditorRun {
    double seconds = 0;
    double serverCpu = 0; // the recordset server's processor time during the run
    double ownCpu = 0;    // this process's
    double stallMs = 0;
    double longestEndsAt = 0; // seconds into the run when the longest stall ended
    int logLines = 0;
    bool ok = false;
};

// The script through the editor in a main window as the program has it: the
// side bar "eb" beside the MDI area.
EditorRun runEditor(const QString &db, const QString &script)
{
    EditorRun result;
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(QStringLiteral("Driver=SQLite3;Database=%1;").arg(db));

    QMainWindow main;
    auto *body = new QWidget;
    auto *layout = new QHBoxLayout(body);
    auto *eb = new ctl::ExplorerBar;
    eb->setObjectName(QStringLiteral("eb"));
    eb->setFixedWidth(220);
    auto *area = new QMdiArea;
    layout->addWidget(eb);
    layout->addWidget(area, 1);
    main.setCentralWidget(body);
    main.resize(1200, 900);
    main.show();
    eb->AddGroup(QStringLiteral("TB"), QStringLiteral("Tool Bar"))->AddItem(QStringLiteral("RUN"), QStringLiteral("SQL Analyzer"));
    modSkin::SkinExplorerBar(eb);

    auto *editor = new frmSQL;
    editor->ConnName = QStringLiteral("Bench");
    QMdiSubWindow *sub = area->addSubWindow(editor);
    editor->Form_Load();
    sub->show();
    area->setActiveSubWindow(sub);
    editor->txtSQL->SetText(script);
    editor->txtSQL->SetSelStart(0);
    editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
    // The user presses F5 on a text the box has laid out: its layout, which
    // the box does bit by bit from the event loop, is not the run's cost.
    QTextDocument *document = editor->txtSQL->document();
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    InputProbe probe(clock);

    rt::DialogScript answers;
    answers.answerMsgBox(rt::vbYes);
    // The run's own loop stands for the program's main loop (level 1).
    QEventLoop loop;
    QObject::connect(editor, &frmSQL::RunFinished, &loop, [&](bool ok) {
        result.seconds = clock.nsecsElapsed() / 1e9;
        result.ok = ok;
        loop.quit();
    });
    const QList<qint64> servers = bench::childProcesses("halyard");
    const qint64 server = servers.isEmpty() ? 0 : servers.first();
    double serverCpuBefore = 0, ownCpuBefore = 0;
    QTimer::singleShot(0, &loop, [&] {
        serverCpuBefore = bench::cpuSeconds(server);
        ownCpuBefore = bench::cpuSeconds(getpid());
        clock.start();
        probe.start();
        if (!editor->RunSQL() || !editor->Running()) {
            result.seconds = clock.nsecsElapsed() / 1e9;
            loop.quit();
        }
    });
    loop.exec();
    probe.stop();
    // Movements made before the end and not yet taken are read now: a
    // stall at the very end counts too.
    QCoreApplication::processEvents();
    result.stallMs = probe.longestNs() / 1e6;
    result.longestEndsAt = probe.longestEndsAt();
    result.serverCpu = bench::cpuSeconds(server) - serverCpuBefore;
    result.ownCpu = bench::cpuSeconds(getpid()) - ownCpuBefore;
    if (ctl::ExplorerBarGroup *log = eb->Group(QStringLiteral("LOG")))
        result.logLines = log->LineCount();
    sub->close();
    QCoreApplication::processEvents();
    modMain::gConn->Close();
    modMain::gConn.reset();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    bench::useRecordsetServer();

    // A memory-backed folder where there is one: the figures then compare the
    // two ways of running the script, not the disk's flushes.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/qw-bench-XXXXXX") : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    for (const int count : {5000, 50000}) {
        const QStringList script = statements(count);
        const QByteArray clientInput = (script.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8();
        const QString editorText = script.join(QStringLiteral("\r\n\r\n"));
        bench::Ratios ratios;
        std::vector<double> stalls, stallEnds, serverCpu, ownCpu, clientCpu;
        bool failed = false;
        int round = 0;
        // The editor goes first every other round.
        ratios = bench::alternateMeasured(
            bench::kMinRounds,
            [&] {
                const QString db = dir.filePath(QStringLiteral("editor%1-%2.db").arg(count).arg(round));
                if (!sqlite3(db, kCreate.toUtf8() + ";\n"))
                    failed = true;
                const EditorRun e = runEditor(db, editorText);
                if (!e.ok || rowCount(db) != count || e.logLines != count) {
                    std::fprintf(stderr, "the editor run failed (rows %lld, log lines %d)\n", rowCount(db), e.logLines);
                    failed = true;
                }
                stalls.push_back(e.stallMs);
                stallEnds.push_back(e.seconds > 0 ? e.longestEndsAt / e.seconds : 0);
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
        std::printf("%d INSERT statements on a SQLite file in %s, %d rounds:\n", count,
                    qPrintable(QFileInfo(dir.path()).absolutePath()), ratios.rounds());
        ratios.reportTimes("  editor (F5, log, server) vs sqlite3", kAimRatio, "sqlite3");
        std::printf("  processor time (medians): halyard %.2f s, the window %.2f s, sqlite3 %.2f s\n",
                    bench::median(serverCpu), bench::median(ownCpu), bench::median(clientCpu));
        const double longest = *std::max_element(stalls.begin(), stalls.end());
        std::printf("  editor's longest stall: %.1f / %.1f / %.1f ms (min / median / max)  aim <= %.0f ms  %s\n",
                    *std::min_element(stalls.begin(), stalls.end()), bench::median(stalls), longest, kAimStallMs,
                    longest <= kAimStallMs ? "holds" : "DOES NOT HOLD");
        std::printf("  the longest stall ended at %.0f%% of the run (median)\n", 100 * bench::median(stallEnds));
    }
    return 0;
}
