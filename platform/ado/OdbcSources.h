#pragma once

// The ODBC drivers and data sources installed on this machine, for the
// connection dialog.

#include <QList>
#include <QString>
#include <QStringList>

namespace ado {

struct DataSource {
    QString name;
    QString description; // the driver's name
};

QStringList InstalledDrivers();
QList<DataSource> DataSources();

} // namespace ado
