// The frame reader of the wire between the program and its recordset server,
// fed a byte stream in pieces as a socket delivers it; every whole message's
// body is read as the columns and the error bodies are read.
#include "platform/ado/Session.h"
#include "platform/ipc/Wire.h"
#include "platform/runtime/Error.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets how the stream is cut into reads.
    const size_t piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    ipc::FrameReader reader;
    for (qsizetype at = 0; at < stream.size() && !reader.corrupt(); at += qsizetype(piece)) {
        QByteArray chunk = stream.mid(at, qsizetype(piece));
        QBuffer device(&chunk);
        device.open(QIODevice::ReadOnly);
        if (!reader.readFrom(&device))
            break;
        while (const std::optional<ipc::Message> message = reader.next()) {
            ipc::BodyReader columns(message->body);
            ipc::readColumns(columns.stream());
            ipc::BodyReader error(message->body);
            ipc::readError(error.stream());
        }
    }
    return 0;
}
