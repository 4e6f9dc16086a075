#include "platform/ipc/UseRecordsetServer.h"

#include "platform/ado/Connection.h"
#include "platform/ipc/RemoteSession.h"

namespace ipc {

void UseRecordsetServer()
{
    ado::Connection::setDefaultSessionFactory([] { return std::make_unique<RemoteSession>(); });
}

} // namespace ipc
