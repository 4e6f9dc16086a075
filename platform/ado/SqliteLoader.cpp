#include "platform/ado/SqliteLoader.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcParameters.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"

#include <QStringList>
#include <mutex>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace ado {

namespace {

// SQLite runs this for every connection opened in the process, by whichever
// code opens it, once it is registered below.
int heard(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    SqliteOpenings::opened(db);
    return SQLITE_OK;
}

using CellType = RowBatch::CellType;

// A pointer SQLite takes for a value of no bytes: a null one would bind NULL.
const char *bytesOf(QByteArrayView bytes)
{
    return bytes.isEmpty() ? "" : bytes.data();
}

} // namespace

// Whether the driver stores a cell as binding it here would: a text
// holding a NUL it cuts there. Blocks holding such values are left to it,
// so that the same rows are stored the same way whichever path writes them.
// A date, a time or a timestamp the driver stores as the text it is given.
bool SqliteLoader::bindsAsTheDriver(const RowBatch::Cell &cell)
{
    switch (cell.type()) {
    case CellType::Null:
    case CellType::False:
    case CellType::True:
    case CellType::Integer:
    case CellType::Double:
    case CellType::Bytes:
    case CellType::Decimal:
    case CellType::Clock:
        return true;
    case CellType::Text: {
        const QByteArrayView text = cell.payload();
        return std::memchr(text.data(), 0, size_t(text.size())) == nullptr;
    }
    }
    return false;
}

SqliteOpenings::SqliteOpenings()
{
    static std::once_flag registered;
    std::call_once(registered, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&heard)); });
}

SqliteLoader::~SqliteLoader()
{
    sqlite3_finalize(m_insert);
    sqlite3_finalize(m_run);
}

QString SqliteLoader::fileName() const
{
    return QString::fromUtf8(sqlite3_db_filename(m_db, "main"));
}

bool SqliteLoader::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

bool SqliteLoader::prepare(const RowTarget &target)
{
    const QString sql = QStringLiteral("INSERT INTO ") + target.table + QStringLiteral(" (")
                        + target.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                        + QStringList(target.columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    if (m_insert && sql == m_insertSql)
        return true;
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    m_insertSql.clear();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *made = nullptr;
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &made, nullptr)
            != SQLITE_OK
        || sqlite3_bind_parameter_count(made) != target.columns.size()) {
        sqlite3_finalize(made);
        return false;
    }
    m_insert = made;
    m_insertSql = sql;
    return true;
}

SqliteLoader::Outcome SqliteLoader::write(const RowTarget &target, const RowBatch &rows)
{
    // Outside a transaction the driver's INSERT would commit by itself.
    if (sqlite3_get_autocommit(m_db) || rows.columnCount() != target.columns.size())
        return Outcome::NotTaken;
    const int columns = rows.columnCount();
    std::vector<RowBatch::Cell> cells(static_cast<size_t>(columns));
    for (int r = 0; r < rows.rowCount(); ++r) {
        rows.rowCells(r, cells.data());
        for (const RowBatch::Cell &cell : cells) {
            if (!bindsAsTheDriver(cell))
                return Outcome::NotTaken;
        }
    }
    // A statement SQLite refuses to prepare gets the driver's own error.
    if (!prepare(target))
        return Outcome::NotTaken;

    Outcome outcome = Outcome::Written;
    m_stored = 0;
    for (int r = 0; r < rows.rowCount() && outcome == Outcome::Written; ++r) {
        rows.rowCells(r, cells.data());
        m_rewritten.clear();
        for (int c = 0; c < columns; ++c) {
            const RowBatch::Cell &cell = cells[size_t(c)];
            const int at = c + 1;
            switch (cell.type()) {
            case CellType::Null:
                sqlite3_bind_null(m_insert, at);
                break;
            case CellType::False:
            case CellType::True:
                sqlite3_bind_int(m_insert, at, cell.type() == CellType::True ? 1 : 0);
                break;
            case CellType::Integer:
                sqlite3_bind_int64(m_insert, at, cell.integer());
                break;
            case CellType::Double:
                sqlite3_bind_double(m_insert, at, cell.real());
                break;
            case CellType::Bytes: {
                const QByteArrayView bytes = cell.payload();
                sqlite3_bind_blob64(m_insert, at, bytesOf(bytes), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
                break;
            }
            case CellType::Text:
            case CellType::Decimal: {
                QByteArrayView text = cell.payload();
                // A text is stored as the driver gets it, through the
                // program's own reading of the bytes: bytes that are not
                // UTF-8 come out as it replaces them, and a byte-order mark
                // at the start is dropped.
                if (text.startsWith("\xEF\xBB\xBF") || !text.isValidUtf8()) {
                    m_rewritten.push_back(cell.value().toString().toUtf8());
                    text = m_rewritten.back();
                }
                sqlite3_bind_text64(m_insert, at, bytesOf(text), sqlite3_uint64(text.size()), SQLITE_STATIC,
                                    SQLITE_UTF8);
                break;
            }
            case CellType::Clock: {
                const QByteArrayView text = cell.payload();
                sqlite3_bind_text64(m_insert, at, text.data(), sqlite3_uint64(text.size()), SQLITE_STATIC, SQLITE_UTF8);
                break;
            }
            }
        }
        if (sqlite3_step(m_insert) != SQLITE_DONE)
            outcome = Outcome::Refused;
        else
            m_stored += sqlite3_changes64(m_db);
        sqlite3_reset(m_insert);
    }
    // The bound values point into the block, which goes when this returns.
    sqlite3_clear_bindings(m_insert);
    m_rewritten.clear();
    return outcome;
}

} // namespace ado

