#include "editor/clsStringHistory.h"

void clsStringHistory::AddChange(const QString &strBody, long long Position, long long SelLength)
{
    if (m_index < Places - 1)
        ++m_index;
    else
        ShiftHistory();
    auto entry = std::make_shared<clsColorCell>();
    entry->Key = strBody;
    entry->Format = QString::number(Position);
    entry->Symbol = QString::number(SelLength);
    m_places[m_index] = std::move(entry);
    if (m_index < Places - 1)
        ClearHistoryFrom(m_index + 1);
}

bool clsStringHistory::CanRedo() const
{
    return m_index >= 0 && m_index < Places - 1 && m_places[m_index];
}

std::shared_ptr<clsColorCell> clsStringHistory::GetUndo()
{
    if (m_index < 0)
        return nullptr;
    return m_places[m_index--];
}

std::shared_ptr<clsColorCell> clsStringHistory::GetRedo()
{
    if (!CanRedo())
        return nullptr;
    return m_places[m_index++];
}

void clsStringHistory::ShiftHistory()
{
    for (int i = 0; i < Places - 1; ++i)
        m_places[i] = std::move(m_places[i + 1]);
    m_places[Places - 1].reset();
}

void clsStringHistory::ClearHistoryFrom(int place)
{
    for (int i = place; i < Places; ++i)
        m_places[i].reset();
}
