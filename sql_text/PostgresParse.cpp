#include "sql_text/PostgresParse.h"

#include "sql_text/Utf8Text.h"

#include <pg_query.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace sqlgrammar {

namespace {

// Statements EXPLAIN takes.
bool explains(const QString &kind)
{
    static const QStringList kinds = {
        QStringLiteral("SelectStmt"),        QStringLiteral("InsertStmt"),  QStringLiteral("UpdateStmt"),
        QStringLiteral("DeleteStmt"),        QStringLiteral("MergeStmt"),   QStringLiteral("ExecuteStmt"),
        QStringLiteral("DeclareCursorStmt"), QStringLiteral("CreateTableAsStmt")};
    return kinds.contains(kind);
}

// Statements after which every name still means what it meant.
bool keepsNames(const QString &kind, const QJsonObject &statement)
{
    static const QStringList kinds = {
        QStringLiteral("InsertStmt"),  QStringLiteral("UpdateStmt"),       QStringLiteral("DeleteStmt"),
        QStringLiteral("MergeStmt"),   QStringLiteral("ExecuteStmt"),      QStringLiteral("VariableShowStmt"),
        QStringLiteral("ExplainStmt"), QStringLiteral("TransactionStmt")};
    if (kind == QLatin1String("SelectStmt"))
        return !statement.contains(QLatin1String("intoClause"));
    return kinds.contains(kind);
}

// True unless an EXPLAIN option says ANALYZE, which runs the statement.
bool explainRunsNothing(const QJsonObject &explain)
{
    for (const QJsonValue &option : explain.value(QLatin1String("options")).toArray()) {
        const QJsonObject element = option.toObject().value(QLatin1String("DefElem")).toObject();
        if (element.value(QLatin1String("defname")).toString() != QLatin1String("analyze"))
            continue;
        if (!element.contains(QLatin1String("arg")))
            return false;
        const QJsonObject arg = element.value(QLatin1String("arg")).toObject();
        // Zero and false values are left out of the tree.
        const QString word = arg.value(QLatin1String("String")).toObject().value(QLatin1String("sval")).toString();
        const bool off = arg.contains(QLatin1String("String"))
                             ? QStringList{"false", "off", "0", "no"}.contains(word.toLower())
                             : !arg.value(QLatin1String("Integer")).toObject().value(QLatin1String("ival")).toInt()
                                   && !arg.value(QLatin1String("Boolean")).toObject().value(QLatin1String("boolval"))
                                           .toBool();
        if (!off)
            return false;
    }
    return true;
}

QString svalOf(const QJsonValue &node)
{
    return node.toObject().value(QLatin1String("String")).toObject().value(QLatin1String("sval")).toString();
}

// Nodes where PostgreSQL resolves the types of an expression, and so may
// apply an implicit cast.
bool resolvesTypes(const QString &key)
{
    static const QStringList keys = {
        QStringLiteral("FuncCall"),    QStringLiteral("A_Expr"),       QStringLiteral("TypeCast"),
        QStringLiteral("SubLink"),     QStringLiteral("CaseExpr"),     QStringLiteral("CoalesceExpr"),
        QStringLiteral("MinMaxExpr"),  QStringLiteral("A_ArrayExpr"),  QStringLiteral("RowExpr"),
        QStringLiteral("valuesLists"), QStringLiteral("BooleanTest"),  QStringLiteral("A_Indirection"),
        QStringLiteral("usingClause"), QStringLiteral("XmlExpr"),      QStringLiteral("GroupingFunc")};
    return keys.contains(key);
}

// Walks a parse tree: a statement that changes rows, a row lock, an INTO,
// and every route by which it calls a function: the functions and
// operators it names and implies, attribute notation and casts.
struct TreeWalk {
    bool changes = false;
    bool resolves = false;
    QStringList functions;
    QStringList operators;
    QStringList attributes;
    QStringList types;

    void walk(const QJsonValue &value)
    {
        if (value.isArray()) {
            for (const QJsonValue &item : value.toArray())
                walk(item);
            return;
        }
        if (!value.isObject())
            return;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString &key = it.key();
            const QJsonObject node = it.value().toObject();
            if (key == QLatin1String("InsertStmt") || key == QLatin1String("UpdateStmt") ||
                key == QLatin1String("DeleteStmt") || key == QLatin1String("MergeStmt") ||
                key == QLatin1String("lockingClause") || key == QLatin1String("intoClause"))
                changes = true;
            else if (key == QLatin1String("FuncCall"))
                called(node.value(QLatin1String("funcname")).toArray(), functions);
            else if (key == QLatin1String("A_Expr"))
                applied(node);
            else if (key == QLatin1String("SubLink"))
                comparedWithSubquery(node);
            else if (key == QLatin1String("JoinExpr") &&
                     (node.value(QLatin1String("isNatural")).toBool() || node.contains(QLatin1String("usingClause"))))
                operators.append(QStringLiteral("="));
            else if (key == QLatin1String("CaseExpr") && node.contains(QLatin1String("arg")))
                operators.append(QStringLiteral("="));
            else if (key == QLatin1String("ColumnRef"))
                dotted(node.value(QLatin1String("fields")).toArray(), true);
            else if (key == QLatin1String("A_Indirection"))
                dotted(node.value(QLatin1String("indirection")).toArray(), false);
            else if (key == QLatin1String("typeName"))
                // pg_catalog's type may still be the target of a cast whose
                // function lies elsewhere.
                called(node.value(QLatin1String("names")).toArray(), types);
            else if (key == QLatin1String("op") && it.value().toString() != QLatin1String("SETOP_NONE"))
                resolves = true; // a set operation
            resolves = resolves || resolvesTypes(key);
            walk(it.value());
        }
    }

