#pragma once

#include <QPointer>
#include <QWidget>

namespace ctl { class Animation; }
class QLabel;
class QMainWindow;

// The status window with its animation, shown while a connection opens.
class frmAni : public QWidget {
    Q_OBJECT
public:
    explicit frmAni(QWidget *mainWindow);

    ctl::Animation *ani;
    QLabel *lblText;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Puts the whole window, frame included, in the main window's
    // bottom-right corner just above its status bar.
    void placeInCorner();

    QPointer<QMainWindow> m_main;
};
