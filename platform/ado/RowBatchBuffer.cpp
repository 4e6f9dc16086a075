#include "platform/ado/RowBatchBuffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace ado {

namespace {

constexpr qsizetype HugePage = RowBatchBuffer::MappedSize;
constexpr qsizetype SharedSize = RowBatchBuffer::SharedSize;
// Slices start on cache lines.
constexpr qsizetype SliceAlign = 64;
// The mapping's own bookkeeping sits in its first bytes.
constexpr qsizetype HeaderSize = SliceAlign;

static_assert(RowBatchBuffer::MappedSize + HeaderSize <= SharedSize, "a slice fits a shared mapping");
static_assert((SharedSize & (SharedSize - 1)) == 0, "shared mappings are found by masking an address");

qsizetype roundUp(qsizetype size, qsizetype unit)
{
    return (size + unit - 1) / unit * unit;
}

qsizetype pageSize()
{
    static const qsizetype size = qsizetype(sysconf(_SC_PAGESIZE));
    return size;
}

// A mapping of size bytes starting on a multiple of alignment (a multiple
// of the huge page), marked for huge pages, or nullptr.
char *mapAligned(qsizetype size, qsizetype alignment)
{
    void *p = mmap(nullptr, size_t(size + alignment), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char *base = static_cast<char *>(p);
    char *aligned = reinterpret_cast<char *>(roundUp(qsizetype(reinterpret_cast<quintptr>(base)), alignment));
    char *end = base + size + alignment;
    // A trim splits the mapping, which the system refuses past its count of
    // mappings: the whole goes back then, rather than a part nobody owns.
    if (aligned > base && munmap(base, size_t(aligned - base)) != 0) {
        munmap(base, size_t(end - base));
        return nullptr;
    }
    if (end > aligned + size && munmap(aligned + size, size_t(end - (aligned + size))) != 0) {
        munmap(aligned, size_t(end - aligned));
        return nullptr;
    }
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off the mapping works as before.
    madvise(aligned, size_t(size), MADV_HUGEPAGE);
#endif
    return aligned;
}

// The slices of shared mappings. Slices are taken one after another from
// the current mapping; the last one taken can grow or shrink where it is
// (a batch being filled, then squeezed), and freeing the last one makes its
// room available again. A mapping whose slices are all freed goes back to
// the system, except the current one while a result is being read, which is
// emptied and used again.
class SharedMappings {
public:
    char *take(qsizetype size)
    {
        size = roundUp(size, SliceAlign);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_current || m_current->top + size > SharedSize) {
            char *fresh = mapAligned(SharedSize, SharedSize);
            if (!fresh)
                return nullptr;
            m_mapped += SharedSize;
            if (m_current && m_current->live == 0)
                unmap(m_current);
            m_current = new (fresh) Header{HeaderSize, 0};
        }
        char *slice = base(m_current) + m_current->top;
        m_current->top += size;
        ++m_current->live;
        return slice;
    }

    // Moves the end of the slice where it is: true when it was the last one
    // taken from its mapping and the mapping has the room.
    bool resizeInPlace(char *slice, qsizetype size, qsizetype newSize)
    {
        size = roundUp(size, SliceAlign);
        newSize = roundUp(newSize, SliceAlign);
        std::lock_guard<std::mutex> lock(m_mutex);
        Header *header = headerOf(slice);
        const qsizetype at = slice - base(header);
        if (at + size != header->top || at + newSize > SharedSize)
            return false;
        header->top = at + newSize;
        return true;
    }

    void give(char *slice, qsizetype size)
    {
        size = roundUp(size, SliceAlign);
        std::lock_guard<std::mutex> lock(m_mutex);
        Header *header = headerOf(slice);
        const qsizetype at = slice - base(header);
        if (at + size == header->top)
            header->top = at;
        if (--header->live > 0)
            return;
        if (header == m_current && m_filling > 0) {
            header->top = HeaderSize;
            return;
        }
        if (header == m_current)
            m_current = nullptr;
        unmap(header);
    }

    void beginFilling()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_filling;
    }

    void endFilling()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_filling == 0 && m_current && m_current->live == 0) {
            unmap(m_current);
            m_current = nullptr;
        }
    }

    qsizetype mappedBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mapped;
    }

