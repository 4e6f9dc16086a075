// The editor's text commands: comments, indent, clipboard, query files, print.
#include "editor/frmSQL.h"

#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/TextFile.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTreeWidget>

namespace {

const QString Dashes = QStringLiteral("--");
const QString QueryFilter = QStringLiteral("Query File [*.sql]|*.sql|Text FIles [*.txt]|*.txt");

// Start of the line holding position pos.
long long lineStartAt(const QString &text, long long pos)
{
    const qsizetype cr = pos > 0 ? text.lastIndexOf(rt::vbCrLf, pos - 1) : -1;
    return cr < 0 ? 0 : cr + 2;
}

// End of the line holding position pos (before its break, or the text's end).
long long lineEndAt(const QString &text, long long pos)
{
    const qsizetype cr = text.indexOf(rt::vbCrLf, pos);
    return cr < 0 ? text.size() : cr;
}

// The selected lines of text: from the start of the selection's first line
// through the end of the line holding its last character.
struct LineBlock {
    long long start;
    long long end;
};

LineBlock selectedLines(const QString &text, long long selStart, long long selLength)
{
    long long last = std::max(selStart, selStart + selLength - 1);
    // A selection that ends with a line break does not reach the next line.
    if (last > selStart && text.at(last) == QLatin1Char('\n'))
        last = std::max(selStart, last - 2);
    return {lineStartAt(text, selStart), lineEndAt(text, last)};
}

} // namespace

void frmSQL::rewriteRange(long long start, long long end, const QString &with)
{
    KillFix = true;
    txtSQL->setUpdatesEnabled(false);
    txtSQL->SetSelStart(start);
    txtSQL->SetSelLength(end - start);
    txtSQL->SetSelText(with);
    txtSQL->setUpdatesEnabled(true);
    KillFix = false;
}

std::pair<long long, QString> frmSQL::rewriteSelectedLines(const std::function<void(QString &)> &edit)
{
    const QString text = txtSQL->Text();
    const LineBlock lines = selectedLines(text, txtSQL->SelStart(), txtSQL->SelLength());
    QStringList rows = text.mid(lines.start, lines.end - lines.start).split(rt::vbCrLf);
    for (QString &row : rows)
        edit(row);
    const QString rewritten = rows.join(rt::vbCrLf);
    rewriteRange(lines.start, lines.end, rewritten);
    return {lines.start, rewritten};
}

void frmSQL::CommentIn()
{
    const long long selStart = txtSQL->SelStart();
    const long long selLength = txtSQL->SelLength();
    if (selLength == 0) {
        // The caret ends behind the new "--".
        txtSQL->SetSelStart(lineStartAt(txtSQL->Text(), selStart));
        txtSQL->SetSelText(Dashes);
        return;
    }
    const auto [start, rewritten] = rewriteSelectedLines([](QString &row) { row.prepend(Dashes); });
    // The rewritten lines take their colours, then the selection runs from
    // the line break before them (from 1 on the first line) to where the
    // former selection ended.
    txtSQL->SetSelStart(start);
    txtSQL->SetSelLength(rewritten.size());
    FixText(true, false, 2);
    const long long p = start >= 2 ? start - 1 : 1;
    txtSQL->SetSelStart(p);
    txtSQL->SetSelLength(selStart == 0 ? selLength + 1 : std::max(0LL, selStart + selLength - p));
    txtSQL->setFocus();
}

void frmSQL::RemoveComment()
{
    if (txtSQL->SelLength() == 0) {
        txtSQL->SetSelStart(lineStartAt(txtSQL->Text(), txtSQL->SelStart()));
        txtSQL->SetSelLength(2);
        if (txtSQL->SelText() == Dashes)
            txtSQL->SetSelText(QString());
        return;
    }
    rewriteSelectedLines([](QString &row) {
        qsizetype i = 0;
        while (i < row.size() && (row.at(i) == QLatin1Char(' ') || row.at(i) == QLatin1Char('\t')))
            ++i;
        if (QStringView(row).mid(i, 2) == Dashes)
            row.remove(i, 2);
    });
    FixText(true, false, 2);
    txtSQL->setFocus();
}

void frmSQL::IndentLines(int direction)
{
    const QString text = txtSQL->Text();
    const long long selStart = txtSQL->SelStart();
    const long long selLength = txtSQL->SelLength();
    const QString tab = QStringLiteral("\t");
    if (selLength == 0) {
        const long long at = lineStartAt(text, selStart);
        if (direction == 0) {
            txtSQL->SetSelStart(at);
            txtSQL->SetSelText(tab);
            txtSQL->SetSelStart(std::min<long long>(at + 2, txtSQL->TextLength()));
        } else if (QStringView(text).mid(at, 1) == tab) {
            txtSQL->SetSelStart(at);
            txtSQL->SetSelLength(1);
            txtSQL->SetSelText(QString());
        }
        return;
    }
    long long start = selStart;
    long long length = selLength;
    if (start == 0) {
        // A selection from the very start keeps an empty first line above it.
        if (text.startsWith(rt::vbCrLf))
            length -= 2;
        else
            rewriteRange(0, 0, rt::vbCrLf);
        start = 2;
    }
    txtSQL->SetSelStart(start);
    txtSQL->SetSelLength(std::max(1LL, length));
    const long long formerEnd = start + std::max(1LL, length);
    const auto [first, rewritten] = rewriteSelectedLines([&](QString &row) {
        if (direction != 1)
            row.prepend(tab);
        else if (row.startsWith(tab))
            row.remove(0, 1);
    });
    // The rewritten lines take their colours; then the selection runs from
    // the first affected line's start to the former end, two further for an
    // indent, two less for an outdent.
    txtSQL->SetSelStart(first);
    txtSQL->SetSelLength(rewritten.size());
    FixText(true, false, 2);
    txtSQL->SetSelStart(first);
    const long long newLength = formerEnd - first + (direction != 1 ? 2 : -2);
    if (newLength >= 0)
        txtSQL->SetSelLength(newLength);
    txtSQL->setFocus();
}

