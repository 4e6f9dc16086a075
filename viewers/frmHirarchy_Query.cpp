#include "viewers/frmHirarchy.h"

#include "frame/MdiHost.h"
#include "platform/ado/Connection.h"
#include "platform/controls/Animation.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/ipc/clsHalyard.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "session_state/modMain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>

namespace {

constexpr int kQueryGridTab = 0;
// The cursor location a result window asks the server for: client side, so
// that the whole result comes over.
constexpr int kClientCursor = 3;

} // namespace

// Every step of a result or error report runs on when one before it fails.
void frmHirarchy::ShowRec(const QString &strSQL, const std::shared_ptr<ado::Connection> &Conn,
                          const QString &strTitle)
{
    // The previous result goes now, not when the next one is bound, so that
    // two big results are never held at once; one still arriving is stopped
    // in the server, which would otherwise fetch it to its end first.
    Halyd->CancelRec();
    releaseRecordset();
    setCursor(Qt::WaitCursor);
    mfg->setCursor(Qt::WaitCursor);
    m_title = strTitle;
    ani->show();
    ani->Play();
    // One line: a line separator inside a literal breaks it no more than
    // a line break does.
    QString shown = strSQL;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    shown.replace(QChar::LineSeparator, QLatin1Char(' ')).replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    setPanelText(1, shown);
    m_statement = strSQL;
    AppendMessage(QStringLiteral("Executing SQL ..."), QStringLiteral("Log"), true);
    setWindowTitle(QStringLiteral("Loading Results..."));
    m_queryClock.start();
    {
        rt::HourglassGuard hourglass;
        Halyd->OpenRec(strSQL, Conn, kClientCursor);
    }
}

void frmHirarchy::setWindowStateNormal()
{
    frame::OuterWindow(this)->showNormal();
}

void frmHirarchy::showOnTop()
{
    show();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->show();
        sub->raise();
    } else {
        raise();
    }
}

void frmHirarchy::returnFocusToCaller()
{
    if (!CallerSQLForm)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(CallerSQLForm->parentWidget())) {
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    CallerSQLForm->setFocus();
    if (QWidget *text = CallerSQLForm->findChild<QWidget *>(QStringLiteral("txtSQL")))
        text->setFocus();
}

void frmHirarchy::Halyd_RowsArrived(const ado::RecordsetPtr &Rec)
{
    if (m_streaming && Rec == m_rec) {
        if (!m_growTimer->isActive())
            m_growTimer->start();
        return;
    }
    // The first rows: shown at once, under the "Loading Results..." caption,
    // which stays until the result is complete.
    m_streaming = true;
    rt::SkipErrors({
        [&] { bindRecordset(Rec); },
        [&] { setWindowStateNormal(); },
        [&] { SpanColumns(false); },
        [&] { showTab(kQueryGridTab); },
    });
}

void frmHirarchy::Halyd_RecordsetOpened(const ado::RecordsetPtr &Rec)
{
    // Rows shown while they streamed stay where the user scrolled them, in
    // the columns as wide as they were made; the last ones join them.
    const bool shownWhileStreaming = m_streaming && Rec == m_rec;
    rt::SkipErrors({
        [&] {
            // A monotonic clock: a query that runs across midnight still
            // shows how long it took.
            const double elapsed = m_queryClock.isValid() ? double(m_queryClock.elapsed()) / 1000.0 : 0.0;
            setPanelText(4, QStringLiteral("QueryTime= ") + modMain::FormatElapsed(elapsed));
        },
        [&] {
            AppendMessage(panelText(4));
            AppendMessage(QStringLiteral("Loading Results..."));
            setWindowTitle(QStringLiteral("Loading Results..."));
        },
        [&] {
            if (shownWhileStreaming)
                growGrid();
            else
                bindRecordset(Rec);
        },
        [&] { setWindowStateNormal(); },
        [&] {
            // Sized when the first rows came: the widths the user set since stay.
            if (!shownWhileStreaming)
                SpanColumns(false);
        },
        [&] {
            showTab(kQueryGridTab);
            unsetCursor();
            setWindowTitle(m_title);
        },
        [&] {
            setPanelText(3, QStringLiteral("Record Count= ") + QString::number(mfg->Rows() - 1));
            AppendMessage(panelText(3));
        },
        [&] {
            showTab(kQueryGridTab);
            showOnTop();
            rt::Beep();
        },
        [&] { mfg->unsetCursor(); },
        [&] {
            returnFocusToCaller();
            // The editor takes the keyboard, the result stays in sight.
            showOnTop();
        },
        [&] {
            ani->Stop();
            ani->hide();
        },
    });
    endStream(true);
}

void frmHirarchy::Halyd_ErrorOccured(long ErrorNumber, const QString &ErrorDescription)
{
    Q_UNUSED(ErrorNumber);
    // Rows shown before a failure were never a whole result: they go, and
    // the work waiting for the result with them.
    if (m_streaming)
        rt::SkipErrors({[&] {
            releaseRecordset();
            // The shape of an empty grid, not the count of rows that came.
            mfg->SetRows(mfg->FixedRows() + 1);
        }});
    rt::SkipErrors({
        [&] {
            showOnTop();
            unsetCursor();
        },
        [&] {
            ani->Stop();
            ani->hide();
        },
        [&] { AppendMessage(QStringLiteral("Error: ") + ErrorDescription, QStringLiteral("Log"), true); },
    });
    if (KillOnError) {
        rt::SkipErrors({[&] { returnFocusToCaller(); }});
        close();
        return;
    }
    rt::SkipErrors({
        [&] { rt::Beep(); },
        [&] { setWindowTitle(m_title); },
        [&] {
            unsetCursor();
            mfg->unsetCursor();
        },
    });
}