namespace ado {

std::optional<qint64> SqliteLoader::run(const QString &sql, const QVector<QVariant> &parameters)
{
    if (!m_run || sql != m_runSql) {
        sqlite3_finalize(m_run);
        m_run = nullptr;
        m_runSql.clear();
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *made = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &made, &tail)
            != SQLITE_OK) {
            sqlite3_finalize(made);
            return std::nullopt;
        }
        m_run = made;
        m_runSql = sql;
        if (!m_run || (tail && *tail))
            return std::nullopt;
    }
    // Only a change of rows, every marker given a value.
    if (sqlite3_stmt_readonly(m_run) || sqlite3_column_count(m_run) != 0
        || sqlite3_bind_parameter_count(m_run) != parameters.size())
        return std::nullopt;
    std::vector<QByteArray> texts;
    texts.reserve(size_t(parameters.size()));
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant &value = parameters[i];
        const int at = i + 1;
        if (value.isNull()) {
            sqlite3_bind_null(m_run, at);
            continue;
        }
        switch (odbc::isWholeNumber(value) ? int(QMetaType::LongLong) : value.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(m_run, at, value.toBool() ? 1 : 0);
            continue;
        case QMetaType::LongLong:
            sqlite3_bind_int64(m_run, at, value.toLongLong());
            continue;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(m_run, at, value.toDouble());
            continue;
        case QMetaType::QByteArray:
            texts.push_back(value.toByteArray());
            sqlite3_bind_blob64(m_run, at, bytesOf(texts.back()), sqlite3_uint64(texts.back().size()), SQLITE_STATIC);
            continue;
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
            texts.push_back(ClockValue::fromQtValue(value).value_or(ClockValue()).text());
            break;
        default:
            texts.push_back(value.typeId() == qMetaTypeId<ClockValue>()
                                ? static_cast<const ClockValue *>(value.constData())->text()
                                : value.toString().toUtf8());
            break;
        }
        sqlite3_bind_text64(m_run, at, bytesOf(texts.back()), sqlite3_uint64(texts.back().size()), SQLITE_STATIC,
                            SQLITE_UTF8);
    }
    const int rc = sqlite3_step(m_run);
    const qint64 changed = sqlite3_changes64(m_db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_run);
    // The bound values are the caller's and this call's.
    sqlite3_clear_bindings(m_run);
    if (rc != SQLITE_DONE) {
        const QString described = QStringLiteral("[SQLite]%1 (%2)").arg(message).arg(rc);
        throw providerError(odbc::adoNumberFor(QStringLiteral("HY000"), described), described);
    }
    return changed;
}

} // namespace ado