private:
    struct Header {
        qsizetype top;  // where the next slice starts
        qsizetype live; // slices taken and not yet freed
    };

    static char *base(Header *header) { return reinterpret_cast<char *>(header); }
    static Header *headerOf(char *slice)
    {
        return reinterpret_cast<Header *>(reinterpret_cast<quintptr>(slice) & ~quintptr(SharedSize - 1));
    }
    void unmap(Header *header)
    {
        if (munmap(header, size_t(SharedSize)) == 0)
            m_mapped -= SharedSize;
    }

    std::mutex m_mutex;
    Header *m_current = nullptr;
    qsizetype m_mapped = 0;
    int m_filling = 0;
};

SharedMappings &sharedMappings()
{
    // Never destroyed: buffers freed while the program ends still find it.
    static SharedMappings *mappings = new SharedMappings;
    return *mappings;
}

} // namespace

RowBatchBuffer::~RowBatchBuffer()
{
    release();
}

RowBatchBuffer::RowBatchBuffer(RowBatchBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_kind(std::exchange(other.m_kind, Kind::None))
{
}

RowBatchBuffer &RowBatchBuffer::operator=(RowBatchBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_kind = std::exchange(other.m_kind, Kind::None);
    }
    return *this;
}

RowBatchBuffer::Filling::Filling()
{
    sharedMappings().beginFilling();
}

RowBatchBuffer::Filling::~Filling()
{
    sharedMappings().endFilling();
}

qsizetype RowBatchBuffer::sharedBytes()
{
    return sharedMappings().mappedBytes();
}

void RowBatchBuffer::release()
{
    switch (m_kind) {
    case Kind::None:
        break;
    case Kind::Heap:
        std::free(m_data);
        break;
    case Kind::Mapped:
        munmap(m_data, size_t(m_capacity));
        break;
    case Kind::Slice:
        sharedMappings().give(m_data, m_capacity);
        break;
    }
    m_data = nullptr;
    m_capacity = 0;
    m_kind = Kind::None;
}

void RowBatchBuffer::replace(qsizetype capacity, qsizetype keep)
{
    char *fresh = nullptr;
    Kind kind = Kind::Heap;
    qsizetype size = capacity;
    if (capacity >= MappedSize) {
        size = roundUp(capacity, HugePage);
        fresh = mapAligned(size, HugePage);
        kind = Kind::Mapped;
    } else if (capacity >= SliceSize) {
        fresh = sharedMappings().take(capacity);
        kind = Kind::Slice;
    }
    if (!fresh) {
        // No mapping to be had: the heap serves whatever the size.
        size = capacity;
        kind = Kind::Heap;
        fresh = static_cast<char *>(std::malloc(size_t(qMax<qsizetype>(capacity, 1))));
        if (!fresh)
            throw std::bad_alloc();
    }
    if (keep > 0)
        std::memcpy(fresh, m_data, size_t(keep));
    release();
    m_data = fresh;
    m_capacity = size;
    m_kind = kind;
}

void RowBatchBuffer::resize(qsizetype capacity, qsizetype keep)
{
    Q_ASSERT(keep <= capacity && keep <= m_capacity);
    if (capacity == m_capacity)
        return;
    if (capacity == 0)
        return release();
    switch (m_kind) {
    case Kind::None:
        break;
    case Kind::Heap:
        // The heap keeps what stays small; realloc may grow it in place.
        if (capacity < SliceSize || capacity < m_capacity) {
            char *resized = static_cast<char *>(std::realloc(m_data, size_t(capacity)));
            if (!resized)
                throw std::bad_alloc();
            m_data = resized;
            m_capacity = capacity;
            return;
        }
        break;
    case Kind::Mapped:
        if (capacity < m_capacity) {
            // The tail goes back page by page; the start stays where it is.
            // A tail the system refuses to split off stays, counted as before.
            const qsizetype kept = roundUp(capacity, pageSize());
            if (kept < m_capacity && munmap(m_data + kept, size_t(m_capacity - kept)) == 0)
                m_capacity = kept;
            return;
        }
        break;
    case Kind::Slice:
        // A slice shrunk below the slice size moves to the heap, so that a
        // small buffer kept long does not hold a shared mapping.
        if (capacity < MappedSize && (capacity >= SliceSize || capacity > m_capacity)) {
            if (sharedMappings().resizeInPlace(m_data, m_capacity, capacity))
                m_capacity = capacity;
            else if (capacity > m_capacity)
                break;
            return;
        }
        break;
    }
    replace(capacity, keep);
}

} // namespace ado
