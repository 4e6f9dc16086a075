// The objects the main window's database commands act on: the Tags that
// pop-ups fill and the picker that asks when they are empty.

#include "shell/mdiMother.h"
#include "schema/modSchemaStructure.h"

#include <QAction>
#include <QMenu>

namespace {

QAction *tagHolder(const mdiMother &window, const QString &name)
{
    if (QMenu *menu = window.Menu(name))
        return menu->menuAction();
    return window.MenuItem(name);
}

} // namespace

QString mdiMother::Tag(const QString &name) const
{
    const QAction *holder = tagHolder(*this, name);
    return holder ? holder->data().toString() : QString();
}

void mdiMother::SetTag(const QString &name, const QString &value)
{
    if (QAction *holder = tagHolder(*this, name))
        holder->setData(value);
}

QString mdiMother::TakeObject(const QString &tagName, bool showViews, bool showTables, const QString &extraItem)
{
    const QString tagged = Tag(tagName);
    if (!tagged.isEmpty())
        return tagged;
    return modMain::GetSource(showViews, showTables, extraItem, QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                              QString(), nullptr);
}
