#pragma once

#include <QDialog>

class QPushButton;

// The first-start hint: how to make the first connection.
class frmRookie : public QDialog {
    Q_OBJECT
public:
    explicit frmRookie(QWidget *parent = nullptr);

    QPushButton *cmdOK;
};
