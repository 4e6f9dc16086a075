#include "platform/runtime/SafeWrite.h"

#include "platform/runtime/Error.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace rt {

namespace {

[[noreturn]] void writeError(const QString &path, const QString &reason)
{
    throw Error(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write \"%1\": %2").arg(path, reason), path);
}

// The temporary file seen through a device that takes a write whole or
// fails it: the file engine reports a write the disk took only in part as
// a short count without an error, and a buffered device reports nothing
// until it is flushed.
class WholeWrites : public QIODevice {
public:
    explicit WholeWrites(QSaveFile &file) : m_file(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    const QString &failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (!m_failure.isEmpty())
            return -1;
        for (qint64 done = 0; done < len;) {
            const qint64 n = m_file.write(data + done, len - done);
            if (n <= 0) {
                m_failure = m_file.errorString();
                if (m_failure.isEmpty() || m_file.error() == QFileDevice::NoError)
                    m_failure = QStringLiteral("the disk took only part of the data");
                setErrorString(m_failure);
                return -1;
            }
            done += n;
        }
        return len;
    }

private:
    QSaveFile &m_file;
    QString m_failure;
};

} // namespace

struct FileReplacement::Private {
    explicit Private(const QString &p) : path(p), file(p), device(file) {}
    QString path;
    QSaveFile file;
    WholeWrites device;
    bool finished = false;
};

FileReplacement::FileReplacement(const QString &path)
{
    auto p = std::make_unique<Private>(path);
    if (!p->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        writeError(path, p->file.errorString());
    d = std::move(p);
}

FileReplacement::~FileReplacement()
{
    if (d && d->file.isOpen())
        d->file.cancelWriting();
}

QIODevice &FileReplacement::Device()
{
    return d->device;
}

void FileReplacement::SetPermissions(QFileDevice::Permissions permissions)
{
    d->file.setPermissions(permissions);
}

bool FileReplacement::WriteFailed() const
{
    return !d->device.failure().isEmpty();
}

void FileReplacement::Finish()
{
    if (d->finished)
        return;
    if (!d->device.failure().isEmpty())
        writeError(d->path, d->device.failure());
    if (!d->file.flush() || d->file.error() != QFileDevice::NoError)
        writeError(d->path, d->file.errorString());
    // Some file systems report a full disk only when the data goes out; a
    // file system that cannot sync at all has nothing more to report.
    if (::fsync(d->file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        writeError(d->path, QString::fromLocal8Bit(std::strerror(errno)));
    d->finished = true;
}

void FileReplacement::Commit()
{
    Finish();
    if (!d->file.commit())
        writeError(d->path, d->file.errorString());
}

void ReplaceFile(const QString &path, const std::function<void(QIODevice &)> &write,
                 std::optional<QFileDevice::Permissions> permissions)
{
    FileReplacement file(path);
    if (permissions)
        file.SetPermissions(*permissions);
    try {
        write(file.Device());
    } catch (const Error &) {
        // A writer that stops at a failed write raises what it knows; the
        // file and the reason are known here.
        if (file.WriteFailed())
            file.Finish();
        throw;
    }
    file.Commit();
}

void ReplaceFile(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    ReplaceFile(path, [&bytes](QIODevice &out) { out.write(bytes); }, permissions);
}

} // namespace rt
