#include "platform/ipc/SocketWriting.h"

#include <QLocalSocket>

#include <cerrno>
#include <csignal>
#include <ctime>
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
    if (n < 0 && errno == EPIPE) {
        // The signal this write raised stays pending while blocked: take it.
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return qMax<qsizetype>(n, 0);
}
} // namespace

void writeMessage(QLocalSocket *socket, Op op, quint32 id, std::initializer_list<QByteArrayView> body)
{
    constexpr size_t MaxPieces = 4;
    Q_ASSERT(body.size() < MaxPieces);
    char header[HeaderBytes];
    qsizetype bodyBytes = 0;
    for (const QByteArrayView &part : body)
        bodyBytes += part.size();
    writeFrameHeader(header, bodyBytes, op, id);
    QByteArrayView pieces[MaxPieces] = {QByteArrayView(header, HeaderBytes)};
    size_t count = 1;
    for (const QByteArrayView &part : body)
        if (!part.isEmpty())
            pieces[count++] = part;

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
        socket->write(piece.data() + sent, piece.size() - sent);
        sent = 0;
    }
}

} // namespace ipc
