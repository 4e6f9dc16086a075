#include "platform/runtime/Dialogs.h"

#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/SafeWrite.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace rt {

namespace {

// In a test run nobody can answer a window on the offscreen platform:
// without a script, showing one would hang the run for ever. The program
// itself shows its windows on any platform.
void refuseUnanswerable(const Prompt &prompt)
{
    if (qEnvironmentVariableIsSet(kScriptedRunVariable)
        && QGuiApplication::platformName() == QLatin1String("offscreen"))
        qFatal("Unscripted %s on the offscreen platform", qPrintable(describePrompt(prompt)));
}

// Hands the prompt to the script in force, or returns false to show it.
Prompt promptOf(PromptKind kind, const QString &text, const QString &title)
{
    Prompt prompt;
    prompt.kind = kind;
    prompt.text = text;
    prompt.title = title;
    return prompt;
}

bool scripted(const Prompt &prompt, DialogScript::Answer &answer)
{
    DialogScript *script = DialogScript::active();
    if (!script) {
        refuseUnanswerable(prompt);
        return false;
    }
    answer = script->take(prompt);
    return true;
}

QString captionOr(const QString &title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int result;
};

QList<ButtonSpec> buttonsOf(int set)
{
    switch (set) {
    case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
    }
}

QMessageBox::Icon iconOf(int icon)
{
    switch (icon) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// "Desc|*.a;*.b|Desc2|*.c" -> "Desc (*.a *.b);;Desc2 (*.c)"
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file, also those without a dot in their name.
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        entries << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

QString withDefaultExt(const QString &path, const QString &defaultExt)
{
    if (path.isEmpty() || defaultExt.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + defaultExt;
}

QString startPath(const FileDialogOptions &options)
{
    if (options.initialDir.isEmpty())
        return options.fileName;
    return options.initialDir + QLatin1Char('/') + options.fileName;
}

Prompt filePrompt(PromptKind kind, const FileDialogOptions &options)
{
    Prompt prompt;
    prompt.kind = kind;
    prompt.text = options.title;
    prompt.title = options.title;
    prompt.defaultText = options.fileName;
    prompt.filter = options.filter;
    return prompt;
}

} // namespace

void ErrorBox(const Error &error)
{
    MsgBox(error.Description(), vbOKOnly | vbExclamation, QStringLiteral("Error"));
}

int MsgBox(const QString &prompt, int buttons, const QString &title)
{
    Prompt asked = promptOf(PromptKind::MessageBox, prompt, captionOr(title));
    asked.buttons = buttons;
    DialogScript::Answer answer;
    if (scripted(asked, answer))
        return answer.result;

    QMessageBox box(iconOf(buttons & IconMask), captionOr(title), prompt, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Prompts carry names, statements and the database's messages: shown as
    // written, never read as markup.
    box.setTextFormat(Qt::PlainText);
    const QList<ButtonSpec> specs = buttonsOf(buttons & ButtonSetMask);
    QList<QAbstractButton *> added;
    for (const ButtonSpec &spec : specs)
        added << box.addButton(spec.button);
    const int defaultIndex = (buttons & DefaultButtonMask) >> 8;
    if (defaultIndex < added.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(added[defaultIndex]));
    // Escape answers Cancel where the set has it, else the only button.
    for (int i = 0; i < specs.size(); ++i)
        if (specs[i].result == vbCancel || specs.size() == 1)
            box.setEscapeButton(added[i]);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (int i = 0; i < specs.size(); ++i)
        if (added[i] == clicked)
            return specs[i].result;
    return specs.size() == 1 ? vbOK : vbCancel;
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    return InputBoxOrCancel(prompt, title, defaultText).value_or(QString());
}

std::optional<QString> InputBoxOrCancel(const QString &prompt, const QString &title, const QString &defaultText)
{
    Prompt asked = promptOf(PromptKind::InputBox, prompt, captionOr(title));
    asked.defaultText = defaultText;
    DialogScript::Answer answer;
    if (scripted(asked, answer))
        return answer.result == vbOK ? std::optional<QString>(answer.text) : std::nullopt;

    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), captionOr(title), prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

QString ShowOpen(const FileDialogOptions &options)
{
    DialogScript::Answer answer;
    if (scripted(filePrompt(PromptKind::OpenFile, options), answer))
        return answer.text;
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), options.title, startPath(options),
                                        qtFilter(options.filter));
}

QString ShowSave(const FileDialogOptions &options)
{
    DialogScript::Answer answer;
    if (scripted(filePrompt(PromptKind::SaveFile, options), answer))
        return answer.text.isEmpty() ? QString() : withDefaultExt(answer.text, options.defaultExt);
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), options.title,
                                                        startPath(options), qtFilter(options.filter),
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    return withDefaultExt(chosen, options.defaultExt);
}

