#pragma once

#include "session_state/clsConn.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// The saved connections, keyed by the upper-cased name, in insertion order.
class clsConns {
public:
    using Entry = std::shared_ptr<clsConn>;

    // Adds a new entry; a name already present (without regard to case)
    // raises rt::Error 457 and adds nothing.
    Entry Add(const QString &Conn, const QString &Name, const QString &SQL = {});
    // The entry whose key is the upper-cased text of vntIndexKey, or null.
    // A number is a key text, not a position.
    Entry Item(const QVariant &vntIndexKey) const;
    int Count() const { return int(m_entries.size()); }
    // Removes the entry with that key; a missing key is ignored.
    void Remove(const QVariant &vntIndexKey);
    void Clear();

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    static QString keyOf(const QVariant &v) { return v.toString().toUpper(); }

    std::vector<Entry> m_entries;
    QHash<QString, Entry> m_byKey;
};
