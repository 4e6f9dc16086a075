#include "transfer/frmDTS.h"

#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/PlainTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"
#include "schema/modSchemaStructure.h"
#include "session_state/modMain.h"
#include "transfer/MappingForms.h"
#include "transfer/MappingMenu.h"
#include "transfer/SqlNames.h"
#include "transfer/TransferRun.h"
#include "transfer/TransferWindows.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Rows the preview asks the source for.
constexpr int kPreviewRows = 50;
constexpr int kToleranceLength = 6;
const QString kCurrent = QStringLiteral("Current");
} // namespace

frmDTS::frmDTS(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      txtErrorCount(new QLineEdit(QStringLiteral("-1"), this)), mfg(new ctl::HFlexGrid(this)),
      PB(new QProgressBar(this)), cmdNext(new QPushButton(QStringLiteral("&OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this)), m_run(*this, cmdCancel, QStringLiteral("Export"))
{
    setObjectName(QStringLiteral("frmDTS"));
    setWindowTitle(QStringLiteral("Data Transfer"));
    auto *grid = new QGridLayout(this);
    const QString connLabels[2] = {QStringLiteral("Source Connection"), QStringLiteral("Destination Connection")};
    const QString tableLabels[2] = {QStringLiteral("Table / View / SQL"), QStringLiteral("Table")};
    for (int i = 0; i < 2; ++i) {
        txtConn[i] = new QLineEdit(this);
        txtConn[i]->setObjectName(QStringLiteral("txtConn_%1").arg(i));
        txtConn[i]->setReadOnly(true);
        cmdGetConn[i] = new QPushButton(QStringLiteral("..."), this);
        cmdGetConn[i]->setObjectName(QStringLiteral("cmdGetConn_%1").arg(i));
        txtTable[i] = new ctl::PlainTextBox(this);
        txtTable[i]->setObjectName(QStringLiteral("txtTable_%1").arg(i));
        txtTable[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        txtTable[i]->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        txtTable[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        txtTable[i]->setTabChangesFocus(true);
        txtTable[i]->setFixedHeight(rt::TwipsToPixelsY(855));
        txtTable[i]->installEventFilter(this);
        cmdGetTable[i] = new QPushButton(QStringLiteral("..."), this);
        cmdGetTable[i]->setObjectName(QStringLiteral("cmdGetTable_%1").arg(i));
        const int column = i * 3;
        grid->addWidget(new QLabel(connLabels[i], this), 0, column, 1, 2);
        grid->addWidget(txtConn[i], 1, column);
        grid->addWidget(cmdGetConn[i], 1, column + 1);
        grid->addWidget(new QLabel(tableLabels[i], this), 2, column, 1, 2);
        grid->addWidget(txtTable[i], 3, column);
        grid->addWidget(cmdGetTable[i], 3, column + 1, Qt::AlignTop);
        connect(txtConn[i], &QLineEdit::textChanged, this, &frmDTS::EnableNext);
        connect(txtTable[i], &QPlainTextEdit::textChanged, this, [this] {
            m_tableChanged = true;
            EnableNext();
        });
        connect(cmdGetConn[i], &QPushButton::clicked, this, [this, i] { cmdGetConn_Click(i); });
        connect(cmdGetTable[i], &QPushButton::clicked, this, [this, i] { cmdGetTable_Click(i); });
    }
    txtTable[1]->setReadOnly(true);
    grid->setColumnMinimumWidth(2, rt::TwipsToPixelsX(240));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);

    txtErrorCount->setObjectName(QStringLiteral("txtErrorCount"));
    txtErrorCount->setMaxLength(kToleranceLength);
    auto *tolerance = new QHBoxLayout;
    tolerance->addWidget(new QLabel(QStringLiteral("Error Tolerance "), this));
    tolerance->addWidget(txtErrorCount);
    tolerance->addWidget(new QLabel(QStringLiteral("[use -1 to resume after all errors]"), this));
    tolerance->addStretch();
    grid->addLayout(tolerance, 4, 0, 1, 5);
    mfg->setObjectName(QStringLiteral("mfg"));
    grid->addWidget(mfg, 5, 0, 1, 5);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setEnabled(false);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 5);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setTextVisible(false);
    PB->hide();
    grid->addWidget(PB, 7, 0, 1, 5);
    grid->setRowStretch(5, 1);

    mnuPopup = new transfer::MappingMenu(this, mfg);
    QMenu *menu = mnuPopup->mnuPopup;
    mnuLine1 = menu->addSeparator();
    mnuLine1->setObjectName(QStringLiteral("mnuLine1"));
    mnuUnMap = menu->addAction(QStringLiteral("Unmap Column"));
    mnuUnMap->setObjectName(QStringLiteral("mnuUnMap"));
    mnuStaticValue = menu->addMenu(QStringLiteral("Static Value"));
    mnuStaticValue->setObjectName(QStringLiteral("mnuStaticValue"));
    mnuString = mnuStaticValue->addAction(QStringLiteral("String"));
    mnuString->setObjectName(QStringLiteral("mnuString"));
    mnuNumeric = mnuStaticValue->addAction(QStringLiteral("Numeric"));
    mnuNumeric->setObjectName(QStringLiteral("mnuNumeric"));
    mnuNull = mnuStaticValue->addAction(QStringLiteral("NULL"));
    mnuNull->setObjectName(QStringLiteral("mnuNull"));
    connect(mnuPopup, &transfer::MappingMenu::mapped, this, [this] { LoadPreview(true); });
    connect(mnuUnMap, &QAction::triggered, this, [this] { mapTo(QString()); });
    connect(mnuNull, &QAction::triggered, this, [this] { mapTo(QStringLiteral("NULL")); });
    connect(mnuString, &QAction::triggered, this, &frmDTS::mnuString_Click);
    connect(mnuNumeric, &QAction::triggered, this, &frmDTS::mnuNumeric_Click);
    connect(mfg, &ctl::HFlexGrid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { mnuPopup->GridMouseDown(button); });
    connect(cmdNext, &QPushButton::clicked, this, &frmDTS::cmdNext_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(rt::TwipsToPixels(QSize(9600, 6900)));
    modSkin::ApplySkin(this);
    m_tableChanged = false;
}

frmDTS::~frmDTS() = default;

void frmDTS::done(int result)
{
    // The other connection belongs to the dialog and goes with it.
    if (m_other) {
        try {
            m_other->Close();
        } catch (const rt::Error &) {
            // Already gone with its server.
        }
        m_other.reset();
    }
    QDialog::done(result);
}

void frmDTS::AutoSize(ctl::HFlexGrid *MSFGrid)
{
    transfer::AutoSizeGrid(MSFGrid);
}

long frmDTS::PixelsToTwipsX(long Pixels)
{
    return rt::PixelsToTwipsX(int(Pixels));
}

void frmDTS::reject()
{
    if (!m_run.holdsClose())
        QDialog::reject();
}

bool frmDTS::eventFilter(QObject *watched, QEvent *event)
{
    // The boxes lose the focus as a run disables them: the preview stays.
    if (m_run.running())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && (watched == txtTable[0] || watched == txtTable[1]) && m_tableChanged)
        LoadPreview(true);
    return QDialog::eventFilter(watched, event);
}

void frmDTS::SetMode(bool SetImport)
{
    m_import = SetImport;
    m_run.setTitle(SetImport ? QStringLiteral("Import") : QStringLiteral("Export"));
    const int i = SetImport ? 1 : 0;
    ConnTag[i] = kCurrent;
    txtConn[i]->setText(QStringLiteral("Current Connection"));
    cmdGetConn[i]->setEnabled(false);
    // The other side's connection is what the user chooses first.
    cmdGetConn[1 - i]->setFocus();
}

std::shared_ptr<ado::Connection> frmDTS::connectionOf(int side) const
{
    const bool current = (side == 1) == m_import;
    if (!current)
        return m_other;
    return modMain::IsConnected(false) ? modMain::gConn : nullptr;
}

void frmDTS::EnableNext()
{
    cmdNext->setEnabled(!txtTable[0]->toPlainText().trimmed().isEmpty()
                        && !txtTable[1]->toPlainText().trimmed().isEmpty() && m_other && modMain::IsConnected(false));
}

void frmDTS::cmdGetConn_Click(int Index)
{
    QString answer;
    {
        rt::HourglassGuard hourglass;
        answer = modMain::SelectConnection(true);
    }
    txtConn[Index]->setText(answer);
    QString connectionString;
    if (answer == QLatin1String("< other >")) {
        connectionString = modMain::GetConnString();
    } else if (!answer.isEmpty()) {
        if (const clsConns::Entry entry = modMain::gConns().Item(answer))
            connectionString = entry->Conn;
    }
    if (connectionString.isEmpty())
        return;
    ConnTag[Index] = connectionString;
    if (m_other) {
        try {
            m_other->Close();
        } catch (const rt::Error &) {
            // A connection that has gone needs no closing.
        }
    }
    m_other = modMain::OpenAdoConnection(connectionString);
    EnableNext();
}

void frmDTS::cmdGetTable_Click(int Index)
{
    if (ConnTag[Index].isEmpty())
        return;
    rt::HourglassGuard hourglass;
    const bool current = ConnTag[Index] == kCurrent;
    const QString answer = modMain::GetSource(Index == 0, true, QString(), QStringLiteral("&OK"),
                                              QStringLiteral("&Cancel"), QString(), current ? nullptr : m_other);
    txtTable[Index]->setPlainText(answer);
    if (Index == 0 && !answer.isEmpty()) {
        ClearFieldMenu();
        LoadFieldMenu(answer);
    }
    LoadPreview(false);
    AutoMapColumns();
    m_tableChanged = false;
}

void frmDTS::ClearFieldMenu()
{
    mnuPopup->ClearFields();
}

void frmDTS::LoadFieldMenu(const QString &Table)
{
    const std::shared_ptr<ado::Connection> source = connectionOf(0);
    if (!source)
        return;
    try {
        QStringList names;
        for (const ado::ColumnInfo &column :
             transfer::ColumnsOf(*source, transfer::QuoteSource(Table, *source)))
            names << column.name;
        mnuPopup->SetFields(names, false);
    } catch (const rt::Error &error) {
        rt::ErrorBox(error);
    }
}

QString frmDTS::sourceSql(const std::shared_ptr<ado::Connection> &connection) const
{
    return transfer::QuoteSource(txtTable[0]->toPlainText(), *connection);
}

void frmDTS::AutoMapColumns()
{
    const std::shared_ptr<ado::Connection> source = connectionOf(0);
    if (!source || txtTable[0]->toPlainText().trimmed().isEmpty())
        return;
    try {
        for (const ado::ColumnInfo &field : transfer::ColumnsOf(*source, sourceSql(source))) {
            for (int c = 0; c < mfg->Cols(); ++c) {
                if (mfg->TextMatrix(1, c) == field.name) {
                    mfg->SetTextMatrix(0, c, field.name);
                    break;
                }
            }
        }
    } catch (const rt::Error &) {
        // Columns that cannot be matched stay unmapped.
    }
}

void frmDTS::LoadPreview(bool KeepLayout)
{
    const std::shared_ptr<ado::Connection> source = connectionOf(0);
    const std::shared_ptr<ado::Connection> destination = connectionOf(1);
    if (txtTable[0]->toPlainText().isEmpty() || txtTable[1]->toPlainText().isEmpty() || !source || !destination)
        return;
    try {
        const ado::RecordsetPtr rows = openPreviewRows(source);
        if (!KeepLayout)
            layOutPreview(*destination, int(rows->RecordCount()));
        bool anyMapped = false;
        for (int c = 1; c < mfg->Cols(); ++c)
            anyMapped = anyMapped || !mfg->TextMatrix(0, c).isEmpty();
        if (anyMapped)
            fillPreview(*rows);
        if (mfg->Rows() >= 51)
            mfg->SetTextMatrix(mfg->Rows() - 1, 0, QStringLiteral("..."));
    } catch (const rt::Error &error) {
        rt::ErrorBox(error);
    }
}

// The first form the source's database takes gives the preview rows; the
// plain form, which reads every row, comes last.
ado::RecordsetPtr frmDTS::openPreviewRows(const std::shared_ptr<ado::Connection> &source) const
{
    const QString from = sourceSql(source);
    const QString forms[] = {
        QStringLiteral("SELECT Top %1 * FROM %2").arg(kPreviewRows).arg(from),
        QStringLiteral("SELECT * FROM %1 WHERE Rownum < %2").arg(from).arg(kPreviewRows),
        QStringLiteral("SELECT * FROM %1 LIMIT %2").arg(from).arg(kPreviewRows),
        QStringLiteral("SELECT * FROM %1").arg(from),
    };
    for (size_t i = 0;; ++i) {
        try {
            return source->Execute(forms[i]);
        } catch (const rt::Error &) {
            if (i + 1 == std::size(forms))
                throw;
        }
    }
}

// The grid afresh: a column for each destination column, named on the
// destination row, rows for the source's, and the mappings guessed.
void frmDTS::layOutPreview(ado::Connection &destination, int sourceRows)
{
    const QVector<ado::ColumnInfo> columns = transfer::ObjectColumns(destination, txtTable[1]->toPlainText());
    mfg->Clear();
    mfg->SetCols(int(columns.size()) + 1);
    mfg->SetRows(sourceRows + 3);
    mfg->SetFixedCols(1);
    mfg->SetFixedRows(2);
    mfg->SetTextMatrix(0, 0, QStringLiteral("Source:"));
    mfg->SetTextMatrix(1, 0, QStringLiteral("Destination:"));
    // The label column is as wide as its longest label; the preview
    // leaves the other columns as they are.
    mfg->SetColWidth(0, rt::PixelsToTwipsX(QFontMetrics(mfg->font()).horizontalAdvance(QStringLiteral("Destination: ")))
                            + mfg->CellPaddingTwips());
    for (int c = 0; c < columns.size(); ++c)
        mfg->SetTextMatrix(1, c + 1, columns[c].name);
    AutoMapColumns();
}

// The preview rows, each cell as its column's mapping makes it.
void frmDTS::fillPreview(ado::Recordset &rows)
{
    const QPalette palette = QApplication::palette();
    for (int r = 2; !rows.Eof() && r - 2 <= kPreviewRows; ++r) {
        if (r >= mfg->Rows())
            throw rt::Error(381, QStringLiteral("Subscript out of range: the source has more rows than the "
                                                "preview holds. Pick the source again to preview it."));
        for (int c = 1; c < mfg->Cols(); ++c) {
            const QString cell = mfg->TextMatrix(0, c);
            switch (transfer::FormOf(cell)) {
            case transfer::MappingForm::Null:
                mfg->SetTextMatrix(r, c, QString());
                mfg->SetRow(r);
                mfg->SetCol(c);
                mfg->SetCellBackColor(palette.color(QPalette::Highlight));
                break;
            case transfer::MappingForm::Text:
                mfg->SetTextMatrix(r, c, transfer::TextOf(cell));
                break;
            case transfer::MappingForm::Number:
                mfg->SetTextMatrix(r, c, cell);
                break;
            case transfer::MappingForm::Field:
                for (ado::Field &field : rows.Fields()) {
                    if (field.Name() == cell) {
                        mfg->SetTextMatrix(r, c, field.Value().toString());
                        break;
                    }
                }
                break;
            case transfer::MappingForm::Empty:
                mfg->SetTextMatrix(r, c, QString());
                break;
            }
        }
        mfg->SetTextMatrix(r, 0, QString::number(r - 1));
        rows.MoveNext();
    }
}

void frmDTS::mapTo(const QString &mapping)
{
    mfg->SetTextMatrix(0, mfg->Col(), mapping);
    LoadPreview(true);
}

void frmDTS::mnuString_Click()
{
    const std::optional<QString> entered = rt::InputBoxOrCancel(
        QStringLiteral("Please enter the string you wish to append:"), QStringLiteral("String"), QString());
    if (!entered)
        return;
    mapTo(transfer::TextMapping(*entered));
}

void frmDTS::mnuNumeric_Click()
{
    const std::optional<QString> entered = rt::InputBoxOrCancel(
        QStringLiteral("Please enter the number you wish to append:"), QStringLiteral("Numeric"), QString());
    if (!entered)
        return;
    double number = 0;
    if (rt::IsNumeric(*entered)) {
        number = rt::CDbl(*entered);
    } else {
        number = rt::Val(*entered);
        if (rt::MsgBox(QStringLiteral("The value you entered was invalid would you like to replace it with ")
                           + rt::CStr(number),
                       rt::vbYesNo | rt::vbExclamation, QStringLiteral("Numeric"))
            != rt::vbYes)
            return;
    }
    mapTo(transfer::NumberMapping(number));
}

void frmDTS::cmdNext_Click()
{
    // One transfer at a time, whatever reaches the dialog while it runs.
    if (m_run.running())
        return;
    {
        const transfer::RunControl::Run run(m_run);
        runTransfer();
    }
    if (m_run.closeRequested() && isVisible())
        QDialog::reject();
}
