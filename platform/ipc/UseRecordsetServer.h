#pragma once

namespace ipc {

// Makes every connection the program opens from now on a handle to a
// session in the recordset server (started on first use). Call once at
// start-up, before the first connection is made.
void UseRecordsetServer();

} // namespace ipc
