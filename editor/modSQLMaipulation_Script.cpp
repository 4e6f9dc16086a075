// The CREATE TABLE script of a table, and the program code of an INSERT into it.
#include "sql_text/modSQLMaipulation.h"
#include "sql_text/modSQLMaipulationFieldTypes.h"
#include "editor/modSQLMaipulation_Script.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Field.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Strings.h"
#include "session_state/modMain.h"

#include <optional>

namespace modSQLMaipulation {

namespace {

// A column as the catalogue of field types names it, for the databases
// whose own catalogue the program does not read.
QString columnLine(ado::Field &field)
{
    QString line = QLatin1Char('\t') + QuoteName(field.Name());
    line += QLatin1Char(' ') + GetFieldTypeName(field.Type(), false);
    if (FieldTypeHasSize(field.Type())) {
        if (FieldTypeHasScale(field.Type()))
            line += QStringLiteral("(%1,%2)").arg(field.Precision()).arg(field.NumericScale());
        else
            line += QStringLiteral("(%1)").arg(field.DefinedSize());
    }
    return line + QLatin1Char(',') + rt::vbCrLf;
}

// The table's columns with their types as the database itself declares
// them, where the program can ask it: SQLite's table information and
// PostgreSQL's formatted types, so that the script runs back on the
// database it came from. Nothing for other databases.
std::optional<QList<std::pair<QString, QString>>> declaredColumns(ado::Connection &conn, const QString &table)
{
    QString sql;
    QVariant name;
    const QString dbms = conn.session().property(QStringLiteral("DBMS Name")).toString();
    if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        sql = QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
        name = table;
    } else if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        // The object as the probe names it: on the search path, or in the
        // schema its text names.
        sql = QStringLiteral("SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) "
                             "FROM pg_catalog.pg_attribute a "
                             "WHERE a.attrelid = pg_catalog.to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped "
                             "ORDER BY a.attnum");
        name = QuoteObject(table, conn);
    } else {
        return std::nullopt;
    }
    QList<std::pair<QString, QString>> columns;
    for (ado::RecordsetPtr rs = conn.Execute(sql, {name}, nullptr, ado::adExecuteNoScan); !rs->Eof(); rs->MoveNext())
        columns.append({rs->Fields()[0].Value().toString(), rs->Fields()[1].Value().toString()});
    return columns;
}

} // namespace

QString ScriptCreateTable(const QString &strTable)
{
    const QString quoted = QuoteObject(strTable);
    try {
        if (!modMain::gConn)
            throw rt::Error(3709, QStringLiteral("The connection is not open."), QStringLiteral("ScriptCreateTable"));
        ado::RecordsetPtr probe =
            modMain::gConn->Execute(QStringLiteral("SELECT * FROM ") + quoted + QStringLiteral(" WHERE 1=0"), nullptr,
                                    ado::adExecuteNoScan);
        QString lines;
        if (const auto declared = declaredColumns(*modMain::gConn, strTable)) {
            for (const auto &[name, type] : *declared)
                lines += QLatin1Char('\t') + QuoteName(name) + (type.isEmpty() ? QString() : QLatin1Char(' ') + type) +
                         QLatin1Char(',') + rt::vbCrLf;
        } else {
            for (ado::Field &field : probe->Fields())
                lines += columnLine(field);
        }
        // The last line's "," goes; a table without columns keeps its
        // parentheses whole.
        if (!lines.isEmpty())
            lines.chop(3);
        return QStringLiteral("CREATE TABLE ") + quoted + QStringLiteral(" (") + rt::vbCrLf + lines + QLatin1Char(')');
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
        text += rt::vbCrLf + rt::vbCrLf + ScriptCreateTable(table);
    return text;
}

QString InsertScript(const QString &t, const QStringList &fields)
{
    static const QString head = QStringLiteral("strSQL = \"INSERT INTO ");
    static const QString lineEnd = QStringLiteral("\" _");
    static const QString openFields = QStringLiteral("& \"(");
    static const QString separator = QStringLiteral("& \", ");
    static const QString closeFields = QStringLiteral("& \")\" _");
    static const QString openValues = QStringLiteral("& \"VALUES(");
    static const QString closeValues = QStringLiteral("& \")\"");
    static const QString beforeValue = QStringLiteral("'\" & txt");
    static const QString afterValue = QStringLiteral(".text & \"'\" _");
    QString names;
    QString values;
    for (const QString &n : fields) {
        names += (names.isEmpty() ? QString() : separator) + n + lineEnd + rt::vbCrLf;
        values += (values.isEmpty() ? QString() : separator) + beforeValue + n + afterValue + rt::vbCrLf;
    }
    return head + t + lineEnd + rt::vbCrLf + openFields + names + closeFields + rt::vbCrLf + openValues + values +
           closeValues;
}

} // namespace modSQLMaipulation
