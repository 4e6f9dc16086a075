// The rich text box's keyboard, mouse, focus and drag-and-drop events.
#include "platform/controls/RichTextBox.h"

#include "platform/controls/KeyCodes.h"
#include "platform/runtime/Twips.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

namespace ctl {

namespace {

int buttonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return RichTextBox::LeftButton;
    case Qt::RightButton: return RichTextBox::RightButton;
    case Qt::MiddleButton: return RichTextBox::MiddleButton;
    default: return 0;
    }
}

int buttonMask(Qt::MouseButtons buttons)
{
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= RichTextBox::LeftButton;
    if (buttons & Qt::RightButton)
        mask |= RichTextBox::RightButton;
    if (buttons & Qt::MiddleButton)
        mask |= RichTextBox::MiddleButton;
    return mask;
}

// The Shift argument while a modifier key itself goes down or up: the key
// counts as held on its own key-down and as released on its key-up.
int shiftWithOwnKey(const QKeyEvent &event, bool down)
{
    Qt::KeyboardModifiers own;
    switch (event.key()) {
    case Qt::Key_Shift: own = Qt::ShiftModifier; break;
    case Qt::Key_Control: own = Qt::ControlModifier; break;
    case Qt::Key_Alt: own = Qt::AltModifier; break;
    default: break;
    }
    return shiftMask(down ? (event.modifiers() | own) : (event.modifiers() & ~own));
}

int effectFromAction(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return RichTextBox::EffectCopy;
    case Qt::MoveAction: return RichTextBox::EffectMove;
    default: return RichTextBox::EffectNone;
    }
}

} // namespace

// --- keys ----------------------------------------------------------------------

bool RichTextBox::keyAllowedByMaxLength(const QKeyEvent *event) const
{
    if (m_maxLength <= 0 || event->text().isEmpty() || !event->text().at(0).isPrint())
        return true;
    return TextLength() - SelLength() < m_maxLength;
}

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    const int shift = shiftWithOwnKey(*event, true);
    bool keyCancelled = false;
    if (const int code = keyCode(*event); code != 0) {
        int keyCodeArg = code;
        emit KeyDown(keyCodeArg, shift);
        keyCancelled = keyCodeArg == 0;
    }
    const int ascii = keyAscii(*event);
    int asciiArg = ascii;
    if (ascii != 0)
        emit KeyPress(asciiArg);

    event->accept();
    if (ascii != 0 && asciiArg == 0)
        return; // the handler dropped the character, and with it the key's action
    if (ascii != 0 && asciiArg != ascii) {
        // The handler typed another character in place of this one.
        if (isReadOnly() || keyCancelled || asciiArg < 0 || asciiArg > 0xFFFF)
            return;
        editByUser([&] {
            QTextCursor c = textCursor();
            if (asciiArg == 13)
                c.insertBlock();
            else if (asciiArg == 9 || asciiArg >= 32)
                c.insertText(QString(QChar(char16_t(asciiArg))));
            setTextCursor(c);
        });
        return;
    }
    if (keyCancelled) {
        // The key's own action is cancelled; a character it types still arrives.
        if (ascii >= 32 && !isReadOnly() && keyAllowedByMaxLength(event))
            editByUser([&] { textCursor().insertText(event->text()); });
        return;
    }
    if (!keyAllowedByMaxLength(event))
        return;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ShiftModifier)) {
        // A line break inside a paragraph has no place in a CR LF text.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), ushort(event->count()));
        editByUser([&] { QTextEdit::keyPressEvent(&plain); });
        return;
    }
    editByUser([&] { QTextEdit::keyPressEvent(event); });
}

void RichTextBox::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    if (const int code = keyCode(*event); code != 0) {
        int keyCodeArg = code;
        emit KeyUp(keyCodeArg, shiftWithOwnKey(*event, false));
        if (keyCodeArg == 0) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyReleaseEvent(event);
}

// --- mouse -----------------------------------------------------------------------

namespace {

QPointF twipsIn(const QWidget *box, const QWidget *viewport, QPointF pos)
{
    const QPoint p = viewport->mapTo(box, pos.toPoint());
    return {double(rt::PixelsToTwipsX(p.x())), double(rt::PixelsToTwipsY(p.y()))};
}

} // namespace

