#include "shell/modHash.h"

#include "platform/runtime/Settings.h"

#include <array>

namespace modHash {

namespace {
// The key's codes lie in U+0080..U+009F (C1 control characters). A field
// character collides with the file's separators 0x02 and 0x03 only when it is
// the key character XOR 2 or 3, which then is a C1 control character as well:
// such characters never occur in connection strings or SQL text, and every
// printable character, ASCII or not, scrambles without colliding.
constexpr std::array<char16_t, 14> kDefaultKeyCodes = {
    0x8B, 0x9D, 0x86, 0x93, 0x8E, 0x99, 0x84, 0x97, 0x8A, 0x9C, 0x81, 0x95, 0x8F, 0x9A};

} // namespace

QString GetDefaultKey()
{
    QString key;
    key.reserve(int(kDefaultKeyCodes.size()));
    for (char16_t code : kDefaultKeyCodes)
        key.append(QChar(code));
    return key;
}

QString CurrentKey()
{
    const QString stored = rt::GetSetting(QString::fromUtf16(kKeySetting));
    return stored.isEmpty() ? GetDefaultKey() : stored;
}

QString HashString(const QString &Text, const QString &Key)
{
    const QString key = Key.isEmpty() ? CurrentKey() : Key;
    if (Text.isEmpty())
        return {};
    QString result = Text;
    const int keyLength = int(key.size());
    for (int i = 0; i < result.size(); ++i)
        result[i] = QChar(char16_t(result.at(i).unicode() ^ key.at(i % keyLength).unicode()));
    return result;
}

} // namespace modHash
