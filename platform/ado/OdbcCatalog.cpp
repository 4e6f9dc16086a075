#include "platform/ado/OdbcCatalog.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/OdbcCatalogReader.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcParameters.h"
#include "platform/ado/OdbcResultReader.h"
#include "platform/ado/OdbcTypes.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/TableSink.h"

#include <QScopeGuard>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <memory>
#include <sqlext.h>
#include <type_traits>

namespace ado::odbc {

namespace {

using Row = QVector<QVariant>;

// Width of the text columns of a schema rowset, in characters.
constexpr qint64 NameSize = 128;

rt::Error notSupported()
{
    return providerError(ErrorNumber::NotSupported,
                         QStringLiteral("Object or provider is not capable of performing requested operation."));
}

// A catalogue function argument: a name, or null for "any".
class Arg {
public:
    Arg() = default;
    explicit Arg(const QString &text) : m_text(text), m_null(false) {}
    SQLWCHAR *ptr() const { return m_null ? nullptr : const_cast<SQLWCHAR *>(wide(m_text)); }
    SQLSMALLINT len() const { return m_null ? 0 : SQLSMALLINT(m_text.size()); }
    bool isNull() const { return m_null; }
    const QString &text() const { return m_text; }

private:
    QString m_text;
    bool m_null = true;
};

// The restriction at index as an argument; empty means any.
Arg restriction(const QVector<QVariant> &restrictions, int index)
{
    if (index >= restrictions.size() || restrictions[index].isNull() || restrictions[index].toString().isEmpty())
        return Arg();
    return Arg(restrictions[index].toString());
}

// A value of a listing as an argument; empty means any.
Arg argOf(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty() ? Arg() : Arg(v.toString());
}

using Cell = RowBatch::Cell;

// Calls each with the cells of every row of a catalogue result in turn; a
// cell past the result's columns (an older driver's shorter rows) reads as
// a null, as reading past a row's values does.
template<typename Each>
void forEachRow(const std::vector<RowBatch> &batches, int width, Each each)
{
    for (const RowBatch &batch : batches) {
        QVarLengthArray<Cell, 32> cells(qMax(width, batch.columnCount()));
        for (int row = 0; row < batch.rowCount(); ++row) {
            batch.rowCells(row, cells.data());
            each(cells.data());
        }
    }
}

qsizetype rowCountOf(const std::vector<RowBatch> &batches)
{
    qsizetype rows = 0;
    for (const RowBatch &batch : batches)
        rows += batch.rowCount();
    return rows;
}

// Calls fn with the statement, each name as a pointer and a length, and
// then the other arguments, as the catalogue functions take them.
template<typename Fn, typename Pairs, size_t... I, typename... Extra>
SQLRETURN callWithPairs(Fn fn, SQLHSTMT h, const Pairs &pairs, std::index_sequence<I...>, Extra... extra)
{
    return std::apply(fn, std::tuple_cat(std::make_tuple(h), std::make_tuple(pairs[I].first, pairs[I].second)...,
                                         std::make_tuple(extra...)));
}

class Catalog {
public:
    Catalog(SQLHDBC dbc)
        : m_dbc(dbc), m_narrowCalls(takesUtf8Narrow(dbc)), m_utf8Narrow(narrowTextIsDatabaseUtf8(dbc)), m_tablesReader(m_utf8Narrow),
          m_primaryKeysReader(m_utf8Narrow), m_columnsReader(m_utf8Narrow)
    {
        SQLWCHAR escape[8] = {};
        SQLSMALLINT length = 0;
        if (succeeded(SQLGetInfoW(dbc, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &length)))
            m_escape = fromWide(escape);
        SQLWCHAR dbms[64] = {};
        if (succeeded(SQLGetInfoW(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &length)))
            m_dbms = fromWide(dbms);
    }

    // A catalogue function called with names: in its narrow form, the names
    // in UTF-8, where only that reaches the driver whole, else in its wide
    // form.
    template<size_t N, typename Narrow, typename Wide, typename... Extra>
    SQLRETURN byNames(Narrow narrowFn, Wide wideFn, SQLHSTMT h, const std::array<const Arg *, N> &names,
                      Extra... extra) const
    {
        if (!m_narrowCalls) {
            std::array<std::pair<SQLWCHAR *, SQLSMALLINT>, N> pairs;
            for (size_t i = 0; i < N; ++i)
                pairs[i] = {names[i]->ptr(), names[i]->len()};
            return callWithPairs(wideFn, h, pairs, std::make_index_sequence<N>(), extra...);
        }
        std::array<QByteArray, N> bytes;
        std::array<std::pair<SQLCHAR *, SQLSMALLINT>, N> pairs;
        for (size_t i = 0; i < N; ++i) {
            bytes[i] = names[i]->text().toUtf8();
            pairs[i] = {names[i]->isNull() ? nullptr : reinterpret_cast<SQLCHAR *>(bytes[i].data()),
                        SQLSMALLINT(bytes[i].size())};
        }
        return callWithPairs(narrowFn, h, pairs, std::make_index_sequence<N>(), extra...);
    }

    bool isPostgres() const { return m_dbms.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive); }

    // A name as a search pattern that matches only itself.
    Arg pattern(const Arg &name) const
    {
        if (name.isNull() || m_escape.isEmpty())
            return name;
        QString text = name.text();
        text.replace(m_escape, m_escape + m_escape);
        text.replace(QLatin1String("_"), m_escape + QLatin1String("_"));
        text.replace(QLatin1String("%"), m_escape + QLatin1String("%"));
        return Arg(text);
    }

    // Runs one catalogue function and collects its rows. A listing that
    // calls the function once per table passes the function's reader, which
    // keeps its buffers bound from call to call.
    template<typename Sink = TableSink, typename Call>
    Sink run(Call call, ResultShape *shape = nullptr, CatalogResultReader *reader = nullptr) const
    {
        // One statement serves the calls of a listing in turn (a listing may
        // call once per table). It is kept only after a call that ended
        // cleanly: a failure may leave it set up for buffers that are gone.
        if (!m_statement)
            m_statement = std::make_unique<Statement>(m_dbc);
        auto drop = qScopeGuard([this] {
            if (m_bound)
                m_bound->forget();
            m_bound = nullptr;
            m_statement.reset();
        });
        const Statement &st = *m_statement;
        // Another function's buffers come off first: its result has other columns.
        if (m_bound && m_bound != reader) {
            m_bound->unbind();
            m_bound = nullptr;
        }
        execute(st, call);
        Sink sink;
        bool read = false;
        if constexpr (std::is_same_v<Sink, BatchListSink>) {
            if (reader) {
                // Counted as bound first, so that a read that throws leaves
                // it forgetting the statement along with the rest.
                m_bound = reader;
                read = reader->read(st.handle(), sink);
                if (!reader->isBound())
                    m_bound = nullptr;
                if (!read) {
                    // The general reader takes this result from its start.
                    st.check(SQLFreeStmt(st.handle(), SQL_CLOSE));
                    execute(st, call);
                }
            }
        }
        if (!read)
            readResult(SQL_NULL_HDBC, st.handle(), sink, shape);
        if (succeeded(SQLFreeStmt(st.handle(), SQL_CLOSE)))
            drop.dismiss();
        return sink;
    }

