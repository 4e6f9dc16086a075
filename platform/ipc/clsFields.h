#pragma once

// A keyed collection of columns. The server fills one per table definition;
// the program also keeps its own (the SQL editor's history list). Adding a
// column resolves its type number in the server's field-type catalogue,
// which exists only once the server has read a table definition.

#include "platform/ipc/KeyedCollection.h"
#include "platform/ipc/clsField.h"

#include <functional>

class QDataStream;

namespace halyard {

class clsFields {
public:
    // Finds the catalogue row of a type number; throws rt::Error when the
    // catalogue cannot be reached.
    using TypeResolver = std::function<clsFieldType(int typeNumber)>;

    // A collection whose Add asks the program's recordset server.
    clsFields();
    explicit clsFields(TypeResolver resolver);

    clsField &Add(const QString &Name, int FieldType, const QString &sKey = {});
    clsField &Item(const QString &key) const { return m_items.item(key); }
    clsField &Item(int position) const { return m_items.item(position); }
    int Count() const { return m_items.count(); }
    void Remove(const QString &key) { m_items.remove(key); }
    void Remove(int position) { m_items.remove(position); }

    // Walks the columns in order.
    template <typename F>
    void forEach(F &&visit) const
    {
        for (int i = 1; i <= m_items.count(); ++i)
            visit(m_items.item(i));
    }

    friend QDataStream &operator<<(QDataStream &out, const clsFields &fields);
    // Reads columns into this collection, keeping their catalogue rows as sent.
    friend QDataStream &operator>>(QDataStream &in, clsFields &fields);

private:
    TypeResolver m_resolver;
    KeyedCollection<clsField> m_items;
};

} // namespace halyard
