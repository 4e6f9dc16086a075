#pragma once

#include <QList>
#include <QUrl>

// Opening web pages, documents and the help in the user's own programs.
// Without a recorder they go to the desktop (the browser, the help viewer);
// while a DesktopRecorder lives, they are recorded instead.

namespace rt {

// Opens a web page; raises error 53 when no program can open it.
void OpenUrl(const QUrl &url);
// Opens a local file (the help, a document) with the user's program for it;
// raises error 53 when the file does not exist or cannot be opened.
void OpenFile(const QString &path);

class DesktopRecorder {
public:
    DesktopRecorder();
    ~DesktopRecorder();
    DesktopRecorder(const DesktopRecorder &) = delete;
    DesktopRecorder &operator=(const DesktopRecorder &) = delete;

    const QList<QUrl> &opened() const { return m_opened; }
    // Makes the next openings fail as if no program could open them.
    void setFailing(bool failing) { m_failing = failing; }

    static DesktopRecorder *active();
    // Records an opening; false when set to fail.
    bool record(const QUrl &url);

private:
    QList<QUrl> m_opened;
    bool m_failing = false;
    DesktopRecorder *m_previous = nullptr;
};

} // namespace rt
