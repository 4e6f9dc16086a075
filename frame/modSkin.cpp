#include "frame/modSkin.h"

#include "frame/clsColorTable.h"
#include "platform/controls/Animation.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ListView.h"
#include "platform/controls/ReportList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <array>
#include <cmath>
#include <utility>

namespace modSkin {

namespace {

std::array<long, kPaletteSize> &palette()
{
    static std::array<long, kPaletteSize> entries{};
    return entries;
}

// Set by SetSkin: before it, windows keep the style's colours rather than
// take a palette of black.
bool &skinSet()
{
    static bool set = false;
    return set;
}

constexpr long rgb(int r, int g, int b)
{
    return long(r) + 256L * g + 65536L * b;
}

// Skin 0, in palette order.
constexpr std::array<long, kPaletteSize> kSkin0 = {
    rgb(90, 110, 80),  rgb(130, 160, 110), rgb(84, 124, 78),   rgb(50, 70, 30),
    rgb(175, 195, 5),  rgb(55, 90, 45),    rgb(145, 195, 125), rgb(38, 62, 21),
    rgb(145, 195, 125), rgb(0, 64, 0),     rgb(0, 255, 0),     rgb(0, 20, 0),
    rgb(55, 90, 45),   rgb(255, 255, 255), rgb(255, 255, 0),   rgb(10, 70, 10),
};

struct SyntaxCell {
    const char *key;
    const char *format;
};
// The syntax colours, in the order that numbers them.
constexpr SyntaxCell kSyntaxCells[] = {
    {"D", "\\red145\\green195\\blue125"}, {"KW", "\\red125\\green145\\blue195"},
    {"DQ", "\\red155\\green125\\blue195"}, {"SQ", "\\red195\\green175\\blue125"},
    {"C", "\\red165\\green175\\blue195"},  {"ERROR", "\\red247\\green205\\blue108"},
};

QColor toColor(long value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Palette indexes by use.
enum : int {
    MdiBack = 0, ListBack = 1, ButtonBack = 2, FormBack = 3, FormFore = 4, CellBack = 5, CellFore = 6,
    TextBack = 7, TextFore = 8, BarDark = 11, BarLight = 12, BarText = 13, BarHot = 14, BarFrame = 15,
};

// Contrast of two colours as the eye weighs them (1 to 21).
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least change of a text colour, towards white on a dark background and
// black on a light one, that makes it readable there.
QColor readableOn(const QColor &text, const QColor &back)
{
    constexpr double kReadable = 4.5; // the contrast ordinary text needs
    const QColor target = back.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 0; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(float(text.redF() + (target.redF() - text.redF()) * t),
                                              float(text.greenF() + (target.greenF() - text.greenF()) * t),
                                              float(text.blueF() + (target.blueF() - text.blueF()) * t));
        if (contrast(mixed, back) >= kReadable)
            return mixed;
    }
    return target;
}

QColor halfway(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// The style shades buttons and drop-down lists up to this much lighter than
// their Button colour; their captions must read on the lightest shade.
constexpr int kButtonShadePercent = 150;

void setColors(QWidget *w, std::initializer_list<std::pair<QPalette::ColorRole, int>> roles)
{
    QPalette p = w->palette();
    for (const auto &[role, index] : roles)
        p.setColor(role, SkinColor(index));
    // The palette keeps the skin's colours; a caption that would not stand
    // out from what it is drawn on is moved just far enough to be read. The
    // enabled colours are the ones read: a control disabled now would
    // otherwise give its dimmed caption to every state.
    const auto active = [&p](QPalette::ColorRole role) { return p.color(QPalette::Active, role); };
    p.setColor(QPalette::Text, readableOn(active(QPalette::Text), active(QPalette::Base)));
    p.setColor(QPalette::WindowText, readableOn(active(QPalette::WindowText), active(QPalette::Window)));
    p.setColor(QPalette::ButtonText,
               readableOn(active(QPalette::ButtonText), active(QPalette::Button).lighter(kButtonShadePercent)));
    // Setting a colour sets it for every state: without this a disabled
    // control looks just like an enabled one beside it, and the enabled one
    // seems dimmed. A disabled caption fades halfway into its background.
    for (const auto &[text, back] : {std::pair{QPalette::Text, QPalette::Base}, std::pair{QPalette::WindowText, QPalette::Window},
                                     std::pair{QPalette::ButtonText, QPalette::Button}})
        p.setColor(QPalette::Disabled, text, halfway(p.color(QPalette::Active, text), p.color(QPalette::Active, back)));
    w->setPalette(p);
}

bool skipped(const QWidget *control, const QString &skipList)
{
    const QString name = control->objectName();
    return !name.isEmpty() &&
           (skipList + QLatin1Char(',')).contains(name + QLatin1Char(','), Qt::CaseInsensitive);
}

// Styles one control by its type; false when the type is not one the skin
// knows (its own children are then looked at).
bool skinControl(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) {
        setColors(w, {{QPalette::Text, TextFore}, {QPalette::Base, TextBack}});
    } else if (auto *grid = qobject_cast<ctl::HFlexGrid *>(w)) {
        grid->SetColors(SkinColor(CellBack), SkinColor(MdiBack), SkinColor(FormBack), SkinColor(CellFore),
                        SkinColor(FormFore));
    } else if (qobject_cast<QLabel *>(w)) {
        setColors(w, {{QPalette::WindowText, CellFore}});
    } else if (qobject_cast<QPushButton *>(w)) {
        setColors(w, {{QPalette::Button, ButtonBack}});
    } else if (qobject_cast<QTabBar *>(w) || qobject_cast<QStatusBar *>(w)) {
        // Tab strips and status bars, with their panels, keep the style's look.
    } else if (auto *bar = qobject_cast<ctl::ExplorerBar *>(w)) {
        SkinExplorerBar(bar);
    } else if (auto *cb = qobject_cast<ctl::CommandBar *>(w)) {
        cb->SetColors(SkinColor(BarDark), SkinColor(BarLight));
    } else if (qobject_cast<QListView *>(w) || qobject_cast<ctl::ListView *>(w) || qobject_cast<ctl::ReportList *>(w)) {
        // Before the trees: a report list is a tree widget without branches.
        setColors(w, {{QPalette::Base, ListBack}});
    } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
        SkinTreeView(tree, SkinPalette(CellBack), SkinPalette(CellFore), -1);
    } else if (qobject_cast<QTreeView *>(w)) {
        setColors(w, {{QPalette::Base, CellBack}, {QPalette::Text, CellFore}});
    } else if (auto *rich = qobject_cast<ctl::RichTextBox *>(w)) {
        // Text without a colour of its own is drawn as new typing is.
        setColors(w, {{QPalette::Base, TextBack}, {QPalette::Text, TextFore}});
        SetNoWordWrap(rich);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            setColors(w, {{QPalette::Base, TextBack}, {QPalette::Button, TextBack}, {QPalette::Text, TextFore},
                          {QPalette::ButtonText, TextFore}});
        else
            setColors(w, {{QPalette::Base, CellBack}, {QPalette::Button, CellBack}, {QPalette::Text, CellFore},
                          {QPalette::ButtonText, CellFore}});
    } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QGroupBox *>(w)) {
        // A button fills from the Button role by default: the check box would
        // paint its skin text on the style's light grey.
        w->setBackgroundRole(QPalette::Window);
        w->setAutoFillBackground(true);
        setColors(w, {{QPalette::Window, FormBack}, {QPalette::WindowText, FormFore}});
        return qobject_cast<QGroupBox *>(w) == nullptr;
    } else if (qobject_cast<ctl::Animation *>(w)) {
        w->setAutoFillBackground(true);
        setColors(w, {{QPalette::Window, FormBack}});
    } else if (qobject_cast<QTableView *>(w)) {
        // A data grid.
        setColors(w, {{QPalette::Base, TextBack}, {QPalette::Text, TextFore}});
    } else if (w->metaObject() == &QFrame::staticMetaObject) {
        // A picture box: a plain frame that may hold controls of its own.
        w->setAutoFillBackground(true);
        setColors(w, {{QPalette::Window, FormBack}, {QPalette::WindowText, FormFore}});
        return false;
    } else {
        return false;
    }
    return true;
}

