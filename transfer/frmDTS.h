#pragma once

#include "transfer/RunControl.h"

#include <QDialog>
#include <QString>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
namespace ado { class Connection; }
namespace ado { class Recordset; }
namespace ctl { class HFlexGrid; }
namespace transfer { class MappingMenu; }

// The modal dialog "Data Transfer": copies the rows of a table, view or
// query of one connection into a table of another, as the preview grid maps
// them; one side is the global connection, the other a connection the
// dialog opens and owns. Index 0 is the source side, 1 the destination.
class frmDTS : public QDialog {
    Q_OBJECT
public:
    explicit frmDTS(QWidget *parent = nullptr);
    ~frmDTS() override;

    // True: the current connection receives the rows; False: it gives them.
    void SetMode(bool SetImport);
    void AutoSize(ctl::HFlexGrid *MSFGrid);
    static long PixelsToTwipsX(long Pixels);

    QLineEdit *txtConn[2];
    QPushButton *cmdGetConn[2];
    QPlainTextEdit *txtTable[2];
    QPushButton *cmdGetTable[2];
    QLineEdit *txtErrorCount;
    ctl::HFlexGrid *mfg;
    QProgressBar *PB;
    QPushButton *cmdNext;
    QPushButton *cmdCancel;

    transfer::MappingMenu *mnuPopup;
    QAction *mnuLine1;
    QAction *mnuUnMap;
    QMenu *mnuStaticValue;
    QAction *mnuString;
    QAction *mnuNumeric;
    QAction *mnuNull;

    // The Tags of the connection boxes: "Current" or the other connection's
    // string, which no box, message or log shows.
    QString ConnTag[2];

public slots:
    void cmdGetConn_Click(int Index);
    void cmdGetTable_Click(int Index);
    void cmdNext_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;
    // Escape, the window's close and Cancel: while a transfer runs, they ask
    // whether to cancel it instead of closing over it.
    void reject() override;

private:
    void AutoMapColumns();
    void LoadPreview(bool KeepLayout);
    // The steps of LoadPreview.
    std::shared_ptr<ado::Recordset> openPreviewRows(const std::shared_ptr<ado::Connection> &source) const;
    void layOutPreview(ado::Connection &destination, int sourceRows);
    void fillPreview(ado::Recordset &rows);
    void ClearFieldMenu();
    void LoadFieldMenu(const QString &Table);
    void EnableNext();

    void mapTo(const QString &mapping);
    void mnuString_Click();
    void mnuNumeric_Click();
    void runTransfer();

    std::shared_ptr<ado::Connection> connectionOf(int side) const;
    QString sourceSql(const std::shared_ptr<ado::Connection> &connection) const;

    transfer::RunControl m_run;
    bool m_import = false;
    std::shared_ptr<ado::Connection> m_other;
    bool m_tableChanged = false;
};
