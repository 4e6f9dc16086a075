#include "editor/frmFind.h"

#include "frame/modSkin.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Settings.h"
#include "platform/runtime/Twips.h"

#include <QCheckBox>
#include <QComboBox>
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

constexpr int kClientWidth = 5970;
constexpr int kClientHeight = 1920;

} // namespace

frmFind::frmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(rt::TwipsToPixelsX(kClientWidth), rt::TwipsToPixelsY(kClientHeight));

    auto combo = [this](const char *name, QRect geometry, bool editable) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(editable);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setGeometry(geometry);
        return box;
    };
    cmbCri = combo("cmbCri", twips(1200, 240, 3255, 315), true);
    cmbReplace = combo("cmbReplace", twips(1200, 600, 3255, 315), true);
    cmbOpt = combo("cmbOpt", twips(1200, 1080, 1695, 315), false);
    cmbOpt->setEnabled(false);
    auto check = [this](const char *name, const QString &caption, QRect geometry) {
        auto *box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(geometry);
        return box;
    };
    // The boxes run up to the buttons, so that the captions fit any font.
    chkExact = check("chkExact", QStringLiteral("Exact Match"), twips(3120, 1080, 1500, 255));
    chkCase = check("chkCase", QStringLiteral("Case Sensitive"), twips(3120, 1440, 1500, 255));
    auto button = [this](const char *name, const QString &caption, QRect geometry) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        return b;
    };
    cmdFind = button("cmdFind", QStringLiteral("Find &Next"), twips(4680, 120, 1095, 375));
    cmdReplace = button("cmdReplace", QStringLiteral("&Replace"), twips(4680, 600, 1095, 375));
    cmdReplaceAll = button("cmdReplaceAll", QStringLiteral("Replace &All"), twips(4680, 960, 1095, 375));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel"), twips(4680, 1440, 1095, 375));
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
