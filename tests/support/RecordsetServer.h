#pragma once

// Tests that open their recordsets through the built recordset server, the
// real `halyard` process, as the program does.

#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "tests/support/QwTest.h"

namespace qwtest {

// Points the server link at the built `halyard`.
inline void useBuiltServer()
{
    ipc::ServerLink::setProgram(binDir() + QStringLiteral("/halyard"));
}

// The same, and every connection's recordsets open through it.
inline void useRecordsetServer()
{
    useBuiltServer();
    ipc::UseRecordsetServer();
}

} // namespace qwtest

// A test program whose every test uses the recordset server.
#define QW_SERVER_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char **argv)                                                             \
    {                                                                                           \
        return qwtest::runTests<TestClass>(argc, argv, qwtest::useRecordsetServer);             \
    }
