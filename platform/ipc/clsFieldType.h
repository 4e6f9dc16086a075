#pragma once

// One row of the field-type catalogue: what the program needs to show or
// script a column of an ADO data type.

#include <QString>

class QDataStream;

namespace halyard {

struct clsFieldType {
    QString Name;
    QString ShortName;
    int TypeNumber = 0;
    bool RequiresSizeDefinition = false;
    bool RequiresPersisionDefinition = false;
    QString Category;

    bool operator==(const clsFieldType &) const = default;
};

QDataStream &operator<<(QDataStream &out, const clsFieldType &row);
QDataStream &operator>>(QDataStream &in, clsFieldType &row);

// The catalogue key of a type number: "K" and the number in decimal.
QString FieldTypeKey(int typeNumber);

// The catalogue's rows, in the order they are added; the last one ("K0")
// answers for every type number without a row of its own.
const QVector<clsFieldType> &FieldTypeRows();

} // namespace halyard
