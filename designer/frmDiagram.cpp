#include "designer/frmDiagram.h"

#include "designer/ucTableMap.h"
#include "frame/modSkin.h"
#include "platform/controls/CommandBar.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Twips.h"
#include "session_state/ShellEvents.h"
#include "session_state/clsCaptureWindow.h"
#include "session_state/modMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

constexpr int kDiagramDesignWidthTwips = 10635;
constexpr int kDiagramDesignHeightTwips = 5895;
// Command-bar buttons that belong to the diagram carry this ItemData.
constexpr int kDiagramButtons = 2;

// The main window's diagram entries that follow the active diagram window,
// in the order they are set.
const char *const kDiagramItems[] = {"mnuDiagramAddAllTables", "mnuDiagramAddTable", "mnuDiagramClear",
                                     "mnuDiagramLinkedTables", "mnuDiagramRemoveTable"};

} // namespace

frmDiagram::frmDiagram(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDiagram"));
    setWindowTitle(QStringLiteral("Diagram"));
    // Windows tagged "1" take part in the refresh after a reconnection.
    setProperty("Tag", QStringLiteral("1"));
    m_menuSettings = std::make_shared<clsMenuSettings>();
    m_menuSettings->blnCanOpen = true;
    m_menuSettings->blnSnapShot = true;
    m_menuSettings->blnCanSave = true;
    m_menuSettings->blnCopy = true;
    m_menuSettings->blnCanPrint = true;

    TableMap = new ucTableMap(this);
    TableMap->setObjectName(QStringLiteral("TableMap"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TableMap);
    resize(sizeHint());

    modSkin::ApplySkin(this);
    TableMap->AllowAllFields = false;
    TableMap->AllowCheckBoxes(false);
    connect(TableMap, &ucTableMap::MouseUp, this, &frmDiagram::TableMap_MouseUp);
}

frmDiagram::~frmDiagram() = default;

QSize frmDiagram::sizeHint() const
{
    return {rt::TwipsToPixelsX(kDiagramDesignWidthTwips), rt::TwipsToPixelsY(kDiagramDesignHeightTwips)};
}

void frmDiagram::Form_Load()
{
    mnuAddTable();
}

frmDiagram *frmDiagram::OpenNew(QWidget *mainWindow)
{
    QMdiArea *area = mainWindow ? mainWindow->findChild<QMdiArea *>() : nullptr;
    if (!area)
        return nullptr;
    auto *diagram = new frmDiagram;
    QMdiSubWindow *sub = area->addSubWindow(diagram);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    area->setActiveSubWindow(sub);
    diagram->Form_Load();
    return diagram;
}

QWidget *frmDiagram::mainWindow() const
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        if (QMdiArea *area = sub->mdiArea())
            return area->window();
    return ShellEvents::instance().MainWindow();
}

QAction *frmDiagram::mainItem(const QString &name) const
{
    QWidget *w = mainWindow();
    return w ? w->findChild<QAction *>(name) : nullptr;
}

ctl::CommandBar *frmDiagram::commandBar() const
{
    QWidget *w = mainWindow();
    return w ? w->findChild<ctl::CommandBar *>(QStringLiteral("cb")) : nullptr;
}

void frmDiagram::setDiagramButtonsLocked(bool locked)
{
    ctl::CommandBar *cb = commandBar();
    if (!cb)
        return;
    for (ctl::CommandBarButton *b : cb->findChildren<ctl::CommandBarButton *>())
        if (b->ItemData() == kDiagramButtons)
            b->SetLocked(locked);
}

void frmDiagram::SetMenuValue(bool Value)
{
    for (const char *name : kDiagramItems)
        if (QAction *item = mainItem(QString::fromLatin1(name)))
            item->setEnabled(Value);
}

void frmDiagram::Form_Activate()
{
    m_active = true;
    SetMenuValue(true);
    if (QAction *item = mainItem(QStringLiteral("mnuTableDiagram")))
        item->setText(QStringLiteral("New Diagram Window"));
    setDiagramButtonsLocked(false);
}

