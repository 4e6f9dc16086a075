// The editor's object tree: tables, views, procedures and functions of the
// connection with their columns and counts; the column details the recordset
// server reads when a table or view is first expanded; tool tips, copy, the
// object menus of the main window and the search over the nodes.
#include "editor/frmSQL.h"

#include "editor/ObjectMenuHook.h"
#include "editor/frmFind.h"
#include "editor/ucIconMaker.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/KeyCodes.h"
#include "platform/ipc/clsFieldDef.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Like.h"
#include "session_state/ShellEvents.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>

namespace {

using modMain::kNodeImageRole;
using modMain::kNodeKeyRole;
using modMain::kNodeSelectedImageRole;
using modMain::kNodeTagRole;

struct Folder {
    const char *name;
    const char *objectType;
    const char *image;
    const char *status;
    const char *countCaption;
    bool hasColumns;
};

const Folder kFolders[] = {
    {"Tables", "TABLE", "T", "Loading Tables...", "Table Count = ", true},
    {"Views", "VIEW", "V", "Loading Views...", "View Count = ", true},
    {"Procedures", "PROCEDURE", "P", "Loading Procedures...", "Procedure Count = ", false},
    {"Functions", "FUNCTION", "N", "Loading Functions...", "Function Count = ", false},
};
// One progress step per folder, one before the counts.
constexpr int kLoadSteps = 5;

// The colour of a foreign-key column's node.
const QColor kForeignKeyColour(206, 234, 255);

constexpr int kRightButton = 2;
constexpr int kKeyC = 67;

// Draws each node with the picture of the tree's image list that its image
// role names; nodes without one (the counts) have none.
class NodeImageDelegate : public QStyledItemDelegate {
public:
    NodeImageDelegate(ctl::ImageList *images, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_images(images)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant image = index.data(kNodeImageRole);
        if (!m_images || !image.isValid() || image.toInt() < 0)
            return;
        option->icon = m_images->Image(image.toInt());
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(ucIconMaker::kResultSide, ucIconMaker::kResultSide);
    }

private:
    QPointer<ctl::ImageList> m_images;
};

void setBold(QTreeWidgetItem *node)
{
    QFont font = node->font(0);
    font.setBold(true);
    node->setFont(0, font);
}

QString nodeKey(const QTreeWidgetItem *node)
{
    return node->data(0, kNodeKeyRole).toString();
}

QString nodeTag(const QTreeWidgetItem *node)
{
    return node->data(0, kNodeTagRole).toString();
}

// The node keeps a new value only when it compares unequal to the old one,
// and a number compares equal to its text with a blank after it: the old
// value goes first.
void setNodeTag(QTreeWidgetItem *node, const QString &tag)
{
    node->setData(0, kNodeTagRole, QVariant());
    node->setData(0, kNodeTagRole, tag);
}

// The type a column is declared with: Numeric(18,2), VarChar's long name(50), Date.
QString typeDescription(const halyard::clsField &column)
{
    const halyard::clsFieldType &type = column.FieldType;
    if (type.RequiresSizeDefinition && type.RequiresPersisionDefinition)
        return QStringLiteral("%1(%2,%3)").arg(type.Name).arg(column.Precision).arg(column.NumericScale);
    if (type.RequiresSizeDefinition)
        return QStringLiteral("%1(%2)").arg(type.Name).arg(column.DefinedSize);
    return type.Name;
}

// The tree's nodes in the order they were added: the counts and the total,
// added after every folder was filled, come last.
QList<QTreeWidgetItem *> nodesInIndexOrder(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodes, counts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (nodeKey(*it).isEmpty() ? counts : nodes).append(*it);
    return nodes + counts;
}

} // namespace

void frmSQL::setNodeImage(QTreeWidgetItem *node, const QString &key)
{
    node->setData(0, kNodeImageRole, imDB && imDB->IL ? imDB->IL->IndexOf(key) : -1);
}

