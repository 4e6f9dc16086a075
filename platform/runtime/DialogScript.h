#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <deque>
#include <functional>

class QDialog;

namespace rt {

// What kind of window a prompt was.
enum class PromptKind { MessageBox, InputBox, OpenFile, SaveFile, Print, Modal, PopupMenu };

// One prompt as the program asked it.
struct Prompt {
    PromptKind kind = PromptKind::MessageBox;
    QString text;        // message or input prompt; the window title for modal windows; the menu's title
    QString title;       // the caption the user sees (the application's name by default)
    int buttons = 0;     // full message box style (button set + icon + default button)
    QString defaultText; // input box default, or the file dialog's starting file name
    QString filter;      // file dialog filter
    QString className;   // modal windows: the dialog's class name
    QString objectName;  // modal windows and pop-up menus: the object name
    bool landscape = false; // printer dialog: the orientation preset when it opened
    QStringList enabledItems; // pop-up menus: the object names of the visible, enabled items, in order

    int buttonSet() const;
    int icon() const;
};

// Answers the program's prompts in a test and records every prompt. While an
// object of this class lives, no real dialog is shown: each prompt takes the
// next scripted answer, in order. A prompt with no answer left, or whose next
// answer is of another kind, ends the test program with a message naming the
// prompt, so a test never hangs on a window nobody will close.
//
// Without a script, a prompt shown on the offscreen platform (where nobody
// can answer it) ends a test program the same way. A test program is one
// started with the environment variable below set (the test fixture sets it);
// the program as shipped never refuses a prompt and shows it.
inline constexpr char kScriptedRunVariable[] = "QW_SCRIPTED_DIALOGS";

class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // The next message box answers this button (vbYes, vbNo, ...).
    DialogScript &answerMsgBox(int result);
    // The next input box answers this text; cancelInputBox answers Cancel ("").
    DialogScript &answerInputBox(const QString &text);
    DialogScript &cancelInputBox();
    // The next open or save dialog picks this file; "" cancels it.
    DialogScript &answerOpen(const QString &path);
    DialogScript &answerSave(const QString &path);
    // The next printer dialog prints into a PDF file at this path; "" cancels it.
    DialogScript &answerPrint(const QString &pdfPath);
    // The next modal window is shown and, once it is on screen, handed to the
    // function, which fills it in and accepts or rejects it (directly or by
    // clicking its buttons). A window still open afterwards ends the program.
    DialogScript &answerModal(std::function<void(QDialog &)> handler);
    // The next pop-up menu chooses its item of this object name; "" closes
    // it with nothing chosen. An item the menu lacks, or that is disabled,
    // ends the program.
    DialogScript &answerPopupMenu(const QString &itemName);

    const QList<Prompt> &prompts() const { return m_prompts; }
    // The prompts of one kind, in order.
    QList<Prompt> prompts(PromptKind kind) const;
    // Answers scripted but not used yet.
    int pendingAnswers() const { return int(m_answers.size()); }

    // The script in force, or nullptr.
    static DialogScript *active();

    struct Answer {
        PromptKind kind;
        int result = 0;
        QString text;
        std::function<void(QDialog &)> handler;
    };
    // Records the prompt and hands out its answer; used by the dialog functions.
    Answer take(const Prompt &prompt);

private:
    DialogScript &push(Answer answer);

    std::deque<Answer> m_answers;
    QList<Prompt> m_prompts;
    DialogScript *m_previous = nullptr;
};

// Describes a prompt in one line, for failure messages.
QString describePrompt(const Prompt &prompt);

} // namespace rt
