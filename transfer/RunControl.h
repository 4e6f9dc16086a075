#pragma once

// A transfer dialog's run (an import, a table transfer) as its dialog holds
// it. While it goes on, every control of the dialog but its Cancel button is
// disabled, so that nothing in the dialog can start a second run or change
// what the run reads; a request to close the dialog (Escape, the window's
// close button, Cancel) asks whether to cancel the run instead of closing
// over it, and a Yes stops the statement the run waits for. The dialog
// closes once the run has ended.

#include <QList>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace transfer {

class RunControl {
public:
    // keep: the button that stays enabled to ask for the cancel; title:
    // the run's name in the question ("Import", "Export").
    RunControl(QDialog &dialog, QWidget *keep, QString title);
    void setTitle(const QString &title) { m_title = title; }

    bool running() const { return m_running; }

    // Asked by the dialog's close while a run goes on: asks whether to
    // cancel it, and on Yes stops what it waits for. False when the
    // dialog may close at once.
    bool holdsClose();
    // The user asked to cancel the run, and to close the dialog once it
    // has ended.
    bool cancelRequested() const { return m_cancel; }
    bool closeRequested() const { return m_close; }
    // The run is committing: it can no longer be cancelled, and a request
    // to close waits for its end without a question.
    void committing() { m_ending = true; }

    // One run, from the click on OK to its end.
    class Run {
    public:
        explicit Run(RunControl &control);
        ~Run();
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;

    private:
        RunControl &m_control;
        QList<QPointer<QWidget>> m_disabled;
        QPointer<QWidget> m_focus;
    };

private:
    QDialog &m_dialog;
    QWidget *m_keep;
    QString m_title;
    bool m_running = false;
    // The run is past cancelling: committing, or handing out the input
    // that came while it went on, its controls still disabled.
    bool m_ending = false;
    bool m_cancel = false;
    bool m_close = false;
};

} // namespace transfer
