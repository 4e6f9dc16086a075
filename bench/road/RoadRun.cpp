#include "RoadRun.h"

#include "OdbcFloor.h"
#include "PaintWatch.h"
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
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// How often the stall probe asks to run, in milliseconds.
constexpr int kProbeIntervalMs = 1;
// A query that takes longer than this is a failed run.
constexpr int kGiveUpMs = 600000;
// How long the grid may stay unpainted once the result is in (its title
// set) before the run fails: a grid with no visible area never paints.
constexpr int kPaintGraceMs = 5000;

QString halyardPath()
{
    const QString fromEnv = qEnvironmentVariable("QW_BIN_DIR");
    const QString dir = fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"))
                                          : fromEnv;
    return QDir(dir).filePath(QStringLiteral("halyard"));
}

// With QW_ROAD_STALLS set, the road tells on stderr which deliveries of
// events held the loop longest (receiver's class and name, event type), to
// find what a stall was doing.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_watch || m_depth > 0)
            return QApplication::notify(receiver, event);
        const QString what = QStringLiteral("%1 \"%2\" event %3")
                                 .arg(QString::fromLatin1(receiver->metaObject()->className()), receiver->objectName())
                                 .arg(int(event->type()));
        QElapsedTimer timer;
        timer.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 ns = timer.nsecsElapsed();
        if (ns > kReportedNs)
            m_long.push_back({ns, what});
        return handled;
    }

    void report() const
    {
        if (!m_watch)
            return;
        std::vector<std::pair<qint64, QString>> longest = m_long;
        std::sort(longest.begin(), longest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        longest.resize(std::min<size_t>(longest.size(), 10));
        for (const auto &[ns, what] : longest)
            std::fprintf(stderr, "%8.1f ms  %s\n", ns / 1e6, qPrintable(what));
    }

private:
    static constexpr qint64 kReportedNs = 20 * 1000 * 1000;
    const bool m_watch = !qEnvironmentVariableIsEmpty("QW_ROAD_STALLS");
    int m_depth = 0;
    std::vector<std::pair<qint64, QString>> m_long;
};

} // namespace

int roadMode(int argc, char **argv, const QString &connectionString, const QString &query)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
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
    // Timed to the grid visibly painted with its first rows, and to the
    // result complete (the window's caption back to its title, the record
    // count and the log written): binding, sizing and that paint are part of
    // the road, and so are their stalls.
    PaintWatch painted(result->mfg);
    const QString title = QStringLiteral("SQL Result: Bench");
    double firstSeconds = 0;
    double completeSeconds = 0;
    QElapsedTimer sinceComplete;
    while (clock.elapsed() < kGiveUpMs && !(firstSeconds > 0 && completeSeconds > 0)
           && !(sinceComplete.isValid() && sinceComplete.elapsed() > kPaintGraceMs)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (firstSeconds == 0 && painted.rowsPainted())
            firstSeconds = clock.nsecsElapsed() / 1e9;
        if (completeSeconds == 0 && result->windowTitle() == title) {
            completeSeconds = clock.nsecsElapsed() / 1e9;
            sinceComplete.start();
        }
    }
    // The gap that ends the wait counts as well.
    longestGapNs = qMax(longestGapNs, sinceTick.nsecsElapsed());
    probe.stop();
    if (!painted.rowsPainted() || completeSeconds == 0) {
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
    app.report();
    std::printf("%lld %.4f %.4f %ld %.1f %ld\n", static_cast<long long>(rows), firstSeconds, completeSeconds, serverPeak,
                stallMs, ownPeakKiB());
    std::fflush(stdout);
    return 0;
}

// The floor of the first rows on screen: a plain table view, already shown,
// gets the first row array of a raw ODBC loop; timed from the statement's
// start to the view painted with that row array.
int firstRowsFloorMode(int argc, char **argv, const QString &connectionString, const QString &query)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTableView view;
    view.resize(1200, 900);
    view.show();
    QCoreApplication::processEvents();
    PaintWatch painted(&view);
    QStandardItemModel model;
    double seconds = 0;
    fetchIntoBoundBuffers(connectionString, query, nullptr, [&](const BoundBlock &block) {
        QElapsedTimer sinceFetch;
        sinceFetch.start();
        const int columns = int(block.cells->size());
        model.setColumnCount(columns);
        for (qint64 r = 0; r < block.rows; ++r) {
            QList<QStandardItem *> row;
            for (int c = 0; c < columns; ++c) {
                const long length = (*block.lengths)[size_t(c)][size_t(r)];
                const char *cell = (*block.cells)[size_t(c)].data() + r * block.cellBytes;
                row << new QStandardItem(length < 0 ? QString() : QString::fromUtf8(cell, int(qMin<long>(length, block.cellBytes - 1))));
            }
            model.appendRow(row);
        }
        view.setModel(&model);
        while (!painted.rowsPainted() && sinceFetch.elapsed() < kGiveUpMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        seconds = (block.elapsedNs + sinceFetch.nsecsElapsed()) / 1e9;
        return false;
    });
    if (!painted.rowsPainted())
        return 1;
    std::printf("%lld %.4f %.4f 0 0\n", static_cast<long long>(model.rowCount()), seconds, seconds);
    std::fflush(stdout);
    return 0;
}
