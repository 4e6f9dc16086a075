#include "editor/frmExecutionPlan.h"

#include "frame/modSkin.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"
#include "viewers/RecordsetGridSource.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

// Design, in twips.
constexpr int kPlanClientWidth = 9720;
constexpr int kPlanClientHeight = 6045;
constexpr int kSplitTop = 3000;
constexpr int kSplitHeight = 75;
// Room kept under the grid, above the status bar (twips).
constexpr int kGridGap = 50;
// The splitter keeps this far from the window's top and bottom (pixels),
// and this far from the bottom once the window is laid out.
constexpr long kPlanSplitBorder = 100;
constexpr long kSplitBorderBottomAfterLayout = 50;
// Palette colours of the plan tree: back, text, and the full-scan highlight.
constexpr int kTreeBack = 5;
constexpr int kTreeFore = 6;
constexpr int kHighlight = 14;
// A statement node shows this many characters of the statement.
constexpr int kShownStatement = 50;

bool isEmpty(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toString().isEmpty();
}

// A value as text joined to a node's text.
QString asText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rt::CStr(value.toDouble());
    default:
        return value.toString();
    }
}

QString rounded(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw rt::Error(rt::ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("frmExecutionPlan"));
    return rt::CStr(rt::Round(number, 2));
}

QVariant field(ado::Recordset &rec, const char *name)
{
    return rec.Fields().Item(QString::fromLatin1(name)).Value();
}

// "   Name(value)" behind a node's text unless the value is empty.
void appendFigure(QString &text, const char *name, const QVariant &value, bool round)
{
    if (isEmpty(value))
        return;
    text += QStringLiteral("   ") + QLatin1String(name) + QLatin1Char('(') + (round ? rounded(value) : asText(value)) +
            QLatin1Char(')');
}

QString nodeNumber(const QVariant &value)
{
    return QLatin1Char('K') + asText(value);
}

// The key of a row's parent node where a parent number of 0 marks a top node.
QString parentKeyUnlessTop(const QVariant &parent)
{
    return parent.toInt() != 0 ? nodeNumber(parent) : QString();
}

// " [value]" behind a node's text unless the value is empty.
void appendBracketed(QString &text, const QVariant &value)
{
    if (!isEmpty(value))
        text += QStringLiteral(" [") + value.toString() + QLatin1Char(']');
}

} // namespace

frmExecutionPlan::frmExecutionPlan(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Execution Plan"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(sizeHint());

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9.75);
    tv->setFont(arial);
    tv->setGeometry(0, 0, rt::TwipsToPixelsX(8415), rt::TwipsToPixelsY(2415));

    picSplit = new QFrame(this);
    picSplit->setObjectName(QStringLiteral("picSplit"));
    picSplit->setCursor(Qt::SizeVerCursor);
    picSplit->setGeometry(0, rt::TwipsToPixelsY(kSplitTop), rt::TwipsToPixelsX(8415), rt::TwipsToPixelsY(kSplitHeight));
    picSplit->installEventFilter(this);

    mfg = new ctl::HFlexGrid(this);
    mfg->setObjectName(QStringLiteral("mfg"));
    QFont sansSerif(QStringLiteral("MS Sans Serif"));
    sansSerif.setPointSizeF(8.25);
    mfg->setFont(sansSerif);
    mfg->setGeometry(0, rt::TwipsToPixelsY(3720), rt::TwipsToPixelsX(8775), rt::TwipsToPixelsY(1695));

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setSizeGripEnabled(false);
    SBPanel1 = new QLabel(SB);
    SBPanel1->setObjectName(QStringLiteral("SBPanel1"));
    // The panel shows the statement as the user wrote it.
    SBPanel1->setTextFormat(Qt::PlainText);
    SB->addWidget(SBPanel1, 1);

    connect(tv, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *node) {
        QFont font = node->font(0);
        font.setBold(true);
        node->setFont(0, font);
    });
    connect(tv, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *node) {
        QFont font = node->font(0);
        font.setBold(false);
        node->setFont(0, font);
    });

    m_splitter.SetOrientation(cSplitDDC::Horizontal);
    m_splitter.SetSplitObject(picSplit);
    m_splitter.SetBorder(cSplitDDC::BorderBottom, kPlanSplitBorder);
    m_splitter.SetBorder(cSplitDDC::BorderTop, kPlanSplitBorder);
    modSkin::ApplySkin(this, QStringLiteral("TV"));
    DisplayError();
}

