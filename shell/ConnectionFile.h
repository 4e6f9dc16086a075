#pragma once

#include <QString>

class clsConns;

// The connection file "es.dat": for every saved connection its scrambled
// name, 0x03, scrambled connection string, 0x03, scrambled SQL text, 0x02.
// Stored as UTF-8 so that any text round-trips; an older single-byte file is
// read byte for byte.
namespace connectionfile {

constexpr char16_t kFieldSeparator = 0x03;
constexpr char16_t kRecordSeparator = 0x02;

// "es.dat" in the per-user data folder.
QString DefaultPath();

struct LoadResult {
    int added = 0;        // entries added to the list
    bool damaged = false; // records were unreadable; a copy of the file was kept
};

// Adds the file's entries to conns. A missing file adds nothing. An
// unreadable record (no connection string, or cut off before its SQL text)
// is skipped and the others load; the file itself is left as it is and a
// copy is kept beside it as "<file>.damaged", since the next save rewrites it.
// A name already present is skipped (the first record of a name wins).
LoadResult Load(clsConns &conns, const QString &path);

// Rewrites the file from conns, through a temporary file renamed over the
// old one, readable by its owner only. False when it could not be written;
// the previous file is then untouched.
bool Save(const clsConns &conns, const QString &path);

// The file's bytes for conns, scrambled with key.
QByteArray Encode(const clsConns &conns, const QString &key);

} // namespace connectionfile
