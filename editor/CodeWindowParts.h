#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QPushButton;
class QWidget;
namespace ctl { class RichTextBox; }

// The common face of the code windows (text to code, script masks): a code
// box under its caption, a frame of choices with a Run button, and the
// Copy to Clipboard and Close buttons below.
struct CodeWindowParts {
    ctl::RichTextBox *txtCode = nullptr;
    QGroupBox *frame = nullptr;
    QPushButton *cmdRun = nullptr;
    QPushButton *cmdClipBoard = nullptr;
    QPushButton *cmdClose = nullptr;

    // Builds the parts into window; `choices` are the captions of the
    // frame's combo boxes, made with the object names in `names`.
    static CodeWindowParts build(QWidget *window, const QString &boxCaption, const QStringList &choices,
                                 const QStringList &names);
    // The combo box of the frame with this object name.
    QComboBox *choice(const QString &name) const;
    // The window's fixed size: what its layout needs, at least the design size.
    static void fixSize(QWidget *window, int widthTwips, int heightTwips);
    // Puts the box's plain text on the clipboard and beeps.
    void copyToClipboard() const;
};
