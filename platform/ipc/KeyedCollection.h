#pragma once

// An ordered collection whose items are reached by position (from 1) or by
// a string key compared without regard to case; the shape of the runtime's
// keyed collection that the server's classes are built on. Items are held
// by shared pointer, one shared by the position list and the key index.

#include "platform/runtime/Error.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>

namespace halyard {

namespace CollectionError {
// The runtime's texts for a failed look-up and a duplicate key.
inline rt::Error missingKey()
{
    return rt::Error(rt::ErrorNumber::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}
inline rt::Error outOfRange()
{
    return rt::Error(rt::ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}
inline rt::Error duplicateKey()
{
    return rt::Error(rt::ErrorNumber::KeyAlreadyAssociated,
                     QStringLiteral("This key is already associated with an element of this collection"));
}
} // namespace CollectionError

template <typename T>
class KeyedCollection {
public:
    using Pointer = std::shared_ptr<T>;

    // Adds under key when key is not empty; a key already present fails.
    T &add(Pointer item, const QString &key)
    {
        const QString folded = key.toCaseFolded();
        if (!key.isEmpty() && m_byKey.contains(folded))
            throw CollectionError::duplicateKey();
        m_items.append({item, folded});
        if (!key.isEmpty())
            m_byKey.insert(folded, item);
        return *item;
    }

    T &item(const QString &key) const
    {
        const auto found = m_byKey.constFind(key.toCaseFolded());
        if (found == m_byKey.constEnd())
            throw CollectionError::missingKey();
        return **found;
    }
    T &item(int position) const
    {
        if (position < 1 || position > m_items.size())
            throw CollectionError::outOfRange();
        return *m_items.at(position - 1).item;
    }

    int count() const { return int(m_items.size()); }

    void remove(const QString &key)
    {
        const QString folded = key.toCaseFolded();
        if (!m_byKey.contains(folded))
            throw CollectionError::missingKey();
        m_byKey.remove(folded);
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).key == folded) {
                m_items.remove(i);
                break;
            }
        }
    }
    void remove(int position)
    {
        item(position);
        const QString key = m_items.at(position - 1).key;
        if (!key.isEmpty())
            m_byKey.remove(key);
        m_items.remove(position - 1);
    }

    // Keys as stored (case-folded), parallel to the positions; "" for an item without one.
    QString keyAt(int position) const { return m_items.at(position - 1).key; }

private:
    struct Entry {
        Pointer item;
        QString key;
    };
    QVector<Entry> m_items;
    QHash<QString, Pointer> m_byKey;
};

} // namespace halyard
