#include "shell/ConnectionFile.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/SafeWrite.h"
#include "session_state/clsConns.h"
#include "shell/modHash.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cctype>

namespace connectionfile {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr char kField = char(kFieldSeparator);
constexpr char kRecord = char(kRecordSeparator);
// Hexadecimal digits of the record check: 64 bits, so that a damaged record
// passes it by chance about once in 10^19.
constexpr int kCheckDigits = 16;
// Fields of a record: name, connection string, SQL text, check.
constexpr int kTextFields = 3;
// Damaged copies kept beside the file; a newer one takes the oldest's place.
constexpr int kDamagedCopies = 5;

QByteArray checkOf(const QByteArray &fields)
{
    return QCryptographicHash::hash(fields, QCryptographicHash::Sha256).toHex().left(kCheckDigits);
}

// The field's text when its bytes are UTF-8. A field without a check must
// also unscramble to clean text: no control characters other than tab and
// line breaks, which a name, a connection string or SQL text never holds.
std::optional<QString> decodeField(const QByteArray &bytes, const QString &key, bool checked)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString scrambled = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    const QString text = modHash::HashString(scrambled, key);
    if (checked)
        return text;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n')
            return std::nullopt;
        if (c.isNonCharacter() || c.isSurrogate())
            return std::nullopt;
    }
    return text;
}

struct Record {
    QString name, conn, sql;
};

// A record of the three-field layout that is really a checked record whose
// last field separator was changed: its SQL field ends in one byte and the
// check of the fields before it.
bool isCheckedRecordWithoutItsSeparator(const QList<QByteArray> &fields)
{
    const QByteArray &last = fields.at(kTextFields - 1);
    if (last.size() < kCheckDigits + 1)
        return false;
    QByteArray body = fields.at(0) + kField + fields.at(1) + kField;
    body += last.left(last.size() - kCheckDigits - 1);
    return checkOf(body) == last.right(kCheckDigits);
}

bool looksLikeCheck(const QByteArray &field)
{
    if (field.size() != kCheckDigits)
        return false;
    for (const char c : field)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

enum class Layout { Checked, Unchecked, Damaged };

Layout layoutOf(const QList<QByteArray> &fields, const QByteArray &record)
{
    if (fields.size() == kTextFields + 1) {
        const QByteArray body = record.left(record.size() - kCheckDigits - 1);
        return fields.last() == checkOf(body) ? Layout::Checked : Layout::Damaged;
    }
    // A record of three fields is one written before records had a check,
    // unless it is a checked record with one of its separators changed.
    if (fields.size() == kTextFields && !looksLikeCheck(fields.last())
        && !isCheckedRecordWithoutItsSeparator(fields))
        return Layout::Unchecked;
    return Layout::Damaged;
}

std::optional<Record> decodeRecord(const QList<QByteArray> &fields, const QString &key)
{
    const bool checked = fields.size() > kTextFields;
    const auto name = decodeField(fields.at(0), key, checked);
    const auto conn = decodeField(fields.at(1), key, checked);
    const auto sql = decodeField(fields.at(2), key, checked);
    if (!name || !conn || !sql || name->trimmed().isEmpty())
        return std::nullopt;
    return Record{*name, *conn, *sql};
}

// The whole file, or nothing and the reason.
std::optional<QByteArray> readWhole(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// The name of the n-th damaged copy (1 to kDamagedCopies).
QString damagedCopyName(const QString &path, int n)
{
    return n == 1 ? path + QStringLiteral(".damaged") : path + QStringLiteral(".damaged.%1").arg(n);
}

// A copy of the damaged file: under the first of the copies' names that is
// free, else over the oldest copy, so that repeated damage keeps the latest
// few copies and no more.
QString keepDamagedCopy(const QString &path, const QByteArray &bytes)
{
    QString copy;
    QDateTime oldest;
    for (int n = 1; n <= kDamagedCopies; ++n) {
        const QString name = damagedCopyName(path, n);
        const QFileInfo info(name);
        if (!info.exists()) {
            copy = name;
            break;
        }
        const QDateTime modified = info.lastModified();
        if (copy.isEmpty() || modified < oldest) {
            copy = name;
            oldest = modified;
        }
    }
    try {
        rt::ReplaceFile(copy, bytes, kOwnerOnly);
    } catch (const rt::Error &) {
        return {};
    }
    return copy;
}

} // namespace

QString DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/es.dat");
}

QString BackupPath(const QString &path)
{
    return path + QStringLiteral(".bak");
}

