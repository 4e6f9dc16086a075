#include "session_state/clsConns.h"

#include "platform/runtime/Error.h"

#include <algorithm>

clsConns::Entry clsConns::Add(const QString &Conn, const QString &Name, const QString &SQL)
{
    const QString key = keyOf(Name);
    if (m_byKey.contains(key))
        throw rt::Error(rt::ErrorNumber::KeyAlreadyAssociated,
                        QStringLiteral("This key is already associated with an element of this collection"),
                        QStringLiteral("clsConns"));
    auto entry = std::make_shared<clsConn>();
    entry->SQL = SQL;
    entry->Conn = Conn;
    entry->Name = Name;
    m_entries.push_back(entry);
    m_byKey.insert(key, entry);
    return entry;
}

clsConns::Entry clsConns::Item(const QVariant &vntIndexKey) const
{
    return m_byKey.value(keyOf(vntIndexKey));
}

void clsConns::Remove(const QVariant &vntIndexKey)
{
    const Entry entry = m_byKey.take(keyOf(vntIndexKey));
    if (entry)
        m_entries.erase(std::find(m_entries.begin(), m_entries.end(), entry));
}

void clsConns::Clear()
{
    m_entries.clear();
    m_byKey.clear();
}
