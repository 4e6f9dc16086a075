#include "transfer/frmImportFlatFile.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dbms.h"
#include "platform/ado/FieldValue.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Numbers.h"
#include "sql_text/modSQLMaipulation.h"
#include "session_state/ShellEvents.h"
#include "session_state/modMain.h"
#include "transfer/ColumnMatch.h"
#include "transfer/FlatFile.h"
#include "transfer/TransferRun.h"
#include "transfer/RowWriter.h"
#include "transfer/SqlNames.h"
#include "transfer/TransferWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QBitArray>
#include <memory>

namespace {

// Where a file column's values go: its index in the line and the
// destination column's index among the written ones.
struct MappedField {
    int fileColumn = 0;
    int target = 0;
};

// The longest line the import reads: a longer one is refused with its line,
// unread past this, so that a huge field costs no more memory than a block.
qsizetype lineLimit()
{
    return qMin(transfer::blockLimits().bytes, transfer::blockLimits().rowBytes);
}

// Reads the file block by block, each record cleaned. Every field goes as
// the file's text: the database reads it, as the session's INSERT of that
// text would (PostgreSQL with its column type's input function under the
// session's settings, SQLite by its column's affinity); the program reads
// no date or number of its own. A blank field is no value; a field the
// record does not have is left out of the row, so that the column gets its
// default. A database that has no reading of bytes from text (SQLite) gets
// a binary column's \x field as the bytes it spells, the form the
// program's exports write. Blocks are made beside the writing, on a thread
// of their own, so this touches no window.
class LineBlocks {
public:
    LineBlocks(transfer::FlatFileReader &reader, const QString &delimiter, bool namesFirst,
               const QVector<MappedField> &fields, int targets, QBitArray bytesFromHex)
        : m_records(reader, delimiter, lineLimit()), m_namesFirst(namesFirst), m_targets(targets),
          m_fileColumnOf(targets, -1), m_absent(targets), m_bytesFromHex(std::move(bytesFromHex))
    {
        // A line past the limit is refused whole: nothing of it is kept.
        reader.setKeepCutLines(false);
        for (const MappedField &field : fields)
            m_fileColumnOf[field.target] = field.fileColumn;
    }

    // Reads the first record, before any block: the number of its fields
    // is the number every other record may have at most.
    void readFirstRecord()
    {
        if (m_line > 0)
            return;
        const transfer::RecordView *first = m_records.nextView();
        if (!first) {
            m_atEnd = true;
            return;
        }
        m_line = 1;
        m_fileColumns = int(first->fields.size());
        m_firstIsData = !m_namesFirst;
        if (m_firstIsData) {
            // Kept with its own texts: the views go with the next read.
            m_first = *first;
            for (transfer::FieldView &field : m_first.fields) {
                m_firstTexts.append(field.text.toString());
                field.text = m_firstTexts.constLast();
            }
        }
    }

    bool atEnd() const { return m_atEnd; }
    // The records read as data so far, written or not.
    qint64 dataLines() const { return m_dataLines; }

    transfer::RowBlock next(int rows)
    {
        transfer::RowBlock block(m_targets);
        if (m_firstIsData) {
            m_firstIsData = false;
            addRecord(block, m_first, 1);
        }
        while (!m_atEnd && block.entries() < rows && !block.full()) {
            const transfer::RecordView *record = m_records.nextView();
            if (!record) {
                m_atEnd = true;
                break;
            }
            addRecord(block, *record, ++m_line);
        }
        return block;
    }

private:
    static QString nulText(int fileColumn)
    {
        return QStringLiteral("Field %1 of the line holds a NUL character, which cannot be stored as text; the line "
                              "was not imported.")
            .arg(fileColumn + 1);
    }