    // Runs a catalogue query of the program's own, its '?' markers bound to
    // the parameters, and collects its rows.
    template<typename Sink = TableSink>
    Sink query(const QString &sql, const QVector<QVariant> &parameters = {}) const
    {
        ParameterBuffers buffers;
        Sink sink = run<Sink>([&](SQLHSTMT h) {
            bindParameters(h, parameters, buffers);
            return execDirectText(m_dbc, h, sql);
        });
        // The statement is kept for the next call; the buffers go now.
        if (m_statement && !parameters.isEmpty())
            SQLFreeStmt(m_statement->handle(), SQL_RESET_PARAMS);
        return sink;
    }

    // The readers of the functions a listing calls once per table.
    CatalogResultReader &primaryKeysReader() const { return m_primaryKeysReader; }
    CatalogResultReader &columnsReader() const { return m_columnsReader; }

    TableSink tables(const Arg &catalog, const Arg &schema, const Arg &table, const Arg &type) const
    {
        return tablesCall(catalog, pattern(schema), pattern(table), type);
    }

    // SQLTables with its arguments as they are: the listings of every
    // catalog or schema name them by a wildcard that must not be escaped.
    TableSink tablesCall(const Arg &catalog, const Arg &schema, const Arg &table, const Arg &type) const
    {
        return run([&](SQLHSTMT h) {
            return byNames(SQLTables, SQLTablesW, h, std::array{&catalog, &schema, &table, &type});
        });
    }

    // The base tables a per-table catalogue function is called for.
    QVector<Row> baseTables(const Arg &catalog, const Arg &schemaName, const Arg &tableName) const
    {
        const Arg schema = pattern(schemaName), table = pattern(tableName), type(QStringLiteral("TABLE"));
        const BatchListSink t = run<BatchListSink>(
            [&](SQLHSTMT h) {
                return byNames(SQLTables, SQLTablesW, h, std::array{&catalog, &schema, &table, &type});
            },
            nullptr, &m_tablesReader);
        QVector<Row> list;
        list.reserve(rowCountOf(t.batches));
        forEachRow(t.batches, 3, [&](const Cell *s) { list.append({s[0].value(), s[1].value(), s[2].value()}); });
        return list;
    }

    // The tables a restriction names by table name. Asked for a table by
    // name alone, a driver may look on its search path only, while the
    // whole rowset covers every schema: so without a schema the name is
    // looked up in every schema first (tables of `type`; any type when it
    // is null). A name found nowhere is passed on as it stands.
    QVector<Row> tablesNamed(const QVector<QVariant> &r, int catalogAt, int schemaAt, int tableAt,
                             const Arg &type) const
    {
        const QVariant catalog = restriction(r, catalogAt).isNull() ? QVariant() : r[catalogAt];
        if (!restriction(r, schemaAt).isNull())
            return {{catalog, r[schemaAt], r[tableAt]}};
        // Every schema by its wildcard: a driver may read no schema as its search path.
        const TableSink t = tablesCall(restriction(r, catalogAt), Arg(QStringLiteral("%")),
                                       pattern(restriction(r, tableAt)), type);
        QVector<Row> list;
        for (const Row &row : t.table)
            list.append({row.value(0), row.value(1), row.value(2)});
        if (list.isEmpty())
            list.append({catalog, QVariant(), r[tableAt]});
        return list;
    }

    // Runs step for one table of a listing. A table dropped since it was
    // listed (another session at work) is passed over; any other failure
    // stands.
    template<typename Step>
    void forListedTable(const Row &table, Step step) const
    {
        try {
            step();
        } catch (const rt::Error &) {
            const TableSink again = tables(argOf(table[0]), argOf(table[1]), argOf(table[2]), Arg());
            if (!again.table.isEmpty())
                throw;
        }
    }

private:
    template<typename Call>
    static void execute(const Statement &st, Call call)
    {
        const SQLRETURN rc = call(st.handle());
        if (!succeeded(rc)) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            SQLWCHAR text[2];
            SQLGetDiagRecW(SQL_HANDLE_STMT, st.handle(), 1, state, &native, text, 2, &length);
            const QString s = fromWide(state, 5);
            if (s == QLatin1String("IM001") || s == QLatin1String("HYC00"))
                throw notSupported();
            st.check(rc);
        }
    }

    SQLHDBC m_dbc;
    QString m_escape;
    QString m_dbms;
    bool m_narrowCalls;
    bool m_utf8Narrow;
    mutable CatalogResultReader m_tablesReader;
    mutable CatalogResultReader m_primaryKeysReader;
    mutable CatalogResultReader m_columnsReader;
    // The reader whose buffers are bound to the statement, if any.
    mutable CatalogResultReader *m_bound = nullptr;
    mutable std::unique_ptr<Statement> m_statement;
};

struct OutColumn {
    const char *name;
    int type;
};

void describeOut(RowSink &sink, const QVector<OutColumn> &columns)
{
    QVector<ColumnInfo> infos;
    for (const OutColumn &c : columns) {
        ColumnInfo info;
        info.name = QLatin1String(c.name);
        describeColumn(info, SQL_WVARCHAR, NameSize, 0);
        info.type = c.type;
        switch (c.type) {
        case adInteger: info.definedSize = 4; info.precision = 10; break;
        case adSmallInt: info.definedSize = 2; info.precision = 5; break;
        case adUnsignedTinyInt: info.definedSize = 1; info.precision = 3; break;
        case adBigInt: info.definedSize = 8; info.precision = 19; break;
        case adBoolean: info.definedSize = 2; break;
        case adDBTimeStamp: info.definedSize = 16; break;
        case adGUID: info.definedSize = 16; break;
        default: break;
        }
        infos.append(info);
    }
    sink.columns(infos);
}

void deliver(RowSink &sink, const QVector<OutColumn> &columns, const QVector<Row> &rows)
{
    describeOut(sink, columns);
    RowBatch batch(int(columns.size()));
    for (const Row &row : rows)
        batch.appendRow(row);
    batch.squeeze();
    sink.rows(std::move(batch));
}

QVariant text(const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toString()); }
QVariant integer(const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toLongLong()); }

void schemaTables(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    const TableSink t = cat.tables(restriction(r, 0), restriction(r, 1), restriction(r, 2), restriction(r, 3));
    QVector<Row> rows;
    for (const Row &s : t.table)
        rows.append({text(s.value(0)), text(s.value(1)), text(s.value(2)), text(s.value(3)), QVariant(),
                     text(s.value(4)), QVariant(), QVariant(), QVariant()});
    deliver(sink,
            {{"TABLE_CATALOG", adVarWChar}, {"TABLE_SCHEMA", adVarWChar}, {"TABLE_NAME", adVarWChar},
             {"TABLE_TYPE", adVarWChar}, {"TABLE_GUID", adGUID}, {"DESCRIPTION", adVarWChar},
             {"TABLE_PROPID", adInteger}, {"DATE_CREATED", adDBTimeStamp}, {"DATE_MODIFIED", adDBTimeStamp}},
            rows);
}