void frmSQL::LoadTree()
{
    ++m_treeLoad;
    // Answers still on their way belong to the tree that goes now.
    for (const QPointer<halyard::clsFieldDef> &reader : std::as_const(m_definitionRequests))
        delete reader.data();
    m_definitionRequests.clear();
    QList<QTreeWidgetItem *> folders;
    rt::SkipErrors({
        [this] {
            PB->setValue(0);
            PB->setMaximum(kLoadSteps);
            PB->show();
        },
        [this] {
            tv->clear();
            if (imDB && !dynamic_cast<NodeImageDelegate *>(tv->itemDelegate()))
                tv->setItemDelegate(new NodeImageDelegate(imDB->IL, tv));
            tv->setSortingEnabled(false);
        },
    });
    if (!modMain::IsConnected(false)) {
        PB->hide();
        return;
    }
    const int column = imDB ? imDB->IL->IndexOf(QStringLiteral("F")) : -1;
    for (const Folder &f : kFolders) {
        rt::SkipErrors({
            [&] { ShellEvents::ShowStatus(QString::fromLatin1(f.status)); },
            [&] { PB->setValue(PB->value() + 1); },
            [&] {
                const QString name = QString::fromLatin1(f.name);
                auto *folder = new QTreeWidgetItem(tv, {name});
                folder->setData(0, kNodeKeyRole, name);
                setNodeImage(folder, QStringLiteral("C"));
                folders << folder;
                const int image = imDB ? imDB->IL->IndexOf(QString::fromLatin1(f.image)) : -1;
                modMain::LoadStructure(tv, folder, QString::fromLatin1(f.objectType), image, -1,
                                       f.hasColumns ? column : -1);
            },
        });
    }
    rt::SkipErrors({
        [this] { PB->setValue(PB->value() + 1); },
        [&] {
            long long total = 0;
            for (int i = 0; i < folders.size(); ++i) {
                const long long count = folders.at(i)->data(0, kNodeTagRole).toLongLong();
                total += count;
                auto *node = new QTreeWidgetItem(folders.at(i),
                                                 {QString::fromLatin1(kFolders[i].countCaption) + QString::number(count)});
                setBold(node);
            }
            auto *node = new QTreeWidgetItem(tv, {QStringLiteral("System Object Count = ") + QString::number(total)});
            setBold(node);
        },
        [] { ShellEvents::ShowStatus(QString()); },
        [this] { PB->hide(); },
    });
}

void frmSQL::tv_Collapse(QTreeWidgetItem *Node)
{
    if (!Node->parent())
        setNodeImage(Node, QStringLiteral("C"));
}

void frmSQL::tv_Expand(QTreeWidgetItem *Node)
{
    if (!Node->parent()) {
        setNodeImage(Node, QStringLiteral("O"));
        return;
    }
    setCursor(Qt::WaitCursor);
    const QString key = nodeKey(Node);
    rt::SkipErrors({
        [&] {
            const QString parent = nodeKey(Node->parent());
            if (parent != QLatin1String("Tables") && parent != QLatin1String("Views"))
                return;
            // Loaded already, or its columns are on their way.
            if (nodeTag(Node).endsWith(QLatin1Char(' ')) || m_definitionRequests.contains(key))
                return;
            if (!modMain::gConn)
                return;
            // A reader of its own for each table, so that every answer goes to
            // the node that asked, however many are on their way.
            auto *reader = new halyard::clsFieldDef(this);
            connect(reader, &halyard::clsFieldDef::GotTableDefinition, this,
                    [this, reader](halyard::FieldsPtr FD, const QVariant &NodeRef) {
                        const QStringList ref = NodeRef.toStringList();
                        if (m_definitionRequests.value(ref.value(1)) == reader)
                            m_definitionRequests.remove(ref.value(1));
                        reader->deleteLater();
                        HalydDef_GotTableDefinition(FD, NodeRef);
                    });
            m_definitionRequests.insert(key, reader);
            try {
                reader->GetTableFieldDef(modMain::gConn, Node->text(0),
                                         QStringList{QString::number(m_treeLoad), key});
            } catch (...) {
                m_definitionRequests.remove(key);
                delete reader;
                throw;
            }
        },
        [&] { AddHistoryItem(Node->text(0), key); },
    });
    unsetCursor();
}

void frmSQL::HalydDef_GotTableDefinition(const halyard::FieldsPtr &FD, const QVariant &NodeRef)
{
    const QStringList ref = NodeRef.toStringList();
    if (ref.value(0) != QString::number(m_treeLoad))
        return;
    QTreeWidgetItem *node = modMain::FindNode(tv, ref.value(1));
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        try {
            if (!FD)
                break;
            const halyard::clsField &column = FD->Item(child->text(0));
            const QString keyPart = column.FK ? QStringLiteral("F") : column.PK ? QStringLiteral("P") : QStringLiteral("B");
            if (column.PK)
                setBold(child);
            if (column.FK)
                child->setForeground(0, kForeignKeyColour);
            setNodeImage(child, keyPart + column.FieldType.Category);
            child->setData(0, kNodeSelectedImageRole, -1);
            setNodeTag(child, typeDescription(column));
        } catch (const rt::Error &error) {
            // A child the definition does not name keeps its plain look.
            modMain::HaltInTestMode(error);
        }
    }
    setNodeTag(node, nodeTag(node) + QLatin1Char(' '));
}

