#include "viewers/modDataShapeBuilders.h"

#include "sql_text/clsDStreamBuffer.h"
#include "sql_text/modDataShape.h"
#include "sql_text/modSQLMaipulationFieldTypes.h"
#include "platform/runtime/Strings.h"

#include <QRegularExpression>

namespace modDataShape {

QMap<QString, QString> gShapeLevels;

namespace {

// How deep MakeShapeAppend is: 1 while the first statement is handled.
int gAppendDepth = 0;

// Raises the depth for one call and lowers it on every way out, an error
// included, so that the next build starts at level 1 again.
class DepthGuard {
public:
    DepthGuard() { ++gAppendDepth; }
    ~DepthGuard() { --gAppendDepth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

JoinAsker &askerSlot()
{
    static JoinAsker asker;
    return asker;
}

// A field name as a shape command reads it: a name that is not a plain
// word goes in brackets.
QString shapeName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch() ? name : QLatin1Char('[') + name + QLatin1Char(']');
}

QString fieldList(const QString &statement, int depth)
{
    if (IsAlteringSQL(statement))
        return QStringLiteral("Critical Error");
    const ado::RecordsetPtr probe = OpenRecordset(QStringLiteral("SELECT TEMP.* From (") + statement
                                                  + QStringLiteral(") TEMP WHERE 1=0"));
    if (!probe)
        return QStringLiteral("SQL ERROR");
    QString list;
    for (int i = 0; i < probe->Fields().Count(); ++i) {
        ado::Field &f = probe->Fields().Item(i);
        if (i > 0)
            list += QString(depth - 1, QLatin1Char('\t')) + QStringLiteral(", ");
        QString size;
        if (modSQLMaipulation::FieldTypeHasSize(f.Type())) {
            size = modSQLMaipulation::FieldTypeHasScale(f.Type())
                       ? QStringLiteral("(%1,%2)").arg(f.Precision()).arg(f.NumericScale())
                       : QStringLiteral("(%1)").arg(f.DefinedSize());
        }
        list += QStringLiteral("New ad") + modSQLMaipulation::GetFieldTypeName(f.Type(), false) + size
                + QStringLiteral(" as ") + shapeName(f.Name()) + rt::vbCrLf;
    }
    return list;
}

QString statementAt(const QStringList &statements, int i)
{
    return statements.value(i);
}

} // namespace

void setJoinAsker(JoinAsker asker)
{
    askerSlot() = std::move(asker);
}

bool AskJoin(const QString &parent, const QString &parentName, const QString &child, const QString &childName,
             JoinChoice &choice)
{
    if (!askerSlot())
        return false;
    return askerSlot()(parent, parentName, child, childName, choice);
}

QString ShapePlaceholder(int level)
{
    return QStringLiteral("`~DS%1~`").arg(level);
}

QString GetShapeLevelName(long Level)
{
    switch (Level) {
    case 1:
        return QStringLiteral("MotherShp");
    case 2:
        return QStringLiteral("ChildShp");
    default:
        return QStringLiteral("Great").repeated(qMax<long>(0, Level - 3)) + QStringLiteral("GrandChildShp");
    }
}

QStringList SplitFirstStatement(const QString &strSQL)
{
    QString work = clsDStreamBuffer::CleanDuplicates(strSQL, rt::vbCrLf + rt::vbCrLf);
    work.replace(rt::vbCrLf + QLatin1Char(' ') + rt::vbCrLf, rt::vbCrLf + rt::vbCrLf);
    const qsizetype p = work.indexOf(rt::vbCrLf + rt::vbCrLf);
    if (p < 0)
        return {strSQL, QString()};
    // The cut falls inside the blank line: the first part keeps its
    // carriage return, the rest starts at its second line break.
    return {strSQL.left(p + 1), strSQL.mid(p + 2)};
}

QString MakeShapeAppend(const QString &strSQL)
{
    DepthGuard guard;
    const int d = gAppendDepth;
    const QStringList parts = SplitFirstStatement(strSQL);
    const QString list = fieldList(parts[0], d);
    const QString name = GetShapeLevelName(d);
    gShapeLevels.insert(QStringLiteral("K%1").arg(d - 1), name);
    const QString &rest = parts[1];
    if (d == 1)
        return QStringLiteral("SHAPE APPEND  ") + list + QStringLiteral(", ") + MakeShapeAppend(rest);
    const QString indent(d - 2, QLatin1Char('\t'));
    const QString deeper = rest.trimmed().isEmpty() ? QString() : QStringLiteral(", ") + MakeShapeAppend(rest);
    return indent + QStringLiteral("((SHAPE APPEND  ") + list + deeper + QStringLiteral(") RELATE  ")
           + ShapePlaceholder(d - 1) + QStringLiteral(" TO ") + ShapePlaceholder(d) + QStringLiteral(" ) as ") + name;
}

// Each statement nests under its predecessor: statement i's chapter holds
// the rows of statement i + 1 related to it.
QString MakeShapeSQL(const QString &strSQL)
{
    if (strSQL.isEmpty())
        return {};
    int last = -1;
    const QStringList statements = SplitStatements(strSQL, last);
    if (last < 0)
        return {};
    if (last == 0)
        return strSQL;
    QVector<JoinChoice> choices(last);
    for (int i = 1; i <= last; ++i) {
        if (!AskJoin(statementAt(statements, i - 1), GetShapeLevelName(i), statementAt(statements, i),
                     GetShapeLevelName(i + 1), choices[i - 1]))
            return {};
    }
    QString child = QLatin1Char('{') + statementAt(statements, last) + QLatin1Char('}');
    for (int i = last - 1; i >= 1; --i) {
        child = QStringLiteral("(SHAPE {") + statementAt(statements, i) + QStringLiteral("} APPEND (") + child
                + QStringLiteral(" RELATE ") + shapeName(choices[i].parentField) + QStringLiteral(" TO ")
                + shapeName(choices[i].childField) + QStringLiteral("))");
    }
    return QStringLiteral("SHAPE {") + statementAt(statements, 0) + QStringLiteral("} APPEND (") + child
           + QStringLiteral(" RELATE ") + shapeName(choices[0].parentField) + QStringLiteral(" TO ")
           + shapeName(choices[0].childField) + QLatin1Char(')');
}

QString MakeMountShapeSQL(const QString &strSQL)
{
    if (strSQL.isEmpty())
        return {};
    int last = -1;
    const QStringList statements = SplitStatements(strSQL, last);
    gShapeLevels.clear();
    if (last < 0)
        return {};
    if (last == 0)
        return strSQL;
    QString command = MakeShapeAppend(strSQL);
    for (int i = 0; i < last; ++i) {
        JoinChoice choice;
        if (!AskJoin(statementAt(statements, i), gShapeLevels.value(QStringLiteral("K%1").arg(i)),
                     statementAt(statements, i + 1), gShapeLevels.value(QStringLiteral("K%1").arg(i + 1)), choice))
            return {};
        command.replace(ShapePlaceholder(i + 1), shapeName(choice.parentField));
        if (i == last - 1)
            command.replace(ShapePlaceholder(i + 2), shapeName(choice.childField));
    }
    return command;
}

} // namespace modDataShape