void RichTextBox::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    event->accept(); // every button's press belongs to the box, as its release does
    const QPointF t = twipsIn(this, viewport(), event->position());
    emit MouseDown(buttonNumber(event->button()), shiftMask(event->modifiers()), t.x(), t.y());
}

void RichTextBox::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging selected text away runs the whole drag from here; a move that
    // drops inside the box inserts and removes text, one edit for the user.
    editByUser([&] { QTextEdit::mouseMoveEvent(event); });
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QPointF t = twipsIn(this, viewport(), event->position());
    const int button = buttonNumber(event->button());
    emit MouseUp(button, shiftMask(event->modifiers()), t.x(), t.y());
    if (button == LeftButton && viewport()->rect().contains(event->position().toPoint()))
        emit Click();
}

void RichTextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
    emit DblClick();
}

// --- focus -----------------------------------------------------------------------

void RichTextBox::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    emit GotFocus();
}

void RichTextBox::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason
        || reason == Qt::OtherFocusReason) {
        bool cancel = false;
        emit Validate(cancel);
        if (cancel) {
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
            return;
        }
    }
    emit LostFocus();
}

// --- drag and drop -----------------------------------------------------------------

void RichTextBox::emitDrag(QDropEvent *event, int state, bool drop)
{
    const QPointF t = twipsIn(this, viewport(), event->position());
    const int button = buttonMask(event->buttons());
    const int shift = shiftMask(event->modifiers());
    int effect = effectFromAction(event->proposedAction());
    if (drop)
        emit OLEDragDrop(event->mimeData(), effect, button, shift, t.x(), t.y());
    else
        emit OLEDragOver(event->mimeData(), effect, button, shift, t.x(), t.y(), state);
    if (effect == EffectNone) {
        event->ignore();
        return;
    }
    event->setDropAction(effect == EffectCopy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void RichTextBox::dragEnterEvent(QDragEnterEvent *event)
{
    const bool manual = isSignalConnected(QMetaMethod::fromSignal(&RichTextBox::OLEDragDrop));
    QTextEdit::dragEnterEvent(event);
    if (manual)
        event->acceptProposedAction(); // the drop handler decides what it takes
    if (isSignalConnected(QMetaMethod::fromSignal(&RichTextBox::OLEDragOver)))
        emitDrag(event, StateEnter, false);
    if (manual)
        event->accept(); // keep receiving moves, even while refusing a drop
}

void RichTextBox::dragMoveEvent(QDragMoveEvent *event)
{
    const bool manual = isSignalConnected(QMetaMethod::fromSignal(&RichTextBox::OLEDragDrop));
    QTextEdit::dragMoveEvent(event);
    if (manual)
        event->acceptProposedAction();
    if (isSignalConnected(QMetaMethod::fromSignal(&RichTextBox::OLEDragOver)))
        emitDrag(event, StateOver, false);
}

void RichTextBox::dragLeaveEvent(QDragLeaveEvent *event)
{
    QTextEdit::dragLeaveEvent(event);
    int effect = EffectNone;
    emit OLEDragOver(nullptr, effect, 0, 0, 0, 0, StateLeave);
}

void RichTextBox::dropEvent(QDropEvent *event)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&RichTextBox::OLEDragDrop))) {
        editByUser([&] { QTextEdit::dropEvent(event); });
        return;
    }
    setTextCursor(cursorForPosition(event->position().toPoint()));
    emitDrag(event, StateOver, true);
}

void RichTextBox::inputMethodEvent(QInputMethodEvent *event)
{
    editByUser([&] { QTextEdit::inputMethodEvent(event); });
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    // An empty clipboard hands out data of no format at all, which the
    // text control underneath reads its first format of unchecked: there is
    // nothing to paste.
    if (!source || source->formats().isEmpty())
        return;
    emit Pasting();
    editByUser([&] {
        if (m_maxLength <= 0 || !source->hasText()) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        const long long room = std::max(0LL, m_maxLength - (TextLength() - SelLength()));
        QString text = source->text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        textCursor().insertText(text.left(int(std::min<long long>(room, text.size()))));
    });
}

} // namespace ctl
