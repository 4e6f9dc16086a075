#pragma once

// The six syntax colours in the order the skin fills them (D, KW, DQ, SQ,
// C, ERROR: \cf0 to \cf5), for tests and benchmarks that colour text
// without the skin.

#include "editor/IntColorAll.h"
#include "frame/clsColorTable.h"

#include <QColor>

namespace syntaxcolours {

inline const QColor Default(0, 0, 0);
inline const QColor Keyword(0, 0, 255);
inline const QColor DoubleQuoted(128, 0, 128);
inline const QColor SingleQuoted(163, 21, 21);
inline const QColor Comment(0, 128, 0);
inline const QColor Error(255, 0, 0);

inline void fill()
{
    clsColorTable &table = IntColorAll::gColorTable();
    if (table.Count() == 0) {
        const std::pair<const char *, QColor> cells[] = {{"D", Default},       {"KW", Keyword},
                                                          {"DQ", DoubleQuoted}, {"SQ", SingleQuoted},
                                                          {"C", Comment},       {"ERROR", Error}};
        for (const auto &[key, color] : cells)
            table.Add(QStringLiteral("\\red%1\\green%2\\blue%3").arg(color.red()).arg(color.green()).arg(color.blue()),
                      QString::fromLatin1(key));
    }
    IntColorAll::gColorTableRTF = table.GetColorTableString();
}

} // namespace syntaxcolours
