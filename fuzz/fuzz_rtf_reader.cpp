// The RTF reader, fed any text: as UTF-8, and as a "{\rtf" document around it.
#include "platform/controls/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ctl::RtfReader::read(text);
    ctl::RtfReader::read(QStringLiteral("{\\rtf1 ") + text);
    return 0;
}
