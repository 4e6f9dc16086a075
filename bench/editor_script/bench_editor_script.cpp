// A 10,000-statement INSERT script run through the SQL editor (F5 on the
// whole text: split, asked once, each statement executed on the connection in
// the recordset server and logged in the side bar) on a SQLite file, beside
// the same statements fed to the sqlite3 command-line client in one
// transaction-free run on a file of its own, in the same benchmark run, and
// beside the floor of the editor's way: the statements executed one by one
// through the recordset server with no window. Each
// figure is the median of a few runs. It also reports the longest time the
// program's event loop went without a turn at its top level, where the
// user's keys and clicks are taken: the window's longest stall during the run.

#include "editor/frmSQL.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "shell/modMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStatements = 10000;
constexpr int kRuns = 3;
// How often the stall probe asks to run, in milliseconds.
constexpr int kProbeIntervalMs = 1;
// A sqlite3 run that takes longer than this has failed.
constexpr int kClientTimeoutMs = 600000;
const QString kCreate = QStringLiteral("CREATE TABLE script_rows (id INTEGER, name VARCHAR(40), amount REAL)");

QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("QW_BIN_DIR");
    return fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath()
                             : fromEnv;
}

QStringList statements()
{
    QStringList out;
    out.reserve(kStatements);
    for (int i = 1; i <= kStatements; ++i)
        out << QStringLiteral("INSERT INTO script_rows VALUES (%1, 'name %1', %2)").arg(i).arg(i * 1.25);
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool sqlite3(const QString &db, const QByteArray &input, double *seconds = nullptr)
{
    QProcess process;
    QElapsedTimer clock;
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

// The floor of the editor's way: the statements executed one by one on the
// connection in the recordset server, with no window at all.
double runDirect(const QString &db, const QStringList &script)
{
    ado::Connection connection;
    connection.Open(QStringLiteral("Driver=SQLite3;Database=%1;").arg(db));
    QElapsedTimer clock;
    clock.start();
    for (const QString &statement : script) {
        qint64 affected = 0;
        connection.Execute(statement, &affected, ado::adOptionUnspecified);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    connection.Close();
    return seconds;
}

struct EditorRun {
    double seconds = 0;
    double stallMs = 0;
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

    // The probe counts only the turns of the top-level loop: the waits for
    // the server inside a statement keep painting but take no input.
    QElapsedTimer clock;
    QElapsedTimer sinceTurn;
    qint64 longestNs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kProbeIntervalMs);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() != 1)
            return;
        longestNs = qMax(longestNs, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });

    rt::DialogScript answers;
    answers.answerMsgBox(rt::vbYes);
    // The run's own loop stands for the program's main loop (level 1).
    QEventLoop loop;
    QObject::connect(editor, &frmSQL::RunFinished, &loop, [&](bool ok) {
        result.seconds = clock.nsecsElapsed() / 1e9;
        result.ok = ok;
        loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] {
        sinceTurn.start();
        probe.start();
        clock.start();
        if (!editor->RunSQL() || !editor->Running()) {
            result.seconds = clock.nsecsElapsed() / 1e9;
            loop.quit();
        }
    });
    loop.exec();
    probe.stop();
    result.stallMs = qMax<double>(0, longestNs / 1e6 - kProbeIntervalMs);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ipc::ServerLink::setProgram(binDir() + QStringLiteral("/halyard"));
    ipc::UseRecordsetServer();

    // A memory-backed folder where there is one: the figures then compare the
    // two ways of running the script, not the disk's flushes.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/qw-bench-XXXXXX") : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QStringList script = statements();
    const QByteArray clientInput = (script.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8();
    const QString editorText = script.join(QStringLiteral("\r\n\r\n"));

    std::vector<double> client, direct, editor, stalls;
    for (int run = 0; run < kRuns; ++run) {
        const QString clientDb = dir.filePath(QStringLiteral("client%1.db").arg(run));
        const QString editorDb = dir.filePath(QStringLiteral("editor%1.db").arg(run));
        const QString directDb = dir.filePath(QStringLiteral("direct%1.db").arg(run));
        double seconds = 0;
        if (!sqlite3(clientDb, kCreate.toUtf8() + ";\n") || !sqlite3(editorDb, kCreate.toUtf8() + ";\n")
            || !sqlite3(directDb, kCreate.toUtf8() + ";\n")
            || !sqlite3(clientDb, clientInput, &seconds) || rowCount(clientDb) != kStatements) {
            std::fprintf(stderr, "the sqlite3 run failed\n");
            return 1;
        }
        client.push_back(seconds);
        direct.push_back(runDirect(directDb, script));
        if (rowCount(directDb) != kStatements) {
            std::fprintf(stderr, "the direct run failed\n");
            return 1;
        }
        const EditorRun e = runEditor(editorDb, editorText);
        if (!e.ok || rowCount(editorDb) != kStatements || e.logLines != kStatements) {
            std::fprintf(stderr, "the editor run failed (rows %lld, log lines %d)\n", rowCount(editorDb), e.logLines);
            return 1;
        }
        editor.push_back(e.seconds);
        stalls.push_back(e.stallMs);
    }
    const double c = median(client);
    const double e = median(editor);
    std::printf("%d INSERT statements on a SQLite file in %s, median of %d runs\n", kStatements,
                qPrintable(QFileInfo(dir.path()).absolutePath()), kRuns);
    std::printf("  sqlite3 client, one run:        %8.3f s\n", c);
    std::printf("  server round trips, no window:  %8.3f s   (%.2fx the client)\n", median(direct),
                c > 0 ? median(direct) / c : 0.0);
    std::printf("  editor (F5, log, server):       %8.3f s   (%.2fx the client)\n", e, c > 0 ? e / c : 0.0);
    std::printf("  editor's longest stall:         %8.1f ms  (worst of the runs %.1f ms)\n", median(stalls),
                *std::max_element(stalls.begin(), stalls.end()));
    return 0;
}
