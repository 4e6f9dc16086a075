#include "frame/clsColorTable.h"

#include "platform/runtime/Error.h"

clsColorCell &clsColorTable::Add(const QString &Format, const QString &sKey)
{
    if (!sKey.isEmpty() && Item(sKey))
        throw rt::Error(rt::ErrorNumber::KeyAlreadyAssociated,
                        QStringLiteral("This key is already associated with an element of this collection"));
    auto cell = std::make_shared<clsColorCell>();
    cell->Key = sKey;
    cell->Format = Format;
    m_cells.append(cell);
    return *cell;
}

clsColorCell *clsColorTable::Item(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    for (const auto &cell : m_cells)
        if (cell->Key.compare(key, Qt::CaseInsensitive) == 0)
            return cell.get();
    return nullptr;
}

clsColorCell *clsColorTable::Item(int position) const
{
    return position >= 1 && position <= m_cells.size() ? m_cells.at(position - 1).get() : nullptr;
}

void clsColorTable::Remove(const QString &key)
{
    for (qsizetype i = 0; i < m_cells.size(); ++i)
        if (!key.isEmpty() && m_cells.at(i)->Key.compare(key, Qt::CaseInsensitive) == 0) {
            m_cells.removeAt(i);
            return;
        }
    throw rt::Error(rt::ErrorNumber::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}

void clsColorTable::Remove(int position)
{
    if (position < 1 || position > m_cells.size())
        throw rt::Error(rt::ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    m_cells.removeAt(position - 1);
}

QString clsColorTable::GetColorTableString()
{
    QString table;
    for (int n = 0; n < m_cells.size(); ++n) {
        table += m_cells.at(n)->Format + QLatin1Char(';');
        m_cells.at(n)->Symbol = QStringLiteral("\\cf%1 ").arg(n);
    }
    return QStringLiteral("{\\colortbl ") + table + QLatin1Char('}');
}