    void addRecord(transfer::RowBlock &block, const transfer::RecordView &record, qint64 line)
    {
        ++m_dataLines;
        const QVector<transfer::FieldView> &parts = record.fields;
        if (record.unclosed) {
            block.errors.append({line, 1, transfer::UnclosedQuoteText(record)});
            return;
        }
        if (record.cut) {
            block.errors.append({line, 1,
                                 QStringLiteral("The row is longer than the %1 bytes the import reads in one line, "
                                                "and was not imported.")
                                     .arg(lineLimit())});
            return;
        }
        if (parts.size() > m_fileColumns) {
            block.errors.append({line, 1,
                                 QStringLiteral("The line has %1 fields, more than the %2 of the first line, "
                                                "and was not imported.")
                                     .arg(parts.size())
                                     .arg(m_fileColumns)});
            return;
        }
        m_absent.fill(false);
        // The cells go straight into the block, as the file's texts.
        ado::RowBatch &rows = block.rows;
        const qsizetype before = rows.dataSize();
        rows.beginRow();
        for (int target = 0; target < m_targets; ++target) {
            const int fileColumn = m_fileColumnOf[target];
            if (fileColumn >= parts.size()) {
                m_absent.setBit(target);
                rows.addNull();
                continue;
            }
            if (fileColumn < 0 || parts[fileColumn].null) {
                rows.addNull();
                continue;
            }
            const QStringView text = parts[fileColumn].text;
            // No database keeps a text past a NUL character: the line is
            // refused whole rather than stored cut short.
            if (text.contains(QChar(0))) {
                rows.removeLastRow();
                block.errors.append({line, 1, nulText(fileColumn)});
                return;
            }
            if (m_bytesFromHex.testBit(target)) {
                if (const std::optional<QByteArray> bytes = ado::hexBytes(text)) {
                    rows.addBytes(bytes->constData(), bytes->size());
                    continue;
                }
            }
            rows.addText(text);
        }
        rows.endRow();
        block.keepRow(before, line, m_absent);
    }

    transfer::RecordReader m_records;
    bool m_namesFirst;
    int m_targets;
    // For each destination column, the file column that fills it.
    QVector<int> m_fileColumnOf;
    QBitArray m_absent;
    // The columns whose \x fields go as bytes.
    QBitArray m_bytesFromHex;
    // The first record, when it is data.
    transfer::RecordView m_first;
    QVector<QString> m_firstTexts;
    int m_fileColumns = 0;
    qint64 m_line = 0;
    qint64 m_dataLines = 0;
    bool m_atEnd = false;
    bool m_firstIsData = false;
};

QString plural(qint64 count)
{
    return count == 1 ? QStringLiteral(" record") : QStringLiteral(" records");
}

// The destination columns that the grid's captions name, each once, and
// the file column that fills each: the last one mapped to it wins.
void mapColumns(const ctl::HFlexGrid &grid, const QVector<ado::ColumnInfo> &columns, QVector<ado::ColumnInfo> &targets,
                QVector<MappedField> &fields)
{
    QStringList names;
    for (const ado::ColumnInfo &column : columns)
        names << column.name;
    for (int c = 1; c < grid.Cols(); ++c) {
        const QString name = grid.TextMatrix(0, c).trimmed();
        if (name.isEmpty())
            continue;
        const int column = transfer::FindColumn(names, name);
        if (column < 0)
            continue;
        int target = -1;
        for (int t = 0; t < targets.size(); ++t) {
            if (targets[t].name == columns[column].name)
                target = t;
        }
        if (target < 0) {
            target = int(targets.size());
            targets.append(columns[column]);
            fields.append({c - 1, target});
        } else {
            for (MappedField &f : fields) {
                if (f.target == target)
                    f.fileColumn = c - 1;
            }
        }
    }
}

// Closes a run whose blocks were all written: its closing counts, or the
// failure it is when every record was refused. True when it committed.
bool finishImport(transfer::TransferRun &run, QWidget *status, qint64 written, qint64 dataLines)
{
    const qint64 rejected = run.rejected();
    if (rejected > 0 && rejected == dataLines) {
        run.refuse(status, QStringLiteral("Import failed: none of the ") + QString::number(rejected) + plural(rejected)
                               + QStringLiteral(" could be written, so nothing was stored."));
        return false;
    }
    const qint64 leftOut = run.leftOut();
    const QString closing = QStringLiteral("Import complete. ") + QString::number(written) + plural(written)
        + QStringLiteral(" written, ") + QString::number(rejected) + QStringLiteral(" rejected, ")
        + QString::number(leftOut) + (leftOut == 1 ? QStringLiteral(" value") : QStringLiteral(" values"))
        + QStringLiteral(" left out.") + run.passedOver(dataLines, written);
    return run.finish(status, closing);
}

} // namespace

