#pragma once

#include "platform/runtime/Strings.h"

namespace rt {

// The runtime's pattern operator: does text match pattern?
//   ?        any one character
//   *        any run of characters, also none
//   #        one digit 0-9
//   [list]   one character of the list; ranges such as a-z; "-" first or
//            last stands for itself
//   [!list]  one character not in the list
// Everything else matches itself: by character code with vbBinaryCompare,
// without regard to case with vbTextCompare. A "[" without its "]", or a
// range whose ends are reversed, raises error 93 (invalid pattern string).
bool Like(const QString &text, const QString &pattern, Compare compare = vbBinaryCompare);

} // namespace rt
