#pragma once

namespace ipc {

// Makes the program stop its recordset server before it ends on SIGTERM,
// SIGHUP or SIGINT (a logout, a shutdown, a kill, Ctrl+C in its terminal),
// as a normal close does: what the server runs is cancelled, what it has
// open is rolled back, and only then does the program end, by the signal
// it got. Call once, after the application object is made.
void StopServerOnTermination();

} // namespace ipc
