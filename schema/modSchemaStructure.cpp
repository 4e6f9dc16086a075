#include "schema/modSchemaStructure.h"

#include "sql_text/modDataShape.h"
#include "sql_text/modSQLMaipulation.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/ShellEvents.h"
#include "session_state/frmGetSelection.h"
#include "session_state/modMain.h"

#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <optional>

namespace modMain {

namespace {

// The procedure types of the procedures rowset that the two loads list.
constexpr int kProcedureTypeProcedure = 3;
constexpr int kProcedureTypeFunction = 1;

// The rowset of the last tables, procedures or functions load: a views load
// walks the tables rowset again instead of asking for its own.
ado::RecordsetPtr &gStructureRec()
{
    static ado::RecordsetPtr rec;
    return rec;
}

// Schemas of the database's own objects, never listed. Compared with case:
// a user's schema "sys" is the user's own.
bool IsSystemSchema(const QVariant &schema, bool tableKind)
{
    const QString name = schema.isNull() ? QString() : schema.toString();
    static const QStringList common = {QStringLiteral("SYS"), QStringLiteral("pg_catalog"),
                                       QStringLiteral("information_schema")};
    return common.contains(name) || (tableKind && name == QLatin1String("OUTLN"));
}

QTreeWidgetItem *AddNode(QTreeWidget *Tree, QTreeWidgetItem *parent, const QString &key, const QString &text,
                         int image, int selectedImage)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tree);
    node->setText(0, text);
    node->setData(0, kNodeKeyRole, key);
    node->setData(0, kNodeImageRole, image);
    node->setData(0, kNodeSelectedImageRole, selectedImage);
    return node;
}

// The zero-row probes of every table or view a load of rec may show, from
// its current row on, sent in one call to where the session lives instead
// of one call each: the results by name. A name the load then leaves out
// (a namesake of a node already there) costs a probe and nothing else. A
// row that cannot be read ends the gathering; the load itself meets it and
// stops there as it always did.
template <typename ShownName, typename ProbeOf>
QHash<QString, ado::DescribedResult> ProbeAll(const ado::Recordset &rec, ShownName shownName, ProbeOf probeOf)
{
    QStringList names;
    QSet<QString> seen;
    try {
        const ado::RecordsetPtr rows = rec.Clone();
        if (!rec.Bof() && !rec.Eof())
            rows->setBookmark(rec.Bookmark());
        for (; !rows->Eof(); rows->MoveNext()) {
            const std::optional<QString> name = shownName(*rows);
            if (name && !name->contains(QLatin1Char('$')) && !seen.contains(*name)) {
                seen.insert(*name);
                names << *name;
            }
        }
    } catch (const rt::Error &) {
    }
    QHash<QString, ado::DescribedResult> probed;
    if (names.isEmpty())
        return probed;
    QStringList statements;
    for (const QString &name : std::as_const(names))
        statements << probeOf(name);
    QVector<ado::DescribedResult> results;
    try {
        results = gConn->DescribeEach(statements, ado::adExecuteNoScan);
    } catch (const rt::Error &) {
        // Nothing read: the load probes each name on its own, as before.
        return probed;
    }
    for (qsizetype i = 0; i < names.size(); ++i)
        probed.insert(names.at(i), results.at(i));
    return probed;
}

} // namespace

QTreeWidgetItem *FindNode(QTreeWidget *Tree, const QString &Key)
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->data(0, kNodeKeyRole).toString() == Key)
            return *it;
    return nullptr;
}