void skinChildren(QWidget *parent, const QString &skipList)
{
    for (QObject *object : parent->children()) {
        auto *w = qobject_cast<QWidget *>(object);
        // Other windows (MDI children, dialogs) apply the skin themselves.
        if (!w || w->isWindow() || qobject_cast<QMdiSubWindow *>(w) || skipped(w, skipList))
            continue;
        bool known = false;
        rt::SkipErrors({[&] { known = skinControl(w); }});
        if (!known && !qobject_cast<QMdiArea *>(w))
            skinChildren(w, skipList);
    }
}

} // namespace

long SkinPalette(int index)
{
    return index >= 0 && index < kPaletteSize ? palette()[size_t(index)] : 0;
}

QColor SkinColor(int index)
{
    return toColor(SkinPalette(index));
}

void SetSkin(long skin)
{
    if (skin != 0)
        return;
    palette() = kSkin0;
    skinSet() = true;
    clsColorTable &table = IntColorAll::gColorTable();
    // The colours never change during a run: a second call keeps the table.
    if (table.Count() == 0)
        for (const SyntaxCell &cell : kSyntaxCells)
            table.Add(QString::fromLatin1(cell.format), QString::fromLatin1(cell.key));
    IntColorAll::gColorTableRTF = table.GetColorTableString();
}

