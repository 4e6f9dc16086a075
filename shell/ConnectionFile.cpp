#include "shell/ConnectionFile.h"

#include "platform/runtime/Error.h"
#include "shell/clsConns.h"
#include "shell/modHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace connectionfile {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Each record is decoded on its own, so bytes that are not UTF-8 (an older
// single-byte file, or damage) affect only the record that holds them.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// Scrambles one field. A field character that would scramble into a
// separator cannot be stored in this format; it is stored as a blank, so the
// record and every record after it stay readable.
QString scrambleField(const QString &field, const QString &key)
{
    QString scrambled = modHash::HashString(field, key);
    const QString blank = QStringLiteral(" ");
    for (int i = 0; i < scrambled.size(); ++i) {
        const char16_t c = scrambled.at(i).unicode();
        if (c == kFieldSeparator || c == kRecordSeparator)
            scrambled[i] = QChar(char16_t(blank.at(0).unicode() ^ key.at(i % key.size()).unicode()));
    }
    return scrambled;
}

} // namespace

QString DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/es.dat");
}

LoadResult Load(clsConns &conns, const QString &path)
{
    LoadResult result;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = file.readAll();
    file.close();

    const QString key = modHash::CurrentKey();
    // The separator bytes never occur inside a multi-byte UTF-8 sequence.
    const QList<QByteArray> records = bytes.split(char(kRecordSeparator));
    for (int r = 0; r < records.size(); ++r) {
        const QString record = decode(records.at(r));
        if (record.trimmed().isEmpty())
            continue;
        const bool terminated = r + 1 < records.size();
        const QStringList fields = record.split(QChar(kFieldSeparator));
        // A connection needs a name and a complete connection string; the
        // string is complete only when the separator after it was written.
        if (fields.size() < 2 || (!terminated && fields.size() < 3)) {
            result.damaged = true;
            continue;
        }
        const QString name = modHash::HashString(fields.at(0), key);
        const QString conn = modHash::HashString(fields.at(1), key);
        const QString sql = fields.size() > 2 ? modHash::HashString(fields.at(2), key) : QString();
        if (!terminated)
            result.damaged = true;
        if (name.trimmed().isEmpty()) {
            result.damaged = true;
            continue;
        }
        try {
            conns.Add(conn, name, sql);
            ++result.added;
        } catch (const rt::Error &) {
            // a later record of a name already loaded: the first one wins
        }
    }
    if (result.damaged) {
        const QString copy = path + QStringLiteral(".damaged");
        QFile::remove(copy);
        QFile::copy(path, copy);
        QFile::setPermissions(copy, kOwnerOnly);
    }
    return result;
}

QByteArray Encode(const clsConns &conns, const QString &key)
{
    QString text;
    for (const auto &entry : conns) {
        text += scrambleField(entry->Name, key);
        text += QChar(kFieldSeparator);
        text += scrambleField(entry->Conn, key);
        text += QChar(kFieldSeparator);
        text += scrambleField(entry->SQL, key);
        text += QChar(kRecordSeparator);
    }
    return text.toUtf8();
}

bool Save(const clsConns &conns, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(kOwnerOnly);
    const QByteArray bytes = Encode(conns, modHash::CurrentKey());
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

} // namespace connectionfile
