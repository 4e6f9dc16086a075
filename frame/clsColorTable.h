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
    // Numbers the cells from 0 (their Symbols) and returns the
    // "{\colortbl ...}" group, with no empty first entry.
    QString GetColorTableString();

private:
    QList<std::shared_ptr<clsColorCell>> m_cells;
};
