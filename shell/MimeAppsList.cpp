#include "shell/MimeAppsList.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace mimeappslist {

namespace {

const QString kDefaultGroup = QStringLiteral("Default Applications");
const QString kAddedGroup = QStringLiteral("Added Associations");

bool isGroupLine(const QString &line, QString *name = nullptr)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = trimmed.mid(1, trimmed.size() - 2);
    return true;
}

bool isCommentOrBlank(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'));
}

QString keyOf(const QString &line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

// The list value with desktopId first and every other entry kept in order.
QString valueWithFirst(const QString &value, const QString &desktopId)
{
    QStringList entries{desktopId};
    for (const QString &entry : value.split(QLatin1Char(';'))) {
        const QString id = entry.trimmed();
        if (!id.isEmpty() && id != desktopId && !entries.contains(id))
            entries << id;
    }
    return entries.join(QLatin1Char(';')) + QLatin1Char(';');
}

void associateInGroup(QStringList &lines, const QString &group, const QString &mimeType, const QString &desktopId)
{
    const QString newLine = mimeType + QLatin1Char('=') + desktopId + QLatin1Char(';');
    int start = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isGroupLine(lines.at(i), &name) && name == group) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + group + QLatin1Char(']') << newLine;
        return;
    }
    int lastEntry = start;
    for (int i = start + 1; i < lines.size() && !isGroupLine(lines.at(i)); ++i) {
        const QString &line = lines.at(i);
        if (isCommentOrBlank(line))
            continue;
        lastEntry = i;
        if (keyOf(line) == mimeType) {
            const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
            lines[i] = mimeType + QLatin1Char('=') + valueWithFirst(value, desktopId);
            return;
        }
    }
    lines.insert(lastEntry + 1, newLine);
}

} // namespace

QString Associate(const QString &text, const QString &mimeType, const QString &desktopId)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end leaves an empty last element; it comes back on joining.
    const bool endsWithLineEnd = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    if (endsWithLineEnd)
        lines.removeLast();
    associateInGroup(lines, kDefaultGroup, mimeType, desktopId);
    associateInGroup(lines, kAddedGroup, mimeType, desktopId);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString UserFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("mimeapps.list"));
}

bool AssociateInUserFile(const QString &mimeType, const QString &desktopId)
{
    const QString path = UserFile();
    QString text;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            return false;
        text = QString::fromUtf8(current.readAll());
        current.close();
    }
    const QString updated = Associate(text, mimeType, desktopId);
    if (current.exists() && updated == text)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    try {
        rt::ReplaceFile(path, updated.toUtf8());
    } catch (const rt::Error &) {
        return false;
    }
    return true;
}

} // namespace mimeappslist