void LoadStructure(QTreeWidget *Tree, QTreeWidgetItem *ParentNode, const QString &ObjectType, int Image,
                   int SelectedImage, int ColumnImage)
{
    if (!IsConnected(false))
        return;
    long added = 0;
    try {
        ShellEvents::ShowStatus(QStringLiteral("Loading Structure..."));
        gConn->setCursorLocation(ado::adUseServer);
        const QString type = ObjectType.toUpper();
        bool tableKind = true;
        if (type == QLatin1String("TABLE")) {
            gStructureRec() = gConn->OpenSchema(int(ado::SchemaKind::Tables));
        } else if (type == QLatin1String("VIEW")) {
            if (!gStructureRec())
                throw rt::Error(91, QStringLiteral("Object variable or With block variable not set"));
            if (!gStructureRec()->Bof())
                gStructureRec()->MoveFirst();
        } else if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION")) {
            gStructureRec() = gConn->OpenSchema(int(ado::SchemaKind::Procedures));
            tableKind = false;
        } else {
            throw rt::Error(5, QStringLiteral("Invalid procedure call or argument"));
        }
        ado::Recordset &rec = *gStructureRec();
        // The keys in the tree, gathered once: looking each name up in the
        // tree would cost a walk over every node per object.
        QSet<QString> keys;
        for (QTreeWidgetItemIterator it(Tree); *it; ++it)
            keys.insert((*it)->data(0, kNodeKeyRole).toString());
        const int wantedProcedureType = type == QLatin1String("PROCEDURE") ? kProcedureTypeProcedure
                                                                            : kProcedureTypeFunction;
        // Objects of other schemas than the default one are named with
        // their schema: namesakes each get a node, and each node names its own.
        const QString defaultSchema = modSQLMaipulation::DefaultSchema(*gConn);
        // The name of the object of the rowset's current row, or nothing
        // for a row the load does not show.
        const auto shownName = [&](ado::Recordset &row) -> std::optional<QString> {
            if (tableKind) {
                if (row.Fields()[QStringLiteral("TABLE_TYPE")].Value().toString() != ObjectType
                    || IsSystemSchema(row.Fields()[QStringLiteral("TABLE_SCHEMA")].Value(), true))
                    return std::nullopt;
                return modSQLMaipulation::ObjectText(row.Fields()[QStringLiteral("TABLE_SCHEMA")].Value().toString(),
                                                     row.Fields()[QStringLiteral("TABLE_NAME")].Value().toString(),
                                                     defaultSchema, *gConn);
            }
            if (row.Fields()[QStringLiteral("PROCEDURE_TYPE")].Value().toInt() != wantedProcedureType
                || IsSystemSchema(row.Fields()[QStringLiteral("PROCEDURE_SCHEMA")].Value(), false))
                return std::nullopt;
            return modSQLMaipulation::ObjectText(row.Fields()[QStringLiteral("PROCEDURE_SCHEMA")].Value().toString(),
                                                 row.Fields()[QStringLiteral("PROCEDURE_NAME")].Value().toString(),
                                                 defaultSchema, *gConn);
        };
        const auto probeOf = [](const QString &name) {
            return QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(name) + QStringLiteral(" where 0=1");
        };
        const QHash<QString, ado::DescribedResult> probed =
            tableKind ? ProbeAll(rec, shownName, probeOf) : QHash<QString, ado::DescribedResult>();
        for (; !rec.Eof(); rec.MoveNext()) {
            const std::optional<QString> shown = shownName(rec);
            if (!shown)
                continue;
            const QString &name = *shown;
            // Keys are unique in a tree: a second object of a name already
            // there (an overload) is left out and the load goes on.
            if (keys.contains(name))
                continue;
            keys.insert(name);
            QTreeWidgetItem *node = AddNode(Tree, ParentNode, name, name, Image, SelectedImage);
            ++added;
            if (!tableKind || name.contains(QLatin1Char('$')))
                continue;
            QStringList columns;
            if (const auto found = probed.constFind(name); found != probed.constEnd()) {
                if (found->error)
                    continue;
                for (const ado::ColumnInfo &column : found->columns)
                    columns << column.name;
            } else {
                const ado::RecordsetPtr probe = modDataShape::OpenRecordset(probeOf(name), ado::adExecuteNoScan);
                if (!probe)
                    continue;
                for (int i = 0; i < probe->Fields().Count(); ++i)
                    columns << probe->Fields()[i].Name();
                probe->Close();
            }
            node->setData(0, kNodeTagRole, qlonglong(columns.size()));
            for (const QString &column : std::as_const(columns)) {
                const QString key = name + QLatin1Char('-') + column;
                keys.insert(key);
                AddNode(Tree, node, key, column, ColumnImage, ColumnImage)->setData(0, kNodeTagRole, QString());
            }
        }
        ShellEvents::ShowStatus(QStringLiteral("Structure Loaded."));
    } catch (const rt::Error &error) {
        HaltInTestMode(error);
    }
    if (ParentNode)
        ParentNode->setData(0, kNodeTagRole, qlonglong(added));
    if (gConn)
        gConn->setCursorLocation(ado::adUseClient);
}