void schemaViews(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    const TableSink t = cat.tables(restriction(r, 0), restriction(r, 1), restriction(r, 2), Arg(QStringLiteral("VIEW")));
    QVector<Row> rows;
    for (const Row &s : t.table)
        rows.append({text(s.value(0)), text(s.value(1)), text(s.value(2)), QVariant(), QVariant(), QVariant(),
                     text(s.value(4)), QVariant(), QVariant()});
    deliver(sink,
            {{"TABLE_CATALOG", adVarWChar}, {"TABLE_SCHEMA", adVarWChar}, {"TABLE_NAME", adVarWChar},
             {"VIEW_DEFINITION", adVarWChar}, {"CHECK_OPTION", adBoolean}, {"IS_UPDATABLE", adBoolean},
             {"DESCRIPTION", adVarWChar}, {"DATE_CREATED", adDBTimeStamp}, {"DATE_MODIFIED", adDBTimeStamp}},
            rows);
}

// Adds text(value of cell): a null or plain ASCII text as it is stored,
// anything else through its value.
void addTextOf(RowBatch &out, const Cell &cell)
{
    if (cell.type() == RowBatch::CellType::Null || cell.isAsciiText())
        return out.addCell(cell);
    out.addVariant(text(cell.value()));
}

// Adds integer(value of cell).
void addIntegerOf(RowBatch &out, const Cell &cell)
{
    if (cell.type() == RowBatch::CellType::Null || cell.type() == RowBatch::CellType::Integer)
        return out.addCell(cell);
    out.addVariant(integer(cell.value()));
}

