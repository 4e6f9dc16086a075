#pragma once

#include "platform/ado/Recordset.h"
#include "platform/controls/HFlexGrid.h"

// A recordset as the rows of a hierarchical grid. The grid reads cells through
// a clone, so the recordset's own position is left where its owner put it,
// and the rows stay in the recordset's compact storage.
class RecordsetGridSource : public ctl::HFlexGridSource {
public:
    // Shows the records from the recordset's current one to its end.
    explicit RecordsetGridSource(const ado::RecordsetPtr &rec);

    int columnCount() const override;
    QString columnName(int column) const override;
    qint64 rowCount() const override;
    QString text(qint64 row, int column) const override;
    QVariant value(qint64 row, int column) const override;
    // Chapter fields of a shaped recordset are not columns: each is a band.
    int chapterCount() const override { return int(m_chapterFields.size()); }
    std::shared_ptr<ctl::HFlexGridSource> chapter(qint64 row, int index) const override;

    // A field value as the grid writes it: Null is the empty text.
    static QString valueText(const QVariant &value);
    // A field value as copy and export write it: whole, in a form both
    // databases and the flat-file import read back to the same value: a
    // date, time or timestamp as the database wrote it, a floating number
    // with the fewest digits that read back as the same number, binary
    // data as \x and its bytes in hexadecimal. Null is the null text.
    static QString wholeValueText(const QVariant &value);

private:
    ado::RecordsetPtr m_reader;
    qint64 m_firstPosition = 1;
    int m_columns = 0;
    QStringList m_names;
    // Field index of each column, and of each chapter field.
    QVector<int> m_columnFields;
    QVector<int> m_chapterFields;
};
