#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Names a new saved connection and its connection string.
class frmNewConnection : public QDialog {
    Q_OBJECT
public:
    explicit frmNewConnection(QWidget *parent = nullptr);

    bool Canceled = true;
    QString CName;
    QString CString;

    // Puts a connection string into txtCS; its password is shown masked.
    void SetConnectionString(const QString &text);

    static constexpr int kNameLength = 30;

    QLineEdit *txtName;
    QPushButton *cmdGetCS;
    QPlainTextEdit *txtCS;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    void textChanged();
    void cmdGetCS_Click();
    void cmdOK_Click();

    QString m_fullString; // the string behind a masked password
};