    // An operator runs a function too: one of another schema, or one the
    // search path may find outside pg_catalog, may write as well. BETWEEN
    // names no operator: it applies two comparisons.
    void applied(const QJsonObject &expr)
    {
        const QString kind = expr.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("AEXPR_BETWEEN") || kind == QLatin1String("AEXPR_BETWEEN_SYM"))
            operators << QStringLiteral(">=") << QStringLiteral("<=");
        else if (kind == QLatin1String("AEXPR_NOT_BETWEEN") || kind == QLatin1String("AEXPR_NOT_BETWEEN_SYM"))
            operators << QStringLiteral("<") << QStringLiteral(">");
        else
            called(expr.value(QLatin1String("name")).toArray(), operators);
    }

    // x op ANY/ALL (subquery) names its operator; IN (subquery) implies "=".
    void comparedWithSubquery(const QJsonObject &link)
    {
        const QString kind = link.value(QLatin1String("subLinkType")).toString();
        if (kind != QLatin1String("ANY_SUBLINK") && kind != QLatin1String("ALL_SUBLINK") &&
            kind != QLatin1String("ROWCOMPARE_SUBLINK"))
            return;
        const QJsonArray name = link.value(QLatin1String("operName")).toArray();
        if (name.isEmpty())
            operators.append(QStringLiteral("="));
        else
            called(name, operators);
    }

    // The name after the last dot of a.b or (x).b: a column, or a function
    // of one argument called in attribute notation.
    void dotted(const QJsonArray &fields, bool needsQualifier)
    {
        if (needsQualifier && fields.size() < 2)
            return;
        for (qsizetype i = needsQualifier ? fields.size() - 1 : 0; i < fields.size(); ++i) {
            const QString name = svalOf(fields.at(i));
            if (!name.isEmpty())
                attributes.append(name);
        }
    }

    // A function, operator or type by its name; one of another schema than
    // pg_catalog cannot be vouched for here.
    void called(const QJsonArray &name, QStringList &names)
    {
        QStringList parts;
        for (const QJsonValue &part : name)
            parts.append(svalOf(part));
        if (parts.size() == 2 && parts.first() == QLatin1String("pg_catalog"))
            parts.removeFirst();
        if (parts.size() == 1)
            names.append(parts.first());
        else
            changes = true; // another schema's: nothing can vouch for it here
    }
};

} // namespace

PostgresParse ParsePostgres(const QString &text)
{
    PostgresParse out;
    const Utf8Text utf8(text);
    const PgQueryParseResult result = pg_query_parse(utf8.bytes.constData());
    if (result.error) {
        out.error = QString::fromUtf8(result.error->message);
        pg_query_free_parse_result(result);
        return out;
    }
    const QJsonDocument tree =
        QJsonDocument::fromJson(QByteArray(result.parse_tree, qsizetype(std::strlen(result.parse_tree))));
    pg_query_free_parse_result(result);
    const QJsonArray statements = tree.object().value(QLatin1String("stmts")).toArray();
    out.statements = int(statements.size());
    out.readOnly = true;
    TreeWalk walk;
    for (const QJsonValue &each : statements) {
        const QJsonObject node = each.toObject().value(QLatin1String("stmt")).toObject();
        const QString kind = node.keys().value(0);
        const QJsonObject statement = node.value(kind).toObject();
        if (out.firstKind.isEmpty())
            out.firstKind = kind;
        const bool reads = kind == QLatin1String("SelectStmt") || kind == QLatin1String("VariableShowStmt") ||
                           (kind == QLatin1String("ExplainStmt") && explainRunsNothing(statement));
        out.readOnly = out.readOnly && reads;
        out.definesNames = out.definesNames || !keepsNames(kind, statement);
        walk.walk(node);
    }
    out.readOnly = out.readOnly && !walk.changes;
    out.functions = walk.functions;
    out.functions.removeDuplicates();
    out.operators = walk.operators;
    out.operators.removeDuplicates();
    out.attributes = walk.attributes;
    out.attributes.removeDuplicates();
    out.types = walk.types;
    out.types.removeDuplicates();
    out.resolvesTypes = walk.resolves;
    out.explainable = out.statements == 1 && explains(out.firstKind);
    return out;
}

} // namespace sqlgrammar
