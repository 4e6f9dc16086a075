// The completion list: keywords and object names offered for the word in
// front of the caret.
#include "editor/frmSQL.h"

#include "editor/IntColorAll.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QTreeWidget>

namespace {

// Share of the editor's width the list takes when Ctrl+Space opens it.
constexpr double kListShare = 0.3;
// Room left beside the list's column, in twips.
constexpr int kColumnMarginTwips = 300;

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
    QStringList entries;
    QSet<QString> names;
    for (const QString &keyword : IntColorAll::gKeywords())
        if (!keyword.isEmpty())
            entries << keyword;
    for (QTreeWidgetItemIterator it(tv); *it; ++it) {
        const QString text = (*it)->text(0);
        if (text.isEmpty() || text == QLatin1String("Tables") || text == QLatin1String("Views"))
            continue;
        // Each name once, whatever its case.
        if (!names.contains(text.toUpper())) {
            names.insert(text.toUpper());
            entries << text;
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    lvQuickList->clear();
    lvQuickList->addItems(entries);
    if (!m_quickListKeys) {
        m_quickListKeys = new QuickListEvents(lvQuickList, [this](QEvent *event) {
            if (event->type() == QEvent::KeyPress)
                return lvQuickList_KeyDown(ctl::keyCode(*static_cast<QKeyEvent *>(event)));
            if (event->type() == QEvent::FocusOut && lvQuickList->isVisible())
                CloseQuickList(false);
            return false;
        });
        lvQuickList->installEventFilter(m_quickListKeys);
        connect(lvQuickList, &QListWidget::itemDoubleClicked, this, [this] { AcceptQuickList(); });
    }
}

QString frmSQL::GetWordAtCaret() const
{
    const QString text = txtSQL->Text();
    if (text.isEmpty())
        return {};
    const long long caret = txtSQL->SelStart();
    long long start = caret;
    while (start > 0 && !isWordDelimiter(text.at(start - 1)))
        --start;
    return text.mid(start, caret - start);
}

void frmSQL::SelectQuickListMatch(const QString &prefix, bool &found)
{
    lvQuickList->clearSelection();
    found = false;
    for (int i = 0; i < lvQuickList->count(); ++i) {
        QListWidgetItem *item = lvQuickList->item(i);
        if (item->text().contains(prefix, Qt::CaseInsensitive)) {
            lvQuickList->setCurrentItem(item);
            lvQuickList->scrollToItem(item);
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
    FillQuickList();
    const int w = txtSQL->width();
    txtSQL->resize(int(w * (1 - kListShare)), txtSQL->height());
    lvQuickList->setGeometry(txtSQL->x() + txtSQL->width(), 0, int(w * kListShare), txtSQL->height());
    if (lvQuickList->count() > 0)
        lvQuickList->setCurrentRow(0);
    CtrlDown = false;
    PreselectQuickList();
    lvQuickList->show();
    lvQuickList->raise();
    lvQuickList->setFocus();
}

void frmSQL::ShowQuickListInPlace()
{
    CtrlDown = false;
    FillQuickList();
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
    QListWidgetItem *item = lvQuickList->currentItem();
    if (!item || !item->isSelected())
        return;
    long long caret = 0;
    const QString text = ReplaceWordAtCaret(item->text(), &caret);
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
