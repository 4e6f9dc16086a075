#pragma once

namespace halyard {

// The server program: connects back to the program that started it (the
// socket named after "--connect"), serves it, and ends when it goes away.
int ServerMain(int argc, char **argv);

} // namespace halyard
