#pragma once

#include "editor/CodeWindowParts.h"
#include "frame/IChildWindow.h"

#include <QWidget>

class QComboBox;

// "Concat String": the code that builds a statement as a string expression,
// coloured, with the quote, prefix and postfix to choose. Run saves the
// choice and builds the code again from the text the window was given;
// the editor is never read again.
class frmCode : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmCode(QWidget *parent = nullptr);

    ctl::RichTextBox *txtCode = nullptr;
    QComboBox *cmbPre = nullptr;
    QComboBox *cmbQuote = nullptr;
    QComboBox *cmbPost = nullptr;
    QPushButton *cmdRun = nullptr;
    QPushButton *cmdClipBoard = nullptr;
    QPushButton *cmdClose = nullptr;

    // Shows the coloured code for strSQL with the parts now in the boxes.
    void MakeVBString(const QString &strSQL);

    // No document command of the main menu reaches this window.
    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }

private:
    void cmdRun_Click();

    CodeWindowParts m_parts;
    QString m_sql;
    MenuSettingsPtr m_menuSettings = std::make_shared<clsMenuSettings>();
};