void frmImportFlatFile::runImport()
{
    rt::HourglassGuard hourglass;
    const long tolerance = long(rt::Round(rt::Val(txtErrorCount->text())));
    const QString table = txtTable->text();
    if (table.isEmpty()) {
        accept();
        return;
    }
    // A connection lost with its server is opened again here, as the
    // notice of its loss promised.
    if (!modMain::IsConnected(false)) {
        rt::MsgBox(QStringLiteral("There is no open connection to import into."), rt::vbOKOnly | rt::vbExclamation,
                   QStringLiteral("Import"));
        return;
    }
    if (modMain::HeldByAnotherTransaction(this))
        return;
    std::shared_ptr<ado::Connection> conn = modMain::gConn;
    if (transfer::OpenTransactionInTheWay(*conn, QStringLiteral("Import")))
        return;
    std::optional<transfer::FlatFileReader> reader;
    if (!openFile(reader)) {
        accept();
        return;
    }
    if (!firstRecordAsPreviewed()) {
        rt::MsgBox(QStringLiteral("The file's first line has changed since the preview. Check the preview and its "
                                  "mappings, then import again."),
                   rt::vbOKOnly | rt::vbExclamation, QStringLiteral("File Error"));
        m_previewKey.clear();
        LoadPreview();
        return;
    }

    transfer::TransferRun run(*conn, [tolerance] { return tolerance; }, transfer::TransferRun::LogStyle::Lines,
                              QStringLiteral("Import"), &m_run);
    if (!run.begin()) {
        accept();
        return;
    }
    std::unique_ptr<QWidget> status(transfer::MakeStatusWindow(parentWidget(), QStringLiteral("Import Flat File"),
                                                                QStringLiteral("Importing Data...")));
    status->show();
    ShellEvents::ShowStatus(QStringLiteral("Importing Data..."));

    // The destination's columns, without its rows.
    const QString quotedTable = modSQLMaipulation::QuoteObject(table, *conn);
    QVector<ado::ColumnInfo> columns;
    if (!run.step([&] { columns = transfer::ObjectColumns(*conn, table); })) {
        run.abandon(status.get());
        accept();
        return;
    }

    QVector<ado::ColumnInfo> targets;
    QVector<MappedField> fields;
    mapColumns(*mfg, columns, targets, fields);

    QBitArray bytesFromHex(int(targets.size()));
    if (ado::DbmsKindOf(*conn) != ado::DbmsKind::PostgreSQL) {
        for (int t = 0; t < targets.size(); ++t) {
            const int type = targets[t].type;
            bytesFromHex.setBit(t, type == ado::adBinary || type == ado::adVarBinary || type == ado::adLongVarBinary);
        }
    }
    LineBlocks blocks(*reader, cmbDilimiter->currentText(), chkFirstIsData->isChecked(), fields,
                      int(targets.size()), bytesFromHex);
    blocks.readFirstRecord();
    if (targets.isEmpty()) {
        // Nothing mapped: nothing to write, which the closing count says.
        run.finish(status.get(), QStringLiteral("Import complete. No column is mapped, so no record was written."));
        accept();
        return;
    }
    transfer::RowWriter writer(*conn, quotedTable, targets);
    writer.setInTransaction(run.inTransaction());
    const int rowsPerBlock = run.inTransaction() ? transfer::blockLimits().rows : 1;
    if (!run.writeAll(writer, [&] { return blocks.next(rowsPerBlock); }, [&] { return blocks.atEnd(); })) {
        run.abandon(status.get());
        return;
    }
    if (finishImport(run, status.get(), writer.written(), blocks.dataLines()))
        accept();
}

bool frmImportFlatFile::firstRecordAsPreviewed() const
{
    // Read as the preview read it, cut where the preview cut it.
    try {
        transfer::FlatFileReader reader(txtFileName->text());
        transfer::RecordReader records(reader, cmbDilimiter->currentText(), transfer::kPreviewLineBytes);
        return records.next() == m_previewFirst;
    } catch (const rt::Error &) {
        return false;
    }
}
