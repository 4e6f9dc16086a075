#include "RoadRun.h"

#include "ProcessRun.h"
#include "editor/frmSQL.h"
#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "session_state/modMain.h"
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
// How long the grid may stay unpainted once the result is in (its title
// set) before the run fails: a grid with no visible area never paints.
constexpr int kPaintGraceMs = 5000;

// Watches the result grid's viewport for a paint that shows rows: the
// viewport has an area and the first scrolling row lies inside it. The paint
// has finished once control is back in the waiting loop.
class GridPaintWatch : public QObject {
public:
    explicit GridPaintWatch(ctl::HFlexGrid *grid) : m_grid(grid) { grid->viewport()->installEventFilter(this); }
    bool rowsPainted() const { return m_rowsPainted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == m_grid->viewport() && firstRowVisible())
            m_rowsPainted = true;
        return false;
    }

private:
    bool firstRowVisible() const
    {
        const QWidget *viewport = m_grid->viewport();
        if (viewport->size().isEmpty() || !viewport->isVisible() || m_grid->Rows() <= m_grid->FixedRows())
            return false;
        const QModelIndex first = m_grid->model()->index(m_grid->FixedRows(), m_grid->FixedCols());
        const QRect cell = m_grid->visualRect(first);
        return !cell.isEmpty() && viewport->rect().intersects(cell);
    }

    ctl::HFlexGrid *m_grid;
    bool m_rowsPainted = false;
};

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
    if (!result) {
        std::fprintf(stderr, "no result window opened\n");
        return 1;
    }
    // Timed to the grid visibly painted with its rows: binding, sizing and
    // that paint are part of the road, and so are their stalls.
    GridPaintWatch painted(result->mfg);
    const QString title = QStringLiteral("SQL Result: Bench");
    QElapsedTimer sinceTitle;
    while (!painted.rowsPainted() && clock.elapsed() < kGiveUpMs
           && !(sinceTitle.isValid() && sinceTitle.elapsed() > kPaintGraceMs)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!sinceTitle.isValid() && result->windowTitle() == title)
            sinceTitle.start();
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The gap that ends with the paint counts as well.
    longestGapNs = qMax(longestGapNs, sinceTick.nsecsElapsed());
    probe.stop();
    if (!painted.rowsPainted()) {
        const QSize window = result->size();
        const QSize grid = result->mfg->viewport()->size();
        std::fprintf(stderr,
                     "the result grid never painted its rows: window %dx%d, grid viewport %dx%d, %d rows, title \"%s\"\n",
                     window.width(), window.height(), grid.width(), grid.height(), result->mfg->Rows(),
                     qPrintable(result->windowTitle()));
        return 1;
    }
    const long serverPeak = childrenPeakKiB();
    const qint64 rows = result->mfg->Rows() - result->mfg->FixedRows();
    const double stallMs = qMax<double>(0, longestGapNs / 1e6 - kProbeIntervalMs);
    std::printf("%lld %.4f %ld %.1f %ld\n", static_cast<long long>(rows), seconds, serverPeak, stallMs, ownPeakKiB());
    std::fflush(stdout);
    return 0;
}
