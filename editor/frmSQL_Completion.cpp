// The completion list: keywords and object names offered for the word in
// front of the caret.
#include "editor/frmSQL.h"

#include "editor/IntColorAll.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/ListView.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "schema/modSchemaStructure.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QTreeWidget>

namespace {

// Share of the editor's width the list takes when Ctrl+Space opens it.
constexpr double kListShare = 0.3;
// Room left beside the list's column, in twips.
constexpr int kColumnMarginTwips = 300;
// The keywords' colour in the list.
const QColor kKeywordColour(64, 122, 151);
// Characters below this code ("A") do not start a word.
constexpr ushort kFirstWordCode = 65;

bool isWordDelimiter(QChar c)
{
    return c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('(') || c == QLatin1Char(')')
           || c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Key codes that accept the selected entry: Enter and the codes that read as
// a keyword delimiter, less Up ("&") and Down ("(").
bool acceptsEntry(int keyCode)
{
    if (keyCode == ctl::KeyCodes::Return)
        return true;
    if (keyCode == ctl::KeyCodes::Up || keyCode == ctl::KeyCodes::Down || keyCode <= 0 || keyCode > 0xFFFF)
        return false;
    return IntColorAll::IsKeywordDelimiter(QChar(keyCode)) && keyCode != 0x00CE;
}

// Routes the list's own events to the window.
class QuickListEvents : public QObject {
public:
    QuickListEvents(QObject *parent, std::function<bool(QEvent *)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return m_handler(event); }

private:
    std::function<bool(QEvent *)> m_handler;
};

} // namespace

void frmSQL::FillQuickList()
{
    // Each load fills the list afresh: a refresh lists every keyword once,
    // not once per refresh.
    lvQuickList->ClearItems();
    for (const QString &keyword : IntColorAll::gKeywords()) {
        if (keyword.isEmpty())
            continue;
        lvQuickList->SetItemForeColor(lvQuickList->AddItem(keyword), kKeywordColour);
    }
    for (QTreeWidgetItemIterator it(tv); *it; ++it) {
        // Names only: the objects under the folders and their columns. The
        // folders and the count lines ("Table Count = 4") name nothing.
        const QTreeWidgetItem *node = *it;
        if (!node->parent() || node->data(0, modMain::kNodeKeyRole).toString().isEmpty())
            continue;
        const QString text = node->text(0);
        if (text.isEmpty() || text == QLatin1String("Tables") || text == QLatin1String("Views"))
            continue;
        // Each name once, whatever its case: a second key is refused.
        try {
            lvQuickList->AddItem(text, text.toUpper());
        } catch (const rt::Error &) {
        }
    }
    lvQuickList->SetSorted(true);
    if (!m_quickListKeys) {
        m_quickListKeys = new QuickListEvents(lvQuickList, [this](QEvent *event) {
            if (event->type() == QEvent::KeyPress)
                return lvQuickList_KeyDown(ctl::keyCode(*static_cast<QKeyEvent *>(event)));
            if (event->type() == QEvent::FocusOut && lvQuickList->isVisible())
                CloseQuickList(false);
            return false;
        });
        lvQuickList->installEventFilter(m_quickListKeys);
        connect(lvQuickList, &ctl::ListView::DblClick, this, [this] { AcceptQuickList(); });
    }
}

QString frmSQL::GetWordAtCaret() const
{
    const QString text = txtSQL->Text();
    if (text.isEmpty())
        return {};
    // Positions from 1: i is the character just in front of the caret.
    const long long caret = txtSQL->SelStart();
    long long i = caret;
    while (i > 1 && !isWordDelimiter(text.at(i - 1)))
        --i;
    if (i == 0)
        i = 1;
    // A delimiter, digit, blank or punctuation mark in front does not start
    // the word.
    const long long start = text.at(i - 1).unicode() < kFirstWordCode ? i + 1 : i;
    const long long length = caret - start + 1;
    return length > 0 ? text.mid(start - 1, length) : QString();
}

void frmSQL::SelectQuickListMatch(const QString &prefix, bool &found)
{
    lvQuickList->clearSelection();
    found = false;
    for (int i = 1; i <= lvQuickList->ListItemCount(); ++i) {
        if (lvQuickList->ItemText(i).contains(prefix, Qt::CaseInsensitive)) {
            lvQuickList->SetSelectedItem(i);
            lvQuickList->EnsureVisible(i);
            found = true;
            return;
        }
    }
}

void frmSQL::PreselectQuickList()
{
    QString word = GetWordAtCaret();
    bool found = false;
    while (!word.isEmpty() && !found) {
        SelectQuickListMatch(word, found);
        if (!found)
            word.chop(1);
    }
}

void frmSQL::ShowQuickList()
{
    const int w = txtSQL->width();
    txtSQL->resize(int(w * (1 - kListShare)), txtSQL->height());
    lvQuickList->setGeometry(txtSQL->x() + txtSQL->width(), 0, int(w * kListShare), txtSQL->height());
    lvQuickList->SetColumnHeaderWidth(1, rt::PixelsToTwipsX(lvQuickList->width()) - kColumnMarginTwips);
    if (lvQuickList->ListItemCount() > 0)
        lvQuickList->SetSelectedItem(1);
    CtrlDown = false;
    PreselectQuickList();
    lvQuickList->show();
    lvQuickList->raise();
    lvQuickList->setFocus();
}

void frmSQL::ShowQuickListInPlace()
{
    CtrlDown = false;
    if (lvQuickList->geometry().isEmpty() || lvQuickList->width() < rt::TwipsToPixelsX(kColumnMarginTwips))
        lvQuickList->setGeometry(txtSQL->x() + txtSQL->width() / 2, 0, txtSQL->width() / 2, txtSQL->height());
    PreselectQuickList();
    lvQuickList->show();
    lvQuickList->raise();
    lvQuickList->setFocus();
}

QString frmSQL::ReplaceWordAtCaret(const QString &entry, long long *caretAfter) const
{
    const QString text = txtSQL->Text();
    const long long caret = txtSQL->SelStart();
    long long start = caret;
    while (start > 0 && !isWordDelimiter(text.at(start - 1)))
        --start;
    if (caretAfter)
        *caretAfter = start + entry.size();
    return text.left(start) + entry + text.mid(caret);
}

void frmSQL::AcceptQuickList()
{
    const int item = lvQuickList->SelectedItem();
    if (item == 0 || !lvQuickList->ItemSelected(item))
        return;
    long long caret = 0;
    const QString text = ReplaceWordAtCaret(lvQuickList->ItemText(item), &caret);
    txtSQL->SetText(text);
    txtSQL->setFocus();
    txtSQL->SetSelStart(caret);
    CloseQuickList(false);
}

void frmSQL::CloseQuickList(bool focusEditor)
{
    lvQuickList->hide();
    const int left = picSplit->x() + picSplit->width();
    txtSQL->setGeometry(left, 0, std::max(0, width() - left), txtSQL->height());
    if (focusEditor)
        txtSQL->setFocus();
}

bool frmSQL::lvQuickList_KeyDown(int KeyCode)
{
    if (KeyCode == ctl::KeyCodes::Escape) {
        CloseQuickList(true);
        return true;
    }
    if (acceptsEntry(KeyCode)) {
        AcceptQuickList();
        return true;
    }
    return false;
}
