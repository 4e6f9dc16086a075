// The same query on a 1,000,000-row, 5-column SQLite table (the table of the
// road benchmark) fetched into a Recordset in this process and through the
// recordset server, against the floor of any layer over the driver: the
// same statement's rows fetched in bound row arrays and dropped, on a
// connection of its own. Each round runs the floor and every way once, in
// an order that turns round by round; each way prints min / median / max of
// its per-round ratio to the floor with its aim. Also the server's memory:
// its own peak during each request through it (the high-water mark set back
// before the request) and what it still holds once the request's rows are
// gone.

#include "bench/BenchTiming.h"
#include "bench/road/OdbcFloor.h"
#include "bench/support/BenchStart.h"
#include "platform/ado/Connection.h"
#include "platform/ado/OdbcSession.h"
#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/clsHalyard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rows = 1000000;
constexpr int Runs = 5;

// The aims against the floor: the Recordset's own, and through the server
// that of the whole road of a query, of which the server is a part.
constexpr double kInProcessAim = 1.25;
constexpr double kServerAim = 1.5;

struct Figures {
    std::vector<double> values;
    double median() const { return bench::median(values); }
};

const QString Query = QStringLiteral("SELECT * FROM big");

// One timed fetch in milliseconds.
template <typename F>
double measureOnce(F &&fetch)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 count = fetch();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (count != Rows)
        qFatal("fetched %lld rows, expected %d", count, Rows);
    return ms;
}

// A line of the server process's status in KiB ("VmRSS", "VmHWM").
long serverKiB(const char *key)
{
    return bench::statusKiB(key, ipc::ServerLink::instance().serverProcessId());
}

// The server's peak and resident memory around its requests.
struct ServerMemory {
    Figures peakKiB, afterKiB;
    void before()
    {
        bench::resetPeakResident(ipc::ServerLink::instance().serverProcessId());
    }
    // Once the request is over in the server: it answers before it has let
    // go of the statement, so a call behind the request marks the end. The
    // server gives memory back once its socket has passed the last bytes on.
    void after(ado::Connection &remote)
    {
        remote.Execute(QStringLiteral("SELECT 1"));
        QEventLoop settle;
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
        peakKiB.values.push_back(serverKiB("VmHWM"));
        afterKiB.values.push_back(serverKiB("VmRSS"));
    }
    void print(const char *what) const
    {
        std::printf("%-34s server peak %6.1f MiB (%.0f bytes a row), resident after %6.1f MiB (medians)\n", what,
                    peakKiB.median() / 1024, peakKiB.median() * 1024 / Rows, afterKiB.median() / 1024);
    }
};


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::useBuiltServer();

    QTemporaryDir dir;
    const QString cs = QStringLiteral("Driver=SQLite3;Database=%1;").arg(dir.filePath(QStringLiteral("big.db")));
    {
        ado::Connection setup(ado::makeOdbcSession());
        setup.Open(cs);
        setup.Execute(QStringLiteral("CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT, amount REAL, created TEXT, "
                                     "note TEXT)"));
        setup.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                     "INSERT INTO big SELECT x, 'name ' || x, x * 1.25, "
                                     "date('2020-01-01', '+' || (x % 1000) || ' days'), "
                                     "CASE WHEN x % 7 = 0 THEN NULL ELSE 'note ' || (x % 100) END FROM c")
                          .arg(Rows));
    }

    ado::Connection local(ado::makeOdbcSession());
    local.Open(cs);
    auto remote = std::make_shared<ado::Connection>(std::make_unique<ipc::RemoteSession>());
    remote->Open(cs);

    halyard::clsHalyard halyd;
    const auto openRec = [&] {
        qint64 count = -1;
        QEventLoop wait;
        QObject::connect(&halyd, &halyard::clsHalyard::RecordsetOpened, &wait, [&](ado::RecordsetPtr rec) {
            count = rec->RecordCount();
            wait.quit();
        });
        QObject::connect(&halyd, &halyard::clsHalyard::ErrorOccured, &wait, [&] { wait.quit(); });
        halyd.OpenRec(Query, remote, ado::adUseClient);
        wait.exec();
        QObject::disconnect(&halyd, nullptr, &wait, nullptr);
        return count;
    };
    // The floor reads with the driver's step mode, as the program's sessions
    // do: rows come from SQLite as they are fetched.
    const auto floor = [&] { return fetchIntoBoundBuffers(cs + QStringLiteral("StepAPI=1;"), Query); };
    // The ways, each against the floor of its own round; their order turns.
    struct Way {
        const char *name;
        std::function<qint64()> fetch;
        ServerMemory *memory;
        double aim;
        bench::Ratios ratios;
    };
    ServerMemory executeMemory, requestMemory;
    std::vector<Way> ways;
    ways.push_back({"in process (Connection.Execute)", [&] { return local.Execute(Query)->RecordCount(); }, nullptr,
                    kInProcessAim, {}});
    ways.push_back({"through halyard (Execute)", [&] { return remote->Execute(Query)->RecordCount(); }, &executeMemory,
                    kServerAim, {}});
    ways.push_back({"through halyard (OpenRec)", openRec, &requestMemory, kServerAim, {}});
    for (int i = 0; i < Runs; ++i) {
        std::vector<double> ms(ways.size());
        double floorMs = 0;
        for (size_t k = 0; k <= ways.size(); ++k) {
            const size_t at = (k + size_t(i)) % (ways.size() + 1);
            if (at == ways.size()) {
                floorMs = measureOnce(floor);
                continue;
            }
            Way &way = ways[at];
            if (way.memory)
                way.memory->before();
            ms[at] = measureOnce(way.fetch);
            if (way.memory)
                way.memory->after(*remote);
        }
        for (size_t k = 0; k < ways.size(); ++k)
            ways[k].ratios.add(ms[k], floorMs);
    }

    std::printf("%d rows, %d rounds; floor: the driver's bound row arrays\n", Rows, Runs);
    bool holds = true;
    for (const Way &way : ways)
        holds = way.ratios.reportTimes(qPrintable(QStringLiteral("%1 vs floor").arg(QLatin1String(way.name))), way.aim)
                && holds;
    executeMemory.print("through halyard (Execute)");
    requestMemory.print("through halyard (OpenRec)");
    return holds ? 0 : 1;
}
