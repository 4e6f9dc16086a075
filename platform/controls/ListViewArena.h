#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace ctl {

// A block of bytes that grows at its end, for a list's storage. A small
// block lives on the heap. A large one is mapped on its own, asked for in
// huge pages, and grows by moving its pages rather than copying them: a
// list filled with a million rows then faults a few hundred times instead of
// once every 4 KiB for the new block and again for each copy, which on
// virtual machines costs more than storing the rows does, and a list that
// grows while rows arrive never stops to copy what it holds.
class ListViewArena {
public:
    ListViewArena() = default;
    ~ListViewArena();
    ListViewArena(const ListViewArena &) = delete;
    ListViewArena &operator=(const ListViewArena &) = delete;

    const char *data() const { return m_data; }
    char *data() { return m_data; }
    qsizetype size() const { return m_size; }
    qsizetype capacity() const { return m_capacity; }

    // Adds length bytes at the end and returns where they start; raises
    // the runtime's "Out of memory" when the system has no room for them.
    char *append(qsizetype length)
    {
        if (m_size + length > m_capacity)
            grow(m_size + length);
        char *at = m_data + m_size;
        m_size += length;
        return at;
    }
    // Drops the bytes from size on.
    void truncate(qsizetype size) { m_size = qMin(size, m_size); }
    // Room for capacity bytes in all, kept when more is held.
    void reserve(qsizetype capacity);
    // Gives every byte back.
    void clear();

private:
    void grow(qsizetype size);
    void reallocate(qsizetype capacity);

    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_mapped = false;
};

// A table of plain records in such a block.
template <typename T>
class ListViewTable {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    size_t size() const { return size_t(m_bytes.size()) / sizeof(T); }
    bool empty() const { return m_bytes.size() == 0; }
    size_t capacity() const { return size_t(m_bytes.capacity()) / sizeof(T); }
    T *data() { return reinterpret_cast<T *>(m_bytes.data()); }
    const T *data() const { return reinterpret_cast<const T *>(m_bytes.data()); }
    T &operator[](size_t i) { return data()[i]; }
    const T &operator[](size_t i) const { return data()[i]; }
    T &back() { return data()[size() - 1]; }

    // By value: the record may be one of the table's own, which growing moves.
    void push_back(T value) { new (m_bytes.append(qsizetype(sizeof(T)))) T(value); }
    // New records are value-initialised.
    void resize(size_t count)
    {
        const size_t had = size();
        if (count <= had)
            return m_bytes.truncate(qsizetype(count * sizeof(T)));
        T *added = reinterpret_cast<T *>(m_bytes.append(qsizetype((count - had) * sizeof(T))));
        for (size_t i = 0; i < count - had; ++i)
            new (added + i) T();
    }
    void reserve(size_t count) { m_bytes.reserve(qsizetype(count * sizeof(T))); }
    void erase(size_t at)
    {
        std::memmove(data() + at, data() + at + 1, (size() - at - 1) * sizeof(T));
        m_bytes.truncate(m_bytes.size() - qsizetype(sizeof(T)));
    }
    void clear() { m_bytes.clear(); }

private:
    ListViewArena m_bytes;
};

} // namespace ctl
