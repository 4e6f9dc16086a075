#include "platform/ipc/clsFields.h"

#include "platform/ipc/RemoteCatalogue.h"
#include "platform/ipc/Wire.h"

#include <QDataStream>

namespace halyard {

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
    // A key and a name take at least their lengths each.
    const quint32 count = ipc::readCount(in, 2 * sizeof(quint32));
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString key;
        auto field = std::make_shared<clsField>();
        in >> key >> *field;
        if (in.status() == QDataStream::Ok)
            fields.m_items.add(std::move(field), key);
    }
    return in;
}

} // namespace halyard
