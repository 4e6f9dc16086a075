#pragma once

// The bytes of a row batch's cells. A buffer of a huge page or more is mapped
// on its own, aligned to whole huge pages, and the system is asked to back it
// with them: filling a full batch then faults a handful of times instead of
// once every 4 KiB, which on virtual machines can cost more than fetching the
// rows did. Smaller buffers come from the heap. Either way the memory goes
// back to the system as soon as the buffer is freed or shrunk.

#include <QtGlobal>

namespace ado {

class RowBatchBuffer {
public:
    // Buffers of this size or more are mapped on their own.
    static constexpr qsizetype MappedSize = 2 * 1024 * 1024;

    RowBatchBuffer() = default;
    ~RowBatchBuffer();
    RowBatchBuffer(RowBatchBuffer &&other) noexcept;
    RowBatchBuffer &operator=(RowBatchBuffer &&other) noexcept;
    RowBatchBuffer(const RowBatchBuffer &) = delete;
    RowBatchBuffer &operator=(const RowBatchBuffer &) = delete;

    char *data() { return m_data; }
    const char *data() const { return m_data; }
    qsizetype capacity() const { return m_capacity; }

    // Gives the buffer room for capacity bytes (a mapped one may get a little
    // more), keeping its first keep bytes; smaller than now gives memory back.
    void resize(qsizetype capacity, qsizetype keep);

private:
    void release();

    char *m_data = nullptr;
    qsizetype m_capacity = 0;
    bool m_mapped = false;
};

} // namespace ado
