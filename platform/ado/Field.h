#pragma once

// A column of a recordset as seen from its current record, and the
// recordset's collection of them.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Session.h"

#include <QString>
#include <QVariant>
#include <deque>

namespace ado {

class Recordset;

class Field {
public:
    Field(Recordset *owner, int index) : m_owner(owner), m_index(index) {}

    QString Name() const;
    int Type() const;
    qint64 DefinedSize() const;
    int Precision() const;
    int NumericScale() const;
    // Bytes of the current value (characters for text), -1 for Null.
    qint64 ActualSize() const;
    long Attributes() const;
    // The schema of the table the column comes from (ADO's field property
    // BASESCHEMANAME); "" when the driver does not say.
    QString BaseSchemaName() const;

    // The current record's value; Null is an invalid QVariant, distinct
    // from an empty text. Decimals are their exact text.
    QVariant Value() const;
    // Assigns a value, converted to the field's type; starts an edit of
    // the current record when none is in progress.
    void setValue(const QVariant &value);
    // The value as last read from or written to the database.
    QVariant OriginalValue() const;

    int index() const { return m_index; }

private:
    Recordset *m_owner;
    int m_index;
};

class FieldCollection {
public:
    explicit FieldCollection(Recordset *owner) : m_owner(owner) {}

    int Count() const;
    // By position from 0, or by name without regard to case; an unknown
    // field raises the provider's "item not found" error.
    Field &Item(int index);
    Field &Item(const QString &name);
    Field &operator[](int index) { return Item(index); }
    Field &operator[](const QString &name) { return Item(name); }
    // -1 when there is no field of that name.
    int indexOf(const QString &name) const;

    // Declares a field of a fabricated recordset, before Open.
    void Append(const QString &name, DataTypeEnum type, qint64 definedSize = 0, long attributes = 0);

    auto begin() { return m_fields.begin(); }
    auto end() { return m_fields.end(); }

private:
    friend class Recordset;
    void reset(int count);

    Recordset *m_owner;
    std::deque<Field> m_fields;
};

} // namespace ado
