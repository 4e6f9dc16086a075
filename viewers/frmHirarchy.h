#pragma once

#include "frame/IChildWindow.h"
#include "platform/ado/Recordset.h"
#include "viewers/WorkAfterResult.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

struct GridCellValue;
namespace ctl { class Animation; }
namespace ctl { class HFlexGrid; }
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTabBar;
class QTimer;
namespace ado { class Connection; }
namespace halyard { class clsHalyard; }

// The hierarchical result window: an MDI child that shows the result of one
// statement in its grid, keeps a message log of what it and its callers did,
// and a drill-down pane with the full text of one cell. The statement runs in
// the recordset server; the window returns at once and fills its grid when
// the result arrives.
class frmHirarchy : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    // The message log's layout: a blank-captioned fixed column, then Type,
    // Time Stamp and Value, the blanks giving the columns their widths.
    static const QString kLogFormat;

    explicit frmHirarchy(QWidget *parent = nullptr);
    ~frmHirarchy() override;

    // When set, an error reported by the server closes the window.
    bool KillOnError = false;
    // A slot kept for callers; the window itself never reads it.
    int DrillDown = 0;
    // The SQL editor that ran its statement into this window: it gets the
    // focus back after a result and runs again on F5. May be unset.
    QPointer<QWidget> CallerSQLForm;
    // The window's own request object of the recordset server.
    halyard::clsHalyard *Halyd = nullptr;
    // Which grid the statistics commands work on: "M" the message log, any
    // other text the result grid. Set by a right-click on either grid.
    QString StatsTag = QStringLiteral("R");

    ctl::HFlexGrid *mfg = nullptr;
    ctl::HFlexGrid *mfgMessge = nullptr;
    QTabBar *ts = nullptr;
    QPlainTextEdit *txtData = nullptr;
    QStatusBar *SB = nullptr;
    ctl::Animation *ani = nullptr;

    // The text of status panel 1 to 4.
    QString panelText(int panel) const;
    // The statement the window shows, as it was given (panel 1 shows it with
    // its line breaks turned into blanks).
    QString Statement() const { return m_statement; }
    // The drill-down pane's text as it was put there (line ends as given).
    QString drillDownText() const { return m_drillText; }
    // The recordset the latest MountShape put in place (held until the next).
    const ado::RecordsetPtr &MountedRecordset() const { return m_mounted; }

    // The window's part of the main window's protocol.
    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }
    // The design client size: an MDI area opens the window at it.
    QSize sizeHint() const override;
    void setVisible(bool visible) override;

    // Column sizing of a hierarchical grid to its first rows' text.
    void AutoSize(ctl::HFlexGrid *MSFGrid);
    static long PixelsToTwipsX(long Pixels);

signals:
    // F5 in the window: the editor that ran its statement runs again.
    void RunRequested();

public slots:
    void mnuClearLog() override;
    // Saves the result grid as comma-separated text or, for a name ending in
    // HTM, HTML or ASP, as an HTML page; asks before overwriting.
    void mnuSave() override;
    void SaveFile(const QString &FileName);
    void SaveHTMLFile(const QString &FileName);
    // Copies the selection of the visible tab.
    void mnuCopy() override;
    // Searches the result grid's cells with the find dialog, marking each hit.
    void mnuFind() override;
    // Opens the statement in a new inline table editor.
    void mnuEditData() override;
    // Charts columns of the result grid after the chart set-up.
    void mnuChart() override;
    // Runs the statement again and shows it as a columnar report.
    void mnuPrint() override;
    // Statistics of the selected cells of the grid StatsTag names.
    void mnuAvg_Click() override;
    void mnuMax_Click() override;
    void mnuMin_Click() override;
    void mnuSum_Click() override;
    void AppendMessage(const QString &Msg, const QString &LogType = QStringLiteral("Log"), bool EnsureVisible = false);
    // The result grid's header rows and band indentation, then its widths.
    void SpanColumns(bool ForceHeader = true);
    // Fills a fabricated recordset with Seed records whose fields hold 1;
    // when its last field is a chapter, the i-th record's chapter gets i
    // records the same way, level by level.
    void GenerateDummyData(const ado::RecordsetPtr &Rec, long Seed);
    // Shows a fabricated shape (SHAPE APPEND NEW ...) filled with dummy rows.
    void MountShape(const QString &strShape);
    // Runs a SHAPE command over the global connection's database and shows
    // the related rows as bands.
    void SetDataSource(const QString &strShape);
    // Shows a recordset the caller holds.
    void SetDataSourceRec(const ado::RecordsetPtr &Rec);
    // Starts one query in the recordset server and returns at once; the grid
    // fills when the result arrives, an error goes into the message log.
    void ShowRec(const QString &strSQL, const std::shared_ptr<ado::Connection> &Conn, const QString &strTitle);

    // The first rows of the running statement show at once; later ones
    // join the grid as they come (a few times a second).
    void Halyd_RowsArrived(const ado::RecordsetPtr &Rec);
    void Halyd_RecordsetOpened(const ado::RecordsetPtr &Rec);
    void Halyd_ErrorOccured(long ErrorNumber, const QString &ErrorDescription);
    // True while the grid shows a result whose rows still arrive.
    bool isStreaming() const { return m_streaming; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPanelText(int panel, const QString &text);
    // Whether the window's statement is a query, which may be run again;
    // otherwise says why not in a message box with this title.
    bool canRunAgain(const QString &why, const QString &title) const;
    ctl::HFlexGrid *statsGrid() const;
    void HighlightCell(ctl::HFlexGrid *grid, const GridCellValue &cell);
    static QString GetShapeConnString(const QString &ConnString);
    void showTab(int index);
    void showDrillDown(const QString &text);
    float MeasureTextWidth(const QString &Text, float FontSize, const QString &FontName, bool FontBold);
    void layoutControls();
    void bindRecordset(const ado::RecordsetPtr &Rec);
    // Work on the whole result (a sort, an export, a chart) runs once the
    // result is complete: at once when no rows are arriving.
    void whenComplete(std::function<void()> work);
    // The rows arrived since the last look become grid rows.
    void growGrid();
    // The stream ended: waiting work runs (complete) or is dropped.
    void endStream(bool complete);
    // Unbinds the grid and lets the recordset go.
    void releaseRecordset();
    void setWindowStateNormal();
    void returnFocusToCaller();
    // Shows the window above the other windows of its MDI area.
    void showOnTop();
    bool keepsOpenerFocused() const;
    void keepChildFonts();
    void fitStatusBarToFont();

    void mfg_Click();
    void mfg_SelChange();
    void mfg_RowColChange();
    void mfg_MouseDown(Qt::MouseButton button, int y);
    void popUpResultMenu();
    void mfgMessge_Click();
    void SB_PanelClick(int panel);
    // True when the key was the window's.
    bool Form_KeyUp(int key);

    // Copy, Find, Save, Print and New Chart; set once on load.
    MenuSettingsPtr m_menuSettings;
    QList<QLabel *> m_panels;
    // The recordset the grid shows; the window owns it.
    ado::RecordsetPtr m_rec;
    // The fabricated recordset of the latest MountShape.
    ado::RecordsetPtr m_mounted;
    QString m_drillText;
    QString m_title;
    QString m_statement;
    // Measures the running query from its start.
    QElapsedTimer m_queryClock;
    bool m_streaming = false;
    // Lets arriving rows join the grid a few times a second, not per block.
    QTimer *m_growTimer = nullptr;
    WorkAfterResult m_afterStream;
    // True: the next header click sorts ascending.
    bool m_sortAscending = false;
};
