// The Data Definition script of a 1,000-table schema (a SQLite file, read
// through the recordset server as the program does): the text gathered once
// and handed to a text window once, beside the plain loop that appends each
// table's script to the window's text box as it comes, in the same run.
// Each figure is the median of a few runs.

#include "editor/modSQLMaipulationFieldTypes.h"
#include "editor/modSQLMaipulation_Analysis.h"
#include "platform/ado/Connection.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "shell/modMain.h"
#include "viewers/frmTextOutput.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTables = 1000;
constexpr int kRuns = 3;
const QString kCrLf = QStringLiteral("\r\n");

QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("QW_BIN_DIR");
    return fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath()
                             : fromEnv;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QStringList makeSchema(ado::Connection &db)
{
    QStringList tables;
    db.BeginTrans();
    for (int i = 0; i < kTables; ++i) {
        const QString name = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
        db.Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, name VARCHAR(40), price DECIMAL(10,2), "
                                  "added DATE, note TEXT)")
                       .arg(name));
        tables << name;
    }
    db.CommitTrans();
    return tables;
}

// The text gathered once and shown once.
QString gathered(const QStringList &tables)
{
    frmTextOutput window;
    window.SetText(frmTextOutput::EscapeRTF(modSQLMaipulation::ScriptCreateTables(tables)));
    return window.txtResult->Text();
}

// Each script appended to the text box as it comes, then shown.
QString appended(const QStringList &tables)
{
    frmTextOutput window;
    for (const QString &table : tables)
        window.txtResult->SetText(window.txtResult->Text() + kCrLf + kCrLf +
                                  modSQLMaipulation::ScriptCreateTable(table));
    window.SetText(frmTextOutput::EscapeRTF(window.txtResult->Text()));
    return window.txtResult->Text();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ipc::ServerLink::setProgram(binDir() + QStringLiteral("/halyard"));
    ipc::UseRecordsetServer();
    modSQLMaipulation::LoadFieldTypes();
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(QStringLiteral("Driver=SQLite3;Database=") + dir.filePath(QStringLiteral("schema.db")));
    const QStringList tables = makeSchema(*modMain::gConn);

    std::vector<double> once, loop;
    QString first, second;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        first = gathered(tables);
        once.push_back(clock.nsecsElapsed() / 1e9);
        clock.restart();
        second = appended(tables);
        loop.push_back(clock.nsecsElapsed() / 1e9);
    }
    if (first != second || first.count(QStringLiteral("CREATE TABLE ")) != kTables) {
        std::fprintf(stderr, "the two texts differ or miss tables\n");
        return 1;
    }
    const double gatheredSeconds = median(once);
    const double loopSeconds = median(loop);
    std::printf("Data Definition of %d tables (%lld characters)\n", kTables, static_cast<long long>(first.size()));
    std::printf("  gathered once:          %8.3f s\n", gatheredSeconds);
    std::printf("  appended table by table: %7.3f s (baseline)\n", loopSeconds);
    std::printf("  speed-up:               %8.2fx\n", loopSeconds / gatheredSeconds);
    modMain::gConn.reset();
    return 0;
}
