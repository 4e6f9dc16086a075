#include "transfer/frmImportFlatFile.h"

#include "frame/modSkin.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"
#include "platform/ado/Connection.h"
#include "transfer/FlatFile.h"
#include "transfer/TransferRun.h"
#include "transfer/SqlNames.h"
#include "transfer/MappingMenu.h"
#include "transfer/TransferWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The preview reads for this long at most, so that a large file opens quickly.
constexpr qint64 kPreviewMilliseconds = 500;
// A preview cell shows this many characters at most: more is never read in
// a grid cell, and sizing the columns measures no more.
constexpr qsizetype kPreviewCellChars = 1000;
// The preview stops reading once its cells hold this many characters.
constexpr qsizetype kPreviewChars = 16 * 1024 * 1024;
constexpr int kFlatFileToleranceLength = 6;

QString cellText(const QVariant &field)
{
    return field.toString().left(kPreviewCellChars);
}
} // namespace

frmImportFlatFile::frmImportFlatFile(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      txtFileName(new QLineEdit(this)), cmdGetFile(new QPushButton(QStringLiteral("..."), this)),
      txtTable(new QLineEdit(this)), cmdGetTables(new QPushButton(QStringLiteral("..."), this)),
      chkFirstIsData(new QCheckBox(QStringLiteral("Use First Line as Column Names"), this)),
      cmbDilimiter(new QComboBox(this)), txtErrorCount(new QLineEdit(QStringLiteral("-1"), this)),
      mfg(new ctl::HFlexGrid(this)), cmdNext(new QPushButton(QStringLiteral("&OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this)), m_run(*this, cmdCancel, QStringLiteral("Import"))
{
    setObjectName(QStringLiteral("frmImportFlatFile"));
    setWindowTitle(QStringLiteral("Import Flat File"));
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    cmdGetFile->setObjectName(QStringLiteral("cmdGetFile"));
    txtTable->setObjectName(QStringLiteral("txtTable"));
    txtTable->setReadOnly(true);
    cmdGetTables->setObjectName(QStringLiteral("cmdGetTables"));
    chkFirstIsData->setObjectName(QStringLiteral("chkFirstIsData"));
    chkFirstIsData->setChecked(true);
    cmbDilimiter->setObjectName(QStringLiteral("cmbDilimiter"));
    cmbDilimiter->setEditable(true);
    cmbDilimiter->addItems({QStringLiteral("Comma"), QStringLiteral("Space"), QStringLiteral("Tab"),
                            QStringLiteral("Bar"), QStringLiteral("Semicolon")});
    cmbDilimiter->setCurrentIndex(-1);
    cmbDilimiter->setEditText(QString());
    txtErrorCount->setObjectName(QStringLiteral("txtErrorCount"));
    txtErrorCount->setMaxLength(kFlatFileToleranceLength);
    mfg->setObjectName(QStringLiteral("mfg"));
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setEnabled(false);
    cmdNext->setDefault(true);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    mnuPopup = new transfer::MappingMenu(this, mfg);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("File Name"), this), 0, 0);
    grid->addWidget(txtFileName, 0, 1, 1, 3);
    grid->addWidget(cmdGetFile, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Table Name"), this), 1, 0);
    grid->addWidget(txtTable, 1, 1, 1, 3);
    grid->addWidget(cmdGetTables, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Dilimeter"), this), 2, 0);
    grid->addWidget(cmbDilimiter, 2, 1);
    grid->addWidget(chkFirstIsData, 2, 2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Error Tolerance "), this), 3, 0);
    grid->addWidget(txtErrorCount, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("[use -1 to resume after all errors]"), this), 3, 2, 1, 3);
    grid->addWidget(mfg, 4, 0, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 5, 0, 1, 5);
    grid->setColumnStretch(3, 1);
    setFixedSize(rt::TwipsToPixels(QSize(8400, 6300)));

    connect(txtFileName, &QLineEdit::textChanged, this, [this] {
        m_refusedFile.clear();
        EnableNext();
    });
    connect(txtTable, &QLineEdit::textChanged, this, &frmImportFlatFile::EnableNext);
    connect(txtErrorCount, &QLineEdit::textChanged, this, &frmImportFlatFile::EnableNext);
    connect(cmbDilimiter, qOverload<int>(&QComboBox::activated), this, &frmImportFlatFile::cmbDilimiter_Click);
    connect(chkFirstIsData, &QCheckBox::clicked, this, &frmImportFlatFile::LoadPreview);
    connect(cmdGetFile, &QPushButton::clicked, this, &frmImportFlatFile::cmdGetFile_Click);
    connect(cmdGetTables, &QPushButton::clicked, this, &frmImportFlatFile::cmdGetTables_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmImportFlatFile::cmdNext_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mfg, &ctl::HFlexGrid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { mnuPopup->GridMouseDown(button); });
    for (QWidget *w : {static_cast<QWidget *>(txtFileName), static_cast<QWidget *>(txtErrorCount),
                       static_cast<QWidget *>(cmbDilimiter)})
        w->installEventFilter(this);

    modSkin::ApplySkin(this);
    txtFileName->setFocus();
}

frmImportFlatFile::~frmImportFlatFile() = default;

bool frmImportFlatFile::eventFilter(QObject *watched, QEvent *event)
{
    // The boxes lose the focus as a run disables them: the preview stays.
    if (m_run.running())
        return QDialog::eventFilter(watched, event);
    const bool enter = event->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
            || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
    if (event->type() == QEvent::FocusOut || enter)
        LoadPreview();
    if (enter)
        return true; // Enter previews; it does not press OK
    return QDialog::eventFilter(watched, event);
}

void frmImportFlatFile::AutoSize(ctl::HFlexGrid *MSFGrid)
{
    transfer::AutoSizeGrid(MSFGrid);
}

long frmImportFlatFile::PixelsToTwipsX(long Pixels)
{
    return rt::PixelsToTwipsX(int(Pixels));
}

void frmImportFlatFile::cmbDilimiter_Click(int index)
{
    // The item's character replaces its name once the box has taken the choice.
    cmbDilimiter->setEditText(transfer::DelimiterForItem(cmbDilimiter->itemText(index)));
}

void frmImportFlatFile::EnableNext()
{
    const QString file = txtFileName->text().trimmed();
    cmdNext->setEnabled(!file.isEmpty() && file != m_refusedFile && !txtTable->text().trimmed().isEmpty()
                        && !cmbDilimiter->currentText().isEmpty());
}

void frmImportFlatFile::cmdGetFile_Click()
{
    rt::FileDialogOptions options;
    options.title = QStringLiteral("Open File");
    options.defaultExt = QStringLiteral("*.csv");
    options.filter = QStringLiteral("Comma Seperated Files [*.csv]|*.csv|Text Files [*.txt]|*.txt|All FIles [*.*]|*.*");
    options.fileName = txtFileName->text();
    const QString chosen = rt::ShowOpen(options);
    if (chosen.isEmpty())
        return;
    // The same file chosen again is read again: it may have been saved anew.
    if (chosen == txtFileName->text()) {
        m_refusedFile.clear();
        m_previewKey.clear();
        EnableNext();
    }
    txtFileName->setText(chosen);
    LoadPreview();
}

void frmImportFlatFile::cmdGetTables_Click()
{
    // A connection lost with its server opens again for the list.
    modMain::IsConnected(false);
    try {
        const QString table = modMain::GetSource(false, true, QString(), QStringLiteral("&OK"),
                                                 QStringLiteral("&Cancel"), QString(), nullptr);
        if (table.isEmpty())
            return;
        txtTable->setText(table);
        // The column names as the shell's field list gives them, read with
        // the connection's own quote so that any table name reaches the
        // database as it is written.
        QStringList names;
        try {
            for (const ado::ColumnInfo &column : transfer::ObjectColumns(*modMain::gConn, table))
                names << column.name;
        } catch (const rt::Error &) {
            // A table that cannot be read has no columns to map.
        }
        TableTag = names.join(QStringLiteral(", "));
        mnuPopup->SetFields(names, true);
        LoadPreview();
    } catch (const rt::Error &) {
        // A table that cannot be listed leaves the choice as it was.
    }
}

QString frmImportFlatFile::previewKey() const
{
    return QStringList{txtFileName->text(), cmbDilimiter->currentText(),
                       chkFirstIsData->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QChar(0));
}

bool frmImportFlatFile::previewIsCurrent() const
{
    return previewKey() == m_previewKey && TableTag == m_previewTag;
}

void frmImportFlatFile::LoadPreview()
{
    if (previewIsCurrent())
        return;
    m_previewTag = TableTag;
    if (previewKey() == m_previewKey) {
        // Only the table changed: the rows read stay, the mapping by name is
        // made again for the new table's columns.
        for (int c = 1; c < mfg->Cols(); ++c)
            mfg->SetTextMatrix(0, c, QString());
        if (!m_previewInconsistent && !TableTag.isEmpty())
            MapByName();
        AutoSize(mfg);
        return;
    }
    m_previewKey = previewKey();
    m_previewFirst.reset();
    m_previewInconsistent = false;
    mfg->Clear();
    mfg->SetCols(2);
    mfg->SetRows(3);
    mfg->SetFixedCols(1);
    mfg->SetFixedRows(2);
    const QString path = txtFileName->text().trimmed();
    if (path.isEmpty() || path == m_refusedFile)
        return;
    std::optional<transfer::FlatFileReader> reader;
    if (!openFile(reader)) {
        // Said once: OK would only say it again.
        if (QFileInfo(path).isFile()) {
            m_refusedFile = path;
            EnableNext();
        }
        return;
    }
    rt::HourglassGuard hourglass;
    QElapsedTimer clock;
    clock.start();
    transfer::RecordReader records(*reader, cmbDilimiter->currentText(), transfer::kPreviewLineBytes);
    const bool namesFirst = chkFirstIsData->isChecked();
    qint64 line = 0;
    int columns = 0;
    qsizetype held = 0;
    try {
        while (clock.elapsed() <= kPreviewMilliseconds && held <= kPreviewChars) {
            const std::optional<transfer::Record> record = records.next();
            if (!record)
                break;
            ++line;
            // A quote that never closes would show the rest of the file as
            // one cell: the preview says where it opened and stops there.
            if (record->unclosed) {
                rt::MsgBox(transfer::UnclosedQuoteText(*record), rt::vbOKOnly | rt::vbExclamation,
                           QStringLiteral("Error"));
                break;
            }
            const QVector<QVariant> &fields = record->fields;
            if (line == 1) {
                m_previewFirst = *record;
                mfg->SetTextMatrix(0, 0, QStringLiteral("Table"));
                mfg->SetTextMatrix(1, 0, QStringLiteral("File"));
                columns = int(fields.size());
                mfg->SetCols(columns + 1);
                for (int k = 0; k < columns; ++k)
                    mfg->SetTextMatrix(1, k + 1, namesFirst ? cellText(fields[k]) : QStringLiteral("Col%1").arg(k));
                if (namesFirst)
                    continue;
            }
            // With names on the first line, data starts on the second.
            const qint64 dataRow = namesFirst ? line - 1 : line;
            // A first line cut short may have had more fields than were read.
            if (fields.size() > columns && !m_previewFirst->cut) {
                rt::MsgBox(QStringLiteral("File Inconsistent in data format. Cannot import this file,"),
                           rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Error"));
                // The grid stays as it was, spare row and mappings included.
                m_previewInconsistent = true;
                break;
            }
            const int row = int(dataRow) + 1;
            mfg->SetRows(row + 2);
            mfg->SetTextMatrix(row, 0, QString::number(dataRow));
            for (int k = 0; k < qMin(columns, int(fields.size())); ++k) {
                const QString text = cellText(fields[k]);
                held += text.size();
                mfg->SetTextMatrix(row, k + 1, text);
            }
        }
    } catch (const rt::Error &error) {
        rt::MsgBox(error.Description(), rt::vbOKOnly | rt::vbExclamation, QStringLiteral("File Error"));
    }
    if (!m_previewInconsistent) {
        if (mfg->Rows() > 3)
            mfg->SetRows(mfg->Rows() - 1);
        if (!TableTag.isEmpty())
            MapByName();
    }
    AutoSize(mfg);
}

bool frmImportFlatFile::openFile(std::optional<transfer::FlatFileReader> &reader)
{
    try {
        reader.emplace(txtFileName->text());
        return true;
    } catch (const rt::Error &error) {
        rt::MsgBox(error.Description(), rt::vbOKOnly | rt::vbExclamation, QStringLiteral("File Error"));
        return false;
    }
}

void frmImportFlatFile::MapByName()
{
    const QStringList names = TableTag.split(QLatin1Char(','));
    for (int c = 1; c < mfg->Cols(); ++c) {
        const QString header = mfg->TextMatrix(1, c).trimmed();
        for (const QString &name : names) {
            if (name.trimmed() == header) {
                mfg->SetTextMatrix(0, c, name.trimmed());
                break;
            }
        }
    }
}

void frmImportFlatFile::cmdNext_Click()
{
    // One import at a time, whatever reaches the dialog while it runs.
    if (m_run.running())
        return;
    // A preview that no longer matches its settings is never imported: it
    // is made again for the user to check first.
    if (!previewIsCurrent()) {
        LoadPreview();
        return;
    }
    {
        const transfer::RunControl::Run run(m_run);
        runImport();
    }
    if (m_run.closeRequested() && isVisible())
        QDialog::reject();
}

void frmImportFlatFile::reject()
{
    if (!m_run.holdsClose())
        QDialog::reject();
}
