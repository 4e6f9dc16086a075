#pragma once

// Lends the program's find dialog to the result windows, which live below
// the editor and cannot open it themselves.
void RegisterFindDialog();
