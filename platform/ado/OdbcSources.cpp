#include "platform/ado/OdbcSources.h"

#include "platform/ado/OdbcHandles.h"

namespace ado {

using namespace odbc;

QStringList InstalledDrivers()
{
    QStringList drivers;
    SQLWCHAR name[512];
    SQLWCHAR attributes[2048];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (succeeded(SQLDriversW(environment(), direction, name, SQLSMALLINT(std::size(name)), &nameLength,
                                 attributes, SQLSMALLINT(std::size(attributes)), &attributesLength))) {
        drivers << fromWide(name);
        direction = SQL_FETCH_NEXT;
    }
    return drivers;
}

QList<DataSource> DataSources()
{
    QList<DataSource> sources;
    SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLWCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (succeeded(SQLDataSourcesW(environment(), direction, name, SQLSMALLINT(std::size(name)), &nameLength,
                                     description, SQLSMALLINT(std::size(description)), &descriptionLength))) {
        sources.append({fromWide(name), fromWide(description)});
        direction = SQL_FETCH_NEXT;
    }
    return sources;
}

} // namespace ado
