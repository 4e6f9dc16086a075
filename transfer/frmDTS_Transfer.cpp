#include "transfer/frmDTS.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Dbms.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Numbers.h"
#include "session_state/modMain.h"
#include "sql_text/modSQLMaipulation.h"
#include "transfer/ColumnMatch.h"
#include "transfer/TransferRun.h"
#include "transfer/MappingForms.h"
#include "transfer/SqlNames.h"

#include <QBitArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <atomic>

namespace {

// ADO's "item not found" number, for a mapping that names no source field.
constexpr long kItemNotFound = 3265;

// How one destination column gets its value in every row.
struct ColumnSource {
    transfer::MappingForm form = transfer::MappingForm::Empty;
    QVariant constant;   // for the constant forms
    int sourceField = -1; // for a field; -1 when the source has none of that name
    QString fieldName;
};

// Makes blocks of the source's rows as the grid maps them, each value
// whole as the source holds it (a number with every digit, a decimal as its
// text, a date as the source wrote it, a text as it is), for the
// destination to read as its session's INSERT of that value would; the
// program converts nothing. A field the source lacks is left out of its
// row, so that its column gets its default. Runs beside the writing.
class SourceBlocks {
public:
    // truthAsWord: the destination reads a truth value as the words true and
    // false (PostgreSQL), as its INSERT of a boolean into a text column does.
    SourceBlocks(ado::Recordset &source, QVector<ColumnSource> sources, bool truthAsWord)
        : m_source(source), m_sources(std::move(sources)), m_absent(int(m_sources.size())),
          m_truthAsWord(truthAsWord)
    {
    }

    bool atEnd() const { return m_source.Eof(); }
    qint64 rowsRead() const { return m_row.load(); }

