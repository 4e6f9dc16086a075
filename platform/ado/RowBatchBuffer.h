#pragma once

// The bytes of a row batch. Filling fresh memory faults once every 4 KiB,
// which on virtual machines can cost more than fetching the rows did, so
// buffers are kept in memory the system backs with huge pages where it
// allows:
// - a buffer of a huge page or more is mapped on its own;
// - a batch-sized buffer is a slice of a shared mapping of a few huge pages,
//   handed out one after another, so that the batches of a result fill the
//   same pages; a mapping goes back to the system once its last slice is
//   freed (while a result is read, the one slices are taken from stays,
//   emptied, for the next batch);
// - small buffers come from the heap, so that a small result kept open never
//   holds a shared mapping.

#include <QtGlobal>

namespace ado {

class RowBatchBuffer {
public:
    // Buffers of this size or more are mapped on their own.
    static constexpr qsizetype MappedSize = 2 * 1024 * 1024;
    // Buffers of this size or more, below MappedSize, are slices of a shared
    // mapping.
    static constexpr qsizetype SliceSize = 64 * 1024;
    // A shared mapping: two huge pages hold a dozen full batches, so that the
    // room left at the end of one, too small for the next batch, stays small.
    static constexpr qsizetype SharedSize = 2 * MappedSize;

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

    // Bytes of the shared mappings slices are taken from, all together.
    static qsizetype sharedBytes();

    // While one lives, a shared mapping whose slices are all freed stays for
    // the next ones if slices are currently taken from it: batches passed on
    // and freed one by one as a result is read then fill the same pages
    // again instead of fresh ones. Once none lives, an empty mapping goes.
    class Filling {
    public:
        Filling();
        ~Filling();
        Filling(const Filling &) = delete;
        Filling &operator=(const Filling &) = delete;
    };

private:
    enum class Kind : quint8 { None, Heap, Mapped, Slice };
    void release();
    // Takes new storage of capacity bytes and copies keep bytes over.
    void replace(qsizetype capacity, qsizetype keep);

    char *m_data = nullptr;
    qsizetype m_capacity = 0;
    Kind m_kind = Kind::None;
};

} // namespace ado
