#include "platform/ipc/clsFieldTypes.h"

#include "platform/ipc/ServerLink.h"

namespace halyard {

using ipc::BodyReader;
using ipc::BodyWriter;
using ipc::Op;
using ipc::ServerLink;

clsFieldTypes::clsFieldTypes()
{
    object();
}

clsFieldTypes::~clsFieldTypes()
{
    ServerLink &link = ServerLink::instance();
    if (m_id != 0 && m_generation == link.generation()) {
        BodyWriter out;
        out << m_id;
        link.notify(Op::CatalogueRelease, out.take());
    }
}

quint32 clsFieldTypes::object()
{
    ServerLink &link = ServerLink::instance();
    if (m_id != 0 && m_generation == link.generation() && link.isRunning())
        return m_id;
    link.ensureRunning();
    const quint32 id = link.nextId();
    BodyWriter create;
    create << id;
    link.call(Op::CatalogueCreate, create.take());
    for (const auto &[row, key] : std::as_const(m_held)) {
        BodyWriter add;
        add << id << row << key;
        link.call(Op::CatalogueAdd, add.take());
    }
    m_id = id;
    m_generation = link.generation();
    return m_id;
}

clsFieldType clsFieldTypes::Add(int TypeNumber, const QString &ShortName, const QString &Name,
                                bool RequiresSizeDefinition, bool RequiresPersisionDefinition,
                                const QString &Category, const QString &sKey)
{
    clsFieldType row{Name, ShortName, TypeNumber, RequiresSizeDefinition, RequiresPersisionDefinition, Category};
    BodyWriter out;
    out << object() << row << sKey;
    BodyReader results(ServerLink::instance().call(Op::CatalogueAdd, out.take()));
    m_held.append({row, sKey});
    return results.read<clsFieldType>();
}

clsFieldType clsFieldTypes::Item(const QVariant &vntIndexKey)
{
    BodyWriter out;
    out << object() << vntIndexKey;
    BodyReader results(ServerLink::instance().call(Op::CatalogueItem, out.take()));
    return results.read<clsFieldType>();
}

int clsFieldTypes::Count()
{
    BodyWriter out;
    out << object();
    BodyReader results(ServerLink::instance().call(Op::CatalogueCount, out.take()));
    return results.read<qint32>();
}

void clsFieldTypes::Remove(const QVariant &vntIndexKey)
{
    BodyWriter out;
    out << object() << vntIndexKey;
    ServerLink::instance().call(Op::CatalogueRemove, out.take());
    if (vntIndexKey.typeId() == QMetaType::QString) {
        const QString key = vntIndexKey.toString();
        for (qsizetype i = 0; i < m_held.size(); ++i) {
            if (m_held.at(i).second.compare(key, Qt::CaseInsensitive) == 0) {
                m_held.remove(i);
                break;
            }
        }
    } else {
        m_held.remove(vntIndexKey.toInt() - 1);
    }
}

QVector<clsFieldType> clsFieldTypes::Items()
{
    QVector<clsFieldType> rows;
    const int count = Count();
    for (int i = 1; i <= count; ++i)
        rows.append(Item(i));
    return rows;
}

} // namespace halyard
