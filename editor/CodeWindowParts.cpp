#include "editor/CodeWindowParts.h"

#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Twips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CodeWindowParts CodeWindowParts::build(QWidget *window, const QString &boxCaption, const QStringList &choices,
                                       const QStringList &names)
{
    CodeWindowParts parts;
    auto *outer = new QVBoxLayout(window);
    auto *caption = new QLabel(boxCaption, window);
    outer->addWidget(caption);
    parts.txtCode = new ctl::RichTextBox(window);
    parts.txtCode->setObjectName(QStringLiteral("txtCode"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    parts.txtCode->SetFont(courier);
    caption->setBuddy(parts.txtCode);
    outer->addWidget(parts.txtCode, 1);

    parts.frame = new QGroupBox(window);
    auto *grid = new QGridLayout(parts.frame);
    for (int i = 0; i < choices.size(); ++i) {
        auto *label = new QLabel(choices.at(i), parts.frame);
        auto *combo = new QComboBox(parts.frame);
        combo->setObjectName(names.value(i));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumContentsLength(12);
        label->setBuddy(combo);
        grid->addWidget(label, 0, i);
        grid->addWidget(combo, 1, i);
    }
    parts.cmdRun = new QPushButton(QStringLiteral("Run"), parts.frame);
    parts.cmdRun->setObjectName(QStringLiteral("cmdRun"));
    grid->addWidget(parts.cmdRun, 1, int(choices.size()));
    grid->setColumnStretch(int(choices.size()) - 1, 1);
    outer->addWidget(parts.frame);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    parts.cmdClipBoard = new QPushButton(QStringLiteral("Copy to Clipboard"), window);
    parts.cmdClipBoard->setObjectName(QStringLiteral("cmdClipBoard"));
    parts.cmdClose = new QPushButton(QStringLiteral("Close"), window);
    parts.cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(parts.cmdClipBoard);
    buttons->addWidget(parts.cmdClose);
    outer->addLayout(buttons);
    return parts;
}

QComboBox *CodeWindowParts::choice(const QString &name) const
{
    return frame->findChild<QComboBox *>(name);
}

void CodeWindowParts::fixSize(QWidget *window, int widthTwips, int heightTwips)
{
    const QSize design(rt::TwipsToPixelsX(widthTwips), rt::TwipsToPixelsY(heightTwips));
    window->setFixedSize(design.expandedTo(window->minimumSizeHint()));
}

void CodeWindowParts::copyToClipboard() const
{
    rt::ClipboardClear();
    rt::ClipboardSetText(txtCode->Text());
    rt::Beep();
}
