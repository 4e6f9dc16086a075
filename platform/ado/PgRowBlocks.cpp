#include "platform/ado/PgRowBlocks.h"

#include "platform/ado/PgInputText.h"
#include "platform/ado/RowBatch.h"

#include <QStringDecoder>
#include <QStringList>
#include <QVarLengthArray>
#include <cstring>

namespace ado {

namespace {

// The name a column's parameter and element take in the statement: its
// place, which keeps the text short whatever the columns are called.
QString placeName(qsizetype column)
{
    return QStringLiteral("\"c%1\"").arg(column + 1);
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

// The characters a column's texts may be split at, or stand for NULL:
// control characters, which ordinary texts rarely hold, the most common
// ones (tab, line feed, carriage return) last.
constexpr char kMarks[] = "\x1f\x1e\x1d\x1c\x1b\x1a\x19\x18\x17\x16\x15\x14\x13\x12\x11\x10\x0f\x0e\x0c\x0b\x08"
                          "\x07\x06\x05\x04\x03\x02\x01\x7f\x09\x0a\x0d";
constexpr int kMarkCount = int(sizeof kMarks) - 1;

// A cell whose text may hold any character (the others are numbers, dates
// and hexadecimal bytes).
bool freeText(RowBatch::CellType type)
{
    return type == RowBatch::CellType::Text || type == RowBatch::CellType::Decimal;
}

// Appends a column's element: the separator, then the value's text, or
// the null string for NULL. False when the text holds the separator or is
// the null string.
bool appendElement(const RowBatch::Cell &cell, char separator, char null, QByteArray &out)
{
    out += separator;
    const RowBatch::CellType type = cell.type();
    if (type == RowBatch::CellType::Null) {
        out += null;
        return true;
    }
    if (!freeText(type)) {
        appendPgInputText(cell, out);
        return true;
    }
    const QByteArrayView text = cell.payload();
    out.append(text.data(), text.size());
    return !(text.size() == 1 && text[0] == null)
        && (text.isEmpty() || std::memchr(text.data(), separator, size_t(text.size())) == nullptr);
}

// Chooses a separator no text of column c holds and a null string none of
// them is; false when there is none.
bool chooseMarks(const RowBatch &rows, int c, const int *places, int count, char &separator, char &null)
{
    bool held[256] = {};
    bool whole[256] = {};
    QVarLengthArray<RowBatch::Cell, 32> cells(rows.columnCount());
    for (int i = 0; i < count; ++i) {
        rows.rowCells(places[i], cells.data());
        if (!freeText(cells[c].type()))
            continue;
        const QByteArrayView text = cells[c].payload();
        for (const char ch : text)
            held[static_cast<unsigned char>(ch)] = true;
        if (text.size() == 1)
            whole[static_cast<unsigned char>(text[0])] = true;
    }
    separator = null = 0;
    for (int k = 0; k < kMarkCount && separator == 0; ++k) {
        if (!held[static_cast<unsigned char>(kMarks[k])])
            separator = kMarks[k];
    }
    for (int k = 0; k < kMarkCount && null == 0; ++k) {
        if (kMarks[k] != separator && !whole[static_cast<unsigned char>(kMarks[k])])
            null = kMarks[k];
    }
    return separator != 0 && null != 0;
}

// How the block statement reads column c of type from its parameter.
QString castElement(const PgColumnType &type, qsizetype c)
{
    // Cast from text without the column's modifier, which reads the text
    // with the type's input function; the INSERT's assignment applies the
    // modifier and a domain's checks as it does to any value (a cast to
    // varchar(n) would cut a longer text short instead of refusing it).
    return QStringLiteral("CAST(u.%1 AS %2)").arg(placeName(c), type.base);
}

} // namespace

QString pgColumnTypesQuery()
{
    // Everything named from pg_catalog, whatever the session's search path
    // holds; the table and its columns are read as the INSERT reads them.
    return QStringLiteral(
        "SELECT pg_catalog.format_type(a.atttypid, a.atttypmod), "
        "(WITH RECURSIVE base(oid, depth) AS (SELECT a.atttypid, 0 UNION ALL SELECT t.typbasetype, base.depth + 1 "
        "FROM pg_catalog.pg_type t JOIN base ON t.oid = base.oid WHERE t.typtype = 'd') "
        "SELECT pg_catalog.format_type(base.oid, -1) FROM base ORDER BY base.depth DESC LIMIT 1), "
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
        if (row.size() < 3 || row[0].isNull() || row[0].toString().isEmpty() || row[1].toString().isEmpty())
            return std::nullopt;
        types.append({row[0].toString(), row[1].toString(), row[2].toBool()});
    }
    return types;
}

namespace {

// The block's rows as the statement's FROM reads them: the parameters of
// the columns at places, split into arrays once, laid side by side as u,
// each column named by its place, with each row's place in "row" (functions
// in a select list run in lockstep: the k-th element of every array with
// subscript k). The first two rows are the parameters' marks, left out by
// the statement's WHERE. Set-returning functions in the select list hand on
// their rows as they make them; in FROM they would be stored first.
QString blockSource(const QVector<qsizetype> &columns, PgMarkers markers)
{
    QStringList parameters;
    QStringList places;
    QStringList arrays;
    QStringList elements;
    for (const qsizetype c : columns) {
        const QString place = placeName(c);
        parameters << (markers == PgMarkers::Numbered
                           ? QStringLiteral("CAST($%1 AS pg_catalog.text)").arg(parameters.size() + 1)
                           : QStringLiteral("CAST(? AS pg_catalog.text)"));
        places << place;
        // The parameter's first character is its separator, the second its
        // null string: split, it begins with an empty text and a NULL.
        arrays << QStringLiteral("pg_catalog.string_to_array(p.%1, pg_catalog.left(p.%1, 1), "
                                 "pg_catalog.substr(p.%1, 2, 1)) AS %1")
                      .arg(place);
        elements << QStringLiteral("pg_catalog.unnest(s.%1) AS %1").arg(place);
    }
    // OFFSET 0 keeps the arrays made once, not once for each use.
    return QStringLiteral("(SELECT %1, pg_catalog.generate_subscripts(s.%2, 1) AS \"row\" FROM (SELECT %3 FROM "
                          "(SELECT %4) AS p(%5) OFFSET 0) AS s) AS u")
        .arg(elements.join(QStringLiteral(", ")), places.first(), arrays.join(QStringLiteral(", ")),
             parameters.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
}

const QString kBlockRows = QStringLiteral("u.\"row\" > 2");

} // namespace

QString pgBlockInsert(const RowTarget &target, const QVector<PgColumnType> &types, const QBitArray &leftOut,
                      PgMarkers markers)
{
    QStringList names;
    QStringList casts;
    QVector<qsizetype> columns;
    for (qsizetype c = 0; c < types.size(); ++c) {
        if (c < leftOut.size() && leftOut.testBit(int(c)))
            continue;
        names << target.columns[c];
        casts << castElement(types[c], c);
        columns << c;
    }
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target.table);
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5")
        .arg(target.table, names.join(QStringLiteral(", ")), casts.join(QStringLiteral(", ")), blockSource(columns, markers),
             kBlockRows);
}

QString pgBlockUpdate(const RowTarget &target, const QVector<PgColumnType> &types, int sets, int keys, int checks)
{
    QStringList assignments;
    QStringList conditions(kBlockRows);
    QVector<qsizetype> columns;
    for (int c = 0; c < sets + keys + checks; ++c) {
        columns << c;
        const QString value = castElement(types[c], c);
        const QString column = target.table + QLatin1Char('.') + target.columns[c];
        if (c < sets)
            assignments << target.columns[c] + QStringLiteral(" = ") + value;
        else if (c < sets + keys)
            conditions << column + QStringLiteral(" = ") + value;
        else
            conditions << column + QStringLiteral(" IS NOT DISTINCT FROM ") + value;
    }
    return QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %4 RETURNING u.\"row\" - 2")
        .arg(target.table, assignments.join(QStringLiteral(", ")), blockSource(columns, PgMarkers::Driver),
             conditions.join(QStringLiteral(" AND ")));
}

bool pgBlockTexts(const RowBatch &rows, const int *places, int count, QVector<QByteArray> &bytes,
                  QVector<QString> *texts)
{
    const int columns = rows.columnCount();
    bytes.resize(columns);
    QVarLengthArray<char, 32> separators(columns);
    QVarLengthArray<char, 32> nulls(columns);
    QVarLengthArray<bool, 32> clash(columns);
    for (int c = 0; c < columns; ++c) {
        separators[c] = kMarks[0];
        nulls[c] = kMarks[1];
        clash[c] = false;
        bytes[c].resize(0);
        bytes[c] += separators[c];
        bytes[c] += nulls[c];
    }
    // Row by row, as the cells are stored; a column whose texts clash with
    // its marks is written again with marks chosen for it.
    QVarLengthArray<RowBatch::Cell, 32> cells(columns);
    for (int i = 0; i < count; ++i) {
        rows.rowCells(places[i], cells.data());
        for (int c = 0; c < columns; ++c) {
            if (!appendElement(cells[c], separators[c], nulls[c], bytes[c]))
                clash[c] = true;
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (!clash[c])
            continue;
        if (!chooseMarks(rows, c, places, count, separators[c], nulls[c]))
            return false;
        bytes[c].resize(0);
        bytes[c] += separators[c];
        bytes[c] += nulls[c];
        for (int i = 0; i < count; ++i) {
            rows.rowCells(places[i], cells.data());
            appendElement(cells[c], separators[c], nulls[c], bytes[c]);
        }
    }
    if (!texts)
        return true;
    texts->resize(columns);
    for (int c = 0; c < columns; ++c) {
        QString &text = (*texts)[c];
        text.resize(bytes[c].size()); // no more UTF-16 units than UTF-8 bytes
        QStringDecoder utf8(QStringDecoder::Utf8);
        text.resize(utf8.appendToBuffer(text.data(), bytes[c]) - text.constData());
    }
    return true;
}

QString pgValueReading(const QVector<PgColumnType> &types, qsizetype column)
{
    // Read as a record's field of the declared type, the value goes through
    // the type's input function with the column's modifier and a domain's
    // checks, as the INSERT's assignment would judge it; a json column's
    // field is declared text, so that the text is read as JSON and not
    // taken as a JSON string.
    const PgColumnType &type = types[column];
    const QString place = placeName(column);
    if (type.json)
        return QStringLiteral("SELECT CAST(r.%1 AS %2) FROM pg_catalog.json_to_recordset(?) AS r(%1 pg_catalog.text)")
            .arg(place, type.type);
    return QStringLiteral("SELECT r.%1 FROM pg_catalog.json_to_recordset(?) AS r(%1 %2)").arg(place, type.type);
}

QString pgValueJson(const RowBatch &rows, int row, int column)
{
    QVarLengthArray<RowBatch::Cell, 32> cells(rows.columnCount());
    rows.rowCells(row, cells.data());
    QByteArray text;
    appendPgInputText(cells[column], text);
    QByteArray json("[{\"c");
    json += QByteArray::number(column + 1);
    json += "\":\"";
    appendJsonEscaped(text, json);
    json += "\"}]";
    return QString::fromUtf8(json);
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
        if (freeText(cells[c].type()) && cells[c].payload().contains('\0'))
            return QStringLiteral("Column %1 holds a NUL character, which PostgreSQL cannot store in text; the row "
                                  "was not stored.")
                .arg(c + 1);
    }
    return {};
}

} // namespace ado
