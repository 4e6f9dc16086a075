#include "session_state/WaitNotice.h"

#include "platform/ipc/ServerLink.h"
#include "platform/runtime/InputHold.h"
#include "session_state/WaitInput.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace modMain {

namespace {
QPointer<WaitNotice> &notice()
{
    static QPointer<WaitNotice> made;
    return made;
}
} // namespace

WaitNotice::WaitNotice()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_text(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("WaitNotice"));
    setWindowTitle(QStringLiteral("Waiting"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_text->setObjectName(QStringLiteral("waitText"));
    m_text->setTextFormat(Qt::PlainText); // statements are shown as they are
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(360);
    m_cancel->setObjectName(QStringLiteral("cancelWait"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // Its own clicks pass the hold the wait puts on the user's input.
    rt::InputHold::letThrough(this);

    ipc::ServerLink &link = ipc::ServerLink::instance();
    connect(&link, &ipc::ServerLink::waitNotice, this, &WaitNotice::showText);
    connect(&link, &ipc::ServerLink::waitNoticeEnded, this, &QWidget::hide);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        m_text->setText(m_text->text() + QStringLiteral("\n\nCancelling ..."));
        ipc::ServerLink::instance().cancelCalls();
    });
}

void WaitNotice::install()
{
    if (notice())
        return;
    notice() = new WaitNotice;
    rt::InputHold::setSorter(SortWaitInput);
}

WaitNotice *WaitNotice::instance()
{
    return notice();
}

QString WaitNotice::text() const
{
    return m_text->text();
}

void WaitNotice::showText(const QString &text)
{
    if (isHidden())
        m_cancel->setEnabled(true);
    m_text->setText(text);
    adjustSize();
    standOverModal();
    show();
    raise();
    if (QWindow *window = windowHandle())
        rt::InputHold::letThrough(window);
}

void WaitNotice::standOverModal()
{
    // A modal dialog that waits (an import, a transfer) blocks every other
    // window, the notice too, though its Cancel is meant for that wait: the
    // notice stands over the dialog as a window of the dialog's own, which
    // the dialog's modality leaves open.
    QWidget *modal = QApplication::activeModalWidget();
    create();
    QWindow *window = windowHandle();
    QWindow *over = modal && modal != this ? modal->windowHandle() : nullptr;
    if (window && window->transientParent() != over)
        window->setTransientParent(over);
}

} // namespace modMain
