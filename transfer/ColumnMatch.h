#pragma once

// Finding the table column a mapping cell names, the same way in both
// transfer dialogs.

#include <QString>
#include <QStringList>

namespace transfer {

// The index of the column called name: the one spelled exactly so; else the
// one whose name differs only in case, when exactly one does; else -1. Two
// columns that differ only in case (PostgreSQL's id and "ID") are never
// taken for each other.
int FindColumn(const QStringList &columns, const QString &name);

} // namespace transfer
