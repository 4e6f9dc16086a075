#include "shell/basFileExtention.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/SafeWrite.h"
#include "shell/MimeAppsList.h"
#include "session_state/modMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace basFileExtention {

namespace {

// How long the desktop's MIME database may take to take in a new package.
constexpr int kMimeUpdateMs = 10000;
// Characters that make an Exec argument need quotes (Desktop Entry spec).
const QString kReservedInExec = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// A string value of a desktop entry: backslashes and control characters escaped.
QString entryValue(const QString &text)
{
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    try {
        rt::ReplaceFile(path, bytes);
    } catch (const rt::Error &) {
        return false;
    }
    return true;
}

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool knowsExtension(const QString &extension, const QString &mimeType)
{
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file") + extension);
    for (const QMimeType &type : types)
        if (type.name() == mimeType || type.aliases().contains(mimeType))
            return true;
    return false;
}

QByteArray mimePackage(const QString &mimeType, const QString &extension)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), mimeType);
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + extension);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// Lets the desktop's MIME database take in the user's packages, when its
// tool is installed.
void updateMimeDatabase()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        return;
    QProcess update;
    update.start(tool, {QDir(dataHome()).filePath(QStringLiteral("mime"))});
    if (update.waitForStarted() && !update.waitForFinished(kMimeUpdateMs))
        update.kill();
}

} // namespace

QString ExecArgument(const QString &argument)
{
    QString written = argument;
    written.replace(QLatin1Char('%'), QStringLiteral("%%"));
    bool reserved = written.isEmpty();
    for (const QChar c : written)
        reserved = reserved || kReservedInExec.contains(c);
    if (!reserved)
        return written;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : written) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

FileTypeInfo SQLFileType(const QString &programPath, const QString &iconPath)
{
    FileTypeInfo rec;
    rec.Extension = QStringLiteral(".sql");
    rec.ProgID = QStringLiteral("Quarrywell");
    rec.Description = QStringLiteral("Quarrywell");
    rec.ContentType = QStringLiteral("application/sql");
    const QString open = ExecArgument(programPath) + QStringLiteral(" %f");
    rec.Verbs = QStringList{QStringLiteral("Open"), QStringLiteral("Run")};
    rec.Commands = QStringList{open, open + QStringLiteral(" /R")};
    rec.IconPath = iconPath;
    rec.IconIndex = 0;
    return rec;
}

void RegisterSQLFileType()
{
    FileTypeInfo rec = SQLFileType(QCoreApplication::applicationFilePath(),
                                   modMain::ProgramFile(QStringLiteral("FileIcon.svg")));
    CreateFileAssociation(rec);
}

QString DesktopEntryPath(const QString &progId)
{
    return QDir(dataHome()).filePath(QStringLiteral("applications/") + progId + QStringLiteral(".desktop"));
}

QString MimePackagePath(const QString &progId)
{
    return QDir(dataHome()).filePath(QStringLiteral("mime/packages/") + progId + QStringLiteral(".xml"));
}

QString DesktopEntryText(const FileTypeInfo &rec, const QString &mimeType)
{
    QStringList lines{QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                      QStringLiteral("Name=") + entryValue(rec.Description)};
    if (!rec.Commands.isEmpty())
        lines << QStringLiteral("Exec=") + entryValue(rec.Commands.first());
    if (!rec.IconPath.isEmpty())
        lines << QStringLiteral("Icon=") + entryValue(rec.IconPath);
    if (!mimeType.isEmpty())
        lines << QStringLiteral("MimeType=") + mimeType + QLatin1Char(';');
    // Offered for its files, not listed among the desktop's programs.
    lines << QStringLiteral("NoDisplay=true") << QStringLiteral("Terminal=false");
    // The further verbs are the entry's actions.
    QStringList actions;
    for (int i = 1; i < rec.Verbs.size() && i < rec.Commands.size(); ++i)
        actions << rec.Verbs.at(i);
    if (!actions.isEmpty())
        lines << QStringLiteral("Actions=") + actions.join(QLatin1Char(';')) + QLatin1Char(';');
    for (int i = 1; i < rec.Verbs.size() && i < rec.Commands.size(); ++i)
        lines << QString() << QStringLiteral("[Desktop Action ") + rec.Verbs.at(i) + QLatin1Char(']')
              << QStringLiteral("Name=") + entryValue(rec.Verbs.at(i))
              << QStringLiteral("Exec=") + entryValue(rec.Commands.at(i));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CreateFileAssociation(FileTypeInfo &rec)
{
    if (!rec.Extension.startsWith(QLatin1Char('.')))
        rec.Extension.prepend(QLatin1Char('.'));
    if (rec.ProgID.isEmpty() || rec.ProgID.contains(QLatin1Char('/')))
        return false;
    QString mimeType = rec.ContentType;
    if (mimeType.isEmpty()) {
        const QMimeType known = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + rec.Extension,
                                                                QMimeDatabase::MatchExtension);
        if (!known.isDefault())
            mimeType = known.name();
    }
    if (!writeWhole(DesktopEntryPath(rec.ProgID), DesktopEntryText(rec, mimeType).toUtf8()))
        return false;
    if (mimeType.isEmpty())
        return true;
    if (rec.Extension.size() > 1 && !knowsExtension(rec.Extension, mimeType)) {
        if (!writeWhole(MimePackagePath(rec.ProgID), mimePackage(mimeType, rec.Extension)))
            return false;
        updateMimeDatabase();
    }
    return mimeappslist::AssociateInUserFile(mimeType, rec.ProgID + QStringLiteral(".desktop"));
}

} // namespace basFileExtention
