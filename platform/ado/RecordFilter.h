#pragma once

// A recordset's string Filter: comparisons of a field with a literal
// (Name='x', Name = 'x', Qty > 3, Name LIKE 'a*', Name = NULL, Day = #2024-01-31#)
// joined by AND and OR, with parentheses. Text compares without regard to
// case; a quote inside a literal is doubled.

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace ado {

class RecordFilter {
public:
    // Parses text; columnIndex maps a field name to its index or -1.
    // Throws rt::Error for text that is not a filter or names no field.
    RecordFilter(const QString &text, const std::function<int(const QString &)> &columnIndex);
    ~RecordFilter();
    RecordFilter(RecordFilter &&) noexcept;
    RecordFilter &operator=(RecordFilter &&) noexcept;

    // True when the row whose values value(column) returns passes the filter.
    bool matches(const std::function<QVariant(int)> &value) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

} // namespace ado
