#pragma once

#include <QDialog>
#include <QPointer>

class ETextBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrelpad {

// The library's modal find and replace dialog for one text box control. It
// keeps no state of its own: every search continues from the control's last
// hit, and every opening starts with empty fields.
class frmFind : public QDialog {
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);

    // The control the dialog works on; set before the dialog is shown.
    QPointer<ETextBox> TB;

    QLabel *Label1[2];
    QLineEdit *txtCriteria;
    QLineEdit *txtChange;
    QCheckBox *chkCaseSensitive;
    QPushButton *cmdFind;
    QPushButton *cmdReplace;
    QPushButton *cmdReplaceAll;
    QPushButton *cmdExit;

private slots:
    void cmdFind_Click();
    void cmdReplace_Click();
    void cmdReplaceAll_Click();
    void cmdExit_Click();

private:
    QPushButton *addButton(const QString &caption, int top);
    void showEvent(QShowEvent *event) override;
};

} // namespace kestrelpad