void ApplySkin(QWidget *window, const QString &skipList)
{
    if (!window || !skinSet())
        return;
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        for (QMdiArea *area : main->findChildren<QMdiArea *>())
            area->setBackground(SkinColor(MdiBack));
    } else {
        window->setAutoFillBackground(true);
        setColors(window, {{QPalette::Window, FormBack}, {QPalette::WindowText, FormFore}});
    }
    skinChildren(window, skipList);
}

QColor TextColorOn(long foreColor, long backColor)
{
    return readableOn(toColor(foreColor), toColor(backColor));
}

void SkinTreeView(QTreeWidget *tree, long backColor, long foreColor, long keepColor)
{
    const QColor back = toColor(backColor);
    const QColor fore = TextColorOn(foreColor, backColor);
    const QColor keep = toColor(keepColor);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *node = *it;
        node->setBackground(0, back);
        if (keepColor == -1 || node->foreground(0).color() != keep)
            node->setForeground(0, fore);
    }
    QPalette p = tree->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Text, fore);
    tree->setPalette(p);
    tree->viewport()->update();
}

void SkinExplorerBar(ctl::ExplorerBar *bar)
{
    bar->SetRedraw(false);
    bar->SetBarColors(SkinColor(BarDark), SkinColor(BarLight));
    for (int i = 0; i < bar->GroupCount(); ++i)
        SkinBar(bar->GroupAt(i));
    bar->SetRedraw(true);
}

void SkinBar(ctl::ExplorerBarGroup *group)
{
    group->SetColors(SkinColor(BarText), SkinColor(BarHot), SkinColor(BarFrame), SkinColor(BarDark),
                     SkinColor(BarLight));
    for (int i = 0; i < group->ItemCount(); ++i)
        SkinBarItem(group->ItemAt(i));
}

void SkinBarItem(ctl::ExplorerBarItem *item)
{
    item->SetColors(SkinColor(BarText), SkinColor(BarHot));
}

void SkinBarItem(ctl::ExplorerBarLines *lines)
{
    if (lines)
        lines->SetColors(SkinColor(BarText), SkinColor(BarHot));
}

void SetNoWordWrap(ctl::RichTextBox *box)
{
    box->setLineWrapMode(QTextEdit::NoWrap);
}

} // namespace modSkin

namespace IntColorAll {

clsColorTable &gColorTable()
{
    static clsColorTable table;
    return table;
}

QString gColorTableRTF;

QString SymbolOf(const QString &key)
{
    const clsColorCell *cell = gColorTable().Item(key);
    return cell ? cell->Symbol : QString();
}

} // namespace IntColorAll
