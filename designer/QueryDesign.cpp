#include "designer/QueryDesign.h"

#include "sql_text/modSQLMaipulation.h"
#include "platform/runtime/Strings.h"

#include <optional>

namespace querydesign {

namespace {

bool isGroupBy(const QString &cell)
{
    return cell.compare(QLatin1String("Group By"), Qt::CaseInsensitive) == 0;
}

bool isWhere(const QString &cell)
{
    return cell.compare(QLatin1String("Where"), Qt::CaseInsensitive) == 0;
}

// An aggregate of the Group By list: its function and whether it counts
// each value once ("Count Distinct" and the like).
struct Aggregate {
    QString function;
    bool distinct = false;
};

std::optional<Aggregate> aggregateOf(const QString &cell)
{
    static const char *const kFunctions[] = {"Avg", "Count", "Max", "Min", "Sum"};
    const QString text = cell.trimmed();
    for (const char *f : kFunctions) {
        const QString function = QString::fromLatin1(f);
        if (text.compare(function, Qt::CaseInsensitive) == 0)
            return Aggregate{text, false};
        if (text.compare(function + QStringLiteral(" Distinct"), Qt::CaseInsensitive) == 0)
            return Aggregate{text.left(function.size()), true};
    }
    return std::nullopt;
}

// The aggregate's argument: the reference, with DISTINCT in front where asked.
QString aggregateArgument(const Aggregate &a, const QString &ref)
{
    return a.distinct ? QStringLiteral("Distinct ") + ref : ref;
}

void append(QString &list, const QString &item, const QString &separator)
{
    if (!list.isEmpty())
        list += separator;
    list += item;
}

} // namespace

TableCells::TableCells(const std::vector<QStringList> &dataRows)
{
    m_rows.push_back(QStringList{QStringLiteral("Table"), QStringLiteral("Field"), QStringLiteral("Alias"),
                                 QStringLiteral("Show"), QStringLiteral("Group By"), QStringLiteral("Order By"),
                                 QStringLiteral("Criteria"), QStringLiteral("Or..."), QStringLiteral("Or..."),
                                 QStringLiteral("Or..."), QStringLiteral("Type")});
    for (const QStringList &row : dataRows)
        m_rows.push_back(row);
}

QString TableCells::Text(int row, int col) const
{
    if (row < 0 || row >= Rows())
        return QString();
    return m_rows[size_t(row)].value(col);
}

void TableCells::SetText(int row, int col, const QString &text)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= ColumnCount)
        return;
    QStringList &cells = m_rows[size_t(row)];
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
}

bool TableCells::IsColumn(int row) const
{
    return m_columns.value(Text(row, ColTable)).contains(Text(row, ColField));
}

QString NextExpAlias(const Cells &cells)
{
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("EXP%1").arg(n);
        bool taken = false;
        for (int r = 0; r < cells.Rows() && !taken; ++r)
            taken = cells.Text(r, ColAlias) == candidate;
        if (!taken)
            return candidate;
    }
}

QString GetFieldRef(const Cells &cells, int row)
{
    const QString field = cells.Text(row, ColField);
    return modSQLMaipulation::QuoteObject(cells.Text(row, ColTable)) + QLatin1Char('.') +
           (cells.IsColumn(row) ? modSQLMaipulation::QuoteName(field) : field);
}

bool HasField(const Cells &cells, int row)
{
    return !cells.Text(row, ColField).trimmed().isEmpty();
}

QString BuildSelectList(Cells &cells, bool groupMode, bool groupByList)
{
    QString list;
    const QString separator = QStringLiteral(", ");
    for (int r = 1; r < cells.Rows(); ++r) {
        if (!HasField(cells, r))
            continue;
        const QString group = cells.Text(r, ColGroupBy);
        if (groupByList) {
            if (isGroupBy(group))
                append(list, QLatin1Char(' ') + GetFieldRef(cells, r), separator);
            continue;
        }
        if (!groupMode) {
            if (cells.Text(r, ColShow) != QLatin1String("Y"))
                continue;
            const QString field = cells.Text(r, ColField);
            const QString ref = GetFieldRef(cells, r);
            // A column's name may hold blanks; only typed text is an expression.
            if (!cells.IsColumn(r) && field.trimmed().contains(QLatin1Char(' '))) {
                if (cells.Text(r, ColAlias).isEmpty())
                    cells.SetText(r, ColAlias, NextExpAlias(cells));
                append(list, QLatin1Char('(') + field + QStringLiteral(") As ") + cells.Text(r, ColAlias), separator);
            } else if (!cells.Text(r, ColAlias).isEmpty()) {
                append(list, ref + QStringLiteral(" As ") + cells.Text(r, ColAlias), separator);
            } else {
                append(list, ref, separator);
            }
            continue;
        }
        if (isGroupBy(group)) {
            append(list, QLatin1Char(' ') + GetFieldRef(cells, r), separator);
        } else if (const auto aggregate = aggregateOf(group)) {
            // "Where" rows and rows without a grouping only filter.
            const QString alias = cells.Text(r, ColAlias).trimmed().isEmpty() ? NextExpAlias(cells)
                                                                              : cells.Text(r, ColAlias);
            append(list,
                   aggregate->function + QStringLiteral(" (") + aggregateArgument(*aggregate, GetFieldRef(cells, r)) +
                       QStringLiteral(") AS ") + alias,
                   separator);
            cells.SetText(r, ColAlias, NextExpAlias(cells));
        }
    }
    return list;
}

