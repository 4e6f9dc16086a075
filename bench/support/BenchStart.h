#pragma once

// What a benchmark sets up at its start: windows drawn off screen, the
// folder of the built programs, and the recordset server it opens its
// recordsets through, as the program does.

#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace bench {

// Windows off screen unless a platform is set; before the QApplication.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The folder of the built programs: QW_BIN_DIR, else bin/ beside the
// benchmark's own folder.
inline QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("QW_BIN_DIR");
    return fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath()
                             : fromEnv;
}

// Points the server link at the built `halyard`.
inline void useBuiltServer()
{
    ipc::ServerLink::setProgram(binDir() + QStringLiteral("/halyard"));
}

// The same, and every connection's recordsets open through it.
inline void useRecordsetServer()
{
    useBuiltServer();
    ipc::UseRecordsetServer();
}

} // namespace bench