void frmDiagram::Form_Deactivate()
{
    // A window that closed while active has let go of the main window already.
    if (!m_active)
        return;
    m_active = false;
    setDiagramButtonsLocked(true);
    SetMenuValue(false);
    if (QAction *item = mainItem(QStringLiteral("mnuTableDiagram")))
        item->setText(QStringLiteral("Database Diagram"));
}

void frmDiagram::closeEvent(QCloseEvent *event)
{
    Form_Deactivate();
    QWidget::closeEvent(event);
}

void frmDiagram::TableMap_MouseUp(int Button, int, double, double, bool)
{
    if (Button != 2)
        return;
    if (QWidget *w = mainWindow())
        if (QMenu *menu = w->findChild<QMenu *>(QStringLiteral("mnuDiagram")))
            rt::PopupMenu(*menu, QCursor::pos());
}

void frmDiagram::mnuAddTable()
{
    TableMap->AddNewTable();
}

void frmDiagram::ToolBar(ctl::CommandBarButton *Button)
{
    if (!Button)
        return;
    RunCommand(Button->Key().mid(3), Button->Checked());
}

void frmDiagram::RunCommand(const QString &command, bool checked)
{
    if (!modMain::IsConnected(false)) {
        rt::MsgBox(QStringLiteral("Your connection has failed. Operation cannot be executed."),
                   rt::vbExclamation | rt::vbOKOnly, QStringLiteral("Connection"));
        return;
    }
    if (command == QLatin1String("New")) {
        OpenNew(mainWindow());
    } else if (command == QLatin1String("Table")) {
        mnuAddTable();
    } else if (command == QLatin1String("Linked")) {
        TableMap->AddLinked();
    } else if (command == QLatin1String("All")) {
        TableMap->AddAll();
    } else if (command == QLatin1String("B2F")) {
        TableMap->BringToTop();
    } else if (command == QLatin1String("S2B")) {
        TableMap->SendToBottom();
    } else if (command == QLatin1String("Remove")) {
        TableMap->RemoveCurrentTable();
    } else if (command == QLatin1String("B&W")) {
        if (checked)
            TableMap->MakeGray();
        else
            TableMap->MakeColor();
        TableMap->RefreshMap();
    } else if (command == QLatin1String("Snapshot")) {
        SnapShot();
    } else if (command == QLatin1String("Clear")) {
        if (rt::MsgBox(QStringLiteral("Are you sure you want to clear this diagram?"),
                       rt::vbYesNo | rt::vbExclamation, QStringLiteral("Clear")) == rt::vbYes)
            TableMap->ClearMap();
    }
}

// The visible part of the canvas as the screen shows it now.
QPixmap frmDiagram::capture() const
{
    return clsCaptureWindow::CaptureClientfromHwnd(TableMap->canvas());
}

void frmDiagram::mnuSave()
{
    try {
        rt::SavePictureAsBitmap([this] {
            // The map repaints where the dialog covered it.
            rt::DoEvents();
            return capture().toImage();
        });
    } catch (const rt::Error &) {
        // Ends without a message.
    }
}

void frmDiagram::mnuPrint()
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        if (!rt::ShowPrinter(printer, QStringLiteral("Print")))
            return;
        const QPixmap picture = capture();
        if (picture.isNull())
            return;
        QPainter painter;
        if (!painter.begin(&printer))
            return;
        painter.drawPixmap(QRect(QPoint(0, 0), painter.viewport().size()), picture);
        painter.end();
    } catch (const rt::Error &) {
        // Ends without a message.
    }
}

void frmDiagram::SnapShot()
{
    rt::ClipboardClear();
    rt::ClipboardSetImage(capture().toImage());
    rt::Beep();
}

void frmDiagram::RefreshForm(const QString &)
{
    mnuSave();
    TableMap->ClearMap();
}
