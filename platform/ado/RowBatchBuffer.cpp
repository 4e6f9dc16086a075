#include "platform/ado/RowBatchBuffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace ado {

namespace {

constexpr qsizetype HugePage = RowBatchBuffer::MappedSize;

qsizetype roundUp(qsizetype size, qsizetype unit)
{
    return (size + unit - 1) / unit * unit;
}

qsizetype pageSize()
{
    static const qsizetype size = qsizetype(sysconf(_SC_PAGESIZE));
    return size;
}

// A mapping of size bytes (a multiple of the huge page) starting on a huge
// page, or nullptr.
char *mapAligned(qsizetype size)
{
    void *p = mmap(nullptr, size_t(size + HugePage), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char *base = static_cast<char *>(p);
    char *aligned = reinterpret_cast<char *>(roundUp(qsizetype(reinterpret_cast<quintptr>(base)), HugePage));
    if (aligned > base)
        munmap(base, size_t(aligned - base));
    char *end = base + size + HugePage;
    if (end > aligned + size)
        munmap(aligned + size, size_t(end - (aligned + size)));
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off the mapping works as before.
    madvise(aligned, size_t(size), MADV_HUGEPAGE);
#endif
    return aligned;
}

} // namespace

RowBatchBuffer::~RowBatchBuffer()
{
    release();
}

RowBatchBuffer::RowBatchBuffer(RowBatchBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

RowBatchBuffer &RowBatchBuffer::operator=(RowBatchBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void RowBatchBuffer::release()
{
    if (m_mapped)
        munmap(m_data, size_t(m_capacity));
    else
        std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_mapped = false;
}

void RowBatchBuffer::resize(qsizetype capacity, qsizetype keep)
{
    Q_ASSERT(keep <= capacity && keep <= m_capacity);
    if (capacity == m_capacity)
        return;
    if (capacity < m_capacity && m_mapped) {
        // The tail goes back page by page; the start stays where it is.
        const qsizetype kept = roundUp(capacity, pageSize());
        if (kept == 0)
            return release();
        if (kept < m_capacity) {
            munmap(m_data + kept, size_t(m_capacity - kept));
            m_capacity = kept;
        }
        return;
    }
    if (capacity >= MappedSize) {
        const qsizetype size = roundUp(capacity, HugePage);
        if (char *mapped = mapAligned(size)) {
            if (keep > 0)
                std::memcpy(mapped, m_data, size_t(keep));
            release();
            m_data = mapped;
            m_capacity = size;
            m_mapped = true;
            return;
        }
    }
    if (m_mapped) {
        char *heap = static_cast<char *>(std::malloc(size_t(capacity)));
        if (!heap)
            throw std::bad_alloc();
        std::memcpy(heap, m_data, size_t(keep));
        release();
        m_data = heap;
        m_capacity = capacity;
        return;
    }
    if (capacity == 0)
        return release();
    char *grown = static_cast<char *>(std::realloc(m_data, size_t(capacity)));
    if (!grown)
        throw std::bad_alloc();
    m_data = grown;
    m_capacity = capacity;
}

} // namespace ado
