#pragma once

#include <QString>

// The scrambling of the connection file: a repeating-key XOR over the
// characters of a field. It hides the stored connection strings from a casual
// look; it is not encryption (the file is also readable by its owner only).
namespace modHash {

// The built-in key, 14 characters, assembled from a table of codes.
QString GetDefaultKey();

// The setting that holds a key of the user's own.
inline constexpr char16_t kKeySetting[] = u"ConnectionFileKey";

// The key the program scrambles with: the setting "ConnectionFileKey" when
// the user has set one, else the built-in key.
QString CurrentKey();

// XORs each character of Text with the key character at the same position,
// restarting the key after its last character. An empty Key selects
// CurrentKey(). The routine is its own inverse and keeps the length.
QString HashString(const QString &Text, const QString &Key);

} // namespace modHash
