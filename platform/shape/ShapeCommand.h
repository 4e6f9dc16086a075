#pragma once

// The text of a data-shape command, parsed. Two forms are read, keywords in
// any case:
//   SHAPE {parent statement} APPEND ({child statement} RELATE p TO c) AS n, ...
//     where a child may itself be a shape in parentheses: ((SHAPE ...) RELATE ...)
//   SHAPE APPEND NEW adType[(n[,m])] AS name, ..., ((SHAPE APPEND ...) RELATE p TO c) AS n
//     which declares the fields of a fabricated hierarchy.
// A statement in braces is kept as written: nested braces and quotes count,
// so "{fn ...}" and "{d '...'}" inside it survive. Errors are rt::Error with
// a text that names what is wrong and where.

#include <QString>
#include <QVector>
#include <memory>

namespace shape {

struct FieldDecl {
    QString name;
    int type = 0; // ADO type number
    qint64 size = 0;
    int precision = 0;
    int scale = 0;
};

struct Relation {
    QString parentField;
    QString childField;
};

struct ShapeNode;

struct ChildShape {
    std::shared_ptr<ShapeNode> node;
    QVector<Relation> relations;
    QString name; // the chapter field's name
};

// One column of a fabricated level, in declaration order: a declared field,
// or the chapter of a child (index into children).
struct ColumnSlot {
    bool isChapter = false;
    int index = 0;
};

struct ShapeNode {
    // The statement whose rows the level has; empty for a fabricated level.
    QString command;
    QVector<FieldDecl> fields;
    QVector<ChildShape> children;
    QVector<ColumnSlot> columns; // fabricated levels only
    bool fabricated() const { return command.isEmpty(); }
};

// Parses a whole command; throws rt::Error on a text that is not one.
std::shared_ptr<ShapeNode> ParseShape(const QString &text);

// True when the text starts with the keyword SHAPE.
bool IsShapeCommand(const QString &text);

// The ADO type number of an "ad..." type name (any case), -1 when unknown.
// adUnKnown, which a probe may report for a type the catalogue lacks, is
// read as a long text field.
int AdoTypeFromName(const QString &name);

} // namespace shape
