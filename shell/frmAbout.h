#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box: the program's title, version, licence agreement and credits.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // "Version " and the three numbers, each without leading zeros.
    static QString VersionText(int major, int minor, int revision);

    QFrame *picIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QPlainTextEdit *txtLicense;
    QLabel *lblCredits;
    QPushButton *cmdOK;
};
