#include "platform/runtime/DialogScript.h"

#include "platform/runtime/Dialogs.h"

#include <QtGlobal>

namespace rt {

namespace {
DialogScript *g_active = nullptr;

QString kindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::MessageBox: return QStringLiteral("message box");
    case PromptKind::InputBox: return QStringLiteral("input box");
    case PromptKind::OpenFile: return QStringLiteral("open dialog");
    case PromptKind::SaveFile: return QStringLiteral("save dialog");
    case PromptKind::Print: return QStringLiteral("printer dialog");
    case PromptKind::Modal: return QStringLiteral("modal window");
    case PromptKind::PopupMenu: return QStringLiteral("pop-up menu");
    }
    return {};
}
} // namespace

int Prompt::buttonSet() const { return buttons & ButtonSetMask; }
int Prompt::icon() const { return buttons & IconMask; }

QString describePrompt(const Prompt &prompt)
{
    QString text = kindName(prompt.kind);
    if (prompt.kind == PromptKind::Modal)
        text += QStringLiteral(" %1").arg(prompt.className);
    text += QStringLiteral(" \"%1\"").arg(prompt.text);
    if (!prompt.title.isEmpty())
        text += QStringLiteral(" titled \"%1\"").arg(prompt.title);
    return text;
}

DialogScript::DialogScript() : m_previous(g_active) { g_active = this; }

DialogScript::~DialogScript() { g_active = m_previous; }

DialogScript *DialogScript::active() { return g_active; }

DialogScript &DialogScript::push(Answer answer)
{
    m_answers.push_back(std::move(answer));
    return *this;
}

DialogScript &DialogScript::answerMsgBox(int result)
{
    return push({PromptKind::MessageBox, result, {}, {}});
}

DialogScript &DialogScript::answerInputBox(const QString &text)
{
    return push({PromptKind::InputBox, vbOK, text, {}});
}

DialogScript &DialogScript::cancelInputBox()
{
    return push({PromptKind::InputBox, vbCancel, QString(), {}});
}

DialogScript &DialogScript::answerOpen(const QString &path)
{
    return push({PromptKind::OpenFile, 0, path, {}});
}

DialogScript &DialogScript::answerSave(const QString &path)
{
    return push({PromptKind::SaveFile, 0, path, {}});
}

DialogScript &DialogScript::answerPrint(const QString &pdfPath)
{
    return push({PromptKind::Print, 0, pdfPath, {}});
}

DialogScript &DialogScript::answerModal(std::function<void(QDialog &)> handler)
{
    return push({PromptKind::Modal, 0, {}, std::move(handler)});
}

DialogScript &DialogScript::answerPopupMenu(const QString &itemName)
{
    return push({PromptKind::PopupMenu, 0, itemName, {}});
}

QList<Prompt> DialogScript::prompts(PromptKind kind) const
{
    QList<Prompt> result;
    for (const Prompt &prompt : m_prompts)
        if (prompt.kind == kind)
            result.append(prompt);
    return result;
}

DialogScript::Answer DialogScript::take(const Prompt &prompt)
{
    m_prompts.append(prompt);
    if (m_answers.empty())
        qFatal("Unscripted %s", qPrintable(describePrompt(prompt)));
    if (m_answers.front().kind != prompt.kind)
        qFatal("The script expected a %s but the program showed a %s",
               qPrintable(kindName(m_answers.front().kind)), qPrintable(describePrompt(prompt)));
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

} // namespace rt