QSize frmExecutionPlan::sizeHint() const
{
    return QSize(rt::TwipsToPixelsX(kPlanClientWidth), rt::TwipsToPixelsY(kPlanClientHeight));
}

void frmExecutionPlan::clearTree()
{
    tv->clear();
    m_nodes.clear();
}

QTreeWidgetItem *frmExecutionPlan::addNode(const QString &parentKey, const QString &key, const QString &text)
{
    QTreeWidgetItem *node = nullptr;
    if (parentKey.isEmpty()) {
        node = new QTreeWidgetItem(tv, {text});
    } else {
        QTreeWidgetItem *parent = m_nodes.value(parentKey);
        if (!parent)
            throw rt::Error(35601, QStringLiteral("Element not found"), QStringLiteral("frmExecutionPlan"));
        node = new QTreeWidgetItem(parent, {text});
        parent->setExpanded(true);
    }
    if (m_nodes.contains(key)) {
        delete node;
        throw rt::Error(35602, QStringLiteral("Key is not unique in collection"), QStringLiteral("frmExecutionPlan"));
    }
    m_nodes.insert(key, node);
    return node;
}

void frmExecutionPlan::colourTree()
{
    modSkin::SkinTreeView(tv, modSkin::SkinPalette(kTreeBack), modSkin::SkinPalette(kTreeFore),
                          modSkin::SkinPalette(kHighlight));
}

void frmExecutionPlan::DisplayError()
{
    clearTree();
    QTreeWidgetItem *root = addNode(QString(), QStringLiteral("R"),
                                    QStringLiteral("Execution plan could not be displayed please verify:"));
    int i = 0;
    for (const char *hint : {"1) Your database suppports this feature.", "2) Your SQL statement is valid.",
                             "3) This feature supprts your database."})
        addNode(QStringLiteral("R"), QStringLiteral("H%1").arg(++i), QString::fromLatin1(hint));
    root->setExpanded(true);
    colourTree();
}

bool frmExecutionPlan::explainRows(const ado::RecordsetPtr &Rec, const std::function<PlanNode(ado::Recordset &)> &describe)
{
    try {
        clearTree();
        if (!Rec->Bof())
            Rec->MoveFirst();
        while (!Rec->Eof()) {
            const PlanNode row = describe(*Rec);
            QTreeWidgetItem *node = addNode(row.parentKey, row.key, row.text);
            if (row.highlighted)
                node->setForeground(0, modSkin::SkinColor(kHighlight));
            Rec->MoveNext();
        }
    } catch (const rt::Error &) {
        return ExplainAsIs(Rec);
    }
    colourTree();
    bindGrid(Rec);
    return true;
}

bool frmExecutionPlan::ExplainSQLServer(const ado::RecordsetPtr &Rec)
{
    return explainRows(Rec, [](ado::Recordset &r) {
        PlanNode row;
        const QVariant logicalOp = field(r, "LogicalOp");
        if (logicalOp.isNull()) {
            const QString statement = field(r, "StmtText").toString();
            row.text = statement.left(kShownStatement);
            if (statement.size() > kShownStatement)
                row.text += QStringLiteral("...");
        } else {
            row.text = logicalOp.toString();
        }
        const QVariant defined = field(r, "DefinedValues");
        if (!defined.isNull())
            row.text += QStringLiteral(" [") + defined.toString() + QLatin1Char(']');
        const QVariant cost = field(r, "TotalSubTreeCost");
        if (!cost.isNull())
            row.text += QStringLiteral("   Cost(") + rounded(cost) + QLatin1Char(')');
        appendFigure(row.text, "Rows", field(r, "EstimateRows"), false);
        appendFigure(row.text, "AvgRowSize", field(r, "AvgRowSize"), false);
        appendFigure(row.text, "CPU", field(r, "EstimateCPU"), true);
        appendFigure(row.text, "IO", field(r, "EstimateIO"), true);
        // Only a Parent of 0 makes a top node: an empty one names a node
        // that is not there, and the rows then show in the grid alone.
        const QVariant parent = field(r, "Parent");
        row.key = nodeNumber(field(r, "NodeID"));
        if (parent.isNull() || parent.toDouble() != 0)
            row.parentKey = nodeNumber(parent);
        row.highlighted = row.text.toUpper().startsWith(QLatin1String("TABLE SCAN "));
        return row;
    });
}

