#pragma once

#include <QString>

// The newcomer's first connection.
namespace samplecon {

constexpr const char *kSampleName = "Sample";

// When no connection file exists yet, writes one holding a single
// connection named "Sample" to the SQLite database at databasePath. True
// when it wrote the file.
bool SaveSampleConnectionIfNone(const QString &databasePath);

} // namespace samplecon
