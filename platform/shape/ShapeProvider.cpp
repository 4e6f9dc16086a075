#include "platform/shape/ShapeProvider.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/DataTypeNames.h"
#include "platform/ado/Connection.h"

#include <QHash>
#include <QRegularExpression>
#include <vector>

namespace shape {

namespace {

const QString kProviderName = QStringLiteral("MSDataShape");

rt::Error shapeFailure(const QString &text)
{
    return ado::providerError(ado::ErrorNumber::ErrorsInCommand, text);
}


// A relate value as an index key; false when it relates to nothing (Null,
// or a text that is no number where numbers are compared).
bool keyOf(const QVariant &value, bool numeric, QString &key)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (!numeric) {
        key = value.toString();
        return true;
    }
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        key = QString::number(whole);
        return true;
    }
    const double d = text.toDouble(&ok);
    if (!ok)
        return false;
    if (d == double(qlonglong(d)) && qAbs(d) < 9.0e15)
        key = QString::number(qlonglong(d));
    else
        key = QString::number(d, 'g', 17);
    return true;
}

struct RelateColumns {
    QVector<int> parent;
    QVector<int> child;
    QVector<bool> numeric;
};

RelateColumns relateColumns(const ChildShape &child, ado::Recordset &parent, ado::Recordset &childSet)
{
    RelateColumns cols;
    for (const Relation &r : child.relations) {
        const int p = parent.Fields().indexOf(r.parentField);
        if (p < 0)
            throw shapeFailure(QStringLiteral("RELATE names \"%1\", which is not a field of the parent level").arg(r.parentField));
        const int c = childSet.Fields().indexOf(r.childField);
        if (c < 0)
            throw shapeFailure(QStringLiteral("RELATE names \"%1\", which is not a field of the child level \"%2\"")
                                   .arg(r.childField, child.name));
        cols.parent << p;
        cols.child << c;
        cols.numeric << (ado::IsNumericType(parent.Fields().Item(p).Type())
                         || ado::IsNumericType(childSet.Fields().Item(c).Type()));
    }
    return cols;
}

bool rowKey(const ado::Recordset &set, qint64 id, const QVector<int> &columns, const QVector<bool> &numeric, QString &key)
{
    key.clear();
    QString part;
    for (int i = 0; i < columns.size(); ++i) {
        if (!keyOf(set.storedValue(id, columns[i]), numeric[i], part))
            return false;
        if (i > 0)
            key += QChar(0x1f);
        key += part;
    }
    return true;
}

// The child's rows grouped by relate key: the row ids of group g are
// ids[start[g] .. start[g + 1]).
struct ChildIndex {
    std::vector<qint64> ids;
    std::vector<qint64> start;
    // For each parent row id, its group, or -1.
    std::vector<int> parentGroup;
};

// Groups by key. Whole numbers, the common key, are hashed as numbers;
// every other key by its text. Where the child's keys of a single numeric
// column are all whole numbers spanning a range not much wider than their
// count (ids, the usual case), a key's group is found at its place in that
// range instead, without hashing. Groups are numbered in the order of the
// child's rows either way.
class KeyGroups {
public:
    // Groups the child's rows, in order: the group of each, or -1 where the
    // row relates to nothing.
    std::vector<int> groupChildren(const ado::Recordset &child, const std::vector<qint64> &ids,
                                   const RelateColumns &cols)
    {
        std::vector<int> groups(ids.size(), -1);
        if (cols.child.size() == 1 && cols.numeric[0] && groupDense(child, ids, cols.child[0], groups))
            return groups;
        for (size_t i = 0; i < ids.size(); ++i)
            groups[i] = groupOf(child, ids[i], cols, true);
        return groups;
    }
    // A parent row's group, or -1.
    int parentGroup(const ado::Recordset &parent, qint64 id, const RelateColumns &cols)
    {
        return groupOf(parent, id, cols, false);
    }
    int count() const { return m_count; }

private:
    static bool isWhole(const QVariant &v)
    {
        const int type = v.typeId();
        return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::UInt
            || type == QMetaType::ULongLong;
    }

