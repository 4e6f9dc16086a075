#include "platform/ado/Field.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/FieldValue.h"
#include "platform/ado/Recordset.h"

namespace ado {

QString Field::Name() const { return m_owner->columnInfos().at(m_index).name; }
int Field::Type() const { return m_owner->columnInfos().at(m_index).type; }
qint64 Field::DefinedSize() const { return m_owner->columnInfos().at(m_index).definedSize; }
int Field::Precision() const { return m_owner->columnInfos().at(m_index).precision; }
int Field::NumericScale() const { return m_owner->columnInfos().at(m_index).numericScale; }
QString Field::BaseSchemaName() const { return m_owner->columnInfos().at(m_index).baseSchema; }

long Field::Attributes() const
{
    // adFldUpdatable (4), adFldIsNullable (0x20), adFldMayBeNull (0x40).
    const ColumnInfo &info = m_owner->columnInfos().at(m_index);
    long attributes = 0x4;
    if (info.nullable)
        attributes |= 0x20 | 0x40;
    return attributes;
}

QVariant Field::Value() const
{
    return presentValue(m_owner->fieldValue(m_index), Type());
}

void Field::setValue(const QVariant &value)
{
    m_owner->setFieldValue(m_index, value);
}

QVariant Field::OriginalValue() const
{
    return presentValue(m_owner->fieldOriginal(m_index), Type());
}

qint64 Field::ActualSize() const
{
    const QVariant v = m_owner->fieldValue(m_index);
    if (v.isNull())
        return -1;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().size();
    case QMetaType::QByteArray:
        return v.toByteArray().size();
    default:
        return DefinedSize();
    }
}

int FieldCollection::Count() const
{
    return int(m_fields.size());
}

int FieldCollection::indexOf(const QString &name) const
{
    const QVector<ColumnInfo> &infos = m_owner->columnInfos();
    for (int i = 0; i < infos.size(); ++i) {
        if (infos[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field &FieldCollection::Item(int index)
{
    if (index < 0 || index >= Count())
        throw itemNotFoundError();
    return m_fields[size_t(index)];
}

Field &FieldCollection::Item(const QString &name)
{
    const int index = indexOf(name);
    if (index < 0 || index >= Count())
        throw itemNotFoundError();
    return m_fields[size_t(index)];
}

void FieldCollection::Append(const QString &name, DataTypeEnum type, qint64 definedSize, long)
{
    ColumnInfo info;
    info.name = name;
    info.type = type;
    info.definedSize = definedSize;
    info.precision = 255;
    info.numericScale = 255;
    m_owner->appendField(info);
}

void FieldCollection::reset(int count)
{
    m_fields.clear();
    for (int i = 0; i < count; ++i)
        m_fields.emplace_back(m_owner, i);
}

} // namespace ado
