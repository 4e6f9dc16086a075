#include "session_state/WaitInput.h"

#include "platform/ipc/ServerLink.h"
#include "platform/runtime/Interaction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace modMain {

using Handling = rt::InputHold::Handling;

namespace {

// The depth of event loops while none but the program's own runs.
constexpr int kMainLoopLevel = 1;
// How often a close that waits for the program to be idle looks again.
constexpr int kCloseRetryMs = 50;
// The frame a child window draws around its title bar (as the child window
// lays itself out).
constexpr int kTitleBarBorder = 4;

// A modal question the program asks during a wait (an error box of a run)
// is answered at once; only input for the other windows waits.
bool insideModalWindow(QObject *receiver)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (auto *widget = qobject_cast<QWidget *>(receiver))
        return widget == modal || modal->isAncestorOf(widget);
    if (auto *window = qobject_cast<QWindow *>(receiver))
        return window == modal->windowHandle();
    return false;
}

bool isEditingShortcut(const QKeySequence &keys)
{
    for (const QKeySequence::StandardKey editing : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll,
                                                    QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste})
        if (QKeySequence::keyBindings(editing).contains(keys))
            return true;
    return false;
}

// Ctrl+F4 closes a child window, as Ctrl+W does, on every desktop, also
// where the platform's own close key is Ctrl+W alone.
const QKeySequence &closeChildKey()
{
    static const QKeySequence key(Qt::CTRL | Qt::Key_F4);
    return key;
}

bool isClosingShortcut(const QKeySequence &keys)
{
    return keys == closeChildKey() || QKeySequence::keyBindings(QKeySequence::Close).contains(keys);
}

bool isClosingKey(const QKeyEvent &key)
{
    return key.matches(QKeySequence::Close)
        || (key.key() == Qt::Key_F4 && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
}

// Keys that run a command whatever has the focus.
bool isCommandKey(const QKeyEvent &key)
{
    return (key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35) || key.key() == Qt::Key_Escape;
}

void refuse()
{
    rt::Beep();
}

// The widget that receiver is, or whose window it is.
QWidget *widgetOf(QObject *receiver)
{
    if (auto *window = qobject_cast<QWindow *>(receiver)) {
        const QList<QWidget *> tops = QApplication::topLevelWidgets();
        for (QWidget *top : tops)
            if (top->windowHandle() == window)
                return top;
        return nullptr;
    }
    return qobject_cast<QWidget *>(receiver);
}

// The active child window of the main area of the window that holds object
// (else of the active window).
QMdiSubWindow *activeChildNear(QObject *object)
{
    QWidget *widget = widgetOf(object);
    QWidget *top = widget ? widget->window() : QApplication::activeWindow();
    const QMdiArea *area = top ? top->findChild<QMdiArea *>() : nullptr;
    return area ? area->activeSubWindow() : nullptr;
}

QMdiSubWindow *childWindowOf(QObject *object)
{
    for (QObject *at = object; at; at = at->parent())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(at))
            return sub;
    return nullptr;
}

// The wait is cancelled, and the window closes as soon as it has returned.
void closeFromWait(QMdiSubWindow *window)
{
    if (!window) {
        refuse();
        return;
    }
    ipc::ServerLink::instance().cancelCalls();
    CloseWhenIdle(window);
}

// The widget a click reaches, and where in it.
QWidget *clickedWidget(QObject *receiver, QPoint &at)
{
    QWidget *widget = widgetOf(receiver);
    if (!widget)
        return nullptr;
    if (QWidget *child = widget->childAt(at)) {
        at = child->mapFrom(widget, at);
        widget = child;
    }
    return widget;
}

// The child window whose close box a click hits: in a child window's title
// bar, or beside the menu bar, where a maximised child window puts it.
QMdiSubWindow *closeBoxHit(QObject *receiver, const QMouseEvent &click)
{
    QPoint at = click.position().toPoint();
    QWidget *widget = clickedWidget(receiver, at);
    if (!widget)
        return nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(widget))
        return CloseBoxOf(sub).contains(at) ? sub : nullptr;
    if (qstrcmp(widget->metaObject()->className(), "QMdi::ControllerWidget") == 0) {
        QStyleOptionComplex controls;
        controls.initFrom(widget);
        controls.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        if (widget->style()->hitTestComplexControl(QStyle::CC_MdiControls, &controls, at, widget)
            == QStyle::SC_MdiCloseButton)
            return activeChildNear(widget);
    }
    return nullptr;
}

Handling sortKey(QObject *&receiver, const QKeyEvent &key)
{
    const bool pressed = key.type() == QEvent::KeyPress && !key.isAutoRepeat();
    if (isClosingKey(key)) {
        if (pressed)
            closeFromWait(activeChildNear(receiver));
        return Handling::Drop;
    }
    if (isCommandKey(key)) {
        if (pressed)
            refuse();
        return Handling::Drop;
    }
    // Typed text reaches the window it was typed into, whatever has the
    // focus once the wait is over.
    if (auto *window = qobject_cast<QWindow *>(receiver))
        if (QObject *focus = window->focusObject())
            receiver = focus;
    return Handling::Hold;
}

Handling sortShortcut(QObject *receiver, const QShortcutEvent &shortcut)
{
    if (isClosingShortcut(shortcut.key())) {
        QMdiSubWindow *owner = childWindowOf(receiver);
        closeFromWait(owner ? owner : activeChildNear(nullptr));
        return Handling::Drop;
    }
    if (isEditingShortcut(shortcut.key()))
        return Handling::Hold;
    refuse();
    return Handling::Drop;
}

Handling sortClick(QObject *receiver, const QMouseEvent &click)
{
    if (click.type() != QEvent::MouseButtonPress && click.type() != QEvent::NonClientAreaMouseButtonPress)
        return Handling::Drop; // the rest of a click that was refused or acted on
    QMdiSubWindow *closing = click.button() == Qt::LeftButton ? closeBoxHit(receiver, click) : nullptr;
    if (closing && closing == activeChildNear(closing))
        closeFromWait(closing);
    else
        refuse();
    return Handling::Drop;
}

} // namespace

Handling SortWaitInput(QObject *&receiver, QEvent *event)
{
    if (insideModalWindow(receiver))
        return Handling::Pass;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return sortKey(receiver, *static_cast<QKeyEvent *>(event));
    case QEvent::Shortcut:
        return sortShortcut(receiver, *static_cast<QShortcutEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        // Only a wait for the server holds clicks: a long run lets them pass.
        return sortClick(receiver, *static_cast<QMouseEvent *>(event));
    default:
        return Handling::Hold;
    }
}

void CloseWhenIdle(QWidget *window)
{
    QTimer::singleShot(0, window, [target = QPointer<QWidget>(window)] {
        if (!target)
            return;
        if (QThread::currentThread()->loopLevel() > kMainLoopLevel || ipc::ServerLink::instance().isWaiting()
            || rt::PumpingEvents()) {
            QTimer::singleShot(kCloseRetryMs, target, [target] { CloseWhenIdle(target); });
            return;
        }
        target->close();
    });
}

QRect CloseBoxOf(const QMdiSubWindow *window)
{
    QStyleOptionTitleBar bar;
    bar.initFrom(window);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = window->windowFlags();
    bar.titleBarState = window->windowState();
    const int border = window->windowFlags().testFlag(Qt::FramelessWindowHint) ? 0 : kTitleBarBorder;
    const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, window);
    bar.rect = QRect(border, border, window->width() - 2 * border, height);
    return window->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, window);
}

} // namespace modMain
