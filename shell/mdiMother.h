#pragma once

#include <QMainWindow>

class QMdiArea;

// The program's MDI frame window.
class mdiMother : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMother(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdiArea; }

private:
    QMdiArea *m_mdiArea;
};
