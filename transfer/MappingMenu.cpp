#include "transfer/MappingMenu.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace transfer {

namespace {
constexpr char kUnmapTag[] = "C";
}

MappingMenu::MappingMenu(QWidget *owner, ctl::HFlexGrid *grid)
    : QObject(owner), mnuPopup(new QMenu(owner)), m_grid(grid), m_owner(owner)
{
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuTitle = mnuPopup->addAction(QString());
    mnuTitle->setObjectName(QStringLiteral("mnuTitle"));
    mnuLine = mnuPopup->addSeparator();
    mnuLine->setObjectName(QStringLiteral("mnuLine"));
    ClearFields();
}

void MappingMenu::ClearFields()
{
    while (mnuField.size() > 1)
        delete mnuField.takeLast();
    if (mnuField.isEmpty()) {
        QAction *first = new QAction(mnuPopup);
        first->setObjectName(QStringLiteral("mnuField_0"));
        connect(first, &QAction::triggered, this, [this, first] { fieldClicked(first); });
        const QList<QAction *> actions = mnuPopup->actions();
        const int at = int(actions.indexOf(mnuLine)) + 1;
        mnuPopup->insertAction(at < actions.size() ? actions[at] : nullptr, first);
        mnuField.append(first);
    }
    mnuField[0]->setText(QString());
    mnuField[0]->setData(QVariant());
    mnuField[0]->setVisible(false);
}

void MappingMenu::SetFields(const QStringList &names, bool unmapItem)
{
    ClearFields();
    QStringList captions = names;
    if (unmapItem)
        captions << QStringLiteral("[Unmap Column]");
    const QList<QAction *> actions = mnuPopup->actions();
    const int after = int(actions.indexOf(mnuField[0])) + 1;
    QAction *before = after < actions.size() ? actions[after] : nullptr;
    for (int i = 0; i < captions.size(); ++i) {
        QAction *item = mnuField.value(i);
        if (!item) {
            item = new QAction(mnuPopup);
            item->setObjectName(QStringLiteral("mnuField_%1").arg(i));
            connect(item, &QAction::triggered, this, [this, item] { fieldClicked(item); });
            mnuPopup->insertAction(before, item);
            mnuField.append(item);
        }
        item->setText(captions[i].trimmed());
        item->setVisible(true);
        if (unmapItem && i == captions.size() - 1)
            item->setData(QString::fromLatin1(kUnmapTag));
    }
}

void MappingMenu::GridMouseDown(Qt::MouseButton button)
{
    if (m_grid->MouseCol() > 0)
        m_grid->SetCol(m_grid->MouseCol());
    if (button != Qt::RightButton || mnuField.isEmpty() || mnuField[0]->text().trimmed().isEmpty()
        || m_grid->Col() == 0)
        return;
    mnuTitle->setText(QStringLiteral("Map File Column ") + m_grid->TextMatrix(1, m_grid->Col()) + QStringLiteral(" to:"));
    mnuPopup->setTitle(mnuTitle->text());
    rt::PopupMenu(*mnuPopup, QCursor::pos());
}

void MappingMenu::fieldClicked(QAction *item)
{
    const bool unmap = item->data().toString() == QLatin1String(kUnmapTag);
    m_grid->SetTextMatrix(0, m_grid->Col(), unmap ? QString() : item->text());
    emit mapped();
}

} // namespace transfer
