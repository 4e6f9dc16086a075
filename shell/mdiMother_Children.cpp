#include "shell/mdiMother.h"

#include "frame/ChildActivation.h"
#include "frame/IChildWindow.h"
#include "platform/controls/CommandBar.h"
#include "session_state/ShellEvents.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

// Chart › Chart Type items and the chart control's type numbers they pass.
struct ChartTypeItem {
    const char *name;
    long chartType;
};
const ChartTypeItem kChartTypes[] = {
    {"mnuChart2DArea", 5}, {"mnuChart2DBar", 1}, {"mnuChart2DCombination", 9}, {"mnuChart2DLine", 3},
    {"mnuChart2DPie", 14}, {"mnuChart2DStep", 7}, {"mnuChart2DXY", 16},        {"mnuChart3DArea", 4},
    {"mnuChart3DBar", 0},  {"mnuChart3DComination", 8}, {"mnuChart3DLine", 2}, {"mnuChart3DStep", 6},
};

// The parse pop-up; the curly-bracket entry (index 2) is never offered.
const char *const kParseItems[] = {"Parse (Parenthesis)", "Parse [Bracket]", "Parse {Curly Bracket}",
                                   "Parse 'Single Quote'", "Parse \"Double Quote\""};
constexpr int kHiddenParseItem = 2;

// Items that send a command without arguments to the active child; the
// statuses are shown while the command runs.
struct ForwardItem {
    const char *name;
    void (IChildWindow::*command)();
    const char *status;
};
const ForwardItem kForwardItems[] = {
    {"mnuFileSnapshot", &IChildWindow::SnapShot, nullptr},
    {"mnuExportFlatFile", &IChildWindow::mnuSave, "Exporting..."},
    {"mnuCopy", &IChildWindow::mnuCopy, nullptr},
    {"mnuCut", &IChildWindow::mnuCut, nullptr},
    {"mnuPaste", &IChildWindow::mnuPaste, nullptr},
    {"mnuUndo", &IChildWindow::mnuUndo, nullptr},
    {"mnuSelectAll", &IChildWindow::mnuSelectAll, nullptr},
    // Replace runs what Find runs.
    {"mnuReplace", &IChildWindow::mnuFind, nullptr},
    {"mnuDiagramAddTable", &IChildWindow::mnuAddTable, nullptr},
    {"mnuNewChart", &IChildWindow::mnuChart, nullptr},
    {"mnuChartTitle", &IChildWindow::ChangeTitle, nullptr},
    {"mnuChartFootNote", &IChildWindow::ChangeFootNote, nullptr},
    {"mnuMax", &IChildWindow::mnuMax_Click, nullptr},
    {"mnuMin", &IChildWindow::mnuMin_Click, nullptr},
    {"mnuAvg", &IChildWindow::mnuAvg_Click, nullptr},
    {"mnuSum", &IChildWindow::mnuSum_Click, nullptr},
    {"mnuChart", &IChildWindow::mnuChart, nullptr},
    {"mnuClearLog", &IChildWindow::mnuClearLog, nullptr},
    {"mnuEditData", &IChildWindow::mnuEditData, nullptr},
    {"mnuStatsSave", &IChildWindow::mnuSave, "Saving..."},
};

} // namespace

MenuSettingsPtr mdiMother::MS()
{
    if (!m_MS)
        m_MS = std::make_shared<clsMenuSettings>();
    return m_MS;
}

