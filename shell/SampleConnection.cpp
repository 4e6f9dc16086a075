#include "shell/SampleConnection.h"

#include "shell/ConnectionFile.h"
#include "session_state/ConnectionString.h"
#include "session_state/clsConns.h"

#include <QFileInfo>

namespace samplecon {

bool SaveSampleConnectionIfNone(const QString &databasePath)
{
    const QString file = connectionfile::DefaultPath();
    if (QFileInfo::exists(file) || databasePath.isEmpty())
        return false;
    clsConns conns;
    conns.Add(connectionstring::Compose({{QStringLiteral("Driver"), QStringLiteral("SQLite3")},
                                         {QStringLiteral("Database"), QFileInfo(databasePath).absoluteFilePath()}}),
              QString::fromLatin1(kSampleName));
    return connectionfile::Save(conns, file);
}

} // namespace samplecon
