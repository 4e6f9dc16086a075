#include "editor/frmGetSQLStructure.h"

#include "frame/modSkin.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Settings.h"
#include "platform/runtime/Strings.h"

#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Pixels a title bar needs beside the caption: the frame's buttons and margins.
constexpr int kTitleBarRoom = 120;
const QString kHint = QStringLiteral("Example: Select Field1, Field2, Field3, ...     Or Select * ...");

struct Tick {
    const char *setting;
    QCheckBox *frmGetSQLStructure::*box;
};
const Tick kTicks[] = {
    {"FieldNames", &frmGetSQLStructure::chkFields},
    {"GroupBy", &frmGetSQLStructure::chkGroupBy},
    {"Having", &frmGetSQLStructure::chkHaving},
    {"OrderBy", &frmGetSQLStructure::chkOrderBy},
};

bool ticked(const QCheckBox *box)
{
    return box->isChecked() && box->isEnabled();
}

} // namespace

frmGetSQLStructure::frmGetSQLStructure(QWidget *parent)
    : QDialog(parent)
{
    rt::SetFixedBorder(*this, rt::FixedBorder::ToolWindow);
    setObjectName(QStringLiteral("frmGetSQLStructure"));
    setWindowTitle(QStringLiteral("SQL Structure"));
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("SQL Tyoe"), this);
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    cmbType->addItems({QStringLiteral("Select"), QStringLiteral("Insert"), QStringLiteral("Update"),
                       QStringLiteral("Delete"), QStringLiteral("Drop"), QStringLiteral("Alter")});
    Label1->setBuddy(cmbType);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cmbType, 0, 1);
    chkFields = new QCheckBox(QStringLiteral("Name Fields"), this);
    chkGroupBy = new QCheckBox(QStringLiteral("Group by"), this);
    chkHaving = new QCheckBox(QStringLiteral("Having"), this);
    chkOrderBy = new QCheckBox(QStringLiteral("Order By"), this);
    int row = 1;
    for (const Tick &tick : kTicks) {
        QCheckBox *box = this->*tick.box;
        box->setObjectName(QStringLiteral("chk") + QString::fromLatin1(tick.setting));
        box->setToolTip(kHint);
        box->setChecked(rt::GetSetting(QString::fromLatin1(tick.setting), QStringLiteral("0")).toInt() == 1);
        grid->addWidget(box, row++, 0, 1, 2);
    }
    chkFields->setObjectName(QStringLiteral("chkFields"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    grid->addWidget(cmdOK, row, 1);

    connect(cmbType, &QComboBox::currentIndexChanged, this, &frmGetSQLStructure::cmbType_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmGetSQLStructure::cmdOK_Click);
    cmbType->setCurrentIndex(Select);
    cmbType_Click();
    modSkin::ApplySkin(this);
    setFixedSize(sizeHint());
    rt::CentreOnScreen(*this);
}

void frmGetSQLStructure::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) {
        setFixedSize(qMax(sizeHint().width(), fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarRoom),
                     sizeHint().height());
        rt::CentreOnScreen(*this);
    }
}

void frmGetSQLStructure::cmbType_Click()
{
    const bool select = cmbType->currentText() == QLatin1String("Select");
    for (QCheckBox *box : {chkGroupBy, chkHaving, chkOrderBy})
        box->setEnabled(select);
}

void frmGetSQLStructure::cmdOK_Click()
{
    intType = cmbType->currentIndex();
    FieldNames = ticked(chkFields);
    GroupBy = ticked(chkGroupBy);
    Having = ticked(chkHaving);
    OrderBy = ticked(chkOrderBy);
    Canceled = false;
    accept();
}

void frmGetSQLStructure::done(int result)
{
    for (const Tick &tick : kTicks)
        rt::SaveSetting(QString::fromLatin1(tick.setting), (this->*tick.box)->isChecked() ? QStringLiteral("1")
                                                                                          : QStringLiteral("0"));
    QDialog::done(result);
}

QString frmGetSQLStructure::Skeleton(const QString &T, const QStringList &fields) const
{
    // Built from the names one by one: a quoted name may hold a comma.
    const QString F = fields.join(QStringLiteral(", "));
    const QString setList = fields.join(QStringLiteral(" = [Value], ")) + QStringLiteral(" = [Value] ");
    const QString whereList = fields.join(QStringLiteral(" = [Value] AND  ")) + QStringLiteral(" = [Value] ");
    switch (intType) {
    case Select: {
        QString text = QStringLiteral(" SELECT ") + (FieldNames ? F : QStringLiteral("*")) + rt::vbCrLf +
                       QStringLiteral(" FROM ") + T + rt::vbCrLf;
        if (GroupBy) {
            text += QStringLiteral(" Group By ") + F + rt::vbCrLf;
            if (Having)
                text += QStringLiteral(" Having [Expression]=''") + rt::vbCrLf;
        }
        if (OrderBy)
            text += QStringLiteral(" Order By ") + F + rt::vbCrLf;
        return text;
    }
    case Insert:
        return QStringLiteral("INSERT INTO ") + T + QStringLiteral(" (") + (FieldNames ? F : QString()) +
               QStringLiteral(") VALUES (  ") + (FieldNames ? F : QStringLiteral(" [ Values ] ")) + QStringLiteral(" )") +
               rt::vbCrLf;
    case Update:
        return QStringLiteral("UPDATE ") + T + QStringLiteral(" SET ") +
               (FieldNames ? setList : QStringLiteral("[Column = Value]")) + rt::vbCrLf + QStringLiteral(" WHERE ") +
               (FieldNames ? whereList : QStringLiteral("[Expression]")) + rt::vbCrLf;
    case Delete:
        return QStringLiteral("DELETE FROM ") + T + QStringLiteral(" WHERE ") +
               (FieldNames ? whereList : QStringLiteral("[Expression]")) + rt::vbCrLf;
    case Drop:
        return QStringLiteral("DROP TABLE ") + T + rt::vbCrLf;
    case Alter:
        return QStringLiteral("ALTER TABLE ") + T + rt::vbCrLf + QStringLiteral(" ADD column_name datatype") + rt::vbCrLf +
               QStringLiteral(" MODIFY column_name datatype") + rt::vbCrLf + QStringLiteral(" DROP column_name datatype");
    default:
        return {};
    }
}