QString GetSource(bool ShowViews, bool ShowTables, const QString &ExtraItem, const QString &OKCaption,
                  const QString &CancelCaption, const QString &ConnString,
                  const std::shared_ptr<ado::Connection> &Conn)
{
    ShellEvents &events = ShellEvents::instance();
    emit events.Busy(true);
    ShellEvents::ShowStatus(QStringLiteral("Get Source"));
    QString chosen;
    try {
        frmGetSelection pick(events.MainWindow());
        pick.cmdOK->setText(OKCaption);
        pick.cmdCancel->setText(CancelCaption);
        std::shared_ptr<ado::Connection> connection;
        if (!ConnString.isEmpty()) {
            connection = OpenAdoConnection(ConnString);
            if (!connection) {
                emit events.Busy(false);
                return QString();
            }
        } else {
            connection = Conn ? Conn : gConn;
        }
        if (!connection)
            throw rt::Error(91, QStringLiteral("Object variable or With block variable not set"));
        connection->setCursorLocation(ado::adUseServer);
        const ado::RecordsetPtr rec = connection->OpenSchema(int(ado::SchemaKind::Tables));
        connection->setCursorLocation(ado::adUseClient);
        const bool both = ShowViews && ShowTables;
        rec->setFilter(both        ? QStringLiteral("Table_Type='TABLE' OR Table_Type='VIEW'")
                       : ShowViews ? QStringLiteral("Table_Type='VIEW'")
                                   : QStringLiteral("Table_Type='TABLE'"));
        if (both) {
            pick.lvResults->setColumnCount(2);
            pick.lvResults->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type")});
            pick.lvResults->setHeaderHidden(false);
        }
        if (!ExtraItem.trimmed().isEmpty())
            pick.AddItem(ExtraItem);
        const QString defaultSchema = modSQLMaipulation::DefaultSchema(*connection);
        for (; !rec->Eof(); rec->MoveNext()) {
            QStringList texts{modSQLMaipulation::ObjectText(rec->Fields()[QStringLiteral("TABLE_SCHEMA")].Value().toString(),
                                                            rec->Fields()[QStringLiteral("TABLE_NAME")].Value().toString(),
                                                            defaultSchema, *connection)};
            if (both)
                texts << rec->Fields()[QStringLiteral("TABLE_TYPE")].Value().toString();
            new QTreeWidgetItem(pick.lvResults, texts);
        }
        pick.SetTitle(both ? QStringLiteral("Tables/Views") : ShowViews ? QStringLiteral("Views") : QStringLiteral("Tables"));
        pick.SpanColomns();
        rt::ShowModal(pick);
        if (!pick.Canceled)
            chosen = pick.SelectedItem;
    } catch (const rt::Error &) {
        chosen.clear();
    }
    emit events.Busy(false);
    return chosen;
}

QStringList GetFieldNames(const QString &Table)
{
    QStringList names;
    try {
        if (!gConn)
            return names;
        ado::Recordset rec;
        rec.Open(QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(Table) + QStringLiteral(" WHERE 1=0"),
                 *gConn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adExecuteNoScan);
        for (int i = 0; i < rec.Fields().Count(); ++i)
            names << rec.Fields()[i].Name();
    } catch (const rt::Error &) {
        // The names read so far: none for a table that cannot be read.
    }
    return names;
}

QString GetFieldList(const QString &Table, const QString &Separator)
{
    return GetFieldNames(Table).join(Separator);
}

} // namespace modMain
