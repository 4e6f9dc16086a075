#pragma once

#include "frame/FilledWindow.h"
#include "frame/IChildWindow.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace ctl { class RichTextBox; }

// The general text window: an MDI child that shows generated or logged text
// (scripts, logs, a status text) as formatted text and lets the user save it
// as a text file, print it and edit it through the clipboard. Each caller
// creates its own window, hands it the text with SetText and shows it.
class frmTextOutput : public FilledWindow, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmTextOutput(QWidget *parent = nullptr);
    ~frmTextOutput() override;

    // The box that holds the whole content; the window keeps no other copy.
    ctl::RichTextBox *txtResult = nullptr;
    // The save dialog's filter; callers that show a script may set their own.
    QString Filter = QStringLiteral("Text File [*.txt] |*.txt");

    // The RTF document header the content is written under.
    static QString GetHeader();
    // strText is the body of an RTF document: CR LF pairs become paragraph
    // breaks and tabs RTF tabs; control words pass through, so a caller with
    // plain text escapes backslashes and braces itself (see EscapeRTF).
    void SetText(const QString &strText);
    // Plain text made safe to hand to SetText.
    static QString EscapeRTF(const QString &text);

    // The find and replace routine over a box: the editor's, which this
    // room does not link, set at start-up. Without it Find does nothing.
    using FindRoutine = std::function<void(ctl::RichTextBox *box)>;
    static void SetFindRoutine(FindRoutine routine);

    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }

public slots:
    void mnuSave() override;
    void mnuPrint() override;
    void mnuCopy() override;
    void mnuCut() override;
    void mnuPaste() override;
    void mnuSelectAll() override;
    // Find and replace in the text (Replace arrives here too).
    void mnuFind() override;

private:
    MenuSettingsPtr m_menuSettings;
};
