#include "shell/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/instance.lock");
}

SingleInstance::Outcome SingleInstance::Acquire()
{
    m_error.clear();
    if (m_lock && m_lock->isLocked())
        return Outcome::Acquired;
    const QString path = LockPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("The data folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(folder));
        return Outcome::Failed;
    }
    m_lock = std::make_unique<QLockFile>(path);
    // A lock whose owner process is gone is stale at once.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Outcome::Acquired;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return Outcome::RunningElsewhere;
    case QLockFile::PermissionError:
        m_error = QStringLiteral("The lock file \"%1\" cannot be created: the data folder is not writable.")
                      .arg(QDir::toNativeSeparators(path));
        break;
    default:
        m_error = QStringLiteral("The lock file \"%1\" cannot be created.").arg(QDir::toNativeSeparators(path));
        break;
    }
    return Outcome::Failed;
}
