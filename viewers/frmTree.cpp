#include "viewers/frmTree.h"

#include "frame/MdiHost.h"
#include "frame/modSkin.h"
#include "platform/controls/ImageList.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/Twips.h"
#include "schema/modSchemaStructure.h"

#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int kTreeDesignWidthTwips = 5610;
constexpr int kTreeDesignHeightTwips = 8580;
// The loader's image numbers count the pictures from 1.
constexpr int kTableImage = 1;
constexpr int kColumnImage = 2;
constexpr int kIconSize = 16;

QIcon drawIcon(bool table)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(40, 70, 120));
    if (table) {
        // A grid with a filled heading row.
        p.fillRect(QRect(1, 2, 14, 4), QColor(90, 130, 190));
        p.drawRect(QRect(1, 2, 13, 11));
        p.drawLine(1, 6, 14, 6);
        p.drawLine(1, 9, 14, 9);
        p.drawLine(6, 6, 6, 13);
    } else {
        p.fillRect(QRect(3, 5, 10, 6), QColor(220, 230, 245));
        p.drawRect(QRect(3, 5, 9, 5));
    }
    return QIcon(pixmap);
}

} // namespace

frmTree::frmTree(QWidget *parent)
    : FilledWindow(kTreeDesignWidthTwips, kTreeDesignHeightTwips, parent)
{
    setObjectName(QStringLiteral("frmTree"));
    setWindowTitle(QStringLiteral("Tree"));
    // Windows tagged "1" take part in the refresh after a reconnection.
    setProperty("Tag", QStringLiteral("1"));
    m_menuSettings = std::make_shared<clsMenuSettings>();
    m_menuSettings->blnCanSave = true;

    imlPics = new ctl::ImageList(this);
    imlPics->Add(drawIcon(true), QStringLiteral("Table"));
    imlPics->Add(drawIcon(false), QStringLiteral("Field"));
    tvTree = new QTreeWidget(this);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setHeaderHidden(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    tvTree->setFont(font);
    resize(sizeHint());
    setFill(tvTree);

    modMain::LoadStructure(tvTree, nullptr, QStringLiteral("TABLE"), kTableImage, kTableImage, kColumnImage);
    for (QTreeWidgetItemIterator it(tvTree); *it; ++it)
        (*it)->setIcon(0, imlPics->Image((*it)->data(0, modMain::kNodeImageRole).toInt() - 1));
    modSkin::ApplySkin(this);
}

frmTree::~frmTree() = default;

void frmTree::RefreshForm(const QString &NewConnName)
{
    Q_UNUSED(NewConnName);
    frame::UnloadWindow(this);
}

void frmTree::mnuSave()
{
    try {
        const QString chosen = rt::ShowSaveAskingOverwrite(
            {QStringLiteral("Save CSV File"),
             QStringLiteral("Comma Seperated File [*.csv]|*.csv|Text File [*.txt]|*.txt"), QString(),
             QStringLiteral("CSV"), QString()});
        if (!chosen.isEmpty())
            SaveFile(chosen);
    } catch (const rt::Error &) {
        // Save failures end the command silently.
    }
}

void frmTree::SaveFile(const QString &FileName)
{
    rt::HourglassGuard busy;
    QString text = QStringLiteral("Table,Field,\r\n");
    for (QTreeWidgetItemIterator it(tvTree); *it; ++it) {
        const QTreeWidgetItem *parent = (*it)->parent();
        if (parent && !parent->text(0).isEmpty())
            text += parent->text(0) + QLatin1Char(',') + (*it)->text(0) + QStringLiteral(",\r\n");
    }
    try {
        rt::WriteTextFile(FileName, text);
    } catch (const rt::Error &) {
        // A file that cannot be written is left as it was.
    }
}
