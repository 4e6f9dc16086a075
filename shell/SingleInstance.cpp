#include "shell/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/instance.lock");
}

bool SingleInstance::Acquire()
{
    if (m_lock && m_lock->isLocked())
        return true;
    const QString path = LockPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_lock = std::make_unique<QLockFile>(path);
    // A lock whose owner process is gone is stale at once.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}
