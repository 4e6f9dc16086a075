#include "platform/ado/DataTypeNames.h"

#include <QHash>
#include <QString>

namespace ado {

namespace {

struct DataTypeRow {
    const char *name;
    DataTypeEnum type;
    bool numeric;
};

constexpr DataTypeRow kDataTypes[] = {
    {"adEmpty", adEmpty, false},
    {"adSmallInt", adSmallInt, true},
    {"adInteger", adInteger, true},
    {"adSingle", adSingle, true},
    {"adDouble", adDouble, true},
    {"adCurrency", adCurrency, true},
    {"adDate", adDate, false},
    {"adBSTR", adBSTR, false},
    {"adIDispatch", adIDispatch, false},
    {"adError", adError, false},
    {"adBoolean", adBoolean, false},
    {"adVariant", adVariant, false},
    {"adIUnknown", adIUnknown, false},
    {"adDecimal", adDecimal, true},
    {"adTinyInt", adTinyInt, true},
    {"adUnsignedTinyInt", adUnsignedTinyInt, true},
    {"adUnsignedSmallInt", adUnsignedSmallInt, true},
    {"adUnsignedInt", adUnsignedInt, true},
    {"adBigInt", adBigInt, true},
    {"adUnsignedBigInt", adUnsignedBigInt, true},
    {"adFileTime", adFileTime, false},
    {"adGUID", adGUID, false},
    {"adBinary", adBinary, false},
    {"adChar", adChar, false},
    {"adWChar", adWChar, false},
    {"adNumeric", adNumeric, true},
    {"adUserDefined", adUserDefined, false},
    {"adDBDate", adDBDate, false},
    {"adDBTime", adDBTime, false},
    {"adDBTimeStamp", adDBTimeStamp, false},
    {"adChapter", adChapter, false},
    {"adPropVariant", adPropVariant, false},
    {"adVarNumeric", adVarNumeric, true},
    {"adVarChar", adVarChar, false},
    {"adLongVarChar", adLongVarChar, false},
    {"adVarWChar", adVarWChar, false},
    {"adLongVarWChar", adLongVarWChar, false},
    {"adVarBinary", adVarBinary, false},
    {"adLongVarBinary", adLongVarBinary, false},
};

} // namespace

int DataTypeFromName(const QString &name)
{
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        for (const DataTypeRow &row : kDataTypes)
            h.insert(QString::fromLatin1(row.name).toLower(), row.type);
        return h;
    }();
    return byName.value(name.toLower(), -1);
}

bool IsNumericType(int type)
{
    for (const DataTypeRow &row : kDataTypes)
        if (row.type == type)
            return row.numeric;
    return false;
}

} // namespace ado