    // The dense grouping, when the keys allow it; false leaves groups as
    // they were.
    bool groupDense(const ado::Recordset &child, const std::vector<qint64> &ids, int column, std::vector<int> &groups)
    {
        // The keys are read twice, for their range and then for their
        // groups: reading a stored whole number costs less than keeping a
        // million of them in between.
        bool any = false;
        qint64 low = 0;
        qint64 high = 0;
        for (const qint64 id : ids) {
            const QVariant v = child.storedValue(id, column);
            if (!v.isValid() || v.isNull())
                continue;
            if (!isWhole(v) || v.typeId() == QMetaType::ULongLong)
                return false;
            const qint64 key = v.toLongLong();
            low = any ? qMin(low, key) : key;
            high = any ? qMax(high, key) : key;
            any = true;
        }
        const quint64 span = quint64(high) - quint64(low);
        if (!any || span > 4 * quint64(ids.size()) + 1024)
            return false;
        m_low = low;
        m_slots.assign(size_t(span) + 1, -1);
        for (size_t i = 0; i < ids.size(); ++i) {
            const QVariant v = child.storedValue(ids[i], column);
            if (!v.isValid() || v.isNull())
                continue;
            int &slot = m_slots[size_t(quint64(v.toLongLong()) - quint64(low))];
            if (slot < 0)
                slot = m_count++;
            groups[i] = slot;
        }
        m_dense = true;
        return true;
    }

    int wholeGroup(qlonglong key, bool create)
    {
        if (!m_dense)
            return lookup(m_whole, key, create);
        const quint64 at = quint64(key) - quint64(m_low);
        return at < m_slots.size() ? m_slots[size_t(at)] : -1;
    }

    // The group of a row's key, made when new; -1 when the row relates to
    // nothing.
    int groupOf(const ado::Recordset &set, qint64 id, const RelateColumns &cols, bool create)
    {
        if (cols.child.size() == 1 && cols.numeric[0]) {
            const QVariant v = set.storedValue(id, create ? cols.child[0] : cols.parent[0]);
            if (!v.isValid() || v.isNull())
                return -1;
            if (isWhole(v))
                return wholeGroup(v.toLongLong(), create);
            if (!keyOf(v, true, m_key))
                return -1;
            bool whole = false;
            const qlonglong n = m_key.toLongLong(&whole);
            return whole ? wholeGroup(n, create) : lookup(m_text, m_key, create);
        }
        if (!rowKey(set, id, create ? cols.child : cols.parent, cols.numeric, m_key))
            return -1;
        return lookup(m_text, m_key, create);
    }

    template <typename Hash, typename Key>
    int lookup(Hash &hash, const Key &key, bool create)
    {
        const auto it = hash.constFind(key);
        if (it != hash.constEnd())
            return it.value();
        if (!create)
            return -1;
        hash.insert(key, m_count);
        return m_count++;
    }

    QHash<qlonglong, int> m_whole;
    QHash<QString, int> m_text;
    QString m_key;
    int m_count = 0;
    bool m_dense = false;
    qint64 m_low = 0;
    std::vector<int> m_slots;
};

std::shared_ptr<ChildIndex> relate(ado::Recordset &parent, ado::Recordset &childSet, const RelateColumns &cols)
{
    auto index = std::make_shared<ChildIndex>();
    KeyGroups groups;
    const std::vector<qint64> childIds = childSet.rowIds();
    const std::vector<int> childGroups = groups.groupChildren(childSet, childIds, cols);
    // Counting sort by group keeps each group's rows in the child's order.
    index->start.assign(size_t(groups.count()) + 1, 0);
    size_t related = 0;
    for (const int g : childGroups) {
        if (g >= 0) {
            ++index->start[size_t(g) + 1];
            ++related;
        }
    }
    for (size_t g = 1; g < index->start.size(); ++g)
        index->start[g] += index->start[g - 1];
    index->ids.resize(related);
    std::vector<qint64> fill(index->start.begin(), index->start.end() - 1);
    for (size_t i = 0; i < childIds.size(); ++i) {
        if (childGroups[i] >= 0)
            index->ids[size_t(fill[size_t(childGroups[i])]++)] = childIds[i];
    }

    for (qint64 id : parent.rowIds()) {
        if (index->parentGroup.size() <= size_t(id))
            index->parentGroup.resize(size_t(id) + 1, -1);
        index->parentGroup[size_t(id)] = groups.parentGroup(parent, id, cols);
    }
    return index;
}

