#include "bench/support/BenchStart.h"
#include "TransferRuns.h"

#include "../road/ProcessRun.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/frmGetSelection.h"
#include "session_state/modMain.h"
#include "transfer/frmDTS.h"
#include "platform/controls/HFlexGrid.h"
#include "transfer/frmImportFlatFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// How often the stall probe asks to run, in milliseconds.
constexpr int kProbeIntervalMs = 1;

// The longest time the event loop left a 1 ms timer waiting.
class StallProbe {
public:
    StallProbe()
    {
        m_clock.start();
        m_timer.setInterval(kProbeIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
        });
        m_timer.start();
    }
    qint64 longestMs()
    {
        m_longest = qMax(m_longest, m_clock.elapsed());
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// What one step cost: its time and the longest stall of the event loop
// while it ran.
struct Cost {
    double seconds;
    qint64 stallMs;
};

Cost measure(const std::function<void()> &step)
{
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    step();
    return {clock.nsecsElapsed() / 1e9, probe.longestMs()};
}

// True when the dialog ended accepted; otherwise says which run did not.
bool completed(const QDialog &dialog, const char *run)
{
    if (dialog.result() == QDialog::Accepted)
        return true;
    std::fprintf(stderr, "the %s did not complete\n", run);
    return false;
}

// The global connection opened on the recordset server.
void openThroughServer(const QString &connectionString)
{
    bench::useRecordsetServer();
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(connectionString);
}

void pick(rt::DialogScript &script, const QString &name)
{
    script.answerModal([name](QDialog &dialog) {
        auto &selection = static_cast<frmGetSelection &>(dialog);
        selection.txtCri->setText(name);
        selection.cmdOK->click();
    });
}

qint64 countRows(ado::Connection &connection)
{
    return connection.Execute(QStringLiteral("SELECT COUNT(*) FROM bench"))->Fields()[0].Value().toLongLong();
}

int report(qint64 rows, const Cost &cost)
{
    std::printf("%lld %.3f %ld %lld %ld\n", static_cast<long long>(rows), cost.seconds, childrenPeakKiB(),
                static_cast<long long>(cost.stallMs), ownPeakKiB());
    std::fflush(stdout);
    return 0;
}

} // namespace

int importRun(const QString &connectionString, const QString &csvPath, bool refusals)
{
    openThroughServer(connectionString);
    frmImportFlatFile dialog;
    dialog.show();
    dialog.cmbDilimiter->setEditText(QStringLiteral(","));
    rt::DialogScript script;
    pick(script, QStringLiteral("bench"));
    dialog.cmdGetTables->click();
    dialog.txtFileName->setText(csvPath);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog.txtFileName, &leave);
    script.answerMsgBox(rt::vbOK);
    const Cost cost = measure([&] { dialog.cmdNext->click(); });
    if (!completed(dialog, "import"))
        return 1;
    if (refusals && !script.prompts(rt::PromptKind::MessageBox).value(0).text.contains(QLatin1String(" 1 rejected"))) {
        std::fprintf(stderr, "the import refused no line\n");
        return 1;
    }
    return report(countRows(*modMain::gConn), cost);
}

int previewRun(const QString &csvPath)
{
    frmImportFlatFile dialog;
    dialog.show();
    dialog.cmbDilimiter->setEditText(QStringLiteral(","));
    dialog.txtFileName->setText(csvPath);
    const Cost cost = measure([&] {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dialog.txtFileName, &leave);
    });
    return report(dialog.mfg->Rows() - 2, cost);
}

int transferRun(const QString &local, const QString &other, bool importing)
{
    openThroughServer(local);
    modMain::gConns().Add(other, QStringLiteral("other"));
    frmDTS dialog;
    dialog.SetMode(importing);
    dialog.show();
    rt::DialogScript script;
    pick(script, QStringLiteral("other"));
    dialog.cmdGetConn[importing ? 0 : 1]->click();
    pick(script, QStringLiteral("bench"));
    dialog.cmdGetTable[0]->click();
    pick(script, QStringLiteral("bench"));
    dialog.cmdGetTable[1]->click();
    script.answerMsgBox(rt::vbOK);
    const Cost cost = measure([&] { dialog.cmdNext->click(); });
    if (!completed(dialog, "transfer"))
        return 1;
    ado::Connection destination;
    destination.Open(importing ? local : other);
    return report(countRows(destination), cost);
}
