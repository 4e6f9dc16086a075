#pragma once

// Files a write cannot replace, made for real: a small file system of its
// own (tmpfs) that a test mounts and fills so that nothing more fits, and an
// immutable file. Both need root: outside CI a test skips without it, under
// CI=true it fails.

#include "tests/support/QwTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qwtest {

class SmallDisk {
public:
    // Mounted on a temporary folder of its own, or over folder (what the
    // folder held is hidden until the disk goes).
    explicit SmallDisk(int kilobytes, const QString &folder = {}) : m_path(folder.isEmpty() ? m_dir.path() : folder)
    {
        QDir().mkpath(m_path);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }

    // Takes every free byte with a filler file; what is written next fails.
    void fill()
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND, 0600);
        QVERIFY(fd >= 0);
        for (const int size : {4096, 1}) {
            const QByteArray block(size, 'f');
            while (::write(fd, block.constData(), block.size()) > 0) {
            }
        }
        ::close(fd);
    }
    // The names in the folder other than the filler: a failed write leaves
    // no temporary file behind.
    QStringList names() const
    {
        QStringList all = QDir(path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        all.removeAll(QStringLiteral(".filler"));
        return all;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    QString m_why;
};

// Sets or clears a file's immutable flag (which even root cannot write
// through); false when the file system or the user cannot.
inline bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// An immutable file for the life of the object (the flag is cleared again,
// so the test's folder can go).
class ImmutableFile {
public:
    explicit ImmutableFile(const QString &path) : m_path(path), m_set(setImmutable(path, true)) {}
    ~ImmutableFile()
    {
        if (m_set)
            setImmutable(m_path, false);
    }
    bool set() const { return m_set; }

private:
    QString m_path;
    bool m_set;
};

} // namespace qwtest

namespace qwtest {
// The reason a disk fault case did not run, saying plainly that it was not
// tested and why: these cases need root.
inline QByteArray diskFaultSkipped(const QByteArray &why)
{
    return "NOT TESTED: " + why + " (the full-disk and immutable-file cases need root; running as user "
        + QByteArray::number(::geteuid()) + ")";
}
} // namespace qwtest

#define QW_DISK_FAULT_UNAVAILABLE(why)                                                                       \
    do {                                                                                                     \
        const QByteArray skipped_ = qwtest::diskFaultSkipped(why);                                           \
        if (qwtest::mustHaveServers())                                                                       \
            QFAIL(skipped_.constData());                                                                     \
        QSKIP(skipped_.constData());                                                                         \
    } while (0)

// Declares `var`, a small disk of `kilobytes` (mounted over the folder given
// after it, if any); skips the test when it cannot
// be mounted, except under CI, where that is a failure.
#define QW_SMALL_DISK(var, ...)                                                                              \
    qwtest::SmallDisk var(__VA_ARGS__);                                                                      \
    if (!var.mounted())                                                                                      \
    QW_DISK_FAULT_UNAVAILABLE("cannot mount a small tmpfs: " + var.why().toLocal8Bit())

// Declares `var`, the file at path made immutable; skips (fails under CI)
// when it cannot be.
#define QW_IMMUTABLE(var, path)                                                                              \
    qwtest::ImmutableFile var(path);                                                                         \
    if (!var.set())                                                                                          \
    QW_DISK_FAULT_UNAVAILABLE("cannot make a file immutable (the file system must allow it too)")
