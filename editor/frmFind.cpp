#include "editor/frmFind.h"

#include "frame/modSkin.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Settings.h"
#include "platform/runtime/Twips.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

QRect twips(int left, int top, int width, int height)
{
    return QRect(rt::TwipsToPixelsX(left), rt::TwipsToPixelsY(top), rt::TwipsToPixelsX(width),
                 rt::TwipsToPixelsY(height));
}

constexpr int kFindClientWidth = 5970;
constexpr int kFindClientHeight = 1920;
// Design columns: labels, boxes, option check boxes, buttons.
constexpr int kLabelLeft = 60;
constexpr int kBoxLeft = 1200;
constexpr int kCheckLeft = 3120;
constexpr int kButtonLeft = 4680;
constexpr int kButtonWidth = 1095;
// Least space between two rows once a large font pushes them apart.
constexpr int kRowGap = 45;

// A check box or button with its caption, named and placed.
template <typename Control>
Control *captioned(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *control = new Control(caption, parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

} // namespace

frmFind::frmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    rt::SetFixedBorder(*this, rt::FixedBorder::Single, false);
    setFixedSize(rt::TwipsToPixelsX(kFindClientWidth), rt::TwipsToPixelsY(kFindClientHeight));

    auto combo = [this](const char *name, QRect geometry, bool editable) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(editable);
        box->setInsertPolicy(QComboBox::NoInsert);
        // A recent entry completes only what matches the letters as typed,
        // and Enter never swaps what was typed for an entry in other case:
        // what the user typed is what is searched and written.
        if (box->completer())
            box->completer()->setCaseSensitivity(Qt::CaseSensitive);
        box->setGeometry(geometry);
        return box;
    };
    cmbCri = combo("cmbCri", twips(1200, 240, 3255, 315), true);
    cmbReplace = combo("cmbReplace", twips(1200, 600, 3255, 315), true);
    cmbOpt = combo("cmbOpt", twips(1200, 1080, 1695, 315), false);
    cmbOpt->setEnabled(false);
    // The boxes run up to the buttons, so that the captions fit any font.
    chkExact = captioned<QCheckBox>(this, "chkExact", QStringLiteral("Exact Match"), twips(3120, 1080, 1500, 255));
    chkCase = captioned<QCheckBox>(this, "chkCase", QStringLiteral("Case Sensitive"), twips(3120, 1440, 1500, 255));
    cmdFind = captioned<QPushButton>(this, "cmdFind", QStringLiteral("Find &Next"), twips(4680, 120, 1095, 375));
    cmdReplace = captioned<QPushButton>(this, "cmdReplace", QStringLiteral("&Replace"), twips(4680, 600, 1095, 375));
    cmdReplaceAll = captioned<QPushButton>(this, "cmdReplaceAll", QStringLiteral("Replace &All"), twips(4680, 960, 1095, 375));
    cmdCancel = captioned<QPushButton>(this, "cmdCancel", QStringLiteral("&Cancel"), twips(4680, 1440, 1095, 375));
    cmdFind->setDefault(true);
    auto label = [this](const QString &caption, QRect geometry, Qt::Alignment align) {
        auto *l = new QLabel(caption, this);
        l->setGeometry(geometry);
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    // Labels stand right-aligned before their boxes, as tall as the boxes,
    // so that their captions fit whatever the font.
    lblRemark[0] = label(QStringLiteral("Find What:"), twips(60, 240, 1080, 315), Qt::AlignRight);
    lblRemark[1] = label(QStringLiteral("Option"), twips(60, 1080, 1080, 315), Qt::AlignRight);
    lblRemark[2] = label(QStringLiteral("Replace With:"), twips(60, 600, 1080, 315), Qt::AlignRight);
    FitCaptions();
    setTabOrder(cmbCri, cmbReplace);
    setTabOrder(cmbReplace, chkExact);
    setTabOrder(chkExact, chkCase);
    setTabOrder(chkCase, cmdFind);
    setTabOrder(cmdFind, cmdReplace);
    setTabOrder(cmdReplace, cmdReplaceAll);
    setTabOrder(cmdReplaceAll, cmdCancel);

    connect(cmdFind, &QPushButton::clicked, this, [this] { choose(false, false); });
    connect(cmdReplace, &QPushButton::clicked, this, [this] { choose(true, false); });
    connect(cmdReplaceAll, &QPushButton::clicked, this, [this] { choose(false, true); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFind::Form_Load()
{
    Canceled = true;
    cmbCri->clear();
    cmbReplace->clear();
    LoadFindSettings();
    EnableReplace(false);
    if (cmbCri->count() > 0)
        cmbCri->setCurrentIndex(0);
    modSkin::ApplySkin(this, QString());
    FitCaptions();
    cmbCri->setFocus();
    const int x = rt::GetSetting(QStringLiteral("FindLocX"), QStringLiteral("-1")).toInt();
    const int y = rt::GetSetting(QStringLiteral("FindLocY"), QStringLiteral("-1")).toInt();
    if (x < 1 || y < 1) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    } else {
        move(rt::TwipsToPixelsX(x), rt::TwipsToPixelsY(y));
    }
}

namespace {

// The widest size hint of the widgets, and floor at the least.
template <typename Widgets>
int widestHint(int floor, const Widgets &widgets)
{
    for (const QWidget *w : widgets)
        floor = std::max(floor, w->sizeHint().width());
    return floor;
}

// Places a row of widgets at its design top, or lower where the row above
// (ending at bottom, 0 for none) needs the room, each one centred in the
// row's height; returns where the row ends.
int placeRow(int designTop, const std::vector<QWidget *> &widgets, int bottom)
{
    int height = 0;
    for (QWidget *w : widgets)
        height = std::max({height, w->height(), w->sizeHint().height()});
    const int top = std::max(rt::TwipsToPixelsY(designTop), bottom == 0 ? 0 : bottom + rt::TwipsToPixelsY(kRowGap));
    for (QWidget *w : widgets) {
        QRect g = w->geometry();
        g.moveTop(top + (height - std::max(g.height(), w->sizeHint().height())) / 2);
        g.setHeight(std::max(g.height(), w->sizeHint().height()));
        w->setGeometry(g);
    }
    return top + height;
}

} // namespace

// Each column and row starts at its design place unless the captions before
// or above it need more room in this font; the dialog grows by what the
// columns and rows moved.
void frmFind::FitCaptions()
{
    const Columns columns = fitColumns();
    const int leftBottom = placeLeftRows();
    const int rightBottom = placeButtons(columns);
    const int rightMargin = rt::TwipsToPixelsX(kFindClientWidth - kButtonLeft - kButtonWidth);
    const int bottomMargin = rt::TwipsToPixelsY(kRowGap * 2);
    setFixedSize(std::max(rt::TwipsToPixelsX(kFindClientWidth), columns.buttonLeft + columns.buttonWidth + rightMargin),
                 std::max({rt::TwipsToPixelsY(kFindClientHeight), leftBottom + bottomMargin, rightBottom + bottomMargin}));
}

// The columns' lefts and widths in this font; the left part's widgets take them.
frmFind::Columns frmFind::fitColumns()
{
    const int labelWidth = widestHint(rt::TwipsToPixelsX(1080), lblRemark);
    const int gap = rt::TwipsToPixelsX(kBoxLeft - kLabelLeft - 1080);
    const int boxShift = std::max(0, rt::TwipsToPixelsX(kLabelLeft) + labelWidth + gap - rt::TwipsToPixelsX(kBoxLeft));
    const int boxLeft = rt::TwipsToPixelsX(kBoxLeft) + boxShift;
    const int checkLeft = rt::TwipsToPixelsX(kCheckLeft) + boxShift;
    const int checkWidth = widestHint(rt::TwipsToPixelsX(1500), std::initializer_list<QWidget *>{chkExact, chkCase});
    const int checkGap = rt::TwipsToPixelsX(kButtonLeft - kCheckLeft - 1500);
    Columns columns;
    columns.buttonLeft = std::max(rt::TwipsToPixelsX(kButtonLeft) + boxShift, checkLeft + checkWidth + checkGap);
    columns.buttonWidth = widestHint(rt::TwipsToPixelsX(kButtonWidth),
                                     std::initializer_list<QWidget *>{cmdFind, cmdReplace, cmdReplaceAll, cmdCancel});
    const int comboGap = rt::TwipsToPixelsX(kButtonLeft - kBoxLeft - 3255);

    for (QLabel *l : lblRemark)
        l->setGeometry(rt::TwipsToPixelsX(kLabelLeft), l->y(), labelWidth, l->height());
    // The text boxes run up to the buttons, the option list up to the check boxes.
    for (QComboBox *c : {cmbCri, cmbReplace})
        c->setGeometry(boxLeft, c->y(), columns.buttonLeft - comboGap - boxLeft, c->height());
    cmbOpt->setGeometry(boxLeft, cmbOpt->y(), rt::TwipsToPixelsX(1695), cmbOpt->height());
    for (QCheckBox *c : {chkExact, chkCase})
        c->setGeometry(checkLeft, c->y(), checkWidth, c->height());
    return columns;
}

// The rows of the left part, top to bottom, each from its design top;
// returns where the last one ends.
int frmFind::placeLeftRows()
{
    const std::vector<std::pair<int, std::vector<QWidget *>>> rows = {{240, {lblRemark[0], cmbCri}},
                                                                      {600, {lblRemark[2], cmbReplace}},
                                                                      {1080, {lblRemark[1], cmbOpt, chkExact}},
                                                                      {1440, {chkCase}}};
    int bottom = 0;
    for (const auto &[top, widgets] : rows)
        bottom = placeRow(top, widgets, bottom);
    return bottom;
}

// The buttons in their column, top to bottom; returns where the last one ends.
int frmFind::placeButtons(const Columns &columns)
{
    const std::vector<std::pair<int, QPushButton *>> buttons = {
        {120, cmdFind}, {600, cmdReplace}, {960, cmdReplaceAll}, {1440, cmdCancel}};
    int bottom = 0;
    for (const auto &[top, b] : buttons) {
        b->setGeometry(columns.buttonLeft, b->y(), columns.buttonWidth, b->height());
        bottom = placeRow(top, {b}, bottom);
    }
    return bottom;
}

void frmFind::Show()
{
    rt::ShowModal(*this);
}

void frmFind::EnableReplace(bool Value)
{
    cmdReplace->setEnabled(Value);
    cmdReplaceAll->setEnabled(Value);
    cmbReplace->setEnabled(Value);
    if (!Value)
        cmbReplace->setEditText(QString());
}

void frmFind::LoadFindSettings()
{
    for (int i = 0; i < kRememberedEntries; ++i) {
        const QString find = rt::GetSetting(QStringLiteral("FindList%1").arg(i));
        if (!find.isEmpty())
            cmbCri->addItem(find);
    }
    for (int i = 0; i < kRememberedEntries; ++i) {
        const QString replace = rt::GetSetting(QStringLiteral("ReplaceList%1").arg(i));
        if (!replace.isEmpty())
            cmbReplace->addItem(replace);
    }
    chkExact->setChecked(rt::GetSetting(QStringLiteral("SearchExact"), chkExact->isChecked() ? QStringLiteral("1") : QStringLiteral("0")).toInt() == 1);
    chkCase->setChecked(rt::GetSetting(QStringLiteral("SearchCase"), chkCase->isChecked() ? QStringLiteral("1") : QStringLiteral("0")).toInt() == 1);
}

void frmFind::SaveFindSettings()
{
    for (int i = 0; i < std::min(cmbCri->count(), kRememberedEntries); ++i)
        rt::SaveSetting(QStringLiteral("FindList%1").arg(i), cmbCri->itemText(i));
    for (int i = 0; i < std::min(cmbReplace->count(), kRememberedEntries); ++i)
        rt::SaveSetting(QStringLiteral("ReplaceList%1").arg(i), cmbReplace->itemText(i));
    rt::SaveSetting(QStringLiteral("SearchExact"), chkExact->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    rt::SaveSetting(QStringLiteral("SearchCase"), chkCase->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmFind::moveToTop(QComboBox *list, const QString &text)
{
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->itemText(i) == text)
            list->removeItem(i);
    list->insertItem(0, text);
    list->setCurrentIndex(0);
}

void frmFind::choose(bool replace, bool replaceAll)
{
    const QString find = cmbCri->currentText();
    moveToTop(cmbCri, find);
    if (replace || replaceAll) {
        const QString replacement = cmbReplace->currentText();
        moveToTop(cmbReplace, replacement);
        strReplace = replacement;
    } else {
        strReplace.clear();
    }
    blnReplace = replace;
    blnReplaceAll = replaceAll;
    ExactMatch = chkExact->isChecked();
    Criteria = find;
    CaseSensitive = chkCase->isChecked();
    strOption = cmbOpt->currentText();
    Canceled = false;
    SaveFindSettings();
    accept();
}

void frmFind::done(int result)
{
    rt::SaveSetting(QStringLiteral("FindLocX"), QString::number(rt::PixelsToTwipsX(x())));
    rt::SaveSetting(QStringLiteral("FindLocY"), QString::number(rt::PixelsToTwipsY(y())));
    QDialog::done(result);
}
