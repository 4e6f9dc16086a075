#pragma once

#include <QtGlobal>

#include <cstddef>

namespace ctl {

// The bytes of a list's cell texts: one block that grows at its end. A small
// block lives on the heap. A large one is mapped on its own, asked for in
// huge pages, and grows by moving its pages rather than copying them: a
// list filled with a million rows then faults a few hundred times instead of
// once every 4 KiB for the new block and again for each copy, which on
// virtual machines costs more than storing the rows does.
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
    char *append(qsizetype length);
    // Gives every byte back.
    void clear();

private:
    void reserve(qsizetype capacity);

    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_mapped = false;
};

// Asks for the whole huge pages inside a large block of memory as such.
// Only advice: where the system keeps huge pages off, nothing changes.
void adviseHugePages(const void *data, size_t bytes);

} // namespace ctl
