// The connection file reader, fed any bytes as the file's content.
#include "shell/ConnectionFile.h"
#include "session_state/clsConns.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// One folder for the run: the file, its damaged copy and the settings the
// key is read from.
QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Each damaged load keeps a copy, synced to the disk: a folder in memory,
    // where that is free, keeps the runs fast.
    const QString memory = QStringLiteral("/dev/shm");
    folder = QFileInfo(memory).isWritable() ? new QTemporaryDir(memory + QStringLiteral("/qwfuzz-XXXXXX"))
                                            : new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", folder->path().toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("QuarrywellFuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("es.dat"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    clsConns conns;
    const connectionfile::LoadResult result = connectionfile::Load(conns, path);
    if (result.added != conns.Count())
        __builtin_trap();
    return 0;
}
