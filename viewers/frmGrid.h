#pragma once

#include "frame/IChildWindow.h"
#include "platform/ado/Recordset.h"

#include <QElapsedTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QStatusBar;
namespace ado { class Connection; }
namespace ctl { class ListView; }
namespace halyard { class clsHalyard; }

// The simple result window: one query's rows in a list, with the statement,
// the record count and the query time in its status bar. The query runs in
// the recordset server; the list fills when the result arrives. The user can
// sort by a column, copy the selected rows and save all rows as comma-
// separated text. It closes on reconnection and on Esc.
class frmGrid : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmGrid(QWidget *parent = nullptr);
    ~frmGrid() override;

    // An error reported by the server closes the window (set at load).
    bool KillOnError = true;
    // The window's own request object of the recordset server.
    halyard::clsHalyard *Halyd = nullptr;

    ctl::ListView *lvResults = nullptr;
    QStatusBar *SB = nullptr;

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);

    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }
    void Form_Activate() override;
    QSize sizeHint() const override;

    void RefreshForm(const QString &NewConnName) override;
    void mnuCopy() override;
    void mnuSave() override;
    // Starts the query in the recordset server and returns at once.
    void ShowRec(const QString &strSQL, const std::shared_ptr<ado::Connection> &Conn, const QString &strTitle);
    // Writes every row: values with commas made blanks, each followed by a
    // comma, lines ended by CR LF. Failures are silent.
    void SaveFile(const QString &FileName);
    // Spreads the columns over the list's width when each gets 700 twips
    // or more, or always when forced.
    void SpanColomns(bool blnForce = false);

    void Halyd_RecordsetOpened(const ado::RecordsetPtr &Rec);
    void Halyd_ErrorOccured(long ErrorNumber, const QString &ErrorDescription);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lvResults_ColumnClick(int column);
    void SB_PanelDblClick(int panel);
    void closeWindow();
    void layoutControls();

    MenuSettingsPtr m_menuSettings;
    QList<QLabel *> m_panels;
    QElapsedTimer m_started;
};
