// The row-batch deserializer, fed any bytes as a batch from the wire. What it
// accepts must read back cell by cell and serialize to the same bytes.
#include "platform/ado/RowBatch.h"
#include "platform/runtime/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ado::RowBatch batch;
    try {
        batch = ado::RowBatch::deserialize(bytes);
    } catch (const rt::Error &) {
        return 0;
    }
    for (int r = 0; r < batch.rowCount(); ++r) {
        for (int c = 0; c < batch.columnCount(); ++c)
            batch.value(r, c);
    }
    if (batch.serialize() != bytes)
        __builtin_trap();
    return 0;
}
