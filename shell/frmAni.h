#pragma once

#include <QWidget>

class Animation;
class QLabel;

// The status window with its animation, shown while a connection opens.
class frmAni : public QWidget {
    Q_OBJECT
public:
    explicit frmAni(QWidget *mainWindow);

    Animation *ani;
    QLabel *lblText;
};