void frmSQL::InsertString(const QString &strText)
{
    txtSQL->SetText(txtSQL->Text() + rt::vbCrLf + rt::vbCrLf + strText);
}

void frmSQL::InsertText(const QString &strText)
{
    KillFix = true;
    if (txtSQL->SelStart() != 0) {
        txtSQL->SetSelText(strText);
    } else {
        txtSQL->SetSelLength(0);
        txtSQL->SetSelText(strText + rt::vbCrLf);
        txtSQL->SetSelStart(0);
        txtSQL->SetSelLength(strText.size());
    }
    KillFix = false;
    FixText(true, true, 2);
}

void frmSQL::mnuSelectAll()
{
    txtSQL->SetSelStart(0);
    txtSQL->SetSelLength(txtSQL->TextLength());
}

void frmSQL::mnuPaste()
{
    // Undo goes back to the text before the paste, not only to its colours.
    recordUndo();
    InsertText(rt::ClipboardGetText());
}

void frmSQL::mnuCopy()
{
    QString text;
    if (TreeHasFocus)
        text = tv->currentItem() ? tv->currentItem()->text(0) : QString();
    else
        text = GetSQLText();
    rt::ClipboardClear();
    rt::ClipboardSetText(text);
}

void frmSQL::mnuCut()
{
    recordUndo();
    rt::ClipboardClear();
    if (txtSQL->SelLength() == 0) {
        rt::ClipboardSetText(txtSQL->Text());
        txtSQL->SetText(QString());
    } else {
        rt::ClipboardSetText(txtSQL->SelText());
        txtSQL->SetSelText(QString());
    }
}

void frmSQL::mnuSave()
{
    if (QueryFileName.isEmpty()) {
        const QString chosen = rt::ShowSaveAskingOverwrite(
            {QStringLiteral("Save Query File"), QueryFilter, QString(), QStringLiteral("sql"), QString()});
        if (chosen.isEmpty())
            return;
        QueryFileName = chosen;
        QueryFileForm = {};
        QueryFileHeldWhole = true;
    }
    if (!QueryFileHeldWhole
        && rt::MsgBox(QStringLiteral("The editor could not keep every character of this file as it was read, so "
                                     "saving it would change them. Save anyway?"),
                      rt::vbYesNo | rt::vbExclamation | rt::vbDefaultButton2, QStringLiteral("Save"))
               != rt::vbYes)
        return;
    try {
        rt::WriteTextFile(QueryFileName, txtSQL->Text(), QueryFileForm);
        QueryFileHeldWhole = true;
    } catch (const rt::Error &e) {
        // The old file stays whole; the user must learn that the text is not saved.
        rt::MsgBox(e.Description(), rt::vbExclamation, QStringLiteral("Save"));
    }
}

void frmSQL::mnuOpen()
{
    try {
        const QString chosen = rt::ShowOpen({QStringLiteral("Open Query File"), QueryFilter, QString(),
                                             QStringLiteral("sql"), QString()});
        if (chosen.isEmpty())
            return;
        if (!QFileInfo(chosen).isFile()) {
            rt::MsgBox(QStringLiteral("This file name noes not exists. "), rt::vbOKOnly | rt::vbExclamation,
                       QStringLiteral("Open"));
            return;
        }
        rt::TextFileForm form;
        const QString text = rt::ReadTextFile(chosen, form);
        QueryFileName = chosen;
        txtSQL->SetText(text);
        // A character the editor cannot hold is asked about before a save
        // would write the file without it.
        QueryFileHeldWhole = txtSQL->Text() == form.CrLfText();
        QueryFileForm = std::move(form);
    } catch (const rt::Error &e) {
        // An unreadable file leaves the editor as it was, and the user learns why.
        rt::MsgBox(e.Description(), rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Open"));
    }
}

void frmSQL::mnuPrint()
{
    QPrinter printer;
    if (!rt::ShowPrinter(printer))
        return;
    const long long start = txtSQL->SelStart();
    const long long length = txtSQL->SelLength();
    mnuSelectAll();
    txtSQL->SelPrint(printer);
    txtSQL->SetSelStart(start);
    txtSQL->SetSelLength(length);
}
