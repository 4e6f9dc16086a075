// The same query on a 1,000,000-row, 5-column SQLite table (the table of the
// road benchmark) fetched into a Recordset in this process and through the
// recordset server, in one run, round by round: each round fetches once in
// every way, so that all meet the same load. Prints each figure's best and
// median time and the ratio of the medians, and the server's memory: its own
// peak during each request through it (the high-water mark set back before
// the request) and what it still holds once the request's rows are gone.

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

struct Figures {
    QVector<double> ms;
    double best() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        QVector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
};

const QString Query = QStringLiteral("SELECT * FROM big");

// One timed fetch, added to figures.
template <typename F>
void measureOnce(Figures &figures, F &&fetch)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 count = fetch();
    figures.ms.append(double(clock.nsecsElapsed()) / 1e6);
    if (count != Rows)
        qFatal("fetched %lld rows, expected %d", count, Rows);
}

// A line of the server process's status in KiB ("VmRSS", "VmHWM").
long serverKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(ipc::ServerLink::instance().serverProcessId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The server's peak and resident memory around its requests.
struct ServerMemory {
    Figures peakKiB, afterKiB;
    void before()
    {
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(ipc::ServerLink::instance().serverProcessId()));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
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
        peakKiB.ms.append(serverKiB("VmHWM"));
        afterKiB.ms.append(serverKiB("VmRSS"));
    }
    void print(const char *what) const
    {
        std::printf("%-34s server peak %6.1f MiB (%.0f bytes a row), resident after %6.1f MiB (medians)\n", what,
                    peakKiB.median() / 1024, peakKiB.median() * 1024 / Rows, afterKiB.median() / 1024);
    }
};

void print(const char *what, const Figures &f)
{
    std::printf("%-34s best %8.1f ms   median %8.1f ms\n", what, f.best(), f.median());
}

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
    Figures inProcess, throughServer, request;
    ServerMemory executeMemory, requestMemory;
    for (int i = 0; i < Runs; ++i) {
        measureOnce(inProcess, [&] { return local.Execute(Query)->RecordCount(); });
        executeMemory.before();
        measureOnce(throughServer, [&] { return remote->Execute(Query)->RecordCount(); });
        executeMemory.after(*remote);
        requestMemory.before();
        measureOnce(request, openRec);
        requestMemory.after(*remote);
    }

    std::printf("%d rows, %d runs each\n", Rows, Runs);
    print("in process (Connection.Execute)", inProcess);
    print("through halyard (Execute)", throughServer);
    print("through halyard (OpenRec)", request);
    executeMemory.print("through halyard (Execute)");
    requestMemory.print("through halyard (OpenRec)");
    std::printf("ratio Execute through halyard / in process: %.2f\n", throughServer.median() / inProcess.median());
    std::printf("ratio OpenRec through halyard / in process: %.2f\n", request.median() / inProcess.median());
    return 0;
}
