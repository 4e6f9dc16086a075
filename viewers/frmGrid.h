#pragma once

#include "frame/IChildWindow.h"
#include "platform/ado/Recordset.h"
#include "viewers/WorkAfterResult.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QStatusBar;
namespace ado { class Connection; }
namespace ctl { class ListView; }
namespace halyard { class clsHalyard; }

// The simple result window: one query's rows in a list, with the statement,
// the record count and the query time in its status bar. The query runs in
// the recordset server; the list shows the first rows as soon as they
// arrive and takes the later ones as they come, and the counts come once
// the result is complete. The user can sort by a column, copy the selected
// rows and save all rows as comma-separated text (a sort or a save asked
// for while rows arrive waits for the whole result). It closes on
// reconnection and on Esc.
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

    void Halyd_RowsArrived(const ado::RecordsetPtr &Rec);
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
    // Adds the records from Rec's current one to the end of the list, or
    // as many as a time limit in seconds allows.
    void appendRecords(const ado::RecordsetPtr &Rec, bool clear, bool pumpEvents, double timeLimit = 0);
    // The cells of an item as copy and save write them: each value whole
    // (dates with every digit), else the text shown.
    QStringList itemCells(int item, const ado::RecordsetPtr &reader) const;
    void loadArrivedSoon();
    void loadArrived();
    // The caption, the record count and the window once the rows are all in.
    void showComplete(const QString &caption, bool spread);
    // Runs work now, or once the rows still arriving are all in.
    void whenComplete(std::function<void()> work);
    void endStream(bool complete);

    MenuSettingsPtr m_menuSettings;
    QList<QLabel *> m_panels;
    QElapsedTimer m_started;
    // The result whose rows show while it arrives, and the caption it
    // puts back when complete.
    ado::RecordsetPtr m_streamed;
    // The result the list shows, and the id of the item of its first
    // record: copy and save read each value whole from it, where the list
    // holds the text it shows.
    ado::RecordsetPtr m_shown;
    quint32 m_firstItemId = 0;
    QString m_streamCaption;
    bool m_streamComplete = false;
    bool m_loadQueued = false;
    WorkAfterResult m_afterStream;
};
