#pragma once

// The data-shape command builders: the editor's statements, separated by
// blank lines, related pair by pair through the join dialog, become one
// SHAPE command over real data (MakeShapeSQL) or one fabricated SHAPE APPEND
// command that declares each statement's fields (MakeMountShapeSQL).

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace modDataShape {

// The level names of the statements of the latest MakeMountShapeSQL, keyed
// "K" & statement index.
extern QMap<QString, QString> gShapeLevels;

// How a builder asks for the two fields that relate a parent statement and
// a child statement: returns false when the user cancels. The program
// registers the join dialog at start-up; without an asker every join counts
// as cancelled.
struct JoinChoice {
    QString parentField;
    QString childField;
};
using JoinAsker = std::function<bool(const QString &parent, const QString &parentName, const QString &child,
                                     const QString &childName, JoinChoice &choice)>;
void setJoinAsker(JoinAsker asker);
bool AskJoin(const QString &parent, const QString &parentName, const QString &child, const QString &childName,
             JoinChoice &choice);

// "" for an empty text or a cancelled dialog; a single statement unchanged.
QString MakeShapeSQL(const QString &strSQL);
QString MakeMountShapeSQL(const QString &strSQL);
// The fabricated command of the first statement's level and all deeper ones.
QString MakeShapeAppend(const QString &strSQL);
// "MotherShp", "ChildShp", "GrandChildShp", then "GreatGrandChildShp",
// "GreatGreatGrandChildShp", ...
QString GetShapeLevelName(long Level);
// The first statement and the rest, cut at the first blank line.
QStringList SplitFirstStatement(const QString &strSQL);
// The placeholder that stands for level n's key field until it is chosen.
QString ShapePlaceholder(int level);

} // namespace modDataShape
