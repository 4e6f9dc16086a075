#pragma once

// The program's field-type catalogue: an object held by the recordset
// server (making the first one starts the server). Its look-up answers with
// the "K0" row for a key it does not hold. Should the server end, the next
// use makes the object again in a new server with the rows it held.

#include "platform/ipc/clsFieldType.h"

#include <QVariant>
#include <QVector>

namespace halyard {

class clsFieldTypes {
public:
    // Makes the object in the server; throws rt::Error when none can be reached.
    clsFieldTypes();
    ~clsFieldTypes();
    clsFieldTypes(const clsFieldTypes &) = delete;
    clsFieldTypes &operator=(const clsFieldTypes &) = delete;

    clsFieldType Add(int TypeNumber, const QString &ShortName, const QString &Name, bool RequiresSizeDefinition = true,
                     bool RequiresPersisionDefinition = false, const QString &Category = QStringLiteral("U"),
                     const QString &sKey = {});
    // A key (QString) or a position from 1 (a number).
    clsFieldType Item(const QVariant &vntIndexKey);
    int Count();
    void Remove(const QVariant &vntIndexKey);
    // The rows in order, for walking them.
    QVector<clsFieldType> Items();

private:
    quint32 object();

    quint32 m_id = 0;
    quint64 m_generation = 0;
    QVector<std::pair<clsFieldType, QString>> m_held; // what to make again in a new server
};

} // namespace halyard
