#include "platform/controls/ListViewArena.h"
#include "platform/runtime/Error.h"

#include <QtMath>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ctl {

namespace {

// Blocks of this size or more are mapped on their own.
constexpr qsizetype kMappedSize = 2 * 1024 * 1024;
constexpr qsizetype kPage = 4096;

[[noreturn]] void outOfMemory()
{
    throw rt::Error(7, QStringLiteral("Out of memory"));
}

} // namespace

ListViewArena::~ListViewArena()
{
    clear();
}

void ListViewArena::clear()
{
    if (m_mapped)
        munmap(m_data, size_t(m_capacity));
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_mapped = false;
}

// Doubling, in whole powers of two: few moves, and a block the heap hands
// out without waste.
void ListViewArena::grow(qsizetype size)
{
    reallocate(qsizetype(qNextPowerOfTwo(quint64(size - 1))));
}

void ListViewArena::reserve(qsizetype capacity)
{
    if (capacity > m_capacity)
        reallocate(capacity);
}

void ListViewArena::reallocate(qsizetype capacity)
{
    if (capacity < kMappedSize) {
        char *grown = static_cast<char *>(std::realloc(m_data, size_t(capacity)));
        if (!grown)
            outOfMemory();
        m_data = grown;
        m_capacity = capacity;
        return;
    }
    capacity = (capacity + kPage - 1) / kPage * kPage;
    void *block = m_mapped ? mremap(m_data, size_t(m_capacity), size_t(capacity), MREMAP_MAYMOVE) : MAP_FAILED;
    if (block == MAP_FAILED) {
        block = mmap(nullptr, size_t(capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            outOfMemory();
        if (m_size > 0)
            std::memcpy(block, m_data, size_t(m_size));
        if (m_mapped)
            munmap(m_data, size_t(m_capacity));
        else
            std::free(m_data);
        m_mapped = true;
    }
#ifdef MADV_HUGEPAGE
    // The whole mapping, so that it stays one piece that can move; the
    // system backs the whole huge pages inside it. Only advice: where huge
    // pages are off, nothing changes.
    madvise(block, size_t(capacity), MADV_HUGEPAGE);
#endif
    m_data = static_cast<char *>(block);
    m_capacity = capacity;
}

} // namespace ctl
