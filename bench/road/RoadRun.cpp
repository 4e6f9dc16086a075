#include "RoadRun.h"

#include "ProcessRun.h"
#include "editor/frmSQL.h"
#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "shell/modMain.h"
#include "viewers/frmHirarchy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <cstdio>

namespace {

// How often the stall probe asks to run, in milliseconds.
constexpr int kProbeIntervalMs = 1;
// A query that takes longer than this is a failed run.
constexpr int kGiveUpMs = 600000;

QString halyardPath()
{
    const QString fromEnv = qEnvironmentVariable("QW_BIN_DIR");
    const QString dir = fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"))
                                          : fromEnv;
    return QDir(dir).filePath(QStringLiteral("halyard"));
}

} // namespace

int roadMode(int argc, char **argv, const QString &connectionString, const QString &query)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ipc::ServerLink::setProgram(halyardPath());
    ipc::UseRecordsetServer();
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(connectionString);

    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1200, 900);
    main.show();
    auto *editor = new frmSQL;
    editor->ConnName = QStringLiteral("Bench");
    area->addSubWindow(editor)->show();
    editor->Form_Load();
    editor->txtSQL->SetText(query);
    QCoreApplication::processEvents();

    // The probe: the longest time between two turns of the event loop.
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kProbeIntervalMs);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGapNs = qMax(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    QElapsedTimer clock;
    sinceTick.start();
    probe.start();
    clock.start();
    editor->RunSQL();
    frmHirarchy *result = editor->ResultWindow;
    const QString title = QStringLiteral("SQL Result: Bench");
    while (result && result->windowTitle() != title && clock.elapsed() < kGiveUpMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (result)
        result->grab(); // the grid painted with its sized columns
    const double seconds = clock.nsecsElapsed() / 1e9;
    probe.stop();
    const long serverPeak = childrenPeakKiB();
    const qint64 rows = result ? result->mfg->Rows() - 1 : 0;
    const double stallMs = qMax<double>(0, longestGapNs / 1e6 - kProbeIntervalMs);
    std::printf("%lld %.4f %ld %.1f %ld\n", static_cast<long long>(rows), seconds, serverPeak, stallMs, ownPeakKiB());
    std::fflush(stdout);
    return 0;
}
