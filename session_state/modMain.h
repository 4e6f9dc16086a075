#pragma once

#include "session_state/clsConns.h"

#include <QString>
#include <memory>

class QObject;
class QWidget;
namespace ado {
class Connection;
}
namespace rt {
class Error;
}

// The program-wide state and routines of the shell.
namespace modMain {

// The diagnostic flag: set at start-up when the whole command line is
// exactly "TestMode"; error traps that test it stop the program at the error.
extern bool gTestMode;

// The saved connections: loaded from the connection file at start-up,
// written back at shut-down.
clsConns &gConns();

// The global connection every window and command works on; replaced by
// each OpenConnection, null before the first.
extern std::shared_ptr<ado::Connection> gConn;

// Opens strConn as the global connection (client-side cursors). When the
// provider asks for a login, the login dialog is shown once and the opening
// tried again with what was typed; an error of that second try reaches the
// caller. True when gConn is open; the schema menus follow the result.
bool OpenConnection(const QString &strConn);
// While a window's run holds a transaction on a connection, every statement
// sent on that connection runs inside it and shares its rollback. A hold
// marks the connection for the life of the object: commands of other windows
// that write on gConn ask HeldByAnotherTransaction first. Plain reads go on.
class TransactionHold
{
public:
    TransactionHold(const QObject *holder, const std::shared_ptr<ado::Connection> &connection);
    ~TransactionHold();
    TransactionHold(const TransactionHold &) = delete;
    TransactionHold &operator=(const TransactionHold &) = delete;
};
// True when a transaction of a window other than asker (null: any window)
// holds gConn; with ShowMessage the user is told why the command does not run.
bool HeldByAnotherTransaction(const QObject *asker, bool ShowMessage = true);
// Tells the user that a transaction holds the connection and the command
// does not run.
void TellTransactionHeld();
// Opens a second, independent connection with the same login retry; null
// (after a message box with the provider's text) when it fails otherwise.
std::shared_ptr<ado::Connection> OpenAdoConnection(const QString &strConn);
// True when gConn is open; a connection that was lost is opened again first
// (ReopenLostConnection). Without a connection it can say so, and it
// disables the schema menus whenever it answers False.
bool IsConnected(bool ShowMessage);
// The one way back after a lost connection, for every command: when gConn
// was opened and lost its session since (its database went away or the
// recordset server ended), opens it again in place, with the same string
// and login, so that every window holding it and every recordset opened on
// it work on. True when gConn is open afterwards; a failed reopening tells
// the user why, and the next call tries again. False without anything to
// reopen.
bool ReopenLostConnection();
// Why the last OpenConnection answered False without raising: the driver's
// text of a failure that was not about the login; empty otherwise.
QString LastOpenFailure();
// Seconds an opening waits for the database: the setting "LoginTimeout"
// (15 when it is not a number of seconds), never more than the program's
// own bound, which 0 ("as long as the driver does") also gets.
long LoginTimeoutSeconds();
// True when the global connection is open on a database its driver names
// Oracle.
bool IsOracle();
// The connection dialog: a composed ODBC connection string, or "".
QString GetConnString();
// Asks for a saved connection: its name, "< other >" (when ShowOther), or "".
QString SelectConnection(bool ShowOther);
// True when an error asks for a login: the provider's login-failure
// number, or a description that mentions the password.
bool IsLoginError(const rt::Error &error);
// In diagnostic mode an error that a handler would skip ends the program.
void HaltInTestMode(const rt::Error &error);

// A read-only file delivered with the program (clips, keyword list, help):
// beside the executable, else in the build tree's program folder, else in the
// installed share folder. The first candidate when none exists.
QString ProgramFile(const QString &name);

// Shell utilities.

// Keeps frm above all normal windows; position, size and activation stay.
void MakeTopMost(QWidget *frm);
// The 1-based position of the first character from Start on that is not a
// carriage return, line feed, tab or blank; -1 when that is the last
// character or beyond. A Start below 1 raises rt::Error 5.
long SkipWhiteSpace(const QString &strText, long Start);
// Elapsed seconds as hh:mm:ss (rounded half to even first; hours widen
// past 99).
QString FormatElapsed(double Seconds);
// How many characters of strText equal strChar (one character; else 0).
long CountChar(const QString &strText, const QString &strChar);
// How many times strSeperator occurs in strData, left to right without
// overlapping, with regard to case.
long CountOccurrences(const QString &strData, const QString &strSeperator);

} // namespace modMain
