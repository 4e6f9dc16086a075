#include "platform/ado/SqliteCompile.h"

#include <QSet>

#include <sqlite3.h>

namespace ado {

namespace {

// SQLite's own functions, by name, as the connection lists them.
QSet<QByteArray> ownFunctions(sqlite3 *db)
{
    QSet<QByteArray> names;
    sqlite3_stmt *list = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_function_list WHERE builtin", -1, &list, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(list) == SQLITE_ROW)
            names.insert(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))).toLower());
    }
    sqlite3_finalize(list);
    // Loads and runs code: not a function that only computes.
    names.remove("load_extension");
    return names;
}

// What the authorizer saw while one text compiled.
struct CompileWatch {
    QSet<QByteArray> ownFunctions;
    QString refused;
    bool acts = false;    // ATTACH, DETACH, a function that is not SQLite's own
    bool defines = false; // a definition made, dropped or changed, an attachment
};

int watchCompile(void *context, int action, const char *first, const char *second, const char *, const char *)
{
    CompileWatch &watch = *static_cast<CompileWatch *>(context);
    switch (action) {
    case SQLITE_PRAGMA:
        // A flag pragma takes effect while it compiles: it never gets that far.
        watch.refused = QStringLiteral("PRAGMA ") + QString::fromUtf8(first);
        return SQLITE_DENY;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        watch.acts = true;
        watch.defines = true;
        break;
    case SQLITE_FUNCTION:
        if (!watch.ownFunctions.contains(QByteArray(second ? second : "").toLower()))
            watch.acts = true;
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        watch.defines = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// The authorizer is the compile's only while it lasts.
class Authorizer {
public:
    Authorizer(sqlite3 *db, CompileWatch &watch) : m_db(db) { sqlite3_set_authorizer(db, watchCompile, &watch); }
    ~Authorizer() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    Authorizer(const Authorizer &) = delete;
    Authorizer &operator=(const Authorizer &) = delete;

private:
    sqlite3 *m_db;
};

CompiledText compileText(sqlite3 *db, const QString &text, CompileWatch &watch)
{
    watch.refused.clear();
    watch.acts = false;
    watch.defines = false;
    QString readable = text;
    readable.replace(QChar(0), QLatin1Char(' '));
    const QByteArray bytes = readable.toUtf8();
    const char *tail = bytes.constData();
    const char *const end = tail + bytes.size();
    CompiledText out;
    out.outcome = CompiledText::Outcome::Compiled;
    out.readOnly = true;
    while (tail < end) {
        sqlite3_stmt *statement = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(db, tail, int(end - tail), &statement, &next) != SQLITE_OK) {
            out.outcome = watch.refused.isEmpty() ? CompiledText::Outcome::Failed : CompiledText::Outcome::Refused;
            out.message = watch.refused.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : watch.refused;
            out.readOnly = false;
            out.failsBeforeRunning = out.statements == 0 && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_ERROR;
            break;
        }
        if (!statement)
            break; // only blanks and comments were left
        ++out.statements;
        out.readOnly = out.readOnly && (sqlite3_stmt_readonly(statement) || sqlite3_stmt_isexplain(statement));
        sqlite3_finalize(statement);
        tail = next;
    }
    out.readOnly = out.readOnly && !watch.acts;
    out.defines = watch.defines;
    return out;
}

} // namespace

QVector<CompiledText> compileOnSqlite(sqlite3 *db, const QStringList &texts, bool stopAtChange)
{
    CompileWatch watch;
    watch.ownFunctions = ownFunctions(db);
    const Authorizer authorizer(db, watch);
    QVector<CompiledText> results;
    results.reserve(texts.size());
    for (const QString &text : texts) {
        results.append(compileText(db, text, watch));
        if (stopAtChange && !results.constLast().readOnly)
            break;
    }
    return results;
}

} // namespace ado
