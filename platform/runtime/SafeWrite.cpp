#include "platform/runtime/SafeWrite.h"

#include "platform/runtime/Error.h"

#include <QSaveFile>
#include <cerrno>
#include <chrono>
#include <future>
#include <cstring>
#include <unistd.h>

namespace rt {

namespace {

// How often a caller waiting for the disk is called meanwhile.
constexpr int kMeanwhileMs = 20;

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

void FileReplacement::Finish(const std::function<void()> &meanwhile)
{
    if (d->finished)
        return;
    if (!d->device.failure().isEmpty())
        writeError(d->path, d->device.failure());
    if (!d->file.flush() || d->file.error() != QFileDevice::NoError)
        writeError(d->path, d->file.errorString());
    // Some file systems report a full disk only when the data goes out; a
    // file system that cannot sync at all has nothing more to report.
    const int handle = d->file.handle();
    const auto sync = [handle] { return ::fsync(handle) != 0 && errno != EINVAL && errno != ENOTSUP ? errno : 0; };
    int failed = 0;
    if (meanwhile) {
        auto done = std::async(std::launch::async, sync);
        while (done.wait_for(std::chrono::milliseconds(kMeanwhileMs)) != std::future_status::ready)
            meanwhile();
        failed = done.get();
    } else {
        failed = sync();
    }
    if (failed != 0)
        writeError(d->path, QString::fromLocal8Bit(std::strerror(failed)));
    d->finished = true;
}

void FileReplacement::Commit()
{
    Finish();
    if (!d->file.commit())
        writeError(d->path, d->file.errorString());
}

void ReplaceFile(const QString &path, const std::function<void(QIODevice &)> &write,
                 std::optional<QFileDevice::Permissions> permissions, const std::function<void()> &meanwhile)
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
    file.Finish(meanwhile);
    file.Commit();
}

void ReplaceFile(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    ReplaceFile(path, [&bytes](QIODevice &out) { out.write(bytes); }, permissions);
}

} // namespace rt
