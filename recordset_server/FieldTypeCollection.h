#pragma once

// The field-type catalogue as the server keeps it: a keyed collection of
// catalogue rows whose look-up answers with the "K0" row when the asked-for
// row is missing, and fails only when "K0" is missing too.

#include "platform/ipc/KeyedCollection.h"
#include "platform/ipc/clsFieldType.h"

#include <QVariant>

namespace halyard {

class FieldTypeCollection {
public:
    const clsFieldType &Add(int TypeNumber, const QString &ShortName, const QString &Name,
                            bool RequiresSizeDefinition = true, bool RequiresPersisionDefinition = false,
                            const QString &Category = QStringLiteral("U"), const QString &sKey = {});
    // A key (QString) or a position (a number, from 1).
    const clsFieldType &Item(const QVariant &indexKey) const;
    int Count() const { return m_rows.count(); }
    void Remove(const QVariant &indexKey);

    // Adds the catalogue's 27 rows under their keys, skipping any that fail.
    void fill();

private:
    const clsFieldType &lookUp(const QVariant &indexKey) const;

    KeyedCollection<clsFieldType> m_rows;
};

} // namespace halyard