void frmSQL::tv_MouseMove(const QPoint &pos)
{
    if (QTreeWidgetItem *node = tv->itemAt(pos))
        tv->setToolTip(nodeTag(node).trimmed());
}

// Any button selects the node under the pointer; a press beside every node
// leaves no node selected, so no menu comes up over empty space.
void frmSQL::tv_MouseDown(const QPoint &pos)
{
    QTreeWidgetItem *node = tv->itemAt(pos);
    tv->setCurrentItem(node);
    if (!node)
        tv->clearSelection();
}

void frmSQL::tv_MouseUp(int Button, const QPoint &pos, const QPoint &globalPos)
{
    Q_UNUSED(pos);
    rt::SkipErrors({[&] {
        QTreeWidgetItem *node = tv->currentItem();
        if (Button != kRightButton || !node || !node->isSelected() || nodeKey(node).isEmpty() || !node->parent())
            return;
        const QString parent = node->parent()->text(0).toUpper();
        if (parent == QLatin1String("TABLES"))
            objectmenus::Popup(QStringLiteral("mnuDBTables"), QStringLiteral("mnuDBTables"), node->text(0), globalPos);
        else if (parent == QLatin1String("VIEWS"))
            objectmenus::Popup(QStringLiteral("mnuView"), QStringLiteral("mnuViews"), node->text(0), globalPos);
        else if (parent == QLatin1String("PROCEDURES") || parent == QLatin1String("FUNCTIONS"))
            objectmenus::Popup(QStringLiteral("mnuProcedureGrp"), QString(), QString(), globalPos);
    }});
}

// Ctrl then C copies the selected node's text once; another copy needs Ctrl
// to go down again.
void frmSQL::tv_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    if (KeyCode == ctl::KeyCodes::Control)
        tv->setProperty("Tag", QStringLiteral("^"));
    else if (KeyCode == kKeyC)
        tv->setProperty("Tag", tv->property("Tag").toString() + QLatin1Char('C'));
}

void frmSQL::tv_KeyUp(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    if (tv->property("Tag").toString() == QLatin1String("^C"))
        mnuCopy();
    if (KeyCode == ctl::KeyCodes::Control || KeyCode == kKeyC)
        tv->setProperty("Tag", QString());
}

// Mouse events of the tree's viewport; true when the event is taken.
bool frmSQL::tvViewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        tv_MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::MouseMove:
        tv_MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int button = mouse->button() == Qt::RightButton ? kRightButton
                           : mouse->button() == Qt::LeftButton ? 1
                                                                : 4;
        tv_MouseUp(button, mouse->position().toPoint(), mouse->globalPosition().toPoint());
        break;
    }
    case QEvent::ToolTip: {
        // The tree shows one tip, the one the pointer's last node set.
        auto *help = static_cast<QHelpEvent *>(event);
        if (tv->toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tv->toolTip(), tv->viewport());
        return true;
    }
    default:
        break;
    }
    return false;
}

void frmSQL::FindInTree()
{
    try {
        frmFind dialog(this);
        dialog.Form_Load();
        dialog.Show();
        if (dialog.Canceled)
            return;
        const QList<QTreeWidgetItem *> nodes = nodesInIndexOrder(tv);
        qsizetype from = nodes.indexOf(tv->currentItem());
        if (from < 0)
            from = 0;
        int wraps = 0;
        bool searching = !nodes.isEmpty();
        while (searching) {
            for (qsizetype i = from; i < nodes.size(); ++i) {
                QString pattern = dialog.ExactMatch ? dialog.Criteria
                                                    : QStringLiteral("*") + dialog.Criteria + QStringLiteral("*");
                QString text = nodes.at(i)->text(0);
                if (!dialog.CaseSensitive) {
                    pattern = pattern.toUpper();
                    text = text.toUpper();
                }
                if (!rt::Like(text, pattern))
                    continue;
                tv->setCurrentItem(nodes.at(i));
                tv->scrollToItem(nodes.at(i));
                // Shown again as it stands; only its buttons say how it closed.
                dialog.Canceled = true;
                dialog.Show();
                if (dialog.Canceled)
                    return;
                wraps = 0;
            }
            if (++wraps > 2)
                break;
            tv->setCurrentItem(nodes.first());
            from = 0;
        }
        rt::MsgBox(QStringLiteral("No match has been found."), rt::vbInformation, QStringLiteral("Find"));
    } catch (const rt::Error &) {
        // A failing search ends quietly.
    }
}
