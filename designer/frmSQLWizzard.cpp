#include "designer/frmSQLWizzard.h"

#include "designer/DesignGridCells.h"
#include "designer/QueryDesign.h"
#include "designer/ucTableMap.h"
#include "frame/WindowMakers.h"
#include "frame/modSkin.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 10815;
constexpr int kClientHeight = 7905;
constexpr int kSplitHeight = 50;

// A control at its design place and size, in twips.
template <typename W>
W *placed(W *w, int left, int top, int width, int height)
{
    w->setGeometry(rt::TwipsToPixels(left, top, width, height));
    return w;
}

} // namespace

frmSQLWizzard::frmSQLWizzard(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSQLWizzard"));
    setWindowTitle(QStringLiteral("SQL Wizzard"));
    resize(rt::TwipsToPixels(QSize(kClientWidth, kClientHeight)));
    buildControls();
    buildMenu();
    connectEditors();

    // Loading: an empty design, group mode off, nothing marked for deletion.
    blnGroupMode = false;
    lngDeleteRow = 0;
    Splitter.SetOrientation(cSplitDDC::Horizontal);
    Splitter.SetSplitObject(picSplit);
    Splitter.SetBorder(cSplitDDC::BorderBottom, 100);
    Splitter.SetBorder(cSplitDDC::BorderTop, 100);
    Canceled = true;
    InitGrid();
    modSkin::ApplySkin(this);
    // The window sees its controls' events before they do (F5 anywhere, the
    // editors' focus and keys, the splitter).
    qApp->installEventFilter(this);
    setWindowState(Qt::WindowMaximized);
}

frmSQLWizzard::~frmSQLWizzard()
{
    qApp->removeEventFilter(this);
}

void frmSQLWizzard::buildControls()
{
    TableMap = placed(new ucTableMap(this), 240, 240, 9975, 3015);
    TableMap->setObjectName(QStringLiteral("TableMap"));
    TableMap->AllowCheckBoxes(true);
    picSplit = placed(new QWidget(this), 2400, 5640, 8295, kSplitHeight);
    picSplit->setObjectName(QStringLiteral("picSplit"));
    picSplit->setCursor(Qt::SizeVerCursor);
    mfgFields = placed(new ctl::HFlexGrid(this), 0, 3960, 10215, 2775);
    mfgFields->setObjectName(QStringLiteral("mfgFields"));
    mfgFields->SetCols(querydesign::ColumnCount);
    mfgFields->SetRows(5);
    mfgFields->SetFixedRows(1);
    mfgFields->SetFixedCols(0);
    mfgFields->SetOLEDropMode(ctl::HFlexGrid::flexOLEDropManual);
    cmdApply = placed(new QPushButton(QStringLiteral("&OK"), this), 6720, 7320, 1695, 495);
    cmdCancel = placed(new QPushButton(QStringLiteral("&Cancel"), this), 8520, 7320, 1695, 495);
    cmdApply->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    cmbTables = placed(new QComboBox(this), 0, 6840, 735, 315);
    cmbTables->setEditable(true);
    cmbTables->setInsertPolicy(QComboBox::NoInsert);
    cmbFields = placed(new QComboBox(this), 720, 6840, 615, 315);
    cmbFields->setEditable(true);
    cmbFields->setInsertPolicy(QComboBox::NoInsert);
    txtAlias = placed(new QLineEdit(this), 1320, 6840, 495, 285);
    chkShow = placed(new QCheckBox(this), 1800, 6840, 200, 255);
    cmbGroupBy = placed(new QComboBox(this), 2040, 6840, 735, 315);
    cmbGroupBy->addItems({QStringLiteral("Avg"), QStringLiteral("Count"), QStringLiteral("Count Distinct"),
                          QStringLiteral("Group By"), QStringLiteral("Max"), QStringLiteral("Max Distinct"),
                          QStringLiteral("Min"), QStringLiteral("Min Distinct"), QStringLiteral("Sum"),
                          QStringLiteral("Where")});
    cmbOrderBy = placed(new QComboBox(this), 2760, 6840, 735, 315);
    cmbOrderBy->addItems({QString(), QStringLiteral("Ascending"), QStringLiteral("Descending")});
    txtCriteria = placed(new QLineEdit(this), 3480, 6840, 615, 285);
    const std::pair<QWidget *, const char *> editors[] = {
        {cmbTables, "cmbTables"}, {cmbFields, "cmbFields"},   {txtAlias, "txtAlias"},       {chkShow, "chkShow"},
        {cmbGroupBy, "cmbGroupBy"}, {cmbOrderBy, "cmbOrderBy"}, {txtCriteria, "txtCriteria"}};
    for (const auto &[editor, name] : editors) {
        editor->setObjectName(QString::fromLatin1(name));
        editor->hide();
    }
    txtAlias->setFocusPolicy(Qt::ClickFocus);
    txtCriteria->setFocusPolicy(Qt::ClickFocus);

    // The tab order of the design: the grid first, then the buttons, the map.
    setTabOrder(mfgFields, cmdApply);
    setTabOrder(cmdApply, cmdCancel);
    setTabOrder(cmdCancel, TableMap);

    connect(cmdApply, &QPushButton::clicked, this, &frmSQLWizzard::mnuApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSQLWizzard::cmdCancel_Click);
    connect(TableMap, &ucTableMap::TableClicked, this, &frmSQLWizzard::TableMap_TableClicked);
    connect(TableMap, &ucTableMap::TableAdded, this, &frmSQLWizzard::TableMap_TableAdded);
    connect(TableMap, &ucTableMap::TableRemoved, this, &frmSQLWizzard::TableMap_TableRemoved);
    connect(TableMap, &ucTableMap::MouseUp, this,
            [this](int Button, int, double, double, bool blnTable) { TableMap_MouseUp(Button, blnTable); });
    connect(mfgFields, &ctl::HFlexGrid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                mfgFields_MouseDown(button == Qt::RightButton ? 2 : 1, mfgFields->MouseRow(), mfgFields->MouseCol());
            });
    connect(mfgFields, &ctl::HFlexGrid::EnterCell, this, &frmSQLWizzard::HideEditors);
    connect(mfgFields, &ctl::HFlexGrid::OLEDragDrop, this, [this] { mfgFields_OLEDragDrop(); });
    // The map or the grid takes over: the open editor goes.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && TableMap->isAncestorOf(now))
            HideEditors();
    });
}

