#include "shell/SqlEditorHook.h"

#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"
#include "shell/mdiMother.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QTextEdit>
#include <QVariant>

namespace sqleditor {

namespace {
const char *const kEditorClass = "frmSQL";

QTextEdit *textBox(QWidget *editor)
{
    return editor ? editor->findChild<QTextEdit *>(QStringLiteral("txtSQL")) : nullptr;
}
} // namespace

bool IsEditor(const QWidget *w)
{
    return w && (qstrcmp(w->metaObject()->className(), kEditorClass) == 0 ||
                 w->objectName() == QLatin1String(kEditorClass));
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
    if (auto *sql = qobject_cast<frmSQL *>(editor))
        return sql->txtSQL->Text();
    QTextEdit *box = textBox(editor);
    return box ? box->toPlainText() : QString();
}

void SetText(QWidget *editor, const QString &text)
{
    if (auto *sql = qobject_cast<frmSQL *>(editor))
        sql->txtSQL->SetText(text);
    else if (QTextEdit *box = textBox(editor))
        box->setPlainText(text);
}

void SetKillFix(QWidget *editor, bool value)
{
    if (editor)
        editor->setProperty("KillFix", value);
}

void Colorize(QWidget *editor)
{
    if (editor)
        QMetaObject::invokeMethod(editor, "ColorizeText");
}

} // namespace sqleditor
