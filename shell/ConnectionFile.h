#pragma once

#include <QString>
#include <QStringList>

class clsConns;

// The connection file "es.dat": for every saved connection its scrambled
// name, 0x03, scrambled connection string, 0x03, scrambled SQL text, then
// 0x03 and a check of the record, 0x02. The check (hexadecimal digits of a
// hash over the record's bytes before it) is a fourth field, which readers
// of the three-field layout ignore; it lets a damaged record be told from a
// saved one. Stored as UTF-8 so that any text round-trips.
namespace connectionfile {

constexpr char16_t kFieldSeparator = 0x03;
constexpr char16_t kRecordSeparator = 0x02;

// "es.dat" in the per-user data folder.
QString DefaultPath();

struct LoadResult {
    int added = 0;        // entries added to the list
    bool damaged = false; // records were unreadable; a copy of the file was kept
    QString damagedCopy;  // where that copy is
    QString error;        // why a file that exists could not be read (nothing was loaded)
};

// Adds the file's entries to conns. A missing file adds nothing. A record
// that does not read back exactly as it was written (its check does not
// match, its bytes are not UTF-8, it is cut short or split) is damaged: it is
// not loaded, the others are, and a copy of the whole file is kept beside it
// as "<file>.damaged" (".damaged.2", … when that name is taken; the latest
// five copies are kept), since the next save rewrites the file. A file that
// exists but cannot be read (a folder, no access) loads nothing and says why. A file written before records carried their
// check loads when every record decodes cleanly. A name already present is
// skipped (the first record of a name wins).
LoadResult Load(clsConns &conns, const QString &path);

// Whether a connection can be stored with key: a character that would
// scramble into a separator cannot.
bool CanStore(const QString &name, const QString &conn, const QString &sql, const QString &key);

// Tells the user which connections cannot be stored with the key in use.
QString UnstorableMessage(const QStringList &names);

// Rewrites the file from conns, through a temporary file renamed over the
// old one, readable by its owner only; the old file is kept beside it as
// "<file>.bak" first. A connection that cannot be stored with the key in use
// is left out and its name added to refused. The new file is on the disk
// before anything else changes. False, with the reason in error, when the
// file could not be written (or the backup not made); the previous file is
// then untouched.
bool Save(const clsConns &conns, const QString &path, QStringList *refused = nullptr, QString *error = nullptr);

// The backup Save keeps of the previous file.
QString BackupPath(const QString &path);

// The file's bytes for conns, scrambled with key; connections that cannot be
// stored with key are left out and named in refused.
QByteArray Encode(const clsConns &conns, const QString &key, QStringList *refused = nullptr);

} // namespace connectionfile
