#include "transfer/frmImportFlatFile.h"

#include "platform/ado/Connection.h"
#include "platform/ado/FieldValue.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Numbers.h"
#include "shell/ShellEvents.h"
#include "shell/modMain.h"
#include "transfer/FlatFile.h"
#include "transfer/ImportRun.h"
#include "transfer/RowWriter.h"
#include "transfer/SqlNames.h"
#include "transfer/TransferWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

namespace {

// Where a file column's values go: its index in the line and the
// destination column's index among the written ones.
struct MappedField {
    int fileColumn = 0;
    int target = 0;
};

// Reads the file block by block, each line split, cleaned and converted with
// its destination column's type, as assigning it to the field would; a
// failing field is reported and sent as NULL. Blocks are made beside the
// writing, on a thread of their own, so this touches no window.
class LineBlocks {
public:
    LineBlocks(transfer::FlatFileReader &reader, QString delimiter, bool namesFirst, int fileColumns,
               QVector<MappedField> fields, QVector<ado::ColumnInfo> targets)
        : m_reader(reader), m_delimiter(std::move(delimiter)), m_namesFirst(namesFirst), m_fileColumns(fileColumns),
          m_fields(std::move(fields)), m_targets(std::move(targets)), m_values(m_targets.size())
    {
    }

    // Reads up to the first non-blank line, before any block, so that the
    // caller can see it is the line the preview showed.
    QString readFirstLine()
    {
        if (m_line == 0) {
            const std::optional<QString> text = m_reader.readNonBlankLine();
            if (!text) {
                m_atEnd = true;
                return QString();
            }
            m_line = 1;
            m_firstLine = *text;
            m_firstIsData = !m_namesFirst;
        }
        return m_firstLine;
    }

    bool atEnd() const { return m_atEnd; }
    // The lines read as data so far, written or not.
    qint64 dataLines() const { return m_dataLines; }

    transfer::RowBlock next(int rows)
    {
        transfer::RowBlock block(int(m_targets.size()));
        if (m_firstIsData) {
            m_firstIsData = false;
            addLine(block, m_firstLine, 1);
        }
        while (!m_atEnd && block.lines.size() + block.errors.size() < rows) {
            const std::optional<QString> text = m_reader.readNonBlankLine();
            if (!text) {
                m_atEnd = true;
                break;
            }
            addLine(block, *text, ++m_line);
        }
        return block;
    }

private:
    void addLine(transfer::RowBlock &block, const QString &text, qint64 line)
    {
        ++m_dataLines;
        const QStringList parts = transfer::SplitFields(text, m_delimiter);
        if (parts.size() > m_fileColumns) {
            block.errors.append({line, 1,
                                 QStringLiteral("The line has %1 fields, more than the %2 of the first line, "
                                                "and was not imported.")
                                     .arg(parts.size())
                                     .arg(m_fileColumns)});
            return;
        }
        m_values.fill(QVariant());
        for (const MappedField &field : m_fields) {
            if (field.fileColumn >= parts.size())
                continue;
            try {
                m_values[field.target] =
                    ado::coerceValue(transfer::StripQuotes(parts[field.fileColumn]), m_targets[field.target]);
            } catch (const rt::Error &error) {
                block.errors.append({line, error.Number(), error.Description()});
            }
        }
        block.add(m_values, line);
    }

    transfer::FlatFileReader &m_reader;
    QString m_delimiter;
    bool m_namesFirst;
    int m_fileColumns;
    QVector<MappedField> m_fields;
    QVector<ado::ColumnInfo> m_targets;
    QVector<QVariant> m_values;
    QString m_firstLine;
    qint64 m_line = 0;
    qint64 m_dataLines = 0;
    bool m_atEnd = false;
    bool m_firstIsData = false;
};

QString plural(qint64 count)
{
    return count == 1 ? QStringLiteral(" record") : QStringLiteral(" records");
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
    std::shared_ptr<ado::Connection> conn = modMain::gConn;
    if (!conn || conn->State() != ado::adStateOpen) {
        rt::MsgBox(QStringLiteral("There is no open connection to import into."), rt::vbOKOnly | rt::vbExclamation,
                   QStringLiteral("Import"));
        return;
    }
    std::optional<transfer::FlatFileReader> reader;
    if (!openFile(reader)) {
        accept();
        return;
    }

    transfer::ImportRun run(*conn, [tolerance] { return tolerance; }, transfer::ImportRun::LogStyle::Lines,
                            QStringLiteral("Import"));
    if (!run.begin()) {
        accept();
        return;
    }
    std::unique_ptr<QWidget> status(transfer::MakeStatusWindow(parentWidget(), QStringLiteral("Import Flat File"),
                                                                QStringLiteral("Importing Data...")));
    status->show();
    emit ShellEvents::instance().StatusText(QStringLiteral("Importing Data..."));

    // The destination's columns, without its rows.
    const QString quotedTable = transfer::QuoteTable(table, *conn);
    QVector<ado::ColumnInfo> columns;
    if (!run.step([&] { columns = transfer::TableColumns(*conn, table); })) {
        run.abandon(status.get());
        accept();
        return;
    }

    // Each destination column once, the last file column mapped to it winning.
    QVector<ado::ColumnInfo> targets;
    QVector<MappedField> fields;
    for (int c = 1; c < mfg->Cols(); ++c) {
        const QString name = mfg->TextMatrix(0, c).trimmed();
        if (name.isEmpty())
            continue;
        int column = -1;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                column = i;
        }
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

    LineBlocks blocks(*reader, cmbDilimiter->currentText(), chkFirstIsData->isChecked(), mfg->Cols() - 1, fields,
                      targets);
    if (blocks.readFirstLine() != m_previewFirstLine) {
        run.abandon(status.get());
        rt::MsgBox(QStringLiteral("The file's first line has changed since the preview. Check the preview and its "
                                  "mappings, then import again."),
                   rt::vbOKOnly | rt::vbExclamation, QStringLiteral("File Error"));
        m_previewKey.clear();
        LoadPreview();
        return;
    }
    if (targets.isEmpty()) {
        // Nothing mapped: nothing to write, which the closing count says.
        run.finish(status.get(), QStringLiteral("Import complete. No column is mapped, so no record was written."));
        accept();
        return;
    }
    transfer::RowWriter writer(*conn, quotedTable, targets);
    const int rowsPerBlock = run.inTransaction() ? transfer::kRowsPerBlock : 1;
    if (!run.writeAll(writer, [&] { return blocks.next(rowsPerBlock); }, [&] { return blocks.atEnd(); })) {
        run.abandon(status.get());
        return;
    }
    const qint64 written = writer.written();
    const QString closing = QStringLiteral("Import complete. ") + QString::number(written) + plural(written)
        + QStringLiteral(" written, ") + QString::number(blocks.dataLines() - written) + QStringLiteral(" rejected.");
    if (run.finish(status.get(), closing))
        accept();
}
