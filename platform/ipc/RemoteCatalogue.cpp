#include "platform/ipc/RemoteCatalogue.h"

#include "platform/ipc/ServerLink.h"

namespace ipc {

halyard::clsFieldType ServerFieldType(int typeNumber)
{
    BodyWriter out;
    out << qint32(typeNumber);
    BodyReader results(ServerLink::instance().call(Op::ServerFieldType, out.take()));
    return results.read<halyard::clsFieldType>();
}

} // namespace ipc
