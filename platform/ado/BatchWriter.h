#pragma once

// Writes the pending changes of a recordset to its base table, one
// parameterised INSERT, UPDATE or DELETE per row, found by the key columns.

#include "platform/ado/RecordStore.h"
#include "platform/ado/Recordset.h"

namespace ado {

class BatchWriter {
public:
    explicit BatchWriter(Recordset &rs);

    // Writes one pending row; throws on failure, including a row that the
    // statement did not find.
    void write(qint64 id, PendingChange change);

private:
    bool keyLeftToTheDatabase(qint64 id) const;
    void insertAndReadKey(qint64 id, QString sql, const QVector<QVariant> &parameters);
    QString quoted(const QString &name) const;
    static QString baseName(const ColumnInfo &info);
    QString whereKey(qint64 id, QVector<QVariant> &parameters) const;

    Recordset &m_rs;
    QString m_quote;
    QString m_table;
    QString m_dbms;
};

} // namespace ado
