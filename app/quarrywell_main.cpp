#include "shell/mdiMother.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarrywell"));
    mdiMother window;
    window.show();
    return app.exec();
}
