#pragma once

// Messages written to a local socket without copying their bodies first.

#include "platform/ipc/Wire.h"

#include <QByteArrayView>
#include <cstddef>

class QLocalSocket;

namespace ipc {

// The most pieces a body is sent in: the header and these go out in one
// gathered write.
constexpr std::size_t MaxBodyPieces = 3;

// Writes one framed message whose body is the pieces one after the other;
// throws std::invalid_argument for more than MaxBodyPieces pieces and
// tooLargeError for a body over MaxBodyBytes, with nothing written.
void writePieces(QLocalSocket *socket, Op op, quint32 id, const QByteArrayView *pieces, std::size_t count);

// The same for pieces written in place: their count is checked when built.
// When nothing waits in the socket's buffer the bytes go to the connection
// from where they are, and only what it does not take at once is copied
// into that buffer: a block of rows is sent without being copied first.
template <std::size_t N>
void writeMessage(QLocalSocket *socket, Op op, quint32 id, const QByteArrayView (&body)[N])
{
    static_assert(N <= MaxBodyPieces, "a message body goes out in at most MaxBodyPieces pieces");
    writePieces(socket, op, id, body, N);
}

} // namespace ipc
