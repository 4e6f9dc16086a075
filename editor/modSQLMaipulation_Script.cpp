// The CREATE TABLE script of a table.
#include "editor/modSQLMaipulation.h"
#include "editor/modSQLMaipulationFieldTypes.h"
#include "editor/modSQLMaipulation_Analysis.h"

#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "shell/modMain.h"

namespace modSQLMaipulation {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString columnLine(ado::Field &field)
{
    const QString name = field.Name();
    QString line = QLatin1Char('\t') + (name.contains(QLatin1Char(' ')) ? QLatin1Char('[') + name + QLatin1Char(']') : name);
    line += QLatin1Char(' ') + GetFieldTypeName(field.Type(), false);
    if (FieldTypeHasSize(field.Type())) {
        if (FieldTypeHasScale(field.Type()))
            line += QStringLiteral("(%1,%2)").arg(field.Precision()).arg(field.NumericScale());
        else
            line += QStringLiteral("(%1)").arg(field.DefinedSize());
    }
    return line + QLatin1Char(',') + kCrLf;
}

} // namespace

QString ScriptCreateTable(const QString &strTable)
{
    const QString quoted = QuoteName(strTable);
    try {
        if (!modMain::gConn)
            throw rt::Error(3709, QStringLiteral("The connection is not open."), QStringLiteral("ScriptCreateTable"));
        ado::RecordsetPtr probe =
            modMain::gConn->Execute(QStringLiteral("SELECT * FROM ") + quoted + QStringLiteral(" WHERE 1=0"));
        QString script = QStringLiteral("CREATE TABLE ") + quoted + QStringLiteral(" (") + kCrLf;
        for (ado::Field &field : probe->Fields())
            script += columnLine(field);
        script.chop(3);
        return script + QLatin1Char(')');
    } catch (const rt::Error &e) {
        // A name the database reads otherwise than it is written (blanks,
        // capitals) fails here: the script says so rather than staying empty.
        const QString reason = e.Description().simplified();
        return QStringLiteral("-- CREATE TABLE ") + quoted + QStringLiteral(": the columns could not be read (") +
               reason + QStringLiteral(")");
    }
}

QString ScriptCreateTables(const QStringList &tables)
{
    QString text;
    for (const QString &table : tables)
        text += kCrLf + kCrLf + ScriptCreateTable(table);
    return text;
}

} // namespace modSQLMaipulation
