#include "frame/modSkin.h"

#include "platform/controls/CommandBar.h"
#include "platform/controls/ImageList.h"
#include "platform/runtime/Error.h"

#include <QPainter>

namespace modSkin {

namespace {

const QString kMainToolBar = QStringLiteral("MainTB");
constexpr int kEditorItemData = 1;
constexpr int kDiagramItemData = 2;

struct ButtonDef {
    const char *key;
    int style;
    const char *toolTip;
    // The picture: a short glyph on a tile of this colour (none for separators).
    const char *glyph;
    QRgb tile;
};

constexpr int Plain = ctl::CommandBarButton::Plain;
constexpr int Sep = ctl::CommandBarButton::Separator;
constexpr int Check = ctl::CommandBarButton::Check;

const ButtonDef kEditorButtons[] = {
    {"SQLS0", Sep, "", nullptr, 0},
    {"SQLRun", Plain, "Run", "\u25B6", 0x2E8B3A},
    {"SQLTrans", Plain, "Run Transaction", "\u25B6\u25B6", 0x2E6F8B},
    {"SQLWiz", Plain, "Wizzard", "W", 0x8B6A2E},
    {"SQLExplain", Plain, "Show Execution Plan", "E", 0x5A2E8B},
    {"SQLS1", Sep, "", nullptr, 0},
    {"SQLSyntax", Plain, "Check Syntax", "\u2713", 0x2E8B7A},
    {"SQLParser", Plain, "Parser", "( )", 0x6B6B6B},
    {"SQLBrake", Plain, "Break Text", "\u21B5", 0x6B6B6B},
    {"SQLVBS", Plain, "Text to Code", "\"\"", 0x8B2E5A},
    {"SQLS2", Sep, "", nullptr, 0},
    {"SQLTabIn", Plain, "Block Indent", "\u21E5", 0x3A5A8B},
    {"SQLTabOut", Plain, "Remove Indent", "\u21E4", 0x3A5A8B},
    {"SQLCommIn", Plain, "Block Comment", "--", 0x4A7A3A},
    {"SQLCommOut", Plain, "Remove Comment", "-/", 0x4A7A3A},
    {"SQLUCase", Plain, "Upper Case", "A", 0x7A4A3A},
    {"SQLLCase", Plain, "Lower Case", "a", 0x7A4A3A},
    {"SQLS3", Sep, "", nullptr, 0},
    {"SQLMulti", Check, "Multiple Output windows", "\u2750", 0x5A5A8B},
    {"SQLSplit", Check, "Split window workarea between code and results", "\u2B12", 0x5A5A8B},
    {"SQLRefresh", Plain, "Refresh", "\u21BB", 0x2E7A8B},
};

const ButtonDef kDiagramButtons[] = {
    {"DTBS0", Sep, "", nullptr, 0},
    {"DTBTable", Plain, "Add Table", "+", 0x2E8B3A},
    {"DTBLinked", Plain, "Add Linked", "+\u2194", 0x2E6F8B},
    {"DTBAll", Plain, "Add All Tables", "++", 0x2E8B3A},
    {"DTBS2", Sep, "", nullptr, 0},
    {"DTBRemove", Plain, "Remove Table", "\u2212", 0x8B3A2E},
    {"DTBClear", Plain, "Clear All Tables", "\u2715", 0x8B3A2E},
    {"DTBS3", Sep, "", nullptr, 0},
    {"DTBB2F", Plain, "Bring To Front", "\u25B2", 0x5A5A8B},
    {"DTBS2B", Plain, "Send To Back", "\u25BC", 0x5A5A8B},
    {"DTBS4", Sep, "", nullptr, 0},
    {"DTBB&W", Check, "Black and White", "\u25D0", 0x4A4A4A},
};

// A separator's key is the bar's prefix, "S" and a final digit ("DTBS2B"
// ends in a letter and is a button).
bool isSeparator(const QString &key, const QString &prefix)
{
    return key.startsWith(prefix + QLatin1Char('S')) && !key.isEmpty() && key.back().isDigit();
}

template <size_t N>
void buildBar(ctl::CommandBar *cb, const ButtonDef (&defs)[N], const QString &prefix, int itemData)
{
    cb->SetRedraw(false);
    for (const ButtonDef &def : defs) {
        rt::SkipErrors({[&] {
            cb->AppendToToolBar(kMainToolBar, cb->AddButton(QString::fromLatin1(def.key), -1, QString(), def.style,
                                                            QString::fromUtf8(def.toolTip)));
        }});
    }
    ctl::CommandBarToolBar *main = cb->ToolBar(kMainToolBar);
    for (ctl::CommandBarButton *button : main ? main->Buttons() : QList<ctl::CommandBarButton *>()) {
        const QString key = button->Key();
        if (!key.startsWith(prefix) || isSeparator(key, prefix))
            continue;
        rt::SkipErrors({[&] {
            if (ctl::ImageList *icons = cb->Images())
                button->SetIconIndex(icons->IndexOf(key));
            button->SetItemData(itemData);
            // Unlocked by their window while it is active.
            button->SetLocked(true);
        }});
    }
    cb->SetRedraw(true);
}

template <size_t N>
void addIcons(ctl::ImageList &icons, const ButtonDef (&defs)[N])
{
    constexpr int kSize = 32;
    for (const ButtonDef &def : defs) {
        if (!def.glyph)
            continue;
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 40, 20), 1.5));
        p.setBrush(QColor::fromRgb(def.tile));
        p.drawRoundedRect(QRectF(2, 2, kSize - 4, kSize - 4), 6, 6);
        QFont font = p.font();
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, kSize - 4, kSize - 4), Qt::AlignCenter, QString::fromUtf8(def.glyph));
        p.end();
        icons.Add(QIcon(pixmap), QString::fromLatin1(def.key));
    }
}

} // namespace

void BuildSQLCommandBar(ctl::CommandBar *cb)
{
    buildBar(cb, kEditorButtons, QStringLiteral("SQL"), kEditorItemData);
}

void BuildDiagramCommandBar(ctl::CommandBar *cb)
{
    buildBar(cb, kDiagramButtons, QStringLiteral("DTB"), kDiagramItemData);
}

void FillCommandBarIcons(ctl::ImageList &icons)
{
    addIcons(icons, kEditorButtons);
    addIcons(icons, kDiagramButtons);
}

} // namespace modSkin
