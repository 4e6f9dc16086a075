#include "shell/mdiMother.h"

#include <QMdiArea>

mdiMother::mdiMother(QWidget *parent)
    : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("Quarrywell"));
    setCentralWidget(m_mdiArea);
    resize(1024, 720);
}
