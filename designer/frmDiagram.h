#pragma once

#include "frame/IChildWindow.h"

#include <QWidget>

class ucTableMap;
class QAction;
class QMenu;
namespace ctl { class CommandBar; }

// A picture of the database: tables and their foreign-key joins on a table
// map that fills the window. While it is active it drives the main window's
// Diagram menu and the diagram buttons of its command bar. The picture is
// saved as a bitmap, printed or copied to the clipboard.
class frmDiagram : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmDiagram(QWidget *parent = nullptr);
    ~frmDiagram() override;

    ucTableMap *TableMap = nullptr;

    // The first steps once the window is on screen: the table picker opens.
    void Form_Load();
    // Opens a new diagram window in the main window's MDI area.
    static frmDiagram *OpenNew(QWidget *mainWindow);

    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }
    QSize sizeHint() const override;

    void RefreshForm(const QString &NewConnName) override;
    void mnuSave() override;
    void mnuPrint() override;
    void SnapShot() override;
    void mnuAddTable() override;
    void SetMenuValue(bool Value);
    void ToolBar(ctl::CommandBarButton *Button) override;
    // The command of a button key without its bar prefix ("Table", "B&W", ...);
    // checked stands for the button's check state.
    void RunCommand(const QString &command, bool checked = false);

    void Form_Activate() override;
    void Form_Deactivate() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void TableMap_MouseUp(int Button, int Shift, double x, double y, bool blnTable);
    QWidget *mainWindow() const;
    QAction *mainItem(const QString &name) const;
    ctl::CommandBar *commandBar() const;
    void setDiagramButtonsLocked(bool locked);
    QPixmap capture() const;

    MenuSettingsPtr m_menuSettings;
    bool m_active = false;
};