// Reads the varint after a cell's tag (an integer's zig-zag value, a text's
// length) into v; returns the byte after it.
const char *afterVarint(const Cell &cell, quint64 &v)
{
    v = 0;
    const char *p = cell.begin + 1;
    for (int shift = 0; p < cell.end && shift < 64; shift += 7) {
        const quint8 b = quint8(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            break;
    }
    return p;
}

// A cell's value as value().toLongLong() reads it; an integer cell is read
// as it is stored, without a value made of it.
qint64 longOf(const Cell &cell)
{
    switch (cell.type()) {
    case RowBatch::CellType::Null:
        return 0;
    case RowBatch::CellType::Integer: {
        quint64 v;
        afterVarint(cell, v);
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    default:
        return cell.value().toLongLong();
    }
}

// A cell's value as value().toInt() reads it.
int intOf(const Cell &cell)
{
    const RowBatch::CellType type = cell.type();
    return type == RowBatch::CellType::Null || type == RowBatch::CellType::Integer ? int(longOf(cell))
                                                                                  : cell.value().toInt();
}

// Whether a column's type name may be a declared decimal: plain ASCII text
// that does not start, past its spaces, with DECIMAL or NUMERIC is none, and
// needs no text made of it to tell; neither is a null.
bool mayBeDeclaredDecimal(const Cell &cell)
{
    if (!cell.isAsciiText())
        return cell.type() != RowBatch::CellType::Null;
    quint64 length;
    const char *p = afterVarint(cell, length);
    while (p < cell.end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    const QLatin1String name(p, cell.end - p);
    return name.startsWith(QLatin1String("DECIMAL"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("NUMERIC"), Qt::CaseInsensitive);
}

void addNulls(RowBatch &out, int count)
{
    for (int i = 0; i < count; ++i)
        out.addNull();
}

void schemaColumns(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    const Arg column = cat.pattern(restriction(r, 3));
    const auto columnsOf = [&](const Arg &catalog, const Arg &schemaName, const Arg &tableName) {
        const Arg schema = cat.pattern(schemaName);
        const Arg table = cat.pattern(tableName);
        return cat.run<BatchListSink>(
            [&](SQLHSTMT h) {
                return cat.byNames(SQLColumns, SQLColumnsW, h, std::array{&catalog, &schema, &table, &column});
            },
            nullptr, &cat.columnsReader());
    };
    std::vector<RowBatch> batches;
    if (restriction(r, 2).isNull()) {
        batches = columnsOf(restriction(r, 0), restriction(r, 1), Arg()).batches;
    } else {
        for (const Row &listed : cat.tablesNamed(r, 0, 1, 2, Arg()))
            cat.forListedTable(listed, [&] {
                for (RowBatch &batch : columnsOf(argOf(listed[0]), argOf(listed[1]), argOf(listed[2])).batches)
                    batches.push_back(std::move(batch));
            });
    }
    constexpr int OutColumns = 20;
    RowBatch out(OutColumns);
    out.reserve(int(rowCountOf(batches)), 0);
    // Positions are counted here: some drivers number them across tables
    // when no table is named. Rows come table by table, in column order.
    int ordinal = 0;
    Cell previousTable[3];
    forEachRow(batches, 16, [&](const Cell *s) {
        const bool sameTable = s[0] == previousTable[0] && s[1] == previousTable[1] && s[2] == previousTable[2];
        ordinal = ordinal && sameTable ? ordinal + 1 : 1;
        std::copy(s, s + 3, previousTable);
        SQLSMALLINT sqlType = SQLSMALLINT(intOf(s[4]));
        qint64 precision = longOf(s[6]);
        int scale = intOf(s[8]);
        if (mayBeDeclaredDecimal(s[5]))
            correctDeclaredDecimal(s[5].value().toString(), sqlType, precision, scale);
        const int adoType = odbc::adoType(sqlType);
        const bool isText = adoType == adChar || adoType == adVarChar || adoType == adWChar || adoType == adVarWChar
            || adoType == adLongVarChar || adoType == adLongVarWChar || adoType == adBinary
            || adoType == adVarBinary || adoType == adLongVarBinary;
        const bool isNumber = !isText && adoType != adDBDate && adoType != adDBTime && adoType != adDBTimeStamp
            && adoType != adGUID && adoType != adBoolean;
        out.beginRow();
        for (int i = 0; i < 4; ++i)
            addTextOf(out, s[i]);
        addNulls(out, 2);
        out.addInteger(ordinal);
        out.addBool(s[12].type() != RowBatch::CellType::Null);
        addTextOf(out, s[12]);
        out.addNull();
        out.addBool(intOf(s[10]) != SQL_NO_NULLS);
        out.addInteger(adoType);
        out.addNull();
        for (const Cell &length : {s[6], s[15]})
            isText ? addIntegerOf(out, length) : out.addNull();
        isNumber ? out.addInteger(precision) : out.addNull();
        isNumber ? out.addInteger(scale) : out.addNull();
        out.addNull();
        addTextOf(out, s[5]);
        addTextOf(out, s[11]);
        out.endRow();
    });
    out.squeeze();
    describeOut(sink,
                {{"TABLE_CATALOG", adVarWChar}, {"TABLE_SCHEMA", adVarWChar}, {"TABLE_NAME", adVarWChar},
                 {"COLUMN_NAME", adVarWChar}, {"COLUMN_GUID", adGUID}, {"COLUMN_PROPID", adInteger},
                 {"ORDINAL_POSITION", adInteger}, {"COLUMN_HASDEFAULT", adBoolean}, {"COLUMN_DEFAULT", adVarWChar},
                 {"COLUMN_FLAGS", adInteger}, {"IS_NULLABLE", adBoolean}, {"DATA_TYPE", adSmallInt},
                 {"TYPE_GUID", adGUID}, {"CHARACTER_MAXIMUM_LENGTH", adInteger},
                 {"CHARACTER_OCTET_LENGTH", adInteger}, {"NUMERIC_PRECISION", adInteger},
                 {"NUMERIC_SCALE", adSmallInt}, {"DATETIME_PRECISION", adInteger}, {"TYPE_NAME", adVarWChar},
                 {"DESCRIPTION", adVarWChar}});
    sink.rows(std::move(out));
}

template<typename Sink = TableSink>
Sink primaryKeysOf(const Catalog &cat, const Arg &catalog, const Arg &schema, const Arg &table,
                   ResultShape *shape = nullptr, CatalogResultReader *reader = nullptr)
{
    return cat.run<Sink>(
        [&](SQLHSTMT h) {
            return cat.byNames(SQLPrimaryKeys, SQLPrimaryKeysW, h, std::array{&catalog, &schema, &table});
        },
        shape, reader);
}

// The conditions on a namespace column that keep the schemas the driver
// lists tables of (no system, toast or temporary ones), and only the given
// schema when there is one: its name is bound as a parameter, appended to
// `parameters`, so that no setting of the session changes where it ends.
QString listedSchemas(const QString &column, const Arg &schemaOnly, QVector<QVariant> &parameters)
{
    QString sql = QStringLiteral("AND %1 NOT IN ('pg_catalog', 'information_schema') AND %1 NOT LIKE 'pg\\_toast%' "
                                 "AND %1 NOT LIKE 'pg\\_temp\\_%' ")
                      .arg(column);
    if (!schemaOnly.isNull()) {
        sql += QStringLiteral("AND %1 = ? ").arg(column);
        parameters.append(schemaOnly.text());
    }
    return sql;
}

// Every primary key of every base table in one catalogue query, with the
// rows, values and order of the table-by-table reading below (the tables as
// the table listing orders them, each key's columns in the key's order, the
// key named after its index); a schema restricts it to that schema's tables.
BatchListSink postgresPrimaryKeys(const Catalog &cat, const Arg &schemaOnly)
{
    QString sql = QStringLiteral(
        "SELECT pg_catalog.current_database(), n.nspname, tc.relname, ta.attname, ia.attnum::int, ic.relname "
        "FROM pg_catalog.pg_index i "
        "JOIN pg_catalog.pg_class tc ON tc.oid = i.indrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = tc.relnamespace "
        "JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid "
        "JOIN pg_catalog.pg_attribute ia ON ia.attrelid = i.indexrelid "
        "JOIN pg_catalog.pg_attribute ta ON ta.attrelid = i.indrelid AND ta.attnum = i.indkey[ia.attnum - 1] "
        "WHERE i.indisprimary AND NOT ta.attisdropped AND NOT ia.attisdropped AND tc.relkind IN ('r', 'p') ");
    QVector<QVariant> parameters;
    sql += listedSchemas(QStringLiteral("n.nspname"), schemaOnly, parameters);
    sql += QStringLiteral("ORDER BY n.nspname, tc.relname, ia.attnum");
    return cat.query<BatchListSink>(sql, parameters);
}

void schemaPrimaryKeys(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    RowBatch out(8);
    const auto add = [&out](const std::vector<RowBatch> &batches) {
        forEachRow(batches, 6, [&](const Cell *s) {
            out.beginRow();
            for (int i = 0; i < 4; ++i)
                addTextOf(out, s[i]);
            addNulls(out, 2);
            addIntegerOf(out, s[4]);
            addTextOf(out, s[5]);
            out.endRow();
        });
    };
    QVector<Row> tables;
    if (restriction(r, 0).isNull() && restriction(r, 2).isNull() && cat.isPostgres())
        // Table by table this takes a round trip per table.
        add(postgresPrimaryKeys(cat, restriction(r, 1)).batches);
    else if (restriction(r, 2).isNull())
        tables = cat.baseTables(restriction(r, 0), restriction(r, 1), Arg());
    else
        tables = cat.tablesNamed(r, 0, 1, 2, Arg(QStringLiteral("TABLE")));
    ResultShape shape;
    for (const Row &t : tables) {
        cat.forListedTable(t, [&] {
            add(primaryKeysOf<BatchListSink>(cat, argOf(t[0]), argOf(t[1]), argOf(t[2]), &shape,
                                              &cat.primaryKeysReader())
                    .batches);
        });
    }
    out.squeeze();
    describeOut(sink,
                {{"TABLE_CATALOG", adVarWChar}, {"TABLE_SCHEMA", adVarWChar}, {"TABLE_NAME", adVarWChar},
                 {"COLUMN_NAME", adVarWChar}, {"COLUMN_GUID", adGUID}, {"COLUMN_PROPID", adInteger},
                 {"ORDINAL", adInteger}, {"PK_NAME", adVarWChar}});
    sink.rows(std::move(out));
}

QVariant ruleText(const QVariant &rule)
{
    if (rule.isNull())
        return {};
    switch (rule.toInt()) {
    case SQL_CASCADE: return QStringLiteral("CASCADE");
    case SQL_SET_NULL: return QStringLiteral("SET NULL");
    case SQL_SET_DEFAULT: return QStringLiteral("SET DEFAULT");
    default: return QStringLiteral("NO ACTION");
    }
}

// Every foreign key of every listed table in one catalogue query, with the
// rows, values and order of the table-by-table reading below (the tables as
// the table listing orders them, each table's keys as the driver orders
// them); a schema restricts it to the referencing tables of that schema.
TableSink postgresForeignKeys(const Catalog &cat, const Arg &fkSchema)
{
    QString sql = QStringLiteral(
        "SELECT pg_catalog.current_database(), pn.nspname, pc.relname, pa.attname, pg_catalog.current_database(), "
        "fn.nspname, fc.relname, "
        "fa.attname, k.seq::int, "
        "CASE con.confupdtype WHEN 'c' THEN 0 WHEN 'r' THEN 1 WHEN 'n' THEN 2 WHEN 'd' THEN 4 ELSE 3 END, "
        "CASE con.confdeltype WHEN 'c' THEN 0 WHEN 'r' THEN 1 WHEN 'n' THEN 2 WHEN 'd' THEN 4 ELSE 3 END, "
        "con.conname, ic.relname, "
        "CASE WHEN con.condeferrable THEN CASE WHEN con.condeferred THEN 5 ELSE 6 END ELSE 7 END "
        "FROM pg_catalog.pg_constraint con "
        "JOIN pg_catalog.pg_class fc ON fc.oid = con.conrelid "
        "JOIN pg_catalog.pg_namespace fn ON fn.oid = fc.relnamespace "
        "JOIN pg_catalog.pg_class pc ON pc.oid = con.confrelid "
        "JOIN pg_catalog.pg_namespace pn ON pn.oid = pc.relnamespace "
        "LEFT JOIN pg_catalog.pg_class ic ON ic.oid = con.conindid "
        "CROSS JOIN LATERAL ROWS FROM (pg_catalog.unnest(con.conkey), pg_catalog.unnest(con.confkey)) "
        "WITH ORDINALITY AS k(fkatt, pkatt, seq) "
        "JOIN pg_catalog.pg_attribute fa ON fa.attrelid = con.conrelid AND fa.attnum = k.fkatt "
        "JOIN pg_catalog.pg_attribute pa ON pa.attrelid = con.confrelid AND pa.attnum = k.pkatt "
        "WHERE con.contype = 'f' AND fc.relkind IN ('r', 'p') ");
    QVector<QVariant> parameters;
    sql += listedSchemas(QStringLiteral("fn.nspname"), fkSchema, parameters);
    sql += QStringLiteral("ORDER BY fn.nspname, fc.relname, pn.nspname, pc.relname, con.conname, k.seq");
    return cat.query(sql, parameters);
}

void schemaForeignKeys(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    // Restrictions: PK catalog, schema, table, FK catalog, schema, table.
    struct Call {
        Arg pkCatalog, pkSchema, pkTable, fkCatalog, fkSchema, fkTable;
        Row listed; // the table of a listing the call is for, if any
    };
    QVector<Call> calls;
    QVector<Row> fast;
    const bool whole = restriction(r, 0).isNull() && restriction(r, 1).isNull() && restriction(r, 2).isNull() &&
                       restriction(r, 3).isNull() && restriction(r, 5).isNull();
    if (whole && cat.isPostgres()) {
        // Table by table this takes a round trip per table.
        fast = postgresForeignKeys(cat, restriction(r, 4)).table;
    } else if (restriction(r, 2).isNull() && restriction(r, 5).isNull()) {
        // The driver needs a table: ask for the keys of every table in turn.
        for (const Row &t : cat.baseTables(restriction(r, 3), restriction(r, 4), Arg()))
            calls.append({Arg(), Arg(), Arg(), argOf(t[0]), argOf(t[1]), argOf(t[2]), t});
    } else if (restriction(r, 2).isNull() && restriction(r, 4).isNull()) {
        // The keys of one referencing table, in whichever schema it is.
        for (const Row &t : cat.tablesNamed(r, 3, 4, 5, Arg(QStringLiteral("TABLE"))))
            calls.append({Arg(), Arg(), Arg(), argOf(t[0]), argOf(t[1]), argOf(t[2]), t});
    } else if (restriction(r, 1).isNull() && restriction(r, 3).isNull() && restriction(r, 4).isNull() &&
               restriction(r, 5).isNull()) {
        // The keys that refer to one table, in whichever schema it is.
        for (const Row &t : cat.tablesNamed(r, 0, 1, 2, Arg(QStringLiteral("TABLE"))))
            calls.append({argOf(t[0]), argOf(t[1]), argOf(t[2]), Arg(), Arg(), Arg(), t});
    } else {
        calls.append({restriction(r, 0), restriction(r, 1), restriction(r, 2), restriction(r, 3), restriction(r, 4),
                      restriction(r, 5), Row()});
    }
    QVector<Row> rows;
    const auto append = [&rows](const Row &s) {
        rows.append({text(s.value(0)), text(s.value(1)), text(s.value(2)), text(s.value(3)), QVariant(), QVariant(),
                     text(s.value(4)), text(s.value(5)), text(s.value(6)), text(s.value(7)), QVariant(), QVariant(),
                     integer(s.value(8)), ruleText(s.value(9)), ruleText(s.value(10)), text(s.value(12)),
                     text(s.value(11)), integer(s.value(13))});
    };
    for (const Row &s : fast)
        append(s);
    for (const Call &c : calls) {
        TableSink k;
        const auto read = [&] {
            k = cat.run([&](SQLHSTMT h) {
                return cat.byNames(SQLForeignKeys, SQLForeignKeysW, h,
                                   std::array{&c.pkCatalog, &c.pkSchema, &c.pkTable, &c.fkCatalog, &c.fkSchema,
                                              &c.fkTable});
            });
        };
        if (c.listed.isEmpty())
            read();
        else
            cat.forListedTable(c.listed, read);
        for (const Row &s : k.table)
            append(s);
    }
    deliver(sink,
            {{"PK_TABLE_CATALOG", adVarWChar}, {"PK_TABLE_SCHEMA", adVarWChar}, {"PK_TABLE_NAME", adVarWChar},
             {"PK_COLUMN_NAME", adVarWChar}, {"PK_COLUMN_GUID", adGUID}, {"PK_COLUMN_PROPID", adInteger},
             {"FK_TABLE_CATALOG", adVarWChar}, {"FK_TABLE_SCHEMA", adVarWChar}, {"FK_TABLE_NAME", adVarWChar},
             {"FK_COLUMN_NAME", adVarWChar}, {"FK_COLUMN_GUID", adGUID}, {"FK_COLUMN_PROPID", adInteger},
             {"ORDINAL", adInteger}, {"UPDATE_RULE", adVarWChar}, {"DELETE_RULE", adVarWChar},
             {"PK_NAME", adVarWChar}, {"FK_NAME", adVarWChar}, {"DEFERRABILITY", adSmallInt}},
            rows);
}

// Every index of every base table in one catalogue query, as the driver's
// statistics of each table in turn give them: the tables as the table
// listing orders them; in each, the primary key's index first, then the
// other indexes by uniqueness and name, each index's columns (its included
// ones too) in order, an expression by its text. A last column tells the
// primary key's index. A schema restricts it to that schema's tables.
TableSink postgresIndexes(const Catalog &cat, const Arg &schemaOnly)
{
    QString sql = QStringLiteral(
        "SELECT pg_catalog.current_database(), n.nspname, tc.relname, CASE WHEN i.indisunique THEN 0 ELSE 1 END, "
        "n.nspname, "
        "ic.relname, CASE WHEN i.indisclustered THEN 1 WHEN am.amname = 'hash' THEN 2 ELSE 3 END, k.pos::int, "
        "CASE WHEN k.att = 0 THEN pg_catalog.pg_get_indexdef(i.indexrelid, k.pos::int, true) ELSE ta.attname::text "
        "END, CASE WHEN i.indoption[k.pos - 1] & 1 = 1 THEN 'D' ELSE 'A' END, NULL::int, NULL::int, NULL::text, "
        "i.indisprimary "
        "FROM pg_catalog.pg_index i "
        "JOIN pg_catalog.pg_class tc ON tc.oid = i.indrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = tc.relnamespace "
        "JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid "
        "JOIN pg_catalog.pg_am am ON am.oid = ic.relam "
        "CROSS JOIN LATERAL pg_catalog.unnest(i.indkey::int2[]) WITH ORDINALITY AS k(att, pos) "
        "LEFT JOIN pg_catalog.pg_attribute ta ON ta.attrelid = i.indrelid AND ta.attnum = k.att AND k.att > 0 "
        "WHERE tc.relkind IN ('r', 'p') ");
    QVector<QVariant> parameters;
    sql += listedSchemas(QStringLiteral("n.nspname"), schemaOnly, parameters);
    sql += QStringLiteral("ORDER BY n.nspname, tc.relname, i.indisprimary DESC, i.indisunique, ic.relname, k.pos");
    return cat.query(sql, parameters);
}

// Adds the index rows of one table's statistics (rows shaped as SQLStatistics
// gives them), those of the named index only when a name is given.
void appendIndexRows(QVector<Row> &rows, const QVector<Row> &stats, const QSet<QString> &keyColumns,
                     const Arg &indexName)
{
    // An index is the primary key's when it is unique over exactly the key's columns.
    QHash<QString, QSet<QString>> indexColumns;
    for (const Row &x : stats) {
        if (x.value(6).toInt() != SQL_TABLE_STAT)
            indexColumns[x.value(5).toString()].insert(x.value(8).toString());
    }
    for (const Row &x : stats) {
        const int type = x.value(6).toInt();
        if (type == SQL_TABLE_STAT)
            continue;
        const QString name = x.value(5).toString();
        if (!indexName.isNull() && name != indexName.text())
            continue;
        const bool unique = x.value(3).toInt() == SQL_FALSE;
        const bool primary = unique && !keyColumns.isEmpty() && indexColumns.value(name) == keyColumns;
        const QString order = x.value(9).toString();
        rows.append({text(x.value(0)), text(x.value(1)), text(x.value(2)), text(x.value(0)), text(x.value(1)),
                     QVariant(name), QVariant(primary), QVariant(unique), QVariant(type == SQL_INDEX_CLUSTERED),
                     QVariant(type == SQL_INDEX_HASHED ? 2 : 1), integer(x.value(7)), text(x.value(8)),
                     order == QLatin1String("D") ? QVariant(2) : order == QLatin1String("A") ? QVariant(1) : QVariant(),
                     integer(x.value(10)), integer(x.value(11)), text(x.value(12))});
    }
}

void schemaIndexes(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    // Restrictions: catalog, schema, index name, type, table name.
    const Arg indexName = restriction(r, 2);
    QVector<Row> rows;
    QVector<Row> tables;
    if (restriction(r, 0).isNull() && restriction(r, 4).isNull() && cat.isPostgres()) {
        // Table by table this takes three round trips per table.
        const TableSink all = postgresIndexes(cat, restriction(r, 1));
        for (qsizetype first = 0, next = 0; first < all.table.size(); first = next) {
            const Row &head = all.table[first];
            QSet<QString> keyColumns;
            for (next = first; next < all.table.size() && all.table[next].value(1) == head.value(1)
                 && all.table[next].value(2) == head.value(2);
                 ++next) {
                if (all.table[next].value(13).toBool())
                    keyColumns.insert(all.table[next].value(8).toString());
            }
            appendIndexRows(rows, all.table.mid(first, next - first), keyColumns, indexName);
        }
    } else if (restriction(r, 4).isNull()) {
        tables = cat.baseTables(restriction(r, 0), restriction(r, 1), Arg());
    } else {
        tables = cat.tablesNamed(r, 0, 1, 4, Arg(QStringLiteral("TABLE")));
    }
    for (const Row &t : tables) {
        const Arg c = argOf(t[0]), s = argOf(t[1]), n = argOf(t[2]);
        TableSink stats;
        QSet<QString> keyColumns;
        cat.forListedTable(t, [&] {
            stats = cat.run([&](SQLHSTMT h) {
                return cat.byNames(SQLStatistics, SQLStatisticsW, h, std::array{&c, &s, &n},
                                   SQLUSMALLINT(SQL_INDEX_ALL), SQLUSMALLINT(SQL_QUICK));
            });
            for (const Row &k : primaryKeysOf(cat, c, s, n).table)
                keyColumns.insert(k.value(3).toString());
        });
        appendIndexRows(rows, stats.table, keyColumns, indexName);
    }
    deliver(sink,
            {{"TABLE_CATALOG", adVarWChar}, {"TABLE_SCHEMA", adVarWChar}, {"TABLE_NAME", adVarWChar},
             {"INDEX_CATALOG", adVarWChar}, {"INDEX_SCHEMA", adVarWChar}, {"INDEX_NAME", adVarWChar},
             {"PRIMARY_KEY", adBoolean}, {"UNIQUE", adBoolean}, {"CLUSTERED", adBoolean}, {"TYPE", adUnsignedTinyInt},
             {"ORDINAL_POSITION", adInteger}, {"COLUMN_NAME", adVarWChar}, {"COLLATION", adSmallInt},
             {"CARDINALITY", adBigInt}, {"PAGES", adInteger}, {"FILTER_CONDITION", adVarWChar}},
            rows);
}

// The program lists PROCEDURE_TYPE 3 as procedures and 1 as functions.
QVariant procedureType(const QVariant &odbcType)
{
    switch (odbcType.toInt()) {
    case SQL_PT_FUNCTION: return 1;
    default: return 3;
    }
}

void schemaProcedures(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    const Arg catalog = restriction(r, 0);
    const Arg schema = cat.pattern(restriction(r, 1));
    const Arg name = cat.pattern(restriction(r, 2));
    const TableSink t = cat.run([&](SQLHSTMT h) {
        return cat.byNames(SQLProcedures, SQLProceduresW, h, std::array{&catalog, &schema, &name});
    });
    QVector<Row> rows;
    for (const Row &s : t.table)
        rows.append({text(s.value(0)), text(s.value(1)), text(s.value(2)), procedureType(s.value(7)), QVariant(),
                     text(s.value(6)), QVariant(), QVariant()});
    deliver(sink,
            {{"PROCEDURE_CATALOG", adVarWChar}, {"PROCEDURE_SCHEMA", adVarWChar}, {"PROCEDURE_NAME", adVarWChar},
             {"PROCEDURE_TYPE", adSmallInt}, {"PROCEDURE_DEFINITION", adVarWChar}, {"DESCRIPTION", adVarWChar},
             {"DATE_CREATED", adDBTimeStamp}, {"DATE_MODIFIED", adDBTimeStamp}},
            rows);
}

void schemaProcedureColumns(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink, bool parameters)
{
    const Arg catalog = restriction(r, 0);
    const Arg schema = cat.pattern(restriction(r, 1));
    const Arg name = cat.pattern(restriction(r, 2));
    const Arg column = cat.pattern(restriction(r, 3));
    const TableSink t = cat.run([&](SQLHSTMT h) {
        return cat.byNames(SQLProcedureColumns, SQLProcedureColumnsW, h, std::array{&catalog, &schema, &name, &column});
    });
    QVector<Row> rows;
    for (const Row &s : t.table) {
        const int kind = s.value(4).toInt();
        if ((kind == SQL_RESULT_COL) == parameters)
            continue;
        const QVariant adoType = odbc::adoType(SQLSMALLINT(s.value(5).toInt()));
        if (parameters) {
            const int direction = kind == SQL_PARAM_INPUT_OUTPUT ? 2 : kind == SQL_PARAM_OUTPUT ? 3
                : kind == SQL_RETURN_VALUE ? 4 : 1;
            rows.append({text(s.value(0)), text(s.value(1)), text(s.value(2)), text(s.value(3)), integer(s.value(17)),
                         direction, QVariant(!s.value(13).isNull()), text(s.value(13)),
                         QVariant(s.value(11).toInt() != SQL_NO_NULLS), adoType, integer(s.value(7)),
                         integer(s.value(16)), integer(s.value(7)), integer(s.value(9)), text(s.value(12)),
                         text(s.value(6))});
        } else {
            rows.append({text(s.value(0)), text(s.value(1)), text(s.value(2)), text(s.value(3)), integer(s.value(17)),
                         QVariant(s.value(11).toInt() != SQL_NO_NULLS), adoType, integer(s.value(7)),
                         integer(s.value(16)), integer(s.value(9)), text(s.value(12))});
        }
    }
    if (parameters)
        deliver(sink,
                {{"PROCEDURE_CATALOG", adVarWChar}, {"PROCEDURE_SCHEMA", adVarWChar}, {"PROCEDURE_NAME", adVarWChar},
                 {"PARAMETER_NAME", adVarWChar}, {"ORDINAL_POSITION", adUnsignedTinyInt}, {"PARAMETER_TYPE", adUnsignedTinyInt},
                 {"PARAMETER_HASDEFAULT", adBoolean}, {"PARAMETER_DEFAULT", adVarWChar}, {"IS_NULLABLE", adBoolean},
                 {"DATA_TYPE", adSmallInt}, {"CHARACTER_MAXIMUM_LENGTH", adInteger},
                 {"CHARACTER_OCTET_LENGTH", adInteger}, {"NUMERIC_PRECISION", adUnsignedTinyInt},
                 {"NUMERIC_SCALE", adSmallInt}, {"DESCRIPTION", adVarWChar}, {"TYPE_NAME", adVarWChar}},
                rows);
    else
        deliver(sink,
                {{"PROCEDURE_CATALOG", adVarWChar}, {"PROCEDURE_SCHEMA", adVarWChar}, {"PROCEDURE_NAME", adVarWChar},
                 {"COLUMN_NAME", adVarWChar}, {"ORDINAL_POSITION", adInteger}, {"IS_NULLABLE", adBoolean},
                 {"DATA_TYPE", adSmallInt}, {"CHARACTER_MAXIMUM_LENGTH", adInteger},
                 {"CHARACTER_OCTET_LENGTH", adInteger}, {"NUMERIC_SCALE", adSmallInt}, {"DESCRIPTION", adVarWChar}},
                rows);
}

void schemaProviderTypes(const Catalog &cat, RowSink &sink)
{
    const TableSink t = cat.run([](SQLHSTMT h) { return SQLGetTypeInfoW(h, SQL_ALL_TYPES); });
    QVector<Row> rows;
    for (const Row &s : t.table)
        rows.append({text(s.value(0)), QVariant(odbc::adoType(SQLSMALLINT(s.value(1).toInt()))), integer(s.value(2)),
                     text(s.value(3)), text(s.value(4)), text(s.value(5)), QVariant(s.value(6).toInt() != SQL_NO_NULLS),
                     QVariant(s.value(7).toInt() != 0), integer(s.value(8)), QVariant(s.value(9).toInt() != 0),
                     QVariant(s.value(10).toInt() != 0), QVariant(s.value(11).toInt() != 0), text(s.value(12)),
                     integer(s.value(13)), integer(s.value(14))});
    deliver(sink,
            {{"TYPE_NAME", adVarWChar}, {"DATA_TYPE", adSmallInt}, {"COLUMN_SIZE", adBigInt},
             {"LITERAL_PREFIX", adVarWChar}, {"LITERAL_SUFFIX", adVarWChar}, {"CREATE_PARAMS", adVarWChar},
             {"IS_NULLABLE", adBoolean}, {"CASE_SENSITIVE", adBoolean}, {"SEARCHABLE", adInteger},
             {"UNSIGNED_ATTRIBUTE", adBoolean}, {"FIXED_PREC_SCALE", adBoolean}, {"AUTO_UNIQUE_VALUE", adBoolean},
             {"LOCAL_TYPE_NAME", adVarWChar}, {"MINIMUM_SCALE", adSmallInt}, {"MAXIMUM_SCALE", adSmallInt}},
            rows);
}

void schemaCatalogs(const Catalog &cat, SQLHDBC dbc, RowSink &sink)
{
    const TableSink t =
        cat.tablesCall(Arg(QStringLiteral(SQL_ALL_CATALOGS)), Arg(QString()), Arg(QString()), Arg(QString()));
    QVector<Row> rows;
    for (const Row &s : t.table) {
        if (!s.value(0).isNull())
            rows.append({text(s.value(0)), QVariant()});
    }
    if (rows.isEmpty()) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT length = 0;
        if (succeeded(SQLGetInfoW(dbc, SQL_DATABASE_NAME, name, sizeof name, &length)) && name[0])
            rows.append({fromWide(name), QVariant()});
    }
    deliver(sink, {{"CATALOG_NAME", adVarWChar}, {"DESCRIPTION", adVarWChar}}, rows);
}

void schemaSchemata(const Catalog &cat, RowSink &sink)
{
    const TableSink t =
        cat.tablesCall(Arg(QString()), Arg(QStringLiteral(SQL_ALL_SCHEMAS)), Arg(QString()), Arg(QString()));
    // A schema row names a schema and no table. Drivers that know no schemas
    // ignore the all-schemas request and list their tables instead: those
    // rows are no schemas.
    QVector<Row> rows;
    QSet<QString> seen;
    for (const Row &s : t.table) {
        const QString schema = s.value(1).toString();
        if (schema.isEmpty() || !s.value(2).toString().isEmpty())
            continue;
        const QString catalog = s.value(0).toString();
        if (seen.contains(catalog + QChar(0) + schema))
            continue;
        seen.insert(catalog + QChar(0) + schema);
        rows.append({text(s.value(0)), text(s.value(1)), QVariant()});
    }
    deliver(sink, {{"CATALOG_NAME", adVarWChar}, {"SCHEMA_NAME", adVarWChar}, {"SCHEMA_OWNER", adVarWChar}}, rows);
}

void schemaTablePrivileges(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    // Restrictions: catalog, schema, table, grantor, grantee.
    const Arg catalog = restriction(r, 0);
    const Arg schema = cat.pattern(restriction(r, 1));
    const Arg table = cat.pattern(restriction(r, 2));
    const TableSink t = cat.run([&](SQLHSTMT h) {
        return cat.byNames(SQLTablePrivileges, SQLTablePrivilegesW, h, std::array{&catalog, &schema, &table});
    });
    QVector<Row> rows;
    for (const Row &s : t.table)
        rows.append({text(s.value(3)), text(s.value(4)), text(s.value(0)), text(s.value(1)), text(s.value(2)),
                     text(s.value(5)), QVariant(s.value(6).toString() == QLatin1String("YES"))});
    deliver(sink,
            {{"GRANTOR", adVarWChar}, {"GRANTEE", adVarWChar}, {"TABLE_CATALOG", adVarWChar},
             {"TABLE_SCHEMA", adVarWChar}, {"TABLE_NAME", adVarWChar}, {"PRIVILEGE_TYPE", adVarWChar},
             {"IS_GRANTABLE", adBoolean}},
            rows);
}

// The constraint listings have no catalogue function: on PostgreSQL they
// come from the server's own catalogue, as the whole database's keys do. A
// restriction is refused rather than ignored, so that no caller takes the
// whole list for a restricted one.
void requireUnrestrictedPostgres(const Catalog &cat, const QVector<QVariant> &r)
{
    if (!cat.isPostgres())
        throw notSupported();
    for (int i = 0; i < r.size(); ++i)
        if (!restriction(r, i).isNull())
            throw notSupported();
}

QVariant flag(const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toInt() != 0); }

// The primary keys, foreign keys, unique and check constraints of every
// listed table (NOT NULL is a column's property here, not a constraint).
void schemaTableConstraints(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    requireUnrestrictedPostgres(cat, r);
    QString sql = QStringLiteral(
        "SELECT pg_catalog.current_database(), cn.nspname, con.conname, pg_catalog.current_database(), tn.nspname, "
        "tc.relname, "
        "CASE con.contype WHEN 'p' THEN 'PRIMARY KEY' WHEN 'f' THEN 'FOREIGN KEY' WHEN 'u' THEN 'UNIQUE' "
        "ELSE 'CHECK' END, CASE WHEN con.condeferrable THEN 1 ELSE 0 END, "
        "CASE WHEN con.condeferred THEN 1 ELSE 0 END, pg_catalog.obj_description(con.oid, 'pg_constraint') "
        "FROM pg_catalog.pg_constraint con "
        "JOIN pg_catalog.pg_namespace cn ON cn.oid = con.connamespace "
        "JOIN pg_catalog.pg_class tc ON tc.oid = con.conrelid "
        "JOIN pg_catalog.pg_namespace tn ON tn.oid = tc.relnamespace "
        "WHERE con.contype IN ('p', 'f', 'u', 'c') ");
    QVector<QVariant> none;
    sql += listedSchemas(QStringLiteral("tn.nspname"), Arg(), none);
    sql += QStringLiteral("ORDER BY tn.nspname, tc.relname, con.conname");
    QVector<Row> rows;
    for (const Row &s : cat.query(sql).table)
        rows.append({text(s.value(0)), text(s.value(1)), text(s.value(2)), text(s.value(3)), text(s.value(4)),
                     text(s.value(5)), text(s.value(6)), flag(s.value(7)), flag(s.value(8)), text(s.value(9))});
    deliver(sink,
            {{"CONSTRAINT_CATALOG", adVarWChar}, {"CONSTRAINT_SCHEMA", adVarWChar}, {"CONSTRAINT_NAME", adVarWChar},
             {"TABLE_CATALOG", adVarWChar}, {"TABLE_SCHEMA", adVarWChar}, {"TABLE_NAME", adVarWChar},
             {"CONSTRAINT_TYPE", adVarWChar}, {"IS_DEFERRABLE", adBoolean}, {"INITIALLY_DEFERRED", adBoolean},
             {"DESCRIPTION", adVarWChar}},
            rows);
}

// The check constraints of the listed schemas' tables and domains, each
// with its condition as the server writes it.
void schemaCheckConstraints(const Catalog &cat, const QVector<QVariant> &r, RowSink &sink)
{
    requireUnrestrictedPostgres(cat, r);
    QString sql = QStringLiteral(
        "SELECT pg_catalog.current_database(), n.nspname, con.conname, "
        "pg_catalog.pg_get_expr(con.conbin, con.conrelid), "
        "pg_catalog.obj_description(con.oid, 'pg_constraint') "
        "FROM pg_catalog.pg_constraint con "
        "JOIN pg_catalog.pg_namespace n ON n.oid = con.connamespace "
        "WHERE con.contype = 'c' ");
    QVector<QVariant> none;
    sql += listedSchemas(QStringLiteral("n.nspname"), Arg(), none);
    sql += QStringLiteral("ORDER BY n.nspname, con.conname");
    QVector<Row> rows;
    for (const Row &s : cat.query(sql).table)
        rows.append({text(s.value(0)), text(s.value(1)), text(s.value(2)), text(s.value(3)), text(s.value(4))});
    deliver(sink,
            {{"CONSTRAINT_CATALOG", adVarWChar}, {"CONSTRAINT_SCHEMA", adVarWChar}, {"CONSTRAINT_NAME", adVarWChar},
             {"CHECK_CLAUSE", adVarWChar}, {"DESCRIPTION", adVarWChar}},
            rows);
}

} // namespace

void readSchema(SQLHDBC connection, SchemaKind kind, const QVector<QVariant> &restrictions, RowSink &sink)
{
    const Catalog cat(connection);
    switch (kind) {
    case SchemaKind::Tables: return schemaTables(cat, restrictions, sink);
    case SchemaKind::Views: return schemaViews(cat, restrictions, sink);
    case SchemaKind::Columns: return schemaColumns(cat, restrictions, sink);
    case SchemaKind::PrimaryKeys: return schemaPrimaryKeys(cat, restrictions, sink);
    case SchemaKind::ForeignKeys: return schemaForeignKeys(cat, restrictions, sink);
    case SchemaKind::Indexes: return schemaIndexes(cat, restrictions, sink);
    case SchemaKind::Procedures: return schemaProcedures(cat, restrictions, sink);
    case SchemaKind::ProcedureParameters: return schemaProcedureColumns(cat, restrictions, sink, true);
    case SchemaKind::ProcedureColumns: return schemaProcedureColumns(cat, restrictions, sink, false);
    case SchemaKind::ProviderTypes: return schemaProviderTypes(cat, sink);
    case SchemaKind::Catalogs: return schemaCatalogs(cat, connection, sink);
    case SchemaKind::Schemata: return schemaSchemata(cat, sink);
    case SchemaKind::TablePrivileges: return schemaTablePrivileges(cat, restrictions, sink);
    case SchemaKind::TableConstraints: return schemaTableConstraints(cat, restrictions, sink);
    case SchemaKind::CheckConstraints: return schemaCheckConstraints(cat, restrictions, sink);
    default: throw notSupported();
    }
}

} // namespace ado::odbc
