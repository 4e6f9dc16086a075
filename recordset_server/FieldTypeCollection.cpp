#include "recordset_server/FieldTypeCollection.h"

namespace halyard {

namespace {
bool isPosition(const QVariant &indexKey)
{
    return indexKey.typeId() != QMetaType::QString;
}
}

const clsFieldType &FieldTypeCollection::Add(int TypeNumber, const QString &ShortName, const QString &Name,
                                             bool RequiresSizeDefinition, bool RequiresPersisionDefinition,
                                             const QString &Category, const QString &sKey)
{
    auto row = std::make_shared<clsFieldType>();
    row->TypeNumber = TypeNumber;
    row->ShortName = ShortName;
    row->Name = Name;
    row->RequiresSizeDefinition = RequiresSizeDefinition;
    row->RequiresPersisionDefinition = RequiresPersisionDefinition;
    row->Category = Category;
    return m_rows.add(std::move(row), sKey);
}

const clsFieldType &FieldTypeCollection::lookUp(const QVariant &indexKey) const
{
    if (isPosition(indexKey))
        return m_rows.item(indexKey.toInt());
    return m_rows.item(indexKey.toString());
}

const clsFieldType &FieldTypeCollection::Item(const QVariant &indexKey) const
{
    try {
        return lookUp(indexKey);
    } catch (const rt::Error &) {
        return m_rows.item(FieldTypeKey(0));
    }
}

void FieldTypeCollection::Remove(const QVariant &indexKey)
{
    if (isPosition(indexKey))
        m_rows.remove(indexKey.toInt());
    else
        m_rows.remove(indexKey.toString());
}

void FieldTypeCollection::fill()
{
    for (const clsFieldType &row : FieldTypeRows()) {
        try {
            Add(row.TypeNumber, row.ShortName, row.Name, row.RequiresSizeDefinition, row.RequiresPersisionDefinition,
                row.Category, FieldTypeKey(row.TypeNumber));
        } catch (const rt::Error &) {
            // a row that cannot be added is left out; the others still go in
        }
    }
}

} // namespace halyard
