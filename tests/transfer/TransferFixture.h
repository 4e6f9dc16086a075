#pragma once

// Helpers for the transfer dialogs' tests: the global connection on a
// backend (a schema of its own on the test server, so that test programs
// running side by side do not meet), statements and counts, files, and the
// answers that pick a table in the table picker.

#include "tests/support/RecordsetServer.h"

#include "platform/ado/Connection.h"
#include "platform/ado/OdbcSession.h"
#include "platform/ado/Recordset.h"
#include "platform/runtime/DialogScript.h"
#include "session_state/frmGetSelection.h"
#include "session_state/modMain.h"
#include "transfer/frmDTS.h"
#include "transfer/frmImportFlatFile.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "viewers/frmTextOutput.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace transfertest {

inline bool isPostgres(const QString &cs)
{
    return cs.contains(QStringLiteral("Driver={PostgreSQL"), Qt::CaseInsensitive);
}

// A connection on cs whose unqualified names live in schema (on the test
// server; SQLite files are the test's own).
inline std::shared_ptr<ado::Connection> open(const QString &cs, const QString &schema)
{
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(cs);
    if (isPostgres(cs)) {
        conn->Execute(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
        conn->Execute(QStringLiteral("SET search_path TO %1").arg(schema));
    }
    return conn;
}

// The global connection on a fresh schema (dropped with what it held).
inline void openGlobal(const QString &cs, const QString &schema)
{
    if (isPostgres(cs)) {
        ado::Connection cleaner;
        cleaner.Open(cs);
        cleaner.Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    }
    modMain::gConn = open(cs, schema);
}

inline void exec(ado::Connection &conn, const QStringList &statements)
{
    for (const QString &sql : statements)
        conn.Execute(sql);
}

// The rows of a query, each as its values joined by "|" (NULL as "<null>").
inline QStringList rowsOf(ado::Connection &conn, const QString &sql)
{
    QStringList rows;
    ado::RecordsetPtr rs = conn.Execute(sql);
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList values;
        for (ado::Field &field : rs->Fields())
            values << (field.Value().isNull() ? QStringLiteral("<null>") : field.Value().toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// The session's own INSERT of values, under a savepoint inside the
// connection's transaction, so that a refused row leaves the others.
inline void insertOrUndo(ado::Connection &conn, const QString &sql, const QVector<QVariant> &values)
{
    try {
        conn.Execute(QStringLiteral("SAVEPOINT own"));
        conn.Execute(sql, values);
        conn.Execute(QStringLiteral("RELEASE SAVEPOINT own"));
    } catch (const rt::Error &) {
        conn.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT own"));
    }
}

// What the session's own INSERTs store for rows of texts (an empty one no
// value), each row without the columns its entry of leftOut names, under
// a savepoint so that a refused row leaves the others, in one transaction
// that is committed.
inline void insertLeavingOut(ado::Connection &conn, const QString &table, const QStringList &columns,
                             const QList<QStringList> &rows, const QList<QStringList> &leftOut)
{
    conn.BeginTrans();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList names;
        QVector<QVariant> values;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (leftOut.value(r).contains(columns[c]))
                continue;
            names << columns[c];
            const QString text = rows[r].value(c);
            values << (text.isEmpty() ? QVariant() : QVariant(text));
        }
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        insertOrUndo(conn, sql, values);
    }
    conn.CommitTrans();
}

// What is amiss with log entries, each of which must hold every part of
// its expected entry, given as "part|part|..."; empty when nothing is.
inline QString entriesDiffer(const QStringList &entries, const QStringList &expected)
{
    if (entries.size() != expected.size())
        return QStringLiteral("%1 entries, %2 expected:\n%3")
            .arg(entries.size())
            .arg(expected.size())
            .arg(entries.join(u'\n'));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (const QString &part : expected[i].split(u'|')) {
            if (!entries[i].contains(part))
                return QStringLiteral("entry %1 is \"%2\", without \"%3\"").arg(i).arg(entries[i], part);
        }
    }
    return {};
}

inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// Answers the table picker with the named table.
inline void pickTable(rt::DialogScript &script, const QString &name)
{
    script.answerModal([name](QDialog &dialog) {
        auto &pick = static_cast<frmGetSelection &>(dialog);
        pick.txtCri->setText(name);
        pick.cmdOK->click();
    });
}

// The import dialog, modal as the main window shows it, with a file, a
// delimiter and a table chosen as a user does.
inline void prepareImport(frmImportFlatFile &dlg, const QString &path, const QString &table,
                          const QString &delimiter = QStringLiteral(","))
{
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.show();
    dlg.cmbDilimiter->setEditText(delimiter);
    rt::DialogScript script;
    pickTable(script, table);
    dlg.cmdGetTables->click();
    dlg.txtFileName->setText(path);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dlg.txtFileName, &out);
    QVERIFY(dlg.cmdNext->isEnabled());
}

// Chooses the other connection and both tables in the transfer window, as
// a user does, answering each picker through script.
inline void chooseTables(rt::DialogScript &script, frmDTS &dlg, bool importMode, const QString &connection,
                         const QString &source, const QString &destination)
{
    pickTable(script, connection);
    dlg.cmdGetConn[importMode ? 0 : 1]->click();
    pickTable(script, source);
    dlg.cmdGetTable[0]->click();
    pickTable(script, destination);
    dlg.cmdGetTable[1]->click();
}

// The texts of the message boxes asked so far.
inline QStringList messages(const rt::DialogScript &script)
{
    QStringList texts;
    for (const rt::Prompt &p : script.prompts(rt::PromptKind::MessageBox))
        texts << p.text;
    return texts;
}

// A right press on a grid column; the menu takes the script's next answer.
inline void rightPress(ctl::HFlexGrid *grid, int column)
{
    const QModelIndex index = grid->model()->index(0, column - grid->FixedCols());
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, grid->visualRect(index).center());
}

// The texts of the log windows opened so far, which are closed.
inline QStringList logWindows()
{
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *log = qobject_cast<frmTextOutput *>(w)) {
            texts << log->txtResult->Text();
            log->close();
        }
    }
    return texts;
}

// Rows written to table (on PostgreSQL) wait inside the database until
// release(): a BEFORE INSERT trigger takes an advisory lock that a session
// of this process holds, in this process because the recordset server's one
// thread waits with the writing. The writing session gives up after 20 s,
// should nothing else end the wait.
class RowsWaitForLock {
public:
    RowsWaitForLock(ado::Connection &writer, const QString &cs, const QString &table)
        : m_holder(ado::makeOdbcSession())
    {
        exec(writer, {QStringLiteral("CREATE FUNCTION %1_wait() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$BEGIN PERFORM pg_advisory_xact_lock(4244); RETURN NEW; END$$")
                          .arg(table),
                      QStringLiteral("CREATE TRIGGER %1_wait BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION %1_wait()")
                          .arg(table),
                      QStringLiteral("SET lock_timeout = '20s'")});
        m_holder.Open(cs);
        m_holder.Execute(QStringLiteral("SELECT pg_advisory_lock(4244)"));
    }
    ~RowsWaitForLock() { release(); }
    RowsWaitForLock(const RowsWaitForLock &) = delete;
    RowsWaitForLock &operator=(const RowsWaitForLock &) = delete;

    void release() { m_holder.Execute(QStringLiteral("SELECT pg_advisory_unlock_all()")); }

private:
    ado::Connection m_holder;
};

} // namespace transfertest
