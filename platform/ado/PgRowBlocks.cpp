#include "platform/ado/PgRowBlocks.h"

#include "platform/ado/PgInputText.h"
#include "platform/ado/RowBatch.h"

#include <QStringList>
#include <QVarLengthArray>
#include <charconv>

namespace ado {

namespace {

// The key of a record's column: its place, which keeps the text short
// whatever the columns are called.
QString recordKey(qsizetype column)
{
    return QString::number(column + 1);
}

// Appends text as the inside of a JSON string.
void appendJsonEscaped(QByteArrayView text, QByteArray &out)
{
    static const char hex[] = "0123456789abcdef";
    const char *run = text.data();
    const char *const end = run + text.size();
    for (const char *p = run; p < end; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch >= 0x20 && ch != '"' && ch != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[ch >> 4];
            out += hex[ch & 0xF];
        }
    }
    out.append(run, end - run);
}

// How the records read column c of type: the expression the INSERT
// selects and the record's declaration of its field.
void readColumn(const PgColumnType &type, qsizetype c, QStringList &selected, QStringList &declared)
{
    const QString field = QStringLiteral("r.\"%1\"").arg(recordKey(c));
    // A json column would take the value as a JSON string; read as text,
    // it goes through the type's input function like the rest.
    if (type.json) {
        selected << QStringLiteral("CAST(%1 AS %2)").arg(field, type.type);
        declared << QStringLiteral("\"%1\" pg_catalog.text").arg(recordKey(c));
    } else {
        selected << field;
        declared << QStringLiteral("\"%1\" %2").arg(recordKey(c), type.type);
    }
}

} // namespace

QString pgColumnTypesQuery()
{
    // Everything named from pg_catalog, whatever the session's search path
    // holds; the table and its columns are read as the INSERT reads them.
    return QStringLiteral(
        "SELECT pg_catalog.format_type(a.atttypid, a.atttypmod), "
        "EXISTS (WITH RECURSIVE base(oid) AS (SELECT a.atttypid UNION ALL SELECT t.typbasetype "
        "FROM pg_catalog.pg_type t JOIN base ON t.oid = base.oid WHERE t.typtype = 'd') "
        "SELECT 1 FROM base WHERE base.oid IN ('pg_catalog.json'::pg_catalog.regtype, "
        "'pg_catalog.jsonb'::pg_catalog.regtype)) "
        "FROM pg_catalog.json_array_elements_text(?::pg_catalog.json) WITH ORDINALITY AS c(name, n) "
        "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = pg_catalog.to_regclass(?) "
        "AND a.attname = (pg_catalog.parse_ident(c.name))[1] AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY c.n");
}

QVector<QVariant> pgColumnTypesParameters(const RowTarget &target)
{
    QByteArray names("[");
    for (qsizetype c = 0; c < target.columns.size(); ++c) {
        if (c > 0)
            names += ',';
        names += '"';
        appendJsonEscaped(target.columns[c].toUtf8(), names);
        names += '"';
    }
    names += ']';
    return {QString::fromUtf8(names), target.table};
}

std::optional<QVector<PgColumnType>> readPgColumnTypes(const QVector<QVector<QVariant>> &rows, qsizetype columns)
{
    if (rows.size() != columns)
        return std::nullopt;
    QVector<PgColumnType> types;
    for (const QVector<QVariant> &row : rows) {
        if (row.size() < 2 || row[0].isNull() || row[0].toString().isEmpty())
            return std::nullopt;
        types.append({row[0].toString(), row[1].toBool()});
    }
    return types;
}

QString pgBlockInsert(const RowTarget &target, const QVector<PgColumnType> &types, const QBitArray &leftOut)
{
    QStringList names;
    QStringList selected;
    QStringList declared;
    for (qsizetype c = 0; c < types.size(); ++c) {
        if (c < leftOut.size() && leftOut.testBit(int(c)))
            continue;
        names << target.columns[c];
        readColumn(types[c], c, selected, declared);
    }
    // With every column left out, each record is a row of defaults.
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO %1 SELECT FROM pg_catalog.json_array_elements(?)").arg(target.table);
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM pg_catalog.json_to_recordset(?) AS r(%4)")
        .arg(target.table, names.join(QStringLiteral(", ")), selected.join(QStringLiteral(", ")),
             declared.join(QStringLiteral(", ")));
}

QString pgValueReading(const QVector<PgColumnType> &types, qsizetype column)
{
    QStringList selected;
    QStringList declared;
    readColumn(types[column], column, selected, declared);
    return QStringLiteral("SELECT %1 FROM pg_catalog.json_to_recordset(?) AS r(%2)").arg(selected[0], declared[0]);
}

bool pgValueRefused(const QString &state)
{
    // A domain's check is the one constraint of a value by itself: a
    // table's constraints (also 23514) refuse the row, and the reading of
    // each value then finds none to blame.
    return state.startsWith(QLatin1String("22")) || state == QLatin1String("23514");
}

QString pgUnsendableRow(const RowBatch &rows, int row)
{
    QVarLengthArray<RowBatch::Cell, 32> cells(rows.columnCount());
    rows.rowCells(row, cells.data());
    for (int c = 0; c < rows.columnCount(); ++c) {
        const RowBatch::CellType type = cells[c].type();
        if ((type == RowBatch::CellType::Text || type == RowBatch::CellType::Decimal)
            && cells[c].payload().contains('\0'))
            return QStringLiteral("Column %1 holds a NUL character, which PostgreSQL cannot store in text; the row "
                                  "was not stored.")
                .arg(c + 1);
    }
    return {};
}

void appendPgJsonRow(const RowBatch &rows, int row, QByteArray &out)
{
    QVarLengthArray<RowBatch::Cell, 32> cells(rows.columnCount());
    rows.rowCells(row, cells.data());
    out += '{';
    bool first = true;
    for (int c = 0; c < rows.columnCount(); ++c) {
        const RowBatch::Cell &cell = cells[c];
        const RowBatch::CellType type = cell.type();
        if (type == RowBatch::CellType::Null)
            continue; // a key left out reads as NULL
        char place[16];
        const qsizetype placeLength = std::to_chars(place, place + sizeof place, c + 1).ptr - place;
        out += first ? "\"" : ",\"";
        first = false;
        out.append(place, placeLength);
        out += "\":\"";
        if (type == RowBatch::CellType::Text || type == RowBatch::CellType::Decimal) {
            // A text is its stored bytes, escaped from where they are.
            appendJsonEscaped(cell.payload(), out);
        } else if (type == RowBatch::CellType::Bytes) {
            QByteArray text;
            appendPgInputText(cell, text);
            appendJsonEscaped(text, out);
        } else {
            // Numbers, truth values, dates and times hold nothing JSON escapes.
            appendPgInputText(cell, out);
        }
        out += '"';
    }
    out += '}';
}

} // namespace ado
