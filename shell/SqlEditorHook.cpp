#include "shell/SqlEditorHook.h"

#include "editor/IntColorAll.h"
#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"
#include "shell/mdiMother.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace sqleditor {

bool IsEditor(const QWidget *w)
{
    return qobject_cast<const frmSQL *>(w) != nullptr;
}

QWidget *OpenEditor(mdiMother &frame, const QString &connName)
{
    auto *editor = new frmSQL;
    editor->ConnName = connName;
    QMdiSubWindow *sub = frame.mdiArea()->addSubWindow(editor);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    editor->Form_Load();
    sub->show();
    frame.mdiArea()->setActiveSubWindow(sub);
    return editor;
}

QString Text(QWidget *editor)
{
    auto *sql = qobject_cast<frmSQL *>(editor);
    return sql ? sql->txtSQL->Text() : QString();
}

void SetText(QWidget *editor, const QString &text)
{
    auto *sql = qobject_cast<frmSQL *>(editor);
    if (!sql)
        return;
    sql->txtSQL->SetText(text);
    if (!sql->KillFix)
        Colour(editor);
}

void Colour(QWidget *editor)
{
    if (auto *sql = qobject_cast<frmSQL *>(editor))
        IntColorAll::ColorizeText(sql->txtSQL, QString(), 0);
}

void SetKillFix(QWidget *editor, bool value)
{
    if (auto *sql = qobject_cast<frmSQL *>(editor))
        sql->KillFix = value;
}

} // namespace sqleditor