QWidget *mdiMother::ActiveForm() const
{
    QMdiSubWindow *sub = m_mdiArea->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

// Sends a command to the active child. No child, a child without the
// protocol and an error inside the command all end the same way: nothing
// is shown and the status text set before is reset.
bool mdiMother::forwardToActiveChild(const std::function<void(IChildWindow &)> &command, const QString &statusBefore)
{
    if (!statusBefore.isEmpty())
        SetStatusText(statusBefore);
    const bool ran = CallChild(ActiveForm(), command);
    if (!statusBefore.isEmpty())
        SetStatusText(QString());
    return ran;
}

void mdiMother::connectForward(const QString &item, const std::function<void(IChildWindow &)> &command,
                               const QString &statusBefore)
{
    if (QAction *action = MenuItem(item))
        connect(action, &QAction::triggered, this,
                [this, command, statusBefore] { forwardToActiveChild(command, statusBefore); });
}

// The items that send commands to the active child, and the two hidden
// pop-up menus that only children show (the result menu and the parse menu).
void mdiMother::buildChildMenus()
{
    for (const ChartTypeItem &item : kChartTypes) {
        const long chartType = item.chartType;
        connectForward(QString::fromLatin1(item.name), [chartType](IChildWindow &c) { c.ChangeChartType(chartType); });
    }

    // Hidden menus: owned by the window, never on the menu bar.
    auto hiddenMenu = [this](const QString &name, const QString &caption) {
        auto *menu = new QMenu(caption, this);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        m_menus.insert(name, menu);
        m_menuItems.insert(name, menu->menuAction());
        return menu;
    };
    QMenu *stats = hiddenMenu(QStringLiteral("mnuStats"), QStringLiteral("HirachyMenu"));
    addItem(stats, QStringLiteral("mnuMax"), QStringLiteral("Find Max"));
    addItem(stats, QStringLiteral("mnuMin"), QStringLiteral("Find Min"));
    addItem(stats, QStringLiteral("mnuAvg"), QStringLiteral("Get Average"));
    addItem(stats, QStringLiteral("mnuSum"), QStringLiteral("Get Sum"));
    addItem(stats, QStringLiteral("mnuChart"), QStringLiteral("Chart Results"));
    addItem(stats, QStringLiteral("mnuGenerateASP"), QStringLiteral("Generate ASP"));
    addItem(stats, QStringLiteral("mnuClearLog"), QStringLiteral("Clear Log"));
    addItem(stats, QStringLiteral("mnuStatsLine0"), QStringLiteral("-"));
    addItem(stats, QStringLiteral("mnuEditData"), QStringLiteral("Edit Data"))->setVisible(false);
    addItem(stats, QStringLiteral("mnuStatsSave"), QStringLiteral("Save"));
    for (const ForwardItem &item : kForwardItems) {
        const auto command = item.command;
        connectForward(QString::fromLatin1(item.name), [command](IChildWindow &c) { (c.*command)(); },
                       item.status ? QString::fromLatin1(item.status) : QString());
    }

    // The Diagram menu's entries without a command of their own run the
    // matching command-bar button's command in the active diagram window.
    for (const auto &[item, key] : {std::pair{"mnuDiagramLinkedTables", "DTBLinked"}, std::pair{"mnuDiagramAddAllTables", "DTBAll"},
                                    std::pair{"mnuDiagramRemoveTable", "DTBRemove"}, std::pair{"mnuDiagramClear", "DTBClear"}}) {
        const QString buttonKey = QString::fromLatin1(key);
        connectForward(QString::fromLatin1(item), [this, buttonKey](IChildWindow &c) {
            if (ctl::CommandBarButton *button = cb->Button(buttonKey))
                c.ToolBar(button);
        });
    }

    QMenu *parse = hiddenMenu(QStringLiteral("mnuParseMenu"), QStringLiteral("ParseMenu"));
    for (int index = 0; index < int(std::size(kParseItems)); ++index) {
        QAction *item = parse->addAction(QString::fromLatin1(kParseItems[index]));
        item->setObjectName(QStringLiteral("mnuParseSubMenu%1").arg(index));
        item->setData(index);
        item->setVisible(index != kHiddenParseItem);
        connect(item, &QAction::triggered, this, [this, index] {
            forwardToActiveChild([index](IChildWindow &c) {
                int intType = index;
                c.Parse(intType);
            });
        });
    }

    connect(new ChildActivation(m_mdiArea), &ChildActivation::HandedOver, this, &mdiMother::childHandedOver);
}

void mdiMother::followShellEvents()
{
    ShellEvents &events = ShellEvents::instance();
    events.SetMainWindow(this);
    // Only the registered window follows: a test may hold an older one.
    auto mine = [this] { return ShellEvents::instance().MainWindow() == this; };
    connect(&events, &ShellEvents::SchemaMenusEnabled, this, [this, mine](bool on) {
        if (mine())
            SetSchemaMenuEnabled(on);
    });
    connect(&events, &ShellEvents::StatusText, this, [this, mine](const QString &text) {
        if (mine())
            SetStatusText(text);
    });
    connect(&events, &ShellEvents::Busy, this, [this, mine](bool busy) {
        if (!mine())
            return;
        if (busy)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
    });
    connect(&events, &ShellEvents::ConnectionLost, this, [this, mine] {
        if (mine())
            ConnectionLost();
    });
    connect(&events, &ShellEvents::ConnectionReopened, this, [this, mine] {
        if (mine())
            ConnectionReopened();
    });
}

// The child being activated hands over its flags before the Edit items are
// evaluated, so their shortcut keys follow it at once.
void mdiMother::childHandedOver(const MenuSettingsPtr &settings)
{
    if (settings)
        m_MS = settings;
    mnuEdit_Click();
}

// The Window menu lists the open windows below its commands, the active
// one checked; choosing one activates it.
void mdiMother::mnuWindow_Click()
{
    QMenu *menu = Menu(QStringLiteral("mnuWindow"));
    qDeleteAll(m_windowListItems);
    m_windowListItems.clear();
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    m_windowListItems << menu->addSeparator();
    int number = 0;
    for (QMdiSubWindow *sub : windows) {
        const QString caption = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        QAction *item = menu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(caption));
        item->setCheckable(true);
        item->setChecked(sub == m_mdiArea->currentSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target) {
                if (target->isMinimized())
                    target->showNormal();
                m_mdiArea->setActiveSubWindow(target);
            }
        });
        m_windowListItems << item;
    }
}

// Horizontal bands lie one above the other, each as wide as the area;
// vertical bands stand side by side. Minimised windows keep their place.
void mdiMother::tileWindows(Qt::Orientation bands)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            windows << sub;
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *sub = windows.at(i);
        if (sub->isMaximized())
            sub->showNormal();
        if (bands == Qt::Horizontal) {
            const int top = area.height() * i / count;
            const int bottom = area.height() * (i + 1) / count;
            sub->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / count;
            const int right = area.width() * (i + 1) / count;
            sub->setGeometry(left, 0, right - left, area.height());
        }
    }
}

// Lines the minimised windows up along the bottom edge of the area, left to
// right, starting a new row above when one is full.
void mdiMother::arrangeIcons()
{
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        if (rowHeight == 0) {
            rowHeight = size.height();
            y -= rowHeight;
        } else if (x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
        }
        sub->move(x, y);
        x += size.width();
    }
}
