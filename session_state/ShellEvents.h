#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// How the program-wide routines below the windows (opening the global
// connection, the connection dialogs) reach the main window: they report
// what changed as signals, and the main window, which registers itself,
// follows them. Dialogs they show take the registered window as parent.
class ShellEvents : public QObject {
    Q_OBJECT
public:
    static ShellEvents &instance();

    // The main window, or null before it registers or after it went.
    QWidget *MainWindow() const { return m_main; }
    void SetMainWindow(QWidget *main) { m_main = main; }

    // Puts a text in panel 1 of the status bar ("" clears it).
    static void ShowStatus(const QString &text) { emit instance().StatusText(text); }

signals:
    // The fourteen menus that need a database connection are usable or not.
    void SchemaMenusEnabled(bool enabled);
    // Panel 1 of the status bar.
    void StatusText(const QString &text);
    // The hourglass over the main window while a connection opens.
    void Busy(bool busy);
    // The global connection went with its server, and was opened again.
    void ConnectionLost();
    void ConnectionReopened();

private:
    QPointer<QWidget> m_main;
};