void SavePictureAsBitmap(const std::function<QImage()> &takePicture)
{
    FileDialogOptions options;
    options.filter = QStringLiteral("Bitmap [*.bmp]|*.bmp");
    const QString fileName = ShowSave(options);
    if (fileName.isEmpty())
        return;
    const QImage picture = takePicture();
    if (picture.isNull())
        return;
    ReplaceFile(fileName, [&picture](QIODevice &out) {
        QImageWriter writer(&out, "bmp");
        if (!writer.write(picture))
            throw Error(ErrorNumber::PathFileAccess, writer.errorString());
    });
}

QString ShowSaveAskingOverwrite(const FileDialogOptions &options)
{
    const QString chosen = ShowSave(options);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return chosen;
    const int answer =
        MsgBox(QStringLiteral("This file name already exists. Are you sure you want to overwrite this file?"),
               vbYesNo | vbExclamation, QStringLiteral("Save"));
    return answer == vbYes ? chosen : QString();
}

bool ShowPrinter(QPrinter &printer, const QString &title)
{
    Prompt asked = promptOf(PromptKind::Print, title, title);
    asked.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    DialogScript::Answer answer;
    if (scripted(asked, answer)) {
        if (answer.text.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer.text);
        return true;
    }
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

int ShowModal(QDialog &dialog)
{
    Prompt asked = promptOf(PromptKind::Modal, dialog.windowTitle(), dialog.windowTitle());
    asked.className = QString::fromLatin1(dialog.metaObject()->className());
    asked.objectName = dialog.objectName();
    DialogScript::Answer answer;
    if (!scripted(asked, answer))
        return dialog.exec();

    // The handler runs once the dialog is on screen and its event loop runs,
    // so it sees the dialog exactly as a user would.
    QPointer<QDialog> guarded(&dialog);
    auto handler = std::move(answer.handler);
    QTimer::singleShot(0, &dialog, [guarded, handler, asked]() {
        if (handler)
            handler(*guarded);
        if (guarded && guarded->isVisible())
            qFatal("The script left the %s open", qPrintable(describePrompt(asked)));
    });
    return dialog.exec();
}

void PopupMenu(QMenu &menu, const QPoint &globalPos)
{
    Prompt asked = promptOf(PromptKind::PopupMenu, menu.title(), menu.title());
    asked.objectName = menu.objectName();
    for (const QAction *action : menu.actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            asked.enabledItems << action->objectName();
    DialogScript::Answer answer;
    if (!scripted(asked, answer)) {
        menu.popup(globalPos);
        return;
    }
    if (answer.text.isEmpty())
        return;
    // Items of the menu's submenus can be chosen too, as a user reaches them.
    const std::function<QAction *(QMenu &)> find = [&](QMenu &m) -> QAction * {
        for (QAction *action : m.actions()) {
            if (action->objectName() == answer.text)
                return action;
            if (action->menu() && action->isEnabled() && action->isVisible()) {
                if (QAction *inner = find(*action->menu()))
                    return inner;
            }
        }
        return nullptr;
    };
    if (QAction *action = find(menu)) {
        if (!action->isEnabled() || !action->isVisible())
            qFatal("The script chose %s, which the %s does not offer", qPrintable(answer.text),
                   qPrintable(describePrompt(asked)));
        action->trigger();
        return;
    }
    qFatal("The script chose %s, which the %s does not hold", qPrintable(answer.text), qPrintable(describePrompt(asked)));
}

} // namespace rt
