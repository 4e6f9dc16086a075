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

void useServer()
{
    const QString bin = qEnvironmentVariable("QW_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    ipc::ServerLink::setProgram(bin + QStringLiteral("/halyard"));
    ipc::UseRecordsetServer();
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

int report(qint64 rows, double seconds, qint64 stallMs)
{
    std::printf("%lld %.3f %ld %lld %ld\n", static_cast<long long>(rows), seconds, childrenPeakKiB(),
                static_cast<long long>(stallMs), ownPeakKiB());
    std::fflush(stdout);
    return 0;
}

} // namespace

int importRun(const QString &connectionString, const QString &csvPath)
{
    useServer();
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(connectionString);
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
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    dialog.cmdNext->click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 stall = probe.longestMs();
    if (dialog.result() != QDialog::Accepted) {
        std::fprintf(stderr, "the import did not complete\n");
        return 1;
    }
    return report(countRows(*modMain::gConn), seconds, stall);
}

int previewRun(const QString &csvPath)
{
    frmImportFlatFile dialog;
    dialog.show();
    dialog.cmbDilimiter->setEditText(QStringLiteral(","));
    dialog.txtFileName->setText(csvPath);
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog.txtFileName, &leave);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 stall = probe.longestMs();
    return report(dialog.mfg->Rows() - 2, seconds, stall);
}

int transferRun(const QString &local, const QString &other, bool importing)
{
    useServer();
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(local);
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
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    dialog.cmdNext->click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 stall = probe.longestMs();
    if (dialog.result() != QDialog::Accepted) {
        std::fprintf(stderr, "the transfer did not complete\n");
        return 1;
    }
    ado::Connection destination;
    destination.Open(importing ? local : other);
    return report(countRows(destination), seconds, stall);
}
