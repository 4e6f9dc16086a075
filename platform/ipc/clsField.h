#pragma once

// One column of a table definition, or an entry of a list the program keeps
// in a column collection (the SQL editor's history).

#include "platform/ipc/clsFieldType.h"

#include <QString>

class QDataStream;

namespace halyard {

struct clsField {
    QString Name;
    clsFieldType FieldType;
    bool PK = false;
    bool FK = false;
    QString FKTable;
    int NumericScale = 0;
    int Precision = 0;
    qint64 DefinedSize = 0;
    bool Nullable = false;
};

QDataStream &operator<<(QDataStream &out, const clsField &field);
QDataStream &operator>>(QDataStream &in, clsField &field);

} // namespace halyard
