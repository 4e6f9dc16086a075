#include "platform/controls/RtfDocument.h"

namespace ctl {

QString RtfDocument::plainText() const
{
    QString text;
    for (const RtfRun &run : runs)
        text += run.text;
    return text;
}

QString RtfDocument::fontName(int number) const
{
    for (const auto &[fontNumber, name] : fonts) {
        if (fontNumber == number)
            return name;
    }
    return {};
}

} // namespace ctl
