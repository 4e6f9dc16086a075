#include "platform/ipc/clsFieldType.h"

#include <QDataStream>
#include <QVector>

namespace halyard {

QDataStream &operator<<(QDataStream &out, const clsFieldType &row)
{
    return out << row.Name << row.ShortName << qint32(row.TypeNumber) << row.RequiresSizeDefinition
               << row.RequiresPersisionDefinition << row.Category;
}

QDataStream &operator>>(QDataStream &in, clsFieldType &row)
{
    qint32 number = 0;
    in >> row.Name >> row.ShortName >> number >> row.RequiresSizeDefinition >> row.RequiresPersisionDefinition
        >> row.Category;
    row.TypeNumber = number;
    return in;
}

QString FieldTypeKey(int typeNumber)
{
    return QStringLiteral("K") + QString::number(typeNumber);
}

const QVector<clsFieldType> &FieldTypeRows()
{
    // Name, ShortName, TypeNumber, size, precision and scale, Category.
    static const QVector<clsFieldType> rows = {
        {QStringLiteral("Big Integer"), QStringLiteral("BigInt"), 20, false, false, QStringLiteral("N")},
        {QStringLiteral("Binary"), QStringLiteral("Binary"), 128, true, false, QStringLiteral("N")},
        {QStringLiteral("Boolean"), QStringLiteral("Boolean"), 11, false, false, QStringLiteral("B")},
        {QStringLiteral("Binary String"), QStringLiteral("BSTR"), 8, true, false, QStringLiteral("B")},
        {QStringLiteral("Currency"), QStringLiteral("Currency"), 6, true, false, QStringLiteral("N")},
        {QStringLiteral("Date"), QStringLiteral("Date"), 7, false, false, QStringLiteral("D")},
        {QStringLiteral("Database Date"), QStringLiteral("DBDate"), 133, false, false, QStringLiteral("D")},
        {QStringLiteral("Database Time"), QStringLiteral("DBTime"), 134, false, false, QStringLiteral("D")},
        {QStringLiteral("Database Time Stamp"), QStringLiteral("DBTimeStamp"), 135, false, false, QStringLiteral("D")},
        {QStringLiteral("Decimal"), QStringLiteral("Decimal"), 14, true, true, QStringLiteral("N")},
        {QStringLiteral("Double"), QStringLiteral("Double"), 5, false, false, QStringLiteral("N")},
        {QStringLiteral("Integer"), QStringLiteral("Integer"), 3, true, false, QStringLiteral("N")},
        {QStringLiteral("Numeric"), QStringLiteral("Numeric"), 131, true, true, QStringLiteral("N")},
        {QStringLiteral("Single"), QStringLiteral("Single"), 4, false, false, QStringLiteral("N")},
        {QStringLiteral("Small Integer"), QStringLiteral("SmallInt"), 2, false, false, QStringLiteral("N")},
        {QStringLiteral("Tiny Integer"), QStringLiteral("TinyInt"), 16, false, false, QStringLiteral("N")},
        {QStringLiteral("Unsigned Big Integer"), QStringLiteral("UnsignedBigInt"), 21, false, false, QStringLiteral("N")},
        {QStringLiteral("Unsigned Integer"), QStringLiteral("UnsignedInt"), 19, false, false, QStringLiteral("N")},
        {QStringLiteral("Unsigned Small Integer"), QStringLiteral("UnsignedSmallInt"), 18, false, false, QStringLiteral("N")},
        {QStringLiteral("Unsigned Tiny Integer"), QStringLiteral("UnsignedTinyInt"), 17, false, false, QStringLiteral("N")},
        {QStringLiteral("Character"), QStringLiteral("Char"), 129, true, false, QStringLiteral("A")},
        {QStringLiteral("WChar"), QStringLiteral("WChar"), 130, true, false, QStringLiteral("A")},
        {QStringLiteral("Variable Length Character"), QStringLiteral("VarChar"), 200, true, false, QStringLiteral("A")},
        {QStringLiteral("Variable Length WChar"), QStringLiteral("VarWChar"), 202, true, false, QStringLiteral("A")},
        {QStringLiteral("Long Variable Length WChar"), QStringLiteral("LongVarWChar"), 203, true, false, QStringLiteral("B")},
        {QStringLiteral("GUID"), QStringLiteral("GUID"), 72, true, false, QStringLiteral("U")},
        {QStringLiteral("UnKnown"), QStringLiteral("UnKnown"), 0, true, false, QStringLiteral("U")},
    };
    return rows;
}

} // namespace halyard
