#pragma once

// The text of the query designer's SELECT statement, built from the cells
// of its design grid. Row 0 is the heading row; data rows start at 1. The
// builders write only generated aliases back into the grid.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace querydesign {

// The design grid's columns.
enum Column {
    ColTable = 0,
    ColField = 1,
    ColAlias = 2,
    ColShow = 3,
    ColGroupBy = 4,
    ColOrderBy = 5,
    ColCriteria = 6, // the "Or..." columns follow up to the last column but one
    ColType = 10,
    ColumnCount = 11,
};

// What the builders read and write: the design grid's cells.
class Cells {
public:
    virtual ~Cells() = default;
    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    virtual QString Text(int row, int col) const = 0;
    virtual void SetText(int row, int col, const QString &text) = 0;
    // True when the row's Field cell names a column of the row's table as
    // the catalogue names it: such a name goes into SQL quoted whole, while
    // "*" and a typed expression go in as they stand.
    virtual bool IsColumn(int row) const = 0;
};

// Cells held in memory: a heading row and as many data rows as given.
class TableCells : public Cells {
public:
    explicit TableCells(const std::vector<QStringList> &dataRows = {});
    int Rows() const override { return int(m_rows.size()); }
    int Cols() const override { return ColumnCount; }
    QString Text(int row, int col) const override;
    void SetText(int row, int col, const QString &text) override;
    bool IsColumn(int row) const override;
    // The columns of a table as the catalogue names them.
    void SetColumns(const QString &table, const QStringList &columns) { m_columns[table] = columns; }

private:
    std::vector<QStringList> m_rows;
    QHash<QString, QStringList> m_columns;
};

// The first "EXP" and a number that no Alias cell holds (heading included).
QString NextExpAlias(const Cells &cells);
// The quoted table, a point and the field: a column quoted whole, any
// other field as it stands.
QString GetFieldRef(const Cells &cells, int row);
bool HasField(const Cells &cells, int row);

// The select list, or in group mode with groupByList the GROUP BY list.
QString BuildSelectList(Cells &cells, bool groupMode, bool groupByList);
// The WHERE text with the join conditions in front, or the HAVING text.
QString BuildCriteria(const Cells &cells, bool groupMode, bool having, const QString &joinConditions);
QString BuildOrderBy(const Cells &cells);

enum class ApplyOutcome { Built, NoSource, NoFields };

struct ApplyResult {
    ApplyOutcome outcome = ApplyOutcome::Built;
    QString statement;
};

// The whole statement from the FROM list and the join conditions of the map.
ApplyResult Apply(Cells &cells, bool groupMode, const QString &tableList, const QString &joinConditions);

// The messages for the two outcomes that stop Apply.
QString NoSourceMessage();
QString NoFieldsMessage();

// The zero-row query that lists a table's columns, its name quoted as the
// global connection writes names; empty for an empty name.
QString ColumnProbe(const QString &realName);

// A criteria cell as typed: "= " in front unless it starts with a
// comparison or a blank, or is empty.
QString CriteriaText(const QString &typed);

} // namespace querydesign
