#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>
#include <memory>

class QTreeWidget;
namespace ado { class Connection; }
class QTreeWidgetItem;

// The shell's readers of the global connection's schema: the structure tree
// of tables, views, procedures and functions, and the column names of a table.
namespace modMain {

// The data a structure node carries besides its text.
constexpr int kNodeKeyRole = Qt::UserRole;       // unique within the tree
constexpr int kNodeTagRole = Qt::UserRole + 1;   // column count, or count of nodes added
constexpr int kNodeImageRole = Qt::UserRole + 2; // image index of the tree's image list
constexpr int kNodeSelectedImageRole = Qt::UserRole + 3;

// The tree node of a key, or null.
QTreeWidgetItem *FindNode(QTreeWidget *Tree, const QString &Key);

// Adds the global connection's objects of one kind ("TABLE", "VIEW",
// "PROCEDURE" or "FUNCTION") under ParentNode (at the root when null);
// tables and views get their columns as child nodes. A "VIEW" load walks
// the rowset of the preceding "TABLE" load again. System schemas are left
// out; an object of another schema than the default one is named with its
// schema (modSQLMaipulation::ObjectText); an object whose name a node
// already has (an overload) is skipped. ParentNode's tag gets the number of
// object nodes added.
void LoadStructure(QTreeWidget *Tree, QTreeWidgetItem *ParentNode, const QString &ObjectType, int Image,
                   int SelectedImage, int ColumnImage);

// Asks for a table or view of a connection (a new one opened from
// ConnString when that is not empty, else Conn, else the global one) in the
// pick list, named as modSQLMaipulation::ObjectText names them; ExtraItem,
// when not blank, is offered first. The chosen name,
// ExtraItem, or "" when cancelled or the schema cannot be read.
QString GetSource(bool ShowViews, bool ShowTables, const QString &ExtraItem, const QString &OKCaption,
                  const QString &CancelCaption, const QString &ConnString,
                  const std::shared_ptr<ado::Connection> &Conn);

// The column names of a table of the global connection joined by
// Separator; "" when the table cannot be read.
QString GetFieldList(const QString &Table, const QString &Separator);
// The same names one by one, as the catalogue gives them.
QStringList GetFieldNames(const QString &Table);

} // namespace modMain
