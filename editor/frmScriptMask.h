#pragma once

#include "editor/CodeWindowParts.h"
#include "frame/IChildWindow.h"

#include <QWidget>

class QComboBox;

// "Masked Script": one line of code per column of a table, from a mask in
// which "@" stands for the column's name. The columns are read from the
// global connection on every Run; the mask last run is kept as a setting.
class frmScriptMask : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmScriptMask(QWidget *parent = nullptr);

    // The table or view whose columns are listed; set before the window shows.
    QString TableName;

    ctl::RichTextBox *txtCode = nullptr;
    QComboBox *cmbMask = nullptr;
    QPushButton *cmdRun = nullptr;
    QPushButton *cmdClipBoard = nullptr;
    QPushButton *cmdClose = nullptr;

    // Fills the program's maker of this window (a new window on a table).
    static void RegisterMaker();

    // The lines for these columns, as the RTF body between header and footer.
    static QString MaskedLines(const QString &mask, const QStringList &columns);

    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }
    // Another connection was opened: the columns are no longer there.
    void RefreshForm(const QString &NewConnName) override;

    void cmdRun_Click();

private:
    CodeWindowParts m_parts;
    MenuSettingsPtr m_menuSettings = std::make_shared<clsMenuSettings>();
};