LoadResult Load(clsConns &conns, const QString &path)
{
    LoadResult result;
    if (!QFileInfo::exists(path))
        return result;
    const auto whole = readWhole(path, result.error);
    if (!whole)
        return result;
    const QByteArray &bytes = *whole;

    const QString key = modHash::CurrentKey();
    // The separator bytes never occur inside a multi-byte UTF-8 sequence.
    QList<QByteArray> records = bytes.split(kRecord);
    // The piece after the last separator holds only what a writer cut short
    // (or nothing, in a whole file).
    const QByteArray tail = records.takeLast();
    if (!tail.trimmed().isEmpty())
        result.damaged = true;

    QList<QList<QByteArray>> checked, unchecked;
    for (const QByteArray &record : std::as_const(records)) {
        if (record.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = record.split(kField);
        switch (layoutOf(fields, record)) {
        case Layout::Checked: checked << fields; break;
        case Layout::Unchecked: unchecked << fields; break;
        case Layout::Damaged: result.damaged = true; break;
        }
    }
    // Records without a check come from a file written before records had
    // one. Nothing tells a damaged one from a saved one but the file as a
    // whole: they are loaded only from a file of such records alone in which
    // nothing is damaged. (A checked record split by a changed byte leaves a
    // piece of three fields beside a damaged piece.)
    if (!unchecked.isEmpty() && (!checked.isEmpty() || result.damaged)) {
        result.damaged = true;
        unchecked.clear();
    }

    for (const QList<QByteArray> &fields : checked.isEmpty() ? unchecked : checked) {
        const auto record = decodeRecord(fields, key);
        if (!record) {
            result.damaged = true;
            continue;
        }
        try {
            conns.Add(record->conn, record->name, record->sql);
            ++result.added;
        } catch (const rt::Error &) {
            // a later record of a name already loaded: the first one wins
        }
    }
    if (result.damaged)
        result.damagedCopy = keepDamagedCopy(path, bytes);
    return result;
}

bool CanStore(const QString &name, const QString &conn, const QString &sql, const QString &key)
{
    for (const QString &field : {name, conn, sql})
        for (const QChar c : modHash::HashString(field, key))
            if (c == QChar(kFieldSeparator) || c == QChar(kRecordSeparator))
                return false;
    return true;
}

QString UnstorableMessage(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << QStringLiteral("\"%1\"").arg(name);
    return QStringLiteral("The %1 %2 cannot be saved.\nA name, connection string or SQL text holds a character "
                          "that the connection-file key in use (setting \"%3\") cannot store. Change that text "
                          "or the key.")
        .arg(names.size() > 1 ? QStringLiteral("connections") : QStringLiteral("connection"),
             quoted.join(QStringLiteral(", ")), QString::fromUtf16(modHash::kKeySetting));
}

QByteArray Encode(const clsConns &conns, const QString &key, QStringList *refused)
{
    QByteArray bytes;
    for (const auto &entry : conns) {
        if (!CanStore(entry->Name, entry->Conn, entry->SQL, key)) {
            if (refused)
                refused->append(entry->Name);
            continue;
        }
        QByteArray record = modHash::HashString(entry->Name, key).toUtf8();
        record += kField;
        record += modHash::HashString(entry->Conn, key).toUtf8();
        record += kField;
        record += modHash::HashString(entry->SQL, key).toUtf8();
        bytes += record + kField + checkOf(record) + kRecord;
    }
    return bytes;
}

bool Save(const clsConns &conns, const QString &path, QStringList *refused, QString *error)
{
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        rt::FileReplacement file(path);
        file.SetPermissions(kOwnerOnly);
        file.Device().write(Encode(conns, modHash::CurrentKey(), refused));
        file.Finish();
        // The previous list stays beside the new one, so that no single bad
        // load and rewrite can lose it. The backup is ready on the disk
        // before the file is replaced, and takes its place only once the
        // file has been: a save that fails leaves both as they were. An
        // empty file holds no list, so the backup keeps the last one that did.
        std::optional<rt::FileReplacement> backup;
        if (QFileInfo::exists(path)) {
            QString reason;
            const auto previous = readWhole(path, reason);
            if (!previous)
                throw rt::Error(rt::ErrorNumber::PathFileAccess,
                                QStringLiteral("Cannot read \"%1\" to keep it as the backup: %2").arg(path, reason), path);
            if (!previous->isEmpty() || !QFileInfo::exists(BackupPath(path))) {
                backup.emplace(BackupPath(path));
                backup->SetPermissions(kOwnerOnly);
                backup->Device().write(*previous);
                backup->Finish();
            }
        }
        file.Commit();
        // The list is saved; a backup that cannot take its place leaves the
        // one before it.
        if (backup)
            rt::SkipErrors({[&] { backup->Commit(); }});
    } catch (const rt::Error &e) {
        if (error)
            *error = e.Description();
        return false;
    }
    return true;
}

} // namespace connectionfile
