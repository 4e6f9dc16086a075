#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for a user name and password when the database refuses a login.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    QString UN;
    QString PW;
    bool Canceled = true;

    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    void cmdOK_Click();
};
