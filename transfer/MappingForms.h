#pragma once

// What a mapping cell of the table transfer's grid stands for: NULL, a text
// constant ('...' with apostrophes doubled), a number constant, or the name
// of a source field; tested in that order.

#include <QString>

namespace transfer {

enum class MappingForm { Empty, Null, Text, Number, Field };

MappingForm FormOf(const QString &cell);
// The text a constant cell stands for.
QString TextOf(const QString &cell);
// The cell for an entered text constant.
QString TextMapping(const QString &entered);
// The number a number cell stands for, read as the cell was written.
double NumberOf(const QString &cell);
// The cell for a number, in the user's number format.
QString NumberMapping(double number);

} // namespace transfer
