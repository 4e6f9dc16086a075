#include "shell/SqlEditorHook.h"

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

QWidget *OpenEditor(mdiMother &, const QString &)
{
    // The editor window is not part of the program yet.
    return nullptr;
}

QString Text(QWidget *editor)
{
    QTextEdit *box = textBox(editor);
    return box ? box->toPlainText() : QString();
}

void SetText(QWidget *editor, const QString &text)
{
    if (QTextEdit *box = textBox(editor))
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
