#include "session_state/modMain.h"

#include "platform/runtime/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

namespace modMain {

bool gTestMode = false;

clsConns &gConns()
{
    static clsConns conns;
    return conns;
}

QString ProgramFile(const QString &name)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QStringList candidates{programDir.filePath(name), programDir.filePath(QStringLiteral("../bin/") + name),
                                 programDir.filePath(QStringLiteral("../share/quarrywell/") + name)};
    for (const QString &candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    return candidates.first();
}

void MakeTopMost(QWidget *frm)
{
    if (!frm)
        return;
    const bool wasVisible = frm->isVisible();
    frm->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (wasVisible)
        frm->show();
}

long SkipWhiteSpace(const QString &strText, long Start)
{
    if (Start < 1)
        throw rt::Error(rt::ErrorNumber::InvalidProcedureCall,
                        QStringLiteral("Invalid procedure call or argument"), QStringLiteral("modMain"));
    const long length = long(strText.size());
    auto isBlank = [&](long pos) {
        if (pos > length)
            return false;
        const QChar c = strText.at(pos - 1);
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char(' ');
    };
    long pos = Start;
    while (isBlank(pos) && pos < length)
        ++pos;
    return pos < length ? pos : -1;
}

QString FormatElapsed(double Seconds)
{
    // nearbyint rounds half to even in the default rounding mode.
    auto rounded = [](double v) { return static_cast<long long>(std::nearbyint(v)); };
    auto twoDigits = [](long long v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    QString text;
    double rest = Seconds;
    // Hours, then minutes: each a two-digit part, "00" when there are none.
    for (const long long unit : {3600LL, 60LL}) {
        const long long whole = rounded(rest) / unit;
        if (whole < 1) {
            text += QStringLiteral("00:");
        } else {
            text += twoDigits(whole) + QLatin1Char(':');
            rest = double(rounded(rest) % unit);
        }
    }
    text += twoDigits(rounded(rest) % 60);
    return text;
}

long CountChar(const QString &strText, const QString &strChar)
{
    if (strChar.size() != 1)
        return 0;
    return long(strText.count(strChar.at(0), Qt::CaseSensitive));
}

long CountOccurrences(const QString &strData, const QString &strSeperator)
{
    if (strData.isEmpty() || strSeperator.isEmpty())
        return 0;
    QString without = strData;
    without.remove(strSeperator, Qt::CaseSensitive);
    const long difference = long(strData.size() - without.size());
    if (difference <= 0)
        return 0;
    return long(std::nearbyint(double(difference) / double(strSeperator.size())));
}

} // namespace modMain