    transfer::RowBlock next(int rows)
    {
        transfer::RowBlock block(int(m_sources.size()));
        ado::RowBatch &cells = block.rows;
        while (!m_source.Eof() && block.lines.size() < rows && !block.full()) {
            const qint64 row = m_row.load() + 1;
            m_absent.fill(false);
            const qsizetype before = cells.dataSize();
            cells.beginRow();
            for (int t = 0; t < m_sources.size(); ++t) {
                const ColumnSource &from = m_sources[t];
                if (from.form == transfer::MappingForm::Null) {
                    cells.addNull();
                    continue;
                }
                try {
                    if (from.form == transfer::MappingForm::Field && from.sourceField < 0)
                        throw rt::Error(kItemNotFound,
                                        QStringLiteral("Item cannot be found in the collection corresponding to "
                                                       "the requested name or ordinal: %1")
                                            .arg(from.fieldName));
                    const QVariant value = from.form == transfer::MappingForm::Field
                                               ? m_source.Fields()[from.sourceField].Value()
                                               : from.constant;
                    if (m_truthAsWord && value.typeId() == QMetaType::Bool)
                        cells.addText(value.toBool() ? u"true" : u"false");
                    else
                        cells.addVariant(value);
                } catch (const rt::Error &error) {
                    m_absent.setBit(t);
                    block.errors.append({row, error.Number(), error.Description(), true});
                    cells.addNull();
                }
            }
            cells.endRow();
            block.keepRow(before, row, m_absent);
            m_row.store(row);
            m_source.MoveNext();
        }
        return block;
    }

private:
    ado::Recordset &m_source;
    QVector<ColumnSource> m_sources;
    QBitArray m_absent;
    bool m_truthAsWord;
    std::atomic<qint64> m_row{0};
};

// What the closing message adds when rows were refused or values left out.
QString leftOutText(const transfer::TransferRun &run)
{
    if (run.rejected() == 0 && run.leftOut() == 0)
        return {};
    return QStringLiteral(" %1 rejected, %2 value%3 left out.")
        .arg(run.rejected())
        .arg(run.leftOut())
        .arg(run.leftOut() == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

void frmDTS::runTransfer()
{
    const std::shared_ptr<ado::Connection> source = connectionOf(0);
    const std::shared_ptr<ado::Connection> destination = connectionOf(1);
    if (txtTable[0]->toPlainText().isEmpty() || txtTable[1]->toPlainText().isEmpty() || !source || !destination)
        return;
    // Only writing on the global connection would run inside another window's transaction.
    if (destination == modMain::gConn && modMain::HeldByAnotherTransaction(this))
        return;
    const QString title = m_import ? QStringLiteral("Import") : QStringLiteral("Export");
    if (transfer::OpenTransactionInTheWay(*destination, title))
        return;
    // The dialog's controls stay disabled while the run holds them
    // (cmdNext_Click); only its Cancel asks to stop it.
    rt::HourglassGuard hourglass;
    PB->show();
    const auto restore = [this] { PB->hide(); };

    transfer::TransferRun run(
        *destination, [this] { return long(rt::Round(rt::Val(txtErrorCount->text()))); },
        transfer::TransferRun::LogStyle::Dated, title, &m_run);
    ado::RecordsetPtr rows;
    QVector<ado::ColumnInfo> columns;
    const QString quotedTable = modSQLMaipulation::QuoteObject(txtTable[1]->toPlainText(), *destination);
    if (!run.step([&] {
            rows = source->Execute(QStringLiteral("SELECT * FROM ") + sourceSql(source));
            columns = transfer::ObjectColumns(*destination, txtTable[1]->toPlainText());
        })) {
        restore();
        return;
    }
    PB->setValue(0);
    PB->setMaximum(int(qMin<qint64>(rows->RecordCount() + 1, INT_MAX)));

    // The mapped destination columns and where each gets its value.
    QVector<ado::ColumnInfo> targets;
    QVector<ColumnSource> sources;
    QStringList names;
    for (const ado::ColumnInfo &column : columns)
        names << column.name;
    for (int c = 1; c < mfg->Cols(); ++c) {
        const QString cell = mfg->TextMatrix(0, c);
        ColumnSource from;
        from.form = transfer::FormOf(cell);
        if (from.form == transfer::MappingForm::Empty)
            continue;
        const int column = transfer::FindColumn(names, mfg->TextMatrix(1, c));
        if (column < 0)
            continue;
        if (from.form == transfer::MappingForm::Text)
            from.constant = transfer::TextOf(cell);
        else if (from.form == transfer::MappingForm::Number)
            from.constant = transfer::NumberOf(cell);
        from.fieldName = cell;
        for (int f = 0; f < rows->Fields().Count(); ++f) {
            if (rows->Fields()[f].Name() == cell)
                from.sourceField = f;
        }
        targets.append(columns[column]);
        sources.append(from);
    }

    qint64 written = 0;
    qint64 handed = 0;
    if (!targets.isEmpty()) {
        if (!run.begin()) {
            restore();
            return;
        }
        transfer::RowWriter writer(*destination, quotedTable, targets);
        writer.setInTransaction(run.inTransaction());
        SourceBlocks blocks(*rows, sources, ado::DbmsKindOf(*destination) == ado::DbmsKind::PostgreSQL);
        // Without a transaction a row written stays: each goes by itself, so
        // that an error that ends the run is counted before the next row.
        const int rowsPerBlock = run.inTransaction() ? transfer::blockLimits().rows : 1;
        const bool completed = run.writeAll(
            writer, [&] { return blocks.next(rowsPerBlock); }, [&] { return blocks.atEnd(); },
            [&] { PB->setValue(int(qMin<qint64>(blocks.rowsRead(), PB->maximum()))); });
        if (!completed) {
            run.abandon(nullptr);
            restore();
            return;
        }
        written = writer.written();
        handed = blocks.rowsRead();
        if (run.rejected() > 0 && run.rejected() == handed) {
            // Every row was refused: a failure, not a completion.
            const qint64 refused = blocks.rowsRead();
            run.refuse(nullptr, title + QStringLiteral(" failed: none of the ") + QString::number(refused)
                                    + (refused == 1 ? QStringLiteral(" record") : QStringLiteral(" records"))
                                    + QStringLiteral(" could be written, so nothing was stored."));
            restore();
            return;
        }
    }
    const QString closing = (m_import ? QStringLiteral("Import Complate. ") : QStringLiteral("Export Complate."))
        + QString::number(written) + QStringLiteral(" record") + (written == 1 ? QString() : QStringLiteral("s"))
        + (m_import ? QStringLiteral(" have been imported.") : QStringLiteral(" have been exported."))
        + leftOutText(run) + run.passedOver(handed, written);
    const bool finished = run.finish(nullptr, closing);
    restore();
    if (finished)
        accept();
}
