#include "editor/modDataShape_CodeString.h"

#include "editor/IntColorAll.h"
#include "frame/clsColorTable.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Settings.h"
#include "platform/runtime/Strings.h"
#include "viewers/frmTextOutput.h"

#include <QStringList>

namespace modDataShape {

namespace {

// What the code loses wherever it occurs: a postfix run into a quote.
const QString kDropped = QStringLiteral(" _\"");

// The SQL lines that become code lines.
QStringList codeLines(const QString &sql)
{
    QStringList kept;
    for (const QString &line : rt::Trim(sql).split(rt::vbCrLf))
        if (!rt::Trim(line).isEmpty())
            kept.append(line);
    return kept;
}

// The wrapped text less its last character; nothing to shorten is the
// runtime's invalid-argument error.
QString withoutLastCharacter(const QString &text)
{
    if (text.isEmpty())
        throw rt::Error(rt::ErrorNumber::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                        QStringLiteral("modDataShape"));
    return text.chopped(1);
}

QString symbol(const QString &key)
{
    const clsColorCell *cell = IntColorAll::gColorTable().Item(key);
    if (!cell)
        throw rt::Error(rt::ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                        QStringLiteral("modDataShape"));
    return cell->Symbol;
}

QString escaped(const QString &text)
{
    return frmTextOutput::EscapeRTF(text);
}

} // namespace

QString FormatCodeStringPlain(const QString &sql, const QString &Separator, const QString &Quote,
                              const QString &Prefix, const QString &Postfix)
{
    const QString inserted = Separator == rt::vbCrLf ? QString() : Separator;
    QString result;
    bool first = true;
    for (const QString &line : codeLines(sql)) {
        if (first)
            result += line + Quote + QLatin1Char(' ') + Postfix;
        else
            result += rt::vbCrLf + Prefix + QLatin1Char(' ') + Quote + inserted + line + Quote + QLatin1Char(' ') + Postfix;
        first = false;
    }
    return withoutLastCharacter(result);
}

QString FormatCodeStringRTF(const QString &sql, const QString &Separator, const QString &Quote,
                            const QString &Prefix, const QString &Postfix)
{
    const QString inserted = Separator == rt::vbCrLf ? QString() : escaped(Separator);
    const QString dq = symbol(QStringLiteral("DQ"));
    const QString kw = symbol(QStringLiteral("KW"));
    const QString sq = symbol(QStringLiteral("SQ"));
    const QString comment = symbol(QStringLiteral("C"));
    const QString q = escaped(Quote);
    const QString p = escaped(Prefix);
    const QString s = escaped(Postfix);
    QString result;
    bool first = true;
    for (const QString &line : codeLines(sql)) {
        if (first)
            result += escaped(line) + dq + q + kw + s;
        else
            result += QStringLiteral("\\par") + sq + p + dq + q + inserted + comment + escaped(line) + dq + q + kw + s;
        first = false;
    }
    return withoutLastCharacter(result);
}

QString FormatCodeString(const QString &sql, const QString &Quote, const QString &Prefix, const QString &Postfix,
                         bool blnPlain)
{
    if (blnPlain)
        return Quote + QLatin1Char(' ') + FormatCodeStringPlain(sql, rt::vbCrLf, Quote, Prefix, Postfix);
    return symbol(QStringLiteral("DQ")) + escaped(Quote) + symbol(QStringLiteral("C")) +
           FormatCodeStringRTF(sql, rt::vbCrLf, Quote, Prefix, Postfix);
}

QString MakeCodeString(const QString &sql)
{
    const QString quote = rt::GetSetting(kQuoteKey, kDefaultQuote);
    const QString prefix = rt::GetSetting(kPrefixKey, kDefaultPrefix);
    const QString postfix = rt::GetSetting(kPostfixKey, kDefaultPostfix);
    QString code = FormatCodeString(sql, quote, prefix, postfix, true);
    return code.remove(kDropped);
}

QString MakeCodeStringRTF(const QString &sql, const QString &Quote, const QString &Prefix, const QString &Postfix)
{
    QString body;
    try {
        body = FormatCodeString(sql, Quote, Prefix, Postfix, false);
        body.remove(kDropped);
    } catch (const rt::Error &) {
        // Nothing to show: the document stays empty.
        body.clear();
    }
    return GetCodeHeaderRTF() + body + GetCodeFooterRTF();
}

QString GetCodeHeaderRTF()
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}") +
           IntColorAll::gColorTableRTF + QStringLiteral("\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs17");
}

QString GetCodeFooterRTF()
{
    return QStringLiteral(" } ");
}

} // namespace modDataShape
