#include "platform/ado/PgInputText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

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

// The calendar has no year 0: year -1 is 1 BC, which PostgreSQL writes as
// year 1 followed by BC.
void appendDate(const QDate &date, QByteArray &out)
{
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", std::abs(date.year()), date.month(),
                                     date.day());
    out.append(text, length);
}

void appendTime(const QTime &time, QByteArray &out)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", time.hour(), time.minute(),
                                     time.second(), time.msec());
    out.append(text, length);
}

void appendEra(const QDate &date, QByteArray &out)
{
    if (date.year() < 0)
        out += " BC";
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
    case CellType::Date: {
        const QDate date = cell.value().toDate();
        appendDate(date, out);
        appendEra(date, out);
        return true;
    }
    case CellType::Time:
        appendTime(cell.value().toTime(), out);
        return true;
    case CellType::DateTime: {
        const QDateTime at = cell.value().toDateTime();
        appendDate(at.date(), out);
        out += ' ';
        appendTime(at.time(), out);
        appendEra(at.date(), out);
        return true;
    }
    }
    return false;
}

} // namespace ado
