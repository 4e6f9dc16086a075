#pragma once

#include <QList>
#include <QString>
#include <memory>

// One colour of the RTF colour table: its key, its definition (the text
// between two semicolons of a \colortbl group) and the control word that
// switches to it ("\cf" and its number and a blank), set when the table is
// numbered by GetColorTableString.
class clsColorCell {
public:
    QString Key;
    QString Format;
    QString Symbol;
};

// The program's RTF colour table: cells kept in the order added, reached by
// position (from 1) or by key without regard to case.
class clsColorTable {
public:
    // Adds a cell; a key already present raises run-time error 457.
    clsColorCell &Add(const QString &Format, const QString &sKey);
    // The cell of a key or position, or null.
    clsColorCell *Item(const QString &key) const;
    clsColorCell *Item(int position) const;
    int Count() const { return int(m_cells.size()); }
    // Takes a cell out by key or position; a key that is not there raises
    // run-time error 5, a position outside the table error 9.
    void Remove(const QString &key);
    void Remove(int position);
    // The cells in order, for range-for.
    class const_iterator {
    public:
        explicit const_iterator(QList<std::shared_ptr<clsColorCell>>::const_iterator at) : m_at(at) {}
        clsColorCell &operator*() const { return **m_at; }
        clsColorCell *operator->() const { return m_at->get(); }
        const_iterator &operator++() { ++m_at; return *this; }
        bool operator!=(const const_iterator &other) const { return m_at != other.m_at; }
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }

    private:
        QList<std::shared_ptr<clsColorCell>>::const_iterator m_at;
    };
    const_iterator begin() const { return const_iterator(m_cells.cbegin()); }
    const_iterator end() const { return const_iterator(m_cells.cend()); }
    // Numbers the cells from 0 (their Symbols) and returns the
    // "{\colortbl ...}" group, with no empty first entry.
    QString GetColorTableString();

private:
    QList<std::shared_ptr<clsColorCell>> m_cells;
};

// The program's colour table (keys D, KW, DQ, SQ, C, ERROR, numbered 0 to 5
// in that order) and its \colortbl group, filled by the skin at start-up.
namespace IntColorAll {
clsColorTable &gColorTable();
extern QString gColorTableRTF;
// The control word that switches to the colour of a key, or "" when the
// table has no such key.
QString SymbolOf(const QString &key);
} // namespace IntColorAll
