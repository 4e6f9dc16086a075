#include "platform/controls/CommandBar.h"

#include "platform/controls/ImageList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolBar>

namespace ctl {

namespace {
constexpr int kIconSize = 16;
}

CommandBarButton::CommandBarButton(CommandBar *bar, const QString &key, int icon, const QString &caption, int style,
                                   const QString &toolTip)
    : QObject(bar), m_bar(bar), m_key(key), m_icon(icon), m_caption(caption), m_style(style), m_toolTip(toolTip)
{
}

QAction *CommandBarButton::Action()
{
    if (m_action)
        return m_action;
    m_action = new QAction(this);
    m_action->setObjectName(m_key);
    if (m_style == Separator) {
        m_action->setSeparator(true);
        return m_action;
    }
    m_action->setText(m_caption.isEmpty() ? m_toolTip : m_caption);
    m_action->setToolTip(m_toolTip);
    m_action->setCheckable(m_style == Check);
    m_action->setChecked(m_checked);
    m_action->setEnabled(!m_locked);
    SetIconIndex(m_icon);
    connect(m_action, &QAction::triggered, this, [this](bool checked) {
        if (m_style == Check)
            m_checked = checked;
        emit m_bar->ButtonClick(this);
    });
    return m_action;
}

void CommandBarButton::SetIconIndex(int index)
{
    m_icon = index;
    if (m_action && !m_action->isSeparator())
        m_action->setIcon(m_bar->Images() ? m_bar->Images()->Image(index) : QIcon());
}

void CommandBarButton::SetLocked(bool locked)
{
    m_locked = locked;
    if (m_action && !m_action->isSeparator())
        m_action->setEnabled(!locked);
}

void CommandBarButton::SetChecked(bool checked)
{
    m_checked = checked;
    if (m_action)
        m_action->setChecked(checked);
}

CommandBar::CommandBar(QWidget *parent) : QWidget(parent), m_strip(new QToolBar(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_strip->setIconSize(QSize(kIconSize, kIconSize));
    m_strip->setMovable(false);
    m_strip->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(m_strip);
}

CommandBar::~CommandBar()
{
    qDeleteAll(m_toolBars);
}

CommandBarButton *CommandBar::AddButton(const QString &key, int icon, const QString &caption, int style,
                                        const QString &toolTip)
{
    auto *button = new CommandBarButton(this, key, icon, caption, style, toolTip);
    m_buttons.append(button);
    return button;
}

CommandBarButton *CommandBar::Button(const QString &key) const
{
    for (CommandBarButton *button : m_buttons)
        if (button->Key() == key)
            return button;
    return nullptr;
}

CommandBarToolBar *CommandBar::AddToolBar(const QString &name, const QString &caption)
{
    auto *toolBar = new CommandBarToolBar(name, caption);
    m_toolBars.append(toolBar);
    return toolBar;
}

CommandBarToolBar *CommandBar::ToolBar(const QString &name) const
{
    for (CommandBarToolBar *toolBar : m_toolBars)
        if (toolBar->Name() == name)
            return toolBar;
    return nullptr;
}

void CommandBar::AppendToToolBar(const QString &name, CommandBarButton *button)
{
    CommandBarToolBar *toolBar = ToolBar(name);
    if (!toolBar || !button)
        return;
    toolBar->Add(button);
    if (name == m_shown)
        m_strip->addAction(button->Action());
}

void CommandBar::SetShownToolBar(const QString &name)
{
    m_shown = name;
    rebuildStrip();
}

void CommandBar::rebuildStrip()
{
    m_strip->clear();
    if (CommandBarToolBar *toolBar = ToolBar(m_shown))
        for (CommandBarButton *button : toolBar->Buttons())
            m_strip->addAction(button->Action());
}

void CommandBar::SetColors(const QColor &back, const QColor &light)
{
    m_strip->setStyleSheet(QStringLiteral("QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); border: none; }")
                               .arg(light.name(), back.name()));
}

} // namespace ctl
