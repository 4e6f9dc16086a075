#include "platform/ipc/clsField.h"

#include <QDataStream>

namespace halyard {

QDataStream &operator<<(QDataStream &out, const clsField &field)
{
    return out << field.Name << field.FieldType << field.PK << field.FK << field.FKTable << qint32(field.NumericScale)
               << qint32(field.Precision) << field.DefinedSize << field.Nullable;
}

QDataStream &operator>>(QDataStream &in, clsField &field)
{
    qint32 scale = 0, precision = 0;
    in >> field.Name >> field.FieldType >> field.PK >> field.FK >> field.FKTable >> scale >> precision
        >> field.DefinedSize >> field.Nullable;
    field.NumericScale = scale;
    field.Precision = precision;
    return in;
}

} // namespace halyard
