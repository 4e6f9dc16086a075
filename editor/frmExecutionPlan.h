#pragma once

#include "frame/IChildWindow.h"
#include "platform/ado/Recordset.h"
#include "session_state/cSplitDDC.h"

#include <QHash>
#include <functional>
#include <QWidget>

class QFrame;
class QLabel;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
namespace ctl { class HFlexGrid; }

// One statement's execution plan: the operations as a tree with their
// costs (full scans highlighted), the plan rows as returned in a grid below
// a splitter, and the explained text in the status bar. Until a plan
// arrives, the tree holds the hints of what may be wrong.
class frmExecutionPlan : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
public:
    explicit frmExecutionPlan(QWidget *parent = nullptr);

    QTreeWidget *tv = nullptr;
    QFrame *picSplit = nullptr;
    ctl::HFlexGrid *mfg = nullptr;
    QStatusBar *SB = nullptr;
    QLabel *SBPanel1 = nullptr;

    // The hint tree.
    void DisplayError();
    // The tree from SHOWPLAN rows, then the rows in the grid: true when the
    // tree was built, false when only the grid shows the rows.
    bool ExplainSQLServer(const ado::RecordsetPtr &Rec);
    // The same for PLAN_TABLE rows.
    bool ExplainOracle(const ado::RecordsetPtr &Rec);
    // The same for PostgreSQL's plan nodes (NodeID, Parent, Node Type,
    // Relation, Startup Cost, Total Cost, Plan Rows, Plan Width): a
    // sequential scan is highlighted.
    bool ExplainPostgreSQL(const ado::RecordsetPtr &Rec);
    // The same for SQLite's EXPLAIN QUERY PLAN rows (id, parent, detail): a
    // scan of a whole table is highlighted.
    bool ExplainSQLite(const ado::RecordsetPtr &Rec);
    // The rows in the grid, nothing else; false.
    bool ExplainAsIs(const ado::RecordsetPtr &Rec);

    // The tree node of a key ("R" for the hints' root, "K" and a node
    // number for a plan row), or null.
    QTreeWidgetItem *Node(const QString &key) const { return m_nodes.value(key); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Form_Resize();
    void clearTree();
    QTreeWidgetItem *addNode(const QString &parentKey, const QString &key, const QString &text);
    void colourTree();
    void bindGrid(const ado::RecordsetPtr &Rec);
    // One plan row as a tree node: its text, key, parent's key (empty for
    // a root) and whether it is highlighted.
    struct PlanNode {
        QString text;
        QString key;
        QString parentKey;
        bool highlighted = false;
    };
    // The tree from the rows, each described by describe; on any failure
    // the rows go to the grid alone and the tree stays as far as it got.
    bool explainRows(const ado::RecordsetPtr &Rec, const std::function<PlanNode(ado::Recordset &)> &describe);

    QHash<QString, QTreeWidgetItem *> m_nodes;
    cSplitDDC m_splitter;
    bool m_dragging = false;
};
