#pragma once

// Writes the pending changes of a recordset to its base table, found by the
// key columns: a new or deleted row with a parameterised INSERT or DELETE of
// its own; changed rows, where the database takes it, in blocks of one
// UPDATE each, that updates a row only where it still holds what was read
// and returns the rows it updated.

#include "platform/ado/PgRowBlocks.h"
#include "platform/ado/RecordStore.h"
#include "platform/ado/Recordset.h"

#include <QBitArray>
#include <optional>

namespace ado {

class BatchWriter {
public:
    explicit BatchWriter(Recordset &rs);

    // Writes one pending row; throws on failure, including a row that the
    // statement did not find.
    void write(qint64 id, PendingChange change);

    // The columns a changed row sets: rows that set the same columns go
    // together to writeChanged.
    QBitArray changedColumns(qint64 id) const;
    // Writes changed rows that set the same columns, in blocks where the
    // database takes them; the error of each row not written (not found,
    // found more than once, refused, or the session failed), in the order
    // of ids.
    QVector<std::optional<rt::Error>> writeChanged(const QVector<qint64> &ids);

private:
    enum class Blocks { None, PostgreSQL, SQLite };
    // One block of writeChanged, of rows whose keys are not Null: the
    // number of table rows each reached; none where the block statement
    // failed, and its rows then go one by one.
    std::optional<QVector<int>> updateBlock(const QVector<qint64> &ids, const QVector<int> &sets,
                                            const QVector<int> &checks);
    std::optional<QVector<int>> updatePgBlock(const QVector<qint64> &ids, const QVector<int> &sets,
                                              const QVector<int> &checks);
    std::optional<QVector<int>> updateSqliteBlock(const QVector<qint64> &ids, const QVector<int> &sets,
                                                  const QVector<int> &checks);
    // The values of a block's rows: the new values of sets, the keys and
    // the originals of checks, row by row.
    QVector<QVariant> blockValues(qint64 id, const QVector<int> &sets, const QVector<int> &checks) const;
    bool keyLeftToTheDatabase(qint64 id) const;
    void insertAndReadKey(qint64 id, QString sql, const QVector<QVariant> &parameters);
    QString quoted(const QString &name) const;
    static QString baseName(const ColumnInfo &info);
    QString whereKey(qint64 id, QVector<QVariant> &parameters) const;

    Recordset &m_rs;
    QString m_quote;
    QString m_table;
    QString m_dbms;
    Blocks m_blocks = Blocks::None;
    // PostgreSQL: the types of the columns of the last block's layout.
    QStringList m_pgLayout;
    std::optional<QVector<PgColumnType>> m_pgTypes;
};

} // namespace ado
