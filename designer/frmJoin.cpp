#include "designer/frmJoin.h"

#include "designer/ColumnProbe.h"
#include "sql_text/modSQLMaipulation.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr int kClientWidthTwips = 6165;
constexpr int kClientHeightTwips = 2325;
constexpr int kFieldWidthTwips = 2055;
constexpr int kListWidthTwips = 1095;
constexpr int kButtonWidthTwips = 1455;
constexpr int kButtonHeightTwips = 375;
constexpr int kBoxHeightTwips = 315;
constexpr int kLabelWidthTwips = 1000;
constexpr int kLabelHeightTwips = 240;

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(rt::TwipsToPixels(left, top, width, height));
}

} // namespace

frmJoin::frmJoin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmJoin"));
    setWindowTitle(QStringLiteral("Join"));
    rt::SetFixedBorder(*this, rt::FixedBorder::Single);
    setFixedSize(rt::TwipsToPixels(QSize(kClientWidthTwips, kClientHeightTwips)));

    const char *captions[7] = {"Table", "Table", "On", "Field", "Field", "Operator", "Join Type"};
    const int labelPos[7][2] = {{450, 120}, {3810, 120}, {90, 1200}, {3840, 960}, {450, 960}, {2610, 960}, {2610, 120}};
    for (int i = 0; i < 7; ++i) {
        lblRemark[i] = new QLabel(QLatin1String(captions[i]), this);
        place(lblRemark[i], labelPos[i][0], labelPos[i][1], i == 2 ? 360 : kLabelWidthTwips, kLabelHeightTwips);
    }
    cmbOperator = new QComboBox(this);
    cmbOperator->addItems({"<", "<=", "<>", "=", ">", ">="});
    cmbOperator->setCurrentText(QStringLiteral("="));
    cmbOperator->setEnabled(false);
    place(cmbOperator, 2610, 1200, kListWidthTwips, kBoxHeightTwips);
    txtTable1 = new QLineEdit(this);
    txtTable1->setReadOnly(true);
    place(txtTable1, 450, 360, kFieldWidthTwips, kBoxHeightTwips);
    for (int i = 0; i < 2; ++i) {
        cmbField[i] = new QComboBox(this);
        cmbField[i]->setEditable(true);
        cmbField[i]->setInsertPolicy(QComboBox::NoInsert);
    }
    place(cmbField[0], 450, 1200, kFieldWidthTwips, kBoxHeightTwips);
    place(cmbField[1], 3840, 1200, kFieldWidthTwips, kBoxHeightTwips);
    cmbJoin = new QComboBox(this);
    cmbJoin->addItems({"Inner Join", "Left Join", "Right Join"});
    place(cmbJoin, 2610, 360, kListWidthTwips, kBoxHeightTwips);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    place(cmdOK, 1282, 1800, kButtonWidthTwips, kButtonHeightTwips);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    place(cmdCancel, 3480, 1800, kButtonWidthTwips, kButtonHeightTwips);
    txtTable2 = new QLineEdit(this);
    txtTable2->setReadOnly(true);
    place(txtTable2, 3840, 360, kFieldWidthTwips, kBoxHeightTwips);

    setTabOrder(cmbOperator, txtTable1);
    setTabOrder(txtTable1, cmbField[0]);
    setTabOrder(cmbField[0], cmbField[1]);
    setTabOrder(cmbField[1], cmbJoin);
    setTabOrder(cmbJoin, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, txtTable2);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Cancel, Esc and the close box leave Canceled as loading set it.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    Canceled = true;
    cmbJoin->setCurrentText(QStringLiteral("Inner Join"));
    modSkin::ApplySkin(this);
    fitMiddleColumn();
}

// The middle column's lists were laid out for a narrower font: where their
// longest item does not fit, they grow and the right column moves over, so
// "Inner Join" is never cut.
void frmJoin::fitMiddleColumn()
{
    const int extra = std::max(cmbJoin->sizeHint().width(), cmbOperator->sizeHint().width()) - cmbJoin->width();
    if (extra <= 0)
        return;
    const int rightColumn = rt::TwipsToPixelsX(3810);
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->x() >= rightColumn)
            w->move(w->x() + extra, w->y());
    cmbJoin->resize(cmbJoin->width() + extra, cmbJoin->height());
    cmbOperator->resize(cmbOperator->width() + extra, cmbOperator->height());
    cmdCancel->move(cmdCancel->x() + extra, cmdCancel->y());
    setFixedSize(width() + extra, height());
}

bool frmJoin::AskFields(const QString &Parent, const QString &ParentName, const QString &Child,
                        const QString &ChildName, QString &ParentField, QString &ChildField)
{
    frmJoin dlg;
    dlg.LoadFields(Parent, ParentName, 0);
    dlg.LoadFields(Child, ChildName, 1);
    dlg.FindMatch();
    rt::ShowModal(dlg);
    if (dlg.Canceled)
        return false;
    ParentField = dlg.Field1;
    ChildField = dlg.Field2;
    return true;
}

QString frmJoin::FieldProbe(const QString &Table)
{
    const QString source = modSQLMaipulation::QuoteSource(Table);
    // A sub-select needs a name of its own after FROM on most servers.
    const QString alias = source.startsWith(QLatin1Char('(')) ? QStringLiteral(" TEMP") : QString();
    return QStringLiteral("SELECT * FROM ") + source + alias + QStringLiteral(" where 1=0");
}

void frmJoin::LoadFields(const QString &Table, const QString &TableAlias, int Field)
{
    QComboBox *list = cmbField[Field == 0 ? 0 : 1];
    QLineEdit *box = Field == 0 ? txtTable1 : txtTable2;
    list->clear();
    if (Table.trimmed().isEmpty())
        return;
    box->setText(TableAlias);
    QStringList names;
    try {
        if (!modMain::gConn || modMain::gConn->State() != ado::adStateOpen)
            return;
        // A typed sub-select keeps the driver's reading; a name is read as written.
        const bool typed = modMain::gConn && modSQLMaipulation::QuoteSource(Table).startsWith(QLatin1Char('('));
        names = designer::SortedFieldNames(
            designer::RunColumnProbe(FieldProbe(Table), typed ? ado::EscapeScan::Driver : ado::EscapeScan::Off));
    } catch (const rt::Error &) {
        // The side stays empty; the dialog can still be used.
    }
    list->addItems(names);
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

void frmJoin::FindMatch()
{
    for (int i = 0; i < cmbField[0]->count(); ++i) {
        for (int j = 0; j < cmbField[1]->count(); ++j) {
            if (cmbField[0]->itemText(i) == cmbField[1]->itemText(j)) {
                cmbField[0]->setCurrentIndex(i);
                cmbField[1]->setCurrentIndex(j);
                return;
            }
        }
    }
}

void frmJoin::cmdOK_Click()
{
    Table1 = txtTable1->text();
    Table2 = txtTable2->text();
    Field1 = cmbField[0]->currentText();
    Field2 = cmbField[1]->currentText();
    Canceled = Field2.isEmpty() || Field1.isEmpty();
    JoinType = cmbJoin->currentText();
    accept();
}