// Chapter values by column, shared by every chapter field of one level.
using ChapterMakers = QHash<int, ado::Recordset::ChapterSource>;

ado::Recordset::ChapterSource dispatcher(std::shared_ptr<ChapterMakers> makers)
{
    return [makers](qint64 id, int column) -> ado::RecordsetPtr {
        const auto it = makers->constFind(column);
        return it == makers->constEnd() ? ado::RecordsetPtr() : it.value()(id, column);
    };
}

void buildFromData(const ShapeNode &node, ado::Recordset &target, ado::Connection &connection)
{
    target.Open(node.command, connection, ado::adOpenStatic, ado::adLockReadOnly);
    if (target.State() != ado::adStateOpen)
        throw shapeFailure(QStringLiteral("The statement \"%1\" returns no rows to shape.").arg(node.command));
    auto makers = std::make_shared<ChapterMakers>();
    for (const ChildShape &child : node.children) {
        auto childSet = std::make_shared<ado::Recordset>();
        buildFromData(*child.node, *childSet, connection);
        const RelateColumns cols = relateColumns(child, target, *childSet);
        std::shared_ptr<ChildIndex> index = relate(target, *childSet, cols);
        auto cache = std::make_shared<QHash<qint64, ado::RecordsetPtr>>();
        const int column = target.Fields().Count();
        makers->insert(column, [index, childSet, cache](qint64 id, int) {
            auto it = cache->constFind(id);
            if (it != cache->constEnd())
                return it.value();
            auto ids = std::make_shared<std::vector<qint64>>();
            const int g = size_t(id) < index->parentGroup.size() ? index->parentGroup[size_t(id)] : -1;
            if (g >= 0)
                ids->assign(index->ids.begin() + index->start[size_t(g)], index->ids.begin() + index->start[size_t(g) + 1]);
            ado::RecordsetPtr chapter = childSet->Subset(std::move(ids));
            cache->insert(id, chapter);
            return chapter;
        });
        target.appendChapter(child.name, dispatcher(makers));
    }
}

void checkFabricatedRelations(const ShapeNode &node, const ChildShape &child)
{
    auto declares = [](const ShapeNode &n, const QString &name) {
        for (const FieldDecl &f : n.fields) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    for (const Relation &r : child.relations) {
        if (!declares(node, r.parentField))
            throw shapeFailure(QStringLiteral("RELATE names \"%1\", which is not a field of the parent level").arg(r.parentField));
        if (!declares(*child.node, r.childField))
            throw shapeFailure(QStringLiteral("RELATE names \"%1\", which is not a field of the child level \"%2\"")
                                   .arg(r.childField, child.name));
    }
}

// A fabricated level: its declared fields and chapters, empty. A chapter
// belongs to its parent row, not to a key value: each row gets a set of its
// own when its chapter is first read, and records added to it are that
// row's children.
void buildFabricated(const ShapeNode &node, ado::Recordset &target)
{
    for (const ChildShape &child : node.children)
        checkFabricatedRelations(node, child);
    for (const ColumnSlot &slot : node.columns) {
        if (slot.isChapter) {
            target.Fields().Append(node.children[slot.index].name, ado::adChapter);
        } else {
            const FieldDecl &f = node.fields[slot.index];
            target.Fields().Append(f.name, ado::DataTypeEnum(f.type), f.size);
        }
    }
    target.Open();
    auto makers = std::make_shared<ChapterMakers>();
    for (int c = 0; c < node.columns.size(); ++c) {
        if (!node.columns[c].isChapter)
            continue;
        const std::shared_ptr<ShapeNode> childNode = node.children[node.columns[c].index].node;
        auto cache = std::make_shared<QHash<qint64, ado::RecordsetPtr>>();
        makers->insert(c, [childNode, cache](qint64 id, int) {
            auto it = cache->constFind(id);
            if (it != cache->constEnd())
                return it.value();
            auto chapter = std::make_shared<ado::Recordset>();
            buildFabricated(*childNode, *chapter);
            cache->insert(id, chapter);
            return chapter;
        });
    }
    if (!makers->isEmpty())
        target.setChapterSource(dispatcher(makers));
}

bool hasStatements(const ShapeNode &node)
{
    if (!node.fabricated())
        return true;
    for (const ChildShape &c : node.children) {
        if (hasStatements(*c.node))
            return true;
    }
    return false;
}

// The value of key in a connection string, and the string without the
// shape keys.
QString stringValue(const QString &connectionString, const QString &key)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*([^;]*)").arg(QRegularExpression::escape(key)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(connectionString).captured(1).trimmed();
}

