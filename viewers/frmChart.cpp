#include "viewers/frmChart.h"

#include "frame/MdiHost.h"
#include "platform/controls/Chart.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"
#include "viewers/RecordsetGridSource.h"

#include <QMenu>
#include <QPainter>
#include <QPrinter>

namespace {

// Design size of the window's client area, in twips.
constexpr int kChartDesignWidthTwips = 9600;
constexpr int kChartDesignHeightTwips = 6000;

QList<int> numbers(const QString &list)
{
    QList<int> result;
    for (const QString &part : list.split(QLatin1Char(',')))
        result << int(rt::Val(part));
    return result;
}

// Label cells joined by one blank, each trimmed.
QString joinedLabel(const QStringList &parts)
{
    QStringList trimmed;
    for (const QString &p : parts)
        trimmed << p.trimmed();
    return trimmed.join(QLatin1Char(' '));
}

} // namespace

frmChart::frmChart(QWidget *parent) : FilledWindow(kChartDesignWidthTwips, kChartDesignHeightTwips, parent)
{
    setWindowTitle(QStringLiteral("Chart"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    resize(sizeHint());
    Chart = new ctl::Chart(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    setFill(Chart);
    connect(Chart, &ctl::Chart::MouseDown, this, &frmChart::Chart_MouseDown);
    m_menuSettings = std::make_shared<clsMenuSettings>();
    for (bool clsMenuSettings::*flag : {&clsMenuSettings::blnCanPrint, &clsMenuSettings::blnCanSave, &clsMenuSettings::blnCopy,
                                        &clsMenuSettings::blnSnapShot, &clsMenuSettings::blnCanChart})
        (*m_menuSettings).*flag = true;
}

frmChart::~frmChart() = default;

void frmChart::Chart_MouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button != Qt::RightButton)
        return;
    if (QMenu *menu = window()->findChild<QMenu *>(QStringLiteral("mnuChartMain")))
        rt::PopupMenu(*menu, globalPos);
}

void frmChart::LoadChartData(ctl::HFlexGrid *DataSource, const QString &strLabelList, const QString &strDataList)
{
    LoadChartDataMFG(DataSource, strLabelList, strDataList);
}

void frmChart::LoadChartData(const ado::RecordsetPtr &DataSource, const QString &strLabelList,
                             const QString &strDataList)
{
    LoadChartDataRec(DataSource, strLabelList, strDataList);
}

void frmChart::LoadChartDataMFG(ctl::HFlexGrid *mfg, const QString &strLabelList, const QString &strDataList)
{
    if (!mfg || strLabelList.isEmpty() || strDataList.isEmpty())
        return;
    const QList<int> data = numbers(strDataList);
    const QList<int> labels = numbers(strLabelList);
    Chart->SetColumnCount(int(data.size()));
    for (int j = 1; j <= data.size(); ++j) {
        Chart->SetColumn(j);
        Chart->SetColumnLabel(mfg->TextMatrix(0, data[j - 1]));
    }
    Chart->SetRowCount(qMax(0, mfg->Rows() - 1));
    for (int r = 1; r < mfg->Rows(); ++r) {
        QStringList parts;
        for (int l : labels)
            parts << mfg->TextMatrix(r, l);
        Chart->SetRow(r);
        Chart->SetRowLabel(joinedLabel(parts));
        for (int j = 1; j <= data.size(); ++j) {
            Chart->SetColumn(j);
            Chart->SetData(mfg->TextMatrix(r, data[j - 1]));
        }
    }
}

void frmChart::LoadChartDataRec(const ado::RecordsetPtr &rs, const QString &strLabelList, const QString &strDataList)
{
    if (!rs || rs->State() != ado::adStateOpen || strLabelList.isEmpty() || strDataList.isEmpty())
        return;
    const QList<int> data = numbers(strDataList);
    const QList<int> labels = numbers(strLabelList);
    const int fields = rs->Fields().Count();
    const auto text = [&](int field) {
        return field >= 0 && field < fields ? RecordsetGridSource::valueText(rs->Fields().Item(field).Value()) : QString();
    };
    Chart->SetColumnCount(int(data.size()));
    for (int j = 1; j <= data.size(); ++j) {
        Chart->SetColumn(j);
        Chart->SetColumnLabel(data[j - 1] >= 0 && data[j - 1] < fields ? rs->Fields().Item(data[j - 1]).Name() : QString());
    }
    Chart->SetRowCount(int(rs->RecordCount()));
    // A recordset read to its end before (by an earlier chart) starts over.
    if (!rs->Bof())
        rs->MoveFirst();
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList parts;
        for (int l : labels)
            parts << text(l);
        Chart->SetRow(int(rs->AbsolutePosition()));
        Chart->SetRowLabel(joinedLabel(parts));
        for (int j = 1; j <= data.size(); ++j) {
            Chart->SetColumn(j);
            Chart->SetData(text(data[j - 1]));
        }
    }
}

void frmChart::ChangeChartType(long ChartType)
{
    Chart->SetChartType(ChartType);
}

void frmChart::ChangeTitle()
{
    Chart->SetTitleText(rt::InputBox(QStringLiteral("Enter the chart title you wish to display:"), QStringLiteral("Title"),
                                     Chart->TitleText()));
}

void frmChart::ChangeFootNote()
{
    Chart->SetFootnoteText(rt::InputBox(QStringLiteral("Enter the footnote you wish to display:"),
                                        QStringLiteral("Foot Note"), Chart->FootnoteText()));
}

void frmChart::SnapShot()
{
    rt::ClipboardClear();
    rt::ClipboardSetImage(Chart->Picture());
    rt::Beep();
}

void frmChart::mnuSave()
{
    try {
        rt::SavePictureAsBitmap([this] {
            Chart->Repaint();
            return Chart->Picture();
        });
    } catch (const rt::Error &) {
    }
}

void frmChart::mnuPrint()
{
    QWidget *outer = frame::OuterWindow(this);
    const Qt::WindowStates remembered = outer->windowState();
    outer->setWindowState(remembered | Qt::WindowMaximized);
    try {
        QPrinter printer;
        printer.setPageOrientation(QPageLayout::Landscape);
        if (rt::ShowPrinter(printer, QStringLiteral("Print"))) {
            rt::HourglassGuard hourglass;
            const QImage picture = Chart->Picture();
            QPainter painter;
            if (painter.begin(&printer)) {
                painter.drawImage(printer.pageLayout().paintRectPixels(printer.resolution()).translated(
                                      -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()),
                                  picture);
                painter.end();
            }
        }
    } catch (const rt::Error &) {
    }
    outer->setWindowState(remembered);
}
