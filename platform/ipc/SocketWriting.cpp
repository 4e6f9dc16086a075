#include "platform/ipc/SocketWriting.h"

#include <QLocalSocket>

#include <cerrno>
#include <stdexcept>
#include <csignal>
#include <ctime>
#include <new>
#include <poll.h>
#include <sys/uio.h>

namespace ipc {

namespace {

// Writes what the descriptor takes at once; a peer that has gone makes an
// error, never a signal that ends the process. Returns the bytes written.
qsizetype writeNow(int descriptor, const iovec *vectors, int count)
{
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    ssize_t n = 0;
    do {
        n = ::writev(descriptor, vectors, count);
    } while (n < 0 && errno == EINTR);
    const int error = errno;
    if (n < 0 && error == EPIPE) {
        // The signal this write raised stays pending while blocked: take it.
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return qMax<qsizetype>(n, 0);
}

// Writes the rest of a frame, from pieces[0] past its first `sent` bytes,
// without the socket's buffer: what waits in that buffer goes first, then
// the rest straight to the descriptor, waiting until it takes it. For a
// frame whose start may already be on the wire when the buffer cannot grow
// for its rest: a frame cut short would make every later message unreadable.
void writeRestDirectly(QLocalSocket *socket, const QByteArrayView *pieces, size_t count, qsizetype sent)
{
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(-1))
            return; // the connection is gone: there is no one to read the rest
    }
    const int descriptor = int(socket->socketDescriptor());
    for (size_t i = 0; i < count; ++i) {
        qsizetype at = i == 0 ? sent : 0;
        while (at < pieces[i].size()) {
            const iovec rest{const_cast<char *>(pieces[i].data() + at), size_t(pieces[i].size() - at)};
            const qsizetype n = writeNow(descriptor, &rest, 1);
            at += n;
            if (n > 0)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return;
            pollfd writable{descriptor, POLLOUT, 0};
            while (::poll(&writable, 1, -1) < 0 && errno == EINTR) {
            }
        }
    }
}
} // namespace

void writePieces(QLocalSocket *socket, Op op, quint32 id, const QByteArrayView *body, std::size_t count)
{
    if (count > MaxBodyPieces)
        throw std::invalid_argument("a message body goes out in at most MaxBodyPieces pieces");
    constexpr std::size_t MaxPieces = MaxBodyPieces + 1;
    char header[HeaderBytes];
    qsizetype bodyBytes = 0;
    for (std::size_t i = 0; i < count; ++i)
        bodyBytes += body[i].size();
    writeFrameHeader(header, bodyBytes, op, id);
    QByteArrayView pieces[MaxPieces] = {QByteArrayView(header, HeaderBytes)};
    size_t used = 1;
    for (std::size_t i = 0; i < count; ++i)
        if (!body[i].isEmpty())
            pieces[used++] = body[i];
    count = used;

    qsizetype sent = 0;
    // The socket's descriptor never blocks; an error is left to the socket,
    // which reports it when it writes the rest.
    if (socket->bytesToWrite() == 0 && socket->state() == QLocalSocket::ConnectedState) {
        iovec vectors[MaxPieces];
        for (size_t i = 0; i < count; ++i)
            vectors[i] = iovec{const_cast<char *>(pieces[i].data()), size_t(pieces[i].size())};
        sent = writeNow(int(socket->socketDescriptor()), vectors, int(count));
    }
    for (size_t i = 0; i < count; ++i) {
        const QByteArrayView piece = pieces[i];
        if (sent >= piece.size()) {
            sent -= piece.size();
            continue;
        }
        try {
            socket->write(piece.data() + sent, piece.size() - sent);
        } catch (const std::bad_alloc &) {
            writeRestDirectly(socket, pieces + i, count - i, sent);
            return;
        }
        sent = 0;
    }
}

} // namespace ipc