QString withoutShapeKeys(const QString &connectionString)
{
    static const QRegularExpression re(QStringLiteral("(^|;)\\s*(Data Provider|Provider)\\s*=[^;]*;?"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString rest = connectionString;
    for (;;) {
        const QRegularExpressionMatch m = re.match(rest);
        if (!m.hasMatch())
            break;
        rest.replace(m.capturedStart(), m.capturedLength(), m.captured(1));
    }
    while (rest.startsWith(QLatin1Char(';')))
        rest.remove(0, 1);
    return rest;
}

class ShapeSession : public ado::Session {
public:
    void open(const QString &connectionString) override
    {
        m_dataProvider = stringValue(connectionString, QStringLiteral("Data Provider"));
        if (m_dataProvider.isEmpty())
            throw shapeFailure(QStringLiteral("The data shape provider needs a \"Data Provider\" in its connection string."));
        if (m_dataProvider.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
            auto data = std::make_shared<ado::Connection>();
            data->setConnectionTimeout(loginTimeout());
            data->Open(withoutShapeKeys(connectionString));
            m_data = std::move(data);
        }
        m_open = true;
    }
    void close() override
    {
        if (m_data && m_data->State() == ado::adStateOpen)
            m_data->Close();
        m_data.reset();
        m_open = false;
    }
    bool isOpen() const override { return m_open; }

    ado::ExecuteResult execute(const QString &sql, const QVector<QVariant> &parameters, ado::RowSink *sink,
                               ado::EscapeScan scan = ado::EscapeScan::Driver) override
    {
        return data().session().execute(sql, parameters, sink, scan);
    }
    void openSchema(ado::SchemaKind kind, const QVector<QVariant> &restrictions, ado::RowSink *sink) override
    {
        data().session().openSchema(kind, restrictions, sink);
    }
    void beginTrans() override { data().session().beginTrans(); }
    void commitTrans() override { data().session().commitTrans(); }
    void rollbackTrans() override { data().session().rollbackTrans(); }
    QVariant property(const QString &name) override
    {
        if (name.compare(QLatin1String("Data Provider"), Qt::CaseInsensitive) == 0)
            return m_dataProvider;
        if (name.compare(QLatin1String("Provider Name"), Qt::CaseInsensitive) == 0)
            return kProviderName;
        return m_data ? m_data->session().property(name) : QVariant();
    }

    bool openRecordset(ado::Recordset &target, const QString &source, ado::LockTypeEnum) override
    {
        if (!IsShapeCommand(source))
            return false;
        const std::shared_ptr<ShapeNode> node = ParseShape(source);
        if (hasStatements(*node)) {
            if (node->fabricated())
                throw shapeFailure(QStringLiteral("A fabricated level cannot hold a level with a statement."));
            buildFromData(*node, target, data());
        } else {
            buildFabricated(*node, target);
        }
        return true;
    }

private:
    ado::Connection &data()
    {
        if (!m_data)
            throw shapeFailure(QStringLiteral("The data shape connection has no data provider (\"Data Provider=none\"): "
                                              "it can only build SHAPE APPEND NEW ... commands."));
        return *m_data;
    }

    bool m_open = false;
    QString m_dataProvider;
    std::shared_ptr<ado::Connection> m_data;
};

} // namespace

void RegisterShapeProvider()
{
    ado::registerProviderSession(kProviderName, [] { return std::make_unique<ShapeSession>(); });
}

QString ShapeConnectionString(const QString &baseConnectionString, const QString &dataProvider)
{
    QString rest = withoutShapeKeys(baseConnectionString);
    return QStringLiteral("Provider=%1;Data Provider=%2;%3").arg(kProviderName, dataProvider, rest);
}

void BuildShape(const ShapeNode &node, ado::Recordset &target, ado::Connection *connection)
{
    if (!hasStatements(node)) {
        buildFabricated(node, target);
        return;
    }
    if (!connection)
        throw shapeFailure(QStringLiteral("A shape with statements needs a data connection."));
    buildFromData(node, target, *connection);
}

} // namespace shape