void frmSQLWizzard::buildMenu()
{
    mnuTableView = new QMenu(this);
    mnuTableView->setObjectName(QStringLiteral("mnuTableView"));
    const auto item = [this](const char *name, const QString &caption) {
        QAction *a = mnuTableView->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuAddTable = item("mnuAddTable", QStringLiteral("Add Table"));
    mnuRemoveTable = item("mnuRemoveTable", QStringLiteral("Remove Table"));
    mnuGroup = item("mnuGroup", QStringLiteral("Group By"));
    mnuGroup->setCheckable(true);
    mnuTableView->addSeparator();
    mnuDelete = item("mnuDelete", QStringLiteral("Delete"));
    mnuInsert = item("mnuInsert", QStringLiteral("Insert"));
    mnuTableView->addSeparator();
    mnuApply = item("mnuApply", QStringLiteral("Apply"));
    connect(mnuAddTable, &QAction::triggered, this, [this] { rt::SkipErrors({[this] { TableMap->AddNewTable(); }}); });
    connect(mnuRemoveTable, &QAction::triggered, this, [this] { TableMap->UnloadTable(); });
    connect(mnuGroup, &QAction::triggered, this, &frmSQLWizzard::mnuGroup_Click);
    connect(mnuDelete, &QAction::triggered, this, &frmSQLWizzard::mnuDelete_Click);
    connect(mnuApply, &QAction::triggered, this, &frmSQLWizzard::mnuApply_Click);
}

void frmSQLWizzard::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

// The map above the splitter, the grid below it, the buttons at the bottom
// right. Sizes are twips; a step that fails is skipped.
void frmSQLWizzard::Form_Resize()
{
    HideEditors();
    // The outer size holds the frame and caption; where the platform shows
    // no frame (offscreen) the usual frame of a sizable window stands in.
    const int outerWidth = std::max(rt::PixelsToTwipsX(frameGeometry().width()), rt::PixelsToTwipsX(width()) + 120);
    const int outerHeight =
        std::max(rt::PixelsToTwipsY(frameGeometry().height()), rt::PixelsToTwipsY(height()) + 405);
    const int clientWidth = rt::PixelsToTwipsX(width());
    const int clientHeight = rt::PixelsToTwipsY(height());
    int splitTop = rt::PixelsToTwipsY(picSplit->y());
    if (splitTop > outerHeight)
        splitTop = clientHeight / 4;
    picSplit->setGeometry(rt::TwipsToPixels(0, splitTop, clientWidth, kSplitHeight));
    TableMap->setGeometry(rt::TwipsToPixels(0, 0, clientWidth, splitTop));
    const int buttonWidth = rt::PixelsToTwipsX(cmdCancel->width());
    const int buttonHeight = rt::PixelsToTwipsY(cmdCancel->height());
    cmdCancel->move(rt::TwipsToPixelsX(outerWidth - buttonWidth - 500), rt::TwipsToPixelsY(outerHeight - 2 * buttonHeight));
    cmdApply->move(rt::TwipsToPixelsX(outerWidth - buttonWidth - rt::PixelsToTwipsX(cmdApply->width()) - 500),
                   rt::TwipsToPixelsY(outerHeight - 2 * buttonHeight));
    const int gridTop = splitTop + kSplitHeight;
    const int gridHeight = clientHeight - (splitTop + kSplitHeight + rt::PixelsToTwipsY(cmdApply->height()) + 505);
    mfgFields->setGeometry(rt::TwipsToPixels(0, gridTop, clientWidth, std::max(gridHeight, 0)));
    InitGrid();
    Splitter.SetBorder(cSplitDDC::BorderBottom, 50);
}

void frmSQLWizzard::mouseMoveEvent(QMouseEvent *event)
{
    if (blnSplitting) {
        const QPoint p = event->position().toPoint();
        Splitter.SplitterFormMouseMove(rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
    }
    QDialog::mouseMoveEvent(event);
}

void frmSQLWizzard::keyPressEvent(QKeyEvent *event)
{
    // A dialog closes on Esc by default, which would throw away the whole
    // design, also while a criterion is being typed.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmSQLWizzard::mouseReleaseEvent(QMouseEvent *event)
{
    blnSplitting = false;
    const QPoint p = event->position().toPoint();
    if (Splitter.SplitterFormMouseUp(rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y())))
        Form_Resize();
    QDialog::mouseReleaseEvent(event);
}

bool frmSQLWizzard::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // F5 applies on its release anywhere in the window, editors included.
    if (event->type() == QEvent::KeyRelease && widget && (widget == this || isAncestorOf(widget)) &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5 && isVisible()) {
        mnuApply_Click();
        return true;
    }
    if (watched == picSplit && event->type() == QEvent::MouseButtonPress) {
        blnSplitting = true;
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        Splitter.SplitterMouseDown(this, rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
        return true;
    }
    if (watched == mfgFields && event->type() == QEvent::KeyPress) {
        gridKeyPress(static_cast<QKeyEvent *>(event));
        return event->isAccepted();
    }
    const bool editor = widget && widget->parentWidget() == this &&
                        (watched == cmbTables || watched == cmbFields || watched == txtAlias || watched == chkShow ||
                         watched == cmbGroupBy || watched == cmbOrderBy || watched == txtCriteria);
    if (editor && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        widget->hide();
    } else if (editor && event->type() == QEvent::FocusIn) {
        if (watched == cmbFields)
            listFields();
        else if (watched == chkShow && m_showByMouse) {
            // A click on a Show cell flips it.
            m_showByMouse = false;
            chkShow->setChecked(!chkShow->isChecked());
        }
    } else if (editor && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool list = qobject_cast<QComboBox *>(widget) != nullptr;
        if (list && (key == Qt::Key_Return || key == Qt::Key_Enter))
            NavigateGrid(40);
        else if (!list)
            NavigateGrid(key == Qt::Key_Down ? 40 : key == Qt::Key_Up ? 38 : 0);
    }
    return QDialog::eventFilter(watched, event);
}

void frmSQLWizzard::mnuGroup_Click()
{
    blnGroupMode = !blnGroupMode;
    setColumnWidth(querydesign::ColGroupBy, blnGroupMode ? 1500 : 0);
    mnuGroup->setChecked(blnGroupMode);
}

void frmSQLWizzard::mnuDelete_Click()
{
    MarkOrDeleteRow(0);
}

void frmSQLWizzard::cmdCancel_Click()
{
    QCoreApplication::processEvents();
    reject();
}

void frmSQLWizzard::mnuApply_Click()
{
    DesignGridCells cells(*mfgFields, *TableMap);
    const auto result = querydesign::Apply(cells, blnGroupMode, TableMap->GetTableList(),
                                           TableMap->GetJoinStatement(modMain::IsOracle()));
    if (result.outcome == querydesign::ApplyOutcome::NoSource) {
        rt::MsgBox(querydesign::NoSourceMessage(), rt::vbOKOnly | rt::vbExclamation, QStringLiteral("SQL"));
        return;
    }
    if (result.outcome == querydesign::ApplyOutcome::NoFields) {
        rt::MsgBox(querydesign::NoFieldsMessage(), rt::vbOKOnly | rt::vbExclamation, QStringLiteral("SQL"));
        return;
    }
    SQLStatement = result.statement;
    Canceled = false;
    QCoreApplication::processEvents();
    accept();
}

void frmSQLWizzard::RegisterMaker()
{
    frame::windowMakers().queryDesigner = [](const QString &table, QString &statement) {
        frmSQLWizzard designer(QApplication::activeWindow());
        if (!table.isEmpty())
            designer.TableMap->AddTable(table);
        rt::ShowModal(designer);
        if (designer.Canceled)
            return false;
        statement = designer.SQLStatement;
        return true;
    };
}
