#pragma once

#include "platform/controls/RtfDocument.h"

#include <QString>

namespace ctl {

// Reads the RTF the program writes and embeds: groups, \fonttbl, \colortbl,
// \* and other destinations (skipped), \'hh (Windows-1252), \uN with \ucN,
// \par, \line, \tab, \pard, \plain, \f, \fs, \cf, \b, \i, \ul, \ulnone and
// the escaped \\, \{, \}. Anything else is ignored; malformed or truncated
// input yields what could be read, never a failure.
//
// Text that does not start with "{\rtf" is taken as plain text.
// Line breaks in the source are not text. A blank that directly follows the
// closing brace of a table group before any text is layout, not text.
class RtfReader {
public:
    static RtfDocument read(const QString &rtf);
    static bool looksLikeRtf(const QString &text);
};

} // namespace ctl
