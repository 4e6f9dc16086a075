#pragma once

#include <QString>
#include <functional>
#include <vector>

// One join of the table map: a column of a first (left) table joined to a
// column of a second; the table indexes name the boxes, Index the overlay
// the join is drawn on.
struct JoinRecord {
    QString Table1;
    QString Table1Index;
    QString Field1;
    // "Inner Join", "Left Join" or "Right Join".
    QString Operator;
    QString Table2;
    QString Table2Index;
    QString Field2;
    int Index = 0;
};

// The table map's joins in the order they were added. Every search starts
// at the first join and the first match wins.
class JoinList {
public:
    bool IsEmpty() const { return m_records.empty(); }
    int Count() const { return int(m_records.size()); }
    const std::vector<JoinRecord> &Records() const { return m_records; }
    JoinRecord &Add(const JoinRecord &record)
    {
        m_records.push_back(record);
        return m_records.back();
    }
    // The position of the first join that matches, or -1.
    int Find(const std::function<bool(const JoinRecord &)> &match) const
    {
        for (size_t i = 0; i < m_records.size(); ++i)
            if (match(m_records[i]))
                return int(i);
        return -1;
    }
    JoinRecord &At(int position) { return m_records[size_t(position)]; }
    const JoinRecord &At(int position) const { return m_records[size_t(position)]; }
    void RemoveAt(int position) { m_records.erase(m_records.begin() + position); }
    void Clear() { m_records.clear(); }

private:
    std::vector<JoinRecord> m_records;
};
