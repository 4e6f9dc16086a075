#include "bench/support/LiveBytes.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_liveBytes{0};
// Each block carries its size in front of it, aligned for any type.
constexpr std::size_t kHeader = sizeof(std::max_align_t);
} // namespace

long long LiveBytes()
{
    return g_liveBytes;
}

void *operator new(std::size_t size)
{
    auto *p = static_cast<std::size_t *>(std::malloc(size + kHeader));
    if (!p)
        throw std::bad_alloc();
    *p = size;
    g_liveBytes += (long long)size;
    return reinterpret_cast<char *>(p) + kHeader;
}

void operator delete(void *ptr) noexcept
{
    if (!ptr)
        return;
    auto *p = reinterpret_cast<std::size_t *>(static_cast<char *>(ptr) - kHeader);
    g_liveBytes -= (long long)*p;
    std::free(p);
}

void operator delete(void *ptr, std::size_t) noexcept
{
    operator delete(ptr);
}
