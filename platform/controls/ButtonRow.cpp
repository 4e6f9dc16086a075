#include "platform/controls/ButtonRow.h"

#include <QHBoxLayout>
#include <QWidget>

namespace ctl {

QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace ctl
