#pragma once

// The table definition reader of the recordset server. GetTableFieldDef
// returns at once and the server reads the definition about 10 ms later, in
// the queue of every request; GotTableDefinition then delivers the columns
// and the token of the most recent GetTableFieldDef call (the caller's tree
// node, handed back untouched). A failing read gives an empty collection.

#include "platform/ipc/clsFields.h"

#include <QObject>
#include <QVariant>
#include <memory>

namespace ado { class Connection; }
namespace ipc { class BodyReader; }

namespace halyard {

using FieldsPtr = std::shared_ptr<clsFields>;

class clsFieldDef : public QObject {
    Q_OBJECT
public:
    explicit clsFieldDef(QObject *parent = nullptr);
    ~clsFieldDef() override;

    // Keeps Node and queues the read; throws rt::Error when it cannot be queued.
    void GetTableFieldDef(const std::shared_ptr<ado::Connection> &Conn, const QString &strTable, const QVariant &Node);
    // Reads now, waiting for the server, and raises GotTableDefinition.
    void GetTableFieldCOL(const std::shared_ptr<ado::Connection> &Conn, const QString &strTable);

signals:
    void GotTableDefinition(halyard::FieldsPtr FD, const QVariant &NodeRef);

private:
    friend class TableDefinitionAnswer;
    void deliver(ipc::BodyReader &results);

    QVariant m_node;
};

} // namespace halyard

Q_DECLARE_METATYPE(halyard::FieldsPtr)
