#include "platform/ipc/clsFieldDef.h"

#include "platform/ipc/RequestAnswers.h"

namespace halyard {

using ipc::BodyReader;
using ipc::BodyWriter;
using ipc::Op;
using ipc::ServerLink;

class TableDefinitionAnswer : public ipc::RequestHandler {
public:
    TableDefinitionAnswer(clsFieldDef *owner, std::shared_ptr<ado::Connection> conn)
        : m_owner(owner)
        , m_conn(std::move(conn))
    {
    }
    void columns(const QVector<ado::ColumnInfo> &) override {}
    void rows(ado::RowBatch &&) override {}
    void done(BodyReader &results) override
    {
        if (m_owner)
            m_owner->deliver(results);
    }
    // The reader traps its own failures; only a lost server ends here, and
    // then the definition is empty.
    void failed(const rt::Error &) override
    {
        if (!m_owner)
            return;
        BodyWriter empty;
        empty << quint32(0);
        BodyReader results(empty.take());
        m_owner->deliver(results);
    }

private:
    QPointer<clsFieldDef> m_owner;
    std::shared_ptr<ado::Connection> m_conn; // lent until the answer arrives
};

clsFieldDef::clsFieldDef(QObject *parent)
    : QObject(parent)
{
}

clsFieldDef::~clsFieldDef() = default;

void clsFieldDef::GetTableFieldDef(const std::shared_ptr<ado::Connection> &Conn, const QString &strTable,
                                   const QVariant &Node)
{
    m_node = Node;
    ServerLink &link = ServerLink::instance();
    const quint32 id = link.nextId();
    BodyWriter out;
    out << ServerSessionId(Conn) << strTable;
    link.post(Op::QueueTableDefinition, id, out.take(), std::make_shared<TableDefinitionAnswer>(this, Conn));
}

void clsFieldDef::GetTableFieldCOL(const std::shared_ptr<ado::Connection> &Conn, const QString &strTable)
{
    BodyWriter out;
    out << ServerSessionId(Conn) << strTable;
    BodyReader results(ServerLink::instance().call(Op::TableDefinitionNow, out.take()));
    deliver(results);
}

void clsFieldDef::deliver(BodyReader &results)
{
    // The columns keep the catalogue rows the server resolved; adding more
    // to this collection asks the server's catalogue as it stands then.
    auto fields = std::make_shared<clsFields>();
    results.stream() >> *fields;
    emit GotTableDefinition(fields, m_node);
}

} // namespace halyard
