#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace sqlgrammar {

// A text as the databases' C readers take it, with the character index of
// every byte (and of the end) to bring their byte offsets back.
struct Utf8Text {
    QByteArray bytes;
    QVector<qsizetype> charAt;

    explicit Utf8Text(const QString &text)
    {
        // A NUL would end the text early for the C readers: it reads as a
        // blank, one byte as it is.
        QString readable = text;
        readable.replace(QChar(0), QLatin1Char(' '));
        bytes = readable.toUtf8();
        charAt.reserve(bytes.size() + 1);
        for (qsizetype i = 0; i < readable.size();) {
            const QChar c = readable.at(i);
            int units = 1;
            char32_t code = c.unicode();
            if (c.isHighSurrogate() && i + 1 < readable.size() && readable.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, readable.at(i + 1));
                units = 2;
            } else if (c.isSurrogate()) {
                code = 0xFFFD; // written as the replacement character
            }
            const int width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
            for (int k = 0; k < width; ++k)
                charAt.append(i);
            i += units;
        }
        charAt.append(readable.size());
        Q_ASSERT(charAt.size() == bytes.size() + 1);
    }

    qsizetype at(qsizetype byte) const { return charAt.at(qBound<qsizetype>(0, byte, charAt.size() - 1)); }
};

} // namespace sqlgrammar
