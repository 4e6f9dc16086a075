#pragma once

#include <QString>

namespace ipc {

// Makes the program stop its recordset server before it ends on SIGTERM,
// SIGHUP or SIGINT (a logout, a shutdown, a kill, Ctrl+C in its terminal),
// as a normal close does: what the server runs is cancelled, what it has
// open is rolled back, and only then does the program end, by the signal
// it got. Call once, after the application object is made.
void StopServerOnTermination();

// A recordset server that one of those signals ended exits with the status
// a shell gives such a process (128 and the signal's number), so that its
// program can tell the user why it ended. SignalOfExitStatus gives the
// signal back, 0 for any other status.
constexpr int ExitStatusForSignal(int signal) { return 128 + signal; }
int SignalOfExitStatus(int status);
// "SIGTERM", "SIGKILL", ...; the number for another signal.
QString SignalName(int signal);

} // namespace ipc