QString BuildCriteria(const Cells &cells, bool groupMode, bool having, const QString &joinConditions)
{
    const int columns = cells.Cols() - ColCriteria - 1; // the Type column holds no criteria
    std::vector<QString> perColumn(size_t(std::max(columns, 0)));
    for (int r = 1; r < cells.Rows(); ++r) {
        // A criterion on a row without a field has nothing to compare.
        if (!HasField(cells, r))
            continue;
        const QString group = cells.Text(r, ColGroupBy);
        // A row without a grouping only filters, as a "Where" row does.
        const bool whereRow = !groupMode || isGroupBy(group) || isWhere(group) || group.trimmed().isEmpty();
        const auto aggregate = aggregateOf(group);
        if (having ? (!groupMode || whereRow || !aggregate) : !whereRow)
            continue;
        for (int c = 0; c < columns; ++c) {
            const QString criterion = cells.Text(r, ColCriteria + c);
            if (criterion.trimmed().isEmpty())
                continue;
            const QString term = having ? QLatin1Char('(') + aggregate->function + QLatin1Char('(') +
                                              aggregateArgument(*aggregate, GetFieldRef(cells, r)) +
                                              QStringLiteral(") ") + criterion + QLatin1Char(')')
                                        : QLatin1Char('(') + GetFieldRef(cells, r) + QLatin1Char(' ') + criterion +
                                              QLatin1Char(')');
            append(perColumn[size_t(c)], term, QStringLiteral(" AND "));
        }
    }
    QString criteria;
    int alternatives = 0;
    for (const QString &text : perColumn) {
        if (text.isEmpty())
            continue;
        append(criteria, QLatin1Char('(') + text + QLatin1Char(')'), QStringLiteral(" OR "));
        ++alternatives;
    }
    if (having || joinConditions.isEmpty())
        return criteria;
    if (criteria.isEmpty())
        return joinConditions;
    // Alternatives are held together so that every one of them still has to
    // meet the join conditions.
    if (alternatives > 1)
        criteria = QLatin1Char('(') + criteria + QLatin1Char(')');
    return joinConditions + rt::vbCrLf + QStringLiteral(" AND ") + criteria;
}

QString BuildOrderBy(const Cells &cells)
{
    QString list;
    for (int r = 1; r < cells.Rows(); ++r) {
        const QString order = cells.Text(r, ColOrderBy);
        if (order.isEmpty() || cells.Text(r, ColField).isEmpty())
            continue;
        append(list,
               GetFieldRef(cells, r) + QLatin1Char(' ') +
                   (order == QLatin1String("Ascending") ? QString() : QStringLiteral("Desc")),
               QStringLiteral(","));
    }
    return list;
}

QString NoSourceMessage()
{
    return QStringLiteral("You need to add a data source [Table, View, Stored Proceduer, SQL Statement,...,etc] "
                          "before continuing.");
}

QString NoFieldsMessage()
{
    return QStringLiteral("You need to select fields to display before continuing.");
}

ApplyResult Apply(Cells &cells, bool groupMode, const QString &tableList, const QString &joinConditions)
{
    if (tableList.isEmpty())
        return {ApplyOutcome::NoSource, QString()};
    const QString select = BuildSelectList(cells, groupMode, false);
    if (select.isEmpty())
        return {ApplyOutcome::NoFields, QString()};
    QString where = BuildCriteria(cells, groupMode, false, joinConditions);
    where = where.trimmed().isEmpty() ? QString() : rt::vbCrLf + QStringLiteral(" Where ") + where;
    QString orderBy = BuildOrderBy(cells);
    if (!orderBy.isEmpty())
        orderBy = rt::vbCrLf + QStringLiteral(" Order By ") + orderBy;
    QString groupBy, having;
    if (groupMode) {
        groupBy = BuildSelectList(cells, groupMode, true);
        if (!groupBy.isEmpty())
            groupBy = rt::vbCrLf + QStringLiteral(" Group By ") + groupBy;
        having = BuildCriteria(cells, groupMode, true, QString());
        if (!having.isEmpty())
            having = rt::vbCrLf + QStringLiteral(" Having ") + having;
    }
    return {ApplyOutcome::Built, QStringLiteral("Select ") + select + rt::vbCrLf + QStringLiteral(" From ") + tableList +
                                     where + groupBy + having + orderBy};
}

QString ColumnProbe(const QString &realName)
{
    if (realName.trimmed().isEmpty())
        return QString();
    // The name is a table's, from the catalogue: quoted whole, never read
    // as a statement of its own.
    return QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(realName) + QStringLiteral(" where 1=0");
}

QString CriteriaText(const QString &typed)
{
    if (typed.isEmpty() || typed.startsWith(QLatin1Char(' ')))
        return typed;
    const QChar first = typed.trimmed().isEmpty() ? QChar() : typed.trimmed().at(0);
    if (first == QLatin1Char('<') || first == QLatin1Char('>') || first == QLatin1Char('='))
        return typed;
    return QStringLiteral("= ") + typed;
}

} // namespace querydesign
