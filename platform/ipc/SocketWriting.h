#pragma once

// Messages written to a local socket without copying their bodies first.

#include "platform/ipc/Wire.h"

#include <QByteArrayView>
#include <initializer_list>

class QLocalSocket;

namespace ipc {

// Writes one framed message whose body is the parts one after the other.
// When nothing waits in the socket's buffer the bytes go to the connection
// from where they are, and only what it does not take at once is copied
// into that buffer: a block of rows is sent without being copied first.
void writeMessage(QLocalSocket *socket, Op op, quint32 id, std::initializer_list<QByteArrayView> body);

} // namespace ipc