bool frmExecutionPlan::ExplainOracle(const ado::RecordsetPtr &Rec)
{
    return explainRows(Rec, [](ado::Recordset &r) {
        PlanNode row;
        row.text = field(r, "Operation").toString();
        const QVariant options = field(r, "Options");
        appendBracketed(row.text, options);
        const QVariant owner = field(r, "Object_Owner");
        if (!isEmpty(owner))
            row.text += QLatin1Char(' ') + owner.toString() + QLatin1Char('.') + field(r, "Object_Name").toString();
        const QVariant type = field(r, "Object_type");
        if (!isEmpty(type))
            row.text += QStringLiteral(" (") + type.toString() + QLatin1Char(')');
        appendFigure(row.text, "Cost", field(r, "Cost"), false);
        appendFigure(row.text, "CPU", field(r, "CPU_Cost"), false);
        appendFigure(row.text, "IO", field(r, "IO_Cost"), false);
        const QVariant parent = field(r, "Parent_ID");
        row.key = nodeNumber(field(r, "ID"));
        if (!parent.isNull())
            row.parentKey = nodeNumber(parent);
        row.highlighted = options.toString().toUpper().contains(QLatin1String("FULL"));
        return row;
    });
}

bool frmExecutionPlan::ExplainPostgreSQL(const ado::RecordsetPtr &Rec)
{
    return explainRows(Rec, [](ado::Recordset &r) {
        PlanNode row;
        row.text = field(r, "Node Type").toString();
        appendBracketed(row.text, field(r, "Relation"));
        appendFigure(row.text, "Cost", field(r, "Total Cost"), true);
        appendFigure(row.text, "Rows", field(r, "Plan Rows"), false);
        appendFigure(row.text, "AvgRowSize", field(r, "Plan Width"), false);
        row.key = nodeNumber(field(r, "NodeID"));
        row.parentKey = parentKeyUnlessTop(field(r, "Parent"));
        row.highlighted = field(r, "Node Type").toString() == QLatin1String("Seq Scan");
        return row;
    });
}

bool frmExecutionPlan::ExplainSQLite(const ado::RecordsetPtr &Rec)
{
    return explainRows(Rec, [](ado::Recordset &r) {
        PlanNode row;
        row.text = field(r, "detail").toString();
        row.key = nodeNumber(field(r, "id"));
        row.parentKey = parentKeyUnlessTop(field(r, "parent"));
        // "SCAN t" (older versions "SCAN TABLE t") reads the whole table;
        // a scan through an index and a search do not.
        const QString detail = row.text.toUpper();
        row.highlighted = detail.startsWith(QLatin1String("SCAN ")) && !detail.contains(QLatin1String(" USING ")) &&
                          detail != QLatin1String("SCAN CONSTANT ROW");
        return row;
    });
}

bool frmExecutionPlan::ExplainAsIs(const ado::RecordsetPtr &Rec)
{
    try {
        bindGrid(Rec);
    } catch (const rt::Error &) {
        // The grid stays as it was; the tree shows how far the plan got.
    }
    return false;
}

void frmExecutionPlan::bindGrid(const ado::RecordsetPtr &Rec)
{
    // The grid shows the rows from the current one on: all of them.
    if (Rec->RecordCount() != 0)
        Rec->MoveFirst();
    mfg->SetDataSource(std::make_shared<RecordsetGridSource>(Rec));
}

void frmExecutionPlan::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmExecutionPlan::Form_Resize()
{
    const int w = width();
    const int h = height();
    SB->setGeometry(0, h - SB->sizeHint().height(), w, SB->sizeHint().height());
    if (picSplit->y() > h)
        picSplit->move(picSplit->x(), int(h * 0.25));
    const int barTop = picSplit->y();
    tv->setGeometry(0, 0, w, barTop);
    picSplit->setGeometry(0, barTop, w, picSplit->height());
    const int gridTop = barTop + picSplit->height();
    mfg->setGeometry(0, gridTop, w, qMax(0, h - barTop - SB->height() - rt::TwipsToPixelsY(kGridGap) - picSplit->height()));
    m_splitter.SetBorder(cSplitDDC::BorderBottom, kSplitBorderBottomAfterLayout);
}

bool frmExecutionPlan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picSplit && event->type() == QEvent::MouseButtonPress) {
        m_dragging = true;
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_splitter.SplitterMouseDown(this, rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmExecutionPlan::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint p = event->position().toPoint();
        m_splitter.SplitterFormMouseMove(rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
    }
    QWidget::mouseMoveEvent(event);
}

void frmExecutionPlan::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    const QPoint p = event->position().toPoint();
    if (m_splitter.SplitterFormMouseUp(rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y())))
        Form_Resize();
    QWidget::mouseReleaseEvent(event);
}
