#include "viewers/frmTextOutput.h"

#include "frame/clsColorTable.h"
#include "frame/modSkin.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/Twips.h"
#include "viewers/EscapeCloses.h"

#include <QPrinter>
#include <QTextDocument>

namespace {

constexpr int kTextOutputDesignWidthTwips = 7830;
constexpr int kTextOutputDesignHeightTwips = 4155;

// The colour of ordinary text in the program's colour table.
const QString kDefaultColorKey = QStringLiteral("D");

frmTextOutput::FindRoutine &findRoutine()
{
    static frmTextOutput::FindRoutine routine;
    return routine;
}

} // namespace

void frmTextOutput::SetFindRoutine(FindRoutine routine)
{
    findRoutine() = std::move(routine);
}

frmTextOutput::frmTextOutput(QWidget *parent)
    : FilledWindow(kTextOutputDesignWidthTwips, kTextOutputDesignHeightTwips, parent)
{
    setObjectName(QStringLiteral("frmTextOutput"));
    setWindowTitle(QStringLiteral("Results"));
    txtResult = new ctl::RichTextBox(this);
    txtResult->setObjectName(QStringLiteral("txtResult"));
    // Key preview: the window sees Esc before the box does.
    viewers::CloseOnEscape(this, {txtResult});
    resize(sizeHint());
    setFill(txtResult);
    m_menuSettings = std::make_shared<clsMenuSettings>();
    for (bool clsMenuSettings::*flag :
         {&clsMenuSettings::blnCanSave, &clsMenuSettings::blnSelectAll, &clsMenuSettings::blnReplace,
          &clsMenuSettings::blnCopy, &clsMenuSettings::blnCut, &clsMenuSettings::blnPaste, &clsMenuSettings::blnFind,
          &clsMenuSettings::blnCanPrint})
        (*m_menuSettings).*flag = true;
    modSkin::ApplySkin(this);
}

frmTextOutput::~frmTextOutput() = default;

QString frmTextOutput::GetHeader()
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}")
        + QStringLiteral(" \\viewkind4\\uc1\\pard\\f0\\fs17 ");
}

QString frmTextOutput::EscapeRTF(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

void frmTextOutput::SetText(const QString &strText)
{
    QString body = strText;
    body.replace(QLatin1String("\r\n"), QLatin1String("\\par "));
    // A lone CR or LF is part of the text (a name may hold one): it stays
    // the character it is, a LF shown as a break inside its line.
    body.replace(QLatin1Char('\r'), QLatin1String("\\u13?"));
    body.replace(QLatin1Char('\n'), QLatin1String("\\u8232?"));
    body.replace(QLatin1Char('\t'), QLatin1String("\\tab "));
    const clsColorCell *plain = IntColorAll::gColorTable().Item(kDefaultColorKey);
    txtResult->SetTextRTF(GetHeader() + IntColorAll::gColorTableRTF + (plain ? plain->Symbol : QString()) + body
                          + QLatin1Char('}'));
}

void frmTextOutput::mnuSave()
{
    try {
        const QString chosen =
            rt::ShowSaveAskingOverwrite({QStringLiteral("Save File"), Filter, QString(), QString(), QString()});
        if (chosen.isEmpty())
            return;
        rt::WriteTextFile(chosen, txtResult->Text());
    } catch (const rt::Error &error) {
        rt::MsgBox(error.Description(), rt::vbExclamation, QStringLiteral("Save"));
    }
}

void frmTextOutput::mnuPrint()
{
    QPrinter printer;
    if (!rt::ShowPrinter(printer))
        return;
    // The plain text in the box's font, whatever is selected.
    QTextDocument plain;
    plain.setDefaultFont(txtResult->font());
    plain.setPlainText(txtResult->toPlainText());
    plain.print(&printer);
}

void frmTextOutput::mnuCopy()
{
    rt::ClipboardClear();
    rt::ClipboardSetText(txtResult->SelText());
}

// After the cut the text that now follows the caret is selected over the
// old length, as after a paste.
void frmTextOutput::mnuCut()
{
    const long long start = txtResult->SelStart();
    const long long length = txtResult->SelLength();
    mnuCopy();
    if (txtResult->Locked())
        return;
    txtResult->SetSelText(QString());
    txtResult->SetSelStart(start);
    txtResult->SetSelLength(length);
}

// The caret returns to where the paste began, with the old selection length.
void frmTextOutput::mnuPaste()
{
    if (txtResult->Locked())
        return;
    const long long start = txtResult->SelStart();
    const long long length = txtResult->SelLength();
    txtResult->SetSelText(rt::ClipboardGetText());
    // The box's text is plain text by now: escape it, or a pasted backslash
    // would be read as the start of a control word and the text it starts lost.
    SetText(EscapeRTF(txtResult->Text()));
    txtResult->SetSelStart(start);
    txtResult->SetSelLength(length);
}

void frmTextOutput::mnuSelectAll()
{
    txtResult->SetSelStart(0);
    txtResult->SetSelLength(txtResult->TextLength());
}

void frmTextOutput::mnuFind()
{
    if (findRoutine())
        findRoutine()(txtResult);
}
