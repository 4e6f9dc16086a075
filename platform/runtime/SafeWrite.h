#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// Every file the program writes replaces the old one all or nothing. The new
// contents go to a temporary file beside the old one; only when every byte
// was taken whole, flushed and synced to the disk does the new file take the
// old one's name. A full disk, a folder that cannot be written, a name that
// is a folder or a file that may not be replaced raises error 75, its description
// "Cannot write "<file>": <reason>" and its source the file, and the old file
// stays as it was.

namespace rt {

class FileReplacement {
public:
    // Raises error 75 when the temporary file cannot be made.
    explicit FileReplacement(const QString &path);
    // A replacement not committed is thrown away; the old file is untouched.
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Where the new contents go. A write the disk does not take whole
    // returns -1 there and fails Finish.
    QIODevice &Device();
    void SetPermissions(QFileDevice::Permissions permissions);
    // Whether a write was not taken whole.
    bool WriteFailed() const;
    // Makes sure every byte written is on the disk; the old file still stands.
    // The disk may take a while to take a large file: with meanwhile given,
    // that wait runs beside the caller, which meanwhile calls it every few
    // milliseconds (to keep windows answering).
    void Finish(const std::function<void()> &meanwhile = {});
    // Finishes, then puts the new file in the old one's place.
    void Commit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The whole replacement in one call: write fills the device. An rt::Error
// that write raises is passed on after the new file was thrown away.
// meanwhile: as Finish takes it.
void ReplaceFile(const QString &path, const std::function<void(QIODevice &)> &write,
                 std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                 const std::function<void()> &meanwhile = {});
void ReplaceFile(const QString &path, const QByteArray &bytes,
                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace rt
