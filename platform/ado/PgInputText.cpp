#include "platform/ado/PgInputText.h"

#include <charconv>
#include <cmath>

namespace ado {

namespace {

using CellType = RowBatch::CellType;

// The widest number text: a double's shortest form takes at most 24
// characters, a 64-bit whole number 20.
constexpr int kNumberRoom = 32;

void appendNumber(const RowBatch::Cell &cell, QByteArray &out)
{
    char text[kNumberRoom];
    if (cell.type() == CellType::Integer) {
        out.append(text, std::to_chars(text, text + kNumberRoom, cell.integer()).ptr - text);
        return;
    }
    const double d = cell.real();
    if (std::isnan(d))
        out += "NaN";
    else if (std::isinf(d))
        out += d < 0 ? "-Infinity" : "Infinity";
    else
        out.append(text, std::to_chars(text, text + kNumberRoom, d).ptr - text);
}

} // namespace

bool appendPgInputText(const RowBatch::Cell &cell, QByteArray &out)
{
    switch (cell.type()) {
    case CellType::Null:
        return false;
    case CellType::False:
    case CellType::True:
        // Read by boolean and number columns alike.
        out += cell.type() == CellType::True ? '1' : '0';
        return true;
    case CellType::Text:
    case CellType::Decimal:
    case CellType::Clock:
        out += cell.payload();
        return true;
    case CellType::Bytes:
        out += "\\x";
        out += cell.payload().toByteArray().toHex();
        return true;
    case CellType::Integer:
    case CellType::Double:
        appendNumber(cell, out);
        return true;
    }
    return false;
}

} // namespace ado
