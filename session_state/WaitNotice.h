#pragma once

// The small window that shows while the program waits for the database or
// the recordset server longer than a moment: it says what the wait is for
// and offers to cancel the statement. It takes no focus, so keys typed
// meanwhile stay with the window they were meant for (and are delivered
// once the wait is over).

#include <QWidget>

class QLabel;
class QPushButton;

namespace modMain {

class WaitNotice : public QWidget {
    Q_OBJECT
public:
    // Makes the program's one notice follow the server link's waits, and
    // sorts the input that comes during a wait (WaitInput.h). Once per
    // program; later calls do nothing.
    static void install();
    // The notice, when installed (for tests).
    static WaitNotice *instance();

    QString text() const;
    QPushButton *cancelButton() const { return m_cancel; }

private:
    WaitNotice();
    void showText(const QString &text);
    // Keeps the notice usable over the modal dialog that waits, if any.
    void standOverModal();

    QLabel *m_text;
    QPushButton *m_cancel;
};

} // namespace modMain
