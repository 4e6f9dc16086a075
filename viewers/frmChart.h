#pragma once

#include "frame/FilledWindow.h"
#include "frame/IChildWindow.h"
#include "platform/ado/Recordset.h"

#include <QWidget>

namespace ctl { class Chart; }
namespace ctl { class HFlexGrid; }

// The chart window: an MDI child showing a chart of result data, filled by
// its opener from a result grid or a recordset after the chart set-up. The
// main window's Chart menu changes its type, title and footnote; it copies,
// saves and prints the chart as a picture.
class frmChart : public FilledWindow, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmChart(QWidget *parent = nullptr);
    ~frmChart() override;

    ctl::Chart *Chart = nullptr;

    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }

    // Column lists are comma-separated column numbers of the grid, or field
    // numbers of the recordset. A number that names no column gives an
    // empty label part and the value 0.
    void LoadChartData(ctl::HFlexGrid *DataSource, const QString &strLabelList, const QString &strDataList);
    void LoadChartData(const ado::RecordsetPtr &DataSource, const QString &strLabelList, const QString &strDataList);
    void LoadChartDataMFG(ctl::HFlexGrid *mfg, const QString &strLabelList, const QString &strDataList);
    void LoadChartDataRec(const ado::RecordsetPtr &rs, const QString &strLabelList, const QString &strDataList);

public slots:
    void mnuCopy() override { SnapShot(); }
    void mnuSave() override;
    void mnuPrint() override;
    void SnapShot() override;
    void ChangeFootNote() override;
    void ChangeTitle() override;
    void ChangeChartType(long ChartType) override;

private:
    void Chart_MouseDown(Qt::MouseButton button, const QPoint &globalPos);

    MenuSettingsPtr m_menuSettings;
};
