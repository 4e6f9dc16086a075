#include "platform/ipc/clsFields.h"

#include "platform/ipc/RemoteCatalogue.h"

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

clsFields::clsFields()
    : m_resolver(&ipc::ServerFieldType)
{
}

clsFields::clsFields(TypeResolver resolver)
    : m_resolver(std::move(resolver))
{
}

clsField &clsFields::Add(const QString &Name, int FieldType, const QString &sKey)
{
    auto field = std::make_shared<clsField>();
    field->FieldType = m_resolver(FieldType);
    field->Name = Name;
    return m_items.add(std::move(field), sKey);
}

QDataStream &operator<<(QDataStream &out, const clsFields &fields)
{
    out << quint32(fields.Count());
    for (int i = 1; i <= fields.Count(); ++i)
        out << fields.m_items.keyAt(i) << fields.m_items.item(i);
    return out;
}

QDataStream &operator>>(QDataStream &in, clsFields &fields)
{
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString key;
        auto field = std::make_shared<clsField>();
        in >> key >> *field;
        fields.m_items.add(std::move(field), key);
    }
    return in;
}

} // namespace halyard
