#include "viewers/frmHirarchy.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dates.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QTabBar>

namespace {

// Height of one line of a log message, in twips.
constexpr int kLogLineTwips = 240;
constexpr int kMessageTab = 1;
constexpr int kDrillDownTab = 2;

QString generalDateNow()
{
    return rt::DateText(QDateTime::currentDateTime());
}

} // namespace

void frmHirarchy::AppendMessage(const QString &Msg, const QString &LogType, bool EnsureVisible)
{
    const int r = mfgMessge->Rows();
    mfgMessge->AddItem(QString());
    mfgMessge->SetTextMatrix(r, 1, LogType);
    mfgMessge->SetTextMatrix(r, 2, generalDateNow());
    QString text = Msg;
    text.replace(QLatin1Char('\t'), QStringLiteral("    "));
    mfgMessge->SetTextMatrix(r, 3, text);
    mfgMessge->SetRowHeight(r, int(Msg.count(QLatin1Char('\n')) + 1) * kLogLineTwips);
    mfgMessge->SetRow(r);
    mfgMessge->SetTopRow(r);
    if (EnsureVisible)
        showTab(kMessageTab);
}

void frmHirarchy::mnuClearLog()
{
    mfgMessge->Clear();
    mfgMessge->SetRows(2);
    mfgMessge->SetFormatString(kLogFormat);
}

void frmHirarchy::showDrillDown(const QString &text)
{
    m_drillText = text;
    txtData->setPlainText(text);
    showTab(kDrillDownTab);
}

// Only the LF becomes CR LF, so text that had CR LF shows CR CR LF.
void frmHirarchy::mfg_Click()
{
    QString text = mfg->TextMatrix(mfg->RowSel(), mfg->ColSel());
    showDrillDown(text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

void frmHirarchy::mfgMessge_Click()
{
    QString text = mfgMessge->TextMatrix(mfgMessge->RowSel(), mfgMessge->ColSel());
    showDrillDown(text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

void frmHirarchy::SB_PanelClick(int panel)
{
    showDrillDown(panelText(panel));
}
