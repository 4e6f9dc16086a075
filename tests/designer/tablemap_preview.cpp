// A window holding a table map with two joined tables, for looking at the
// map on a real display: run it under an X server and capture the screen.
// It makes its own SQLite database in a temporary folder and stays open
// until it is closed (or for the number of seconds given as its argument).

#include "designer/ucTableMap.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "session_state/modMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    modSkin::SetSkin(0);
    QTemporaryDir dir;
    modMain::OpenConnection(
        QStringLiteral("DRIVER={SQLite3};Database=%1").arg(dir.filePath(QStringLiteral("preview.db"))));
    modMain::gConn->Execute(QStringLiteral("CREATE TABLE Customers (CustomerID INTEGER PRIMARY KEY, Name VARCHAR(40), "
                                           "City VARCHAR(40))"));
    modMain::gConn->Execute(QStringLiteral("CREATE TABLE Orders (OrderID INTEGER PRIMARY KEY, CustomerID INTEGER "
                                           "REFERENCES Customers(CustomerID), OrderDate VARCHAR(20), Total NUMERIC)"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Table map"));
    auto *map = new ucTableMap(&window);
    window.resize(map->size());
    window.show();
    map->AddAll();
    map->moveBox(1, 600, 400);
    map->moveBox(2, 5200, 900);
    map->RefreshMap();
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt() * 1000, &app, &QApplication::quit);
    return app.exec();
}
