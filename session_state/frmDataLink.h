#pragma once

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Composes an ODBC connection string: the installed drivers and data
// sources to choose from, then what the choice needs (a database file for
// SQLite; server, port, database, user and password otherwise; any further
// key=value pairs). It can test the connection before it is accepted.
class frmDataLink : public QDialog {
    Q_OBJECT
public:
    explicit frmDataLink(QWidget *parent = nullptr);

    // The composed string (with the password as typed).
    QString ConnectionString() const;

    QComboBox *cboSource;
    QLineEdit *txtFile;
    QPushButton *cmdBrowse;
    QLineEdit *txtServer;
    QLineEdit *txtPort;
    QLineEdit *txtDatabase;
    QLineEdit *txtUser;
    QLineEdit *txtPassword;
    QLineEdit *txtExtra;
    QPushButton *cmdTest;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    enum class SourceKind { FileDriver, ServerDriver, DataSourceName };
    SourceKind kind() const;
    void sourceChanged();
    void cmdBrowse_Click();
    void cmdTest_Click();

    QWidget *m_filePage;
    QFormLayout *m_form;
};
