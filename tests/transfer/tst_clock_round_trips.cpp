// Dates, times and every value as the database holds them. A file imported,
// a table transferred, and a result exported from the result window and
// imported again hold exactly what the command-line tools (psql, sqlite3)
// hold from the same file or source, as the database itself compares them:
// EXCEPT both ways, run by the tool. The program runs under UTC and under
// two zones whose clocks skip and repeat an hour (see the registration), and
// no value may move with them. Every statement of the program goes through
// the real recordset server.

#include "TransferFixture.h"

#include "platform/runtime/Dialogs.h"
#include "tests/support/InlineEditing.h"
#include "transfer/frmDTS.h"
#include "transfer/frmImportFlatFile.h"
#include "viewers/DataGrid.h"
#include "viewers/frmHirarchy.h"
#include "viewers/frmInline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Names of this run's own on the test server: the test runs in several
// zones at once.
const QString kSchema = QStringLiteral("qw_clock_test_%1").arg(QCoreApplication::applicationPid());
const QString kMoved = QStringLiteral("qw_clock_moved_%1").arg(QCoreApplication::applicationPid());
const QString kOtherName = QStringLiteral("clock other side");

// The file's columns: timestamps with and without a zone, a date, a time,
// binary data, a double, a decimal and a text that reads as a timestamp.
const QString kColumns = QStringLiteral("id, ts, tz, d, t, b, f, n, x");

QString tableShape(bool postgres)
{
    return postgres ? QStringLiteral("(id INTEGER, ts TIMESTAMP, tz TIMESTAMPTZ, d DATE, t TIME, b BYTEA, "
                                     "f DOUBLE PRECISION, n NUMERIC(12,2), x VARCHAR(40))")
                    : QStringLiteral("(id INTEGER, ts TIMESTAMP, tz TIMESTAMP, d DATE, t TIME, b BLOB, f REAL, "
                                     "n NUMERIC(12,2), x VARCHAR(40))");
}

// The cases, one line each, in the columns above; an empty field is NULL.
// The gaps and folds are those of Berlin and New York in 2024. The two
// instants of Berlin's repeated hour and the last instant of year 9999 in
// UTC (year 10000 on Berlin's clock) are cases of their own below.
const QList<QStringList> kLines = {
    {"1", "2024-03-31 02:30:00", "2024-03-31 02:30:00+02", "2024-03-31", "02:30:00", "\\x00ff41",
     "0.30000000000000004", "1234.50", "2024-02-29T13:14:15"},
    {"2", "2024-03-10 02:30:00", "2024-03-10 02:30:00-05", "2024-03-10", "02:30:00.5", "\\x", "1e-300", "-0.01",
     "2024-03-31 02:30:00.000"},
    {"3", "2024-10-27 02:30:00", "2024-10-27 01:30:00+02", "2024-10-27", "02:30:00", "\\xdeadbeef", "0.1", "0.00",
     "2024-10-27 02:30:00"},
    {"4", "2024-10-27 02:30:00.000001", "2024-10-27 03:30:00+01", "2024-10-27", "02:59:59.999999", "\\x41", "-2.5",
     "99.99", "x"},
    {"5", "2024-11-03 01:30:00", "2024-11-03 01:30:00-04", "2024-11-03", "01:30:00", "\\x00", "1.2345678901234567e300",
     "1", "y"},
    {"6", "2024-01-01 00:00:00", "2024-01-01T00:00:00Z", "2024-01-01", "00:00:00", "\\x0a0d", "5e-324", "2", ""},
    {"7", "2024-02-29 13:14:15.123456", "2024-02-29 13:14:15.123456-03:30", "2024-02-29", "23:59:59.999999",
     "\\x22", "123456789.125", "3", "z"},
    {"8", "0001-01-01 00:00:00", "0001-01-01 00:00:00+00", "0001-01-01", "00:00:00.000001", "\\xff", "-0.5", "4",
     "0001-01-01"},
    {"9", "9999-12-31 23:59:59.999999", "9999-12-31 22:59:59.999999+00", "9999-12-31", "23:59:59.999999", "\\x7f",
     "1e+300", "5", "9999-12-31"},
    {"10", "2024-02-29T13:14:15", "2024-06-01 12:00:00", "2024-02-29", "13:14:15.5", "\\x01", "2", "6",
     "2024-02-29T13:14:15.5"},
    {"11", "1999-12-31 23:59:59.9995", "1999-12-31 23:59:59.9995-04", "1999-12-31", "12:00:00.25", "\\x02", "3", "7",
     "1999-12-31 23:59:59.9995"},
    {"12", "", "", "", "", "", "", "", ""},
};

QByteArray caseFile()
{
    QByteArray out = kColumns.toLatin1().replace(' ', "") + "\r\n";
    for (const QStringList &line : kLines)
        out += line.join(QLatin1Char(',')).toLatin1() + "\r\n";
    return out;
}

bool isPg(const QString &backend)
{
    return backend == QLatin1String("postgres");
}

} // namespace

class TestClockRoundTrips : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString sqliteDb() const { return file(QStringLiteral("clock.db")); }
    QString otherSqliteDb() const { return file(QStringLiteral("other.db")); }

    static QStringList psqlArguments()
    {
        return {QStringLiteral("-h"), qwtest::postgresHost(), QStringLiteral("-p"), qwtest::postgresPort(),
                QStringLiteral("-U"), qwtest::postgresUser(), QStringLiteral("-d"), qwtest::postgresDatabase(),
                QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1")};
    }

    // A command-line tool run to its end: its output; a failure fails the test.
    static QString tool(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << p.readAllStandardError();
            return QStringLiteral("<failed>");
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    static QString shell(const QString &command) { return tool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}); }

    // psql and sqlite3 on the test's databases; psql in the test's schema.
    static QString psql(const QString &sql)
    {
        return tool(QStringLiteral("psql"), psqlArguments()
                                                << QStringLiteral("-c") << QStringLiteral("SET search_path TO %1, public").arg(kSchema)
                                                << QStringLiteral("-c") << sql);
    }
    QString sqlite(const QString &db, const QString &sql) const { return tool(QStringLiteral("sqlite3"), {db, sql}); }
    QString query(const QString &backend, const QString &sql) const
    {
        return isPg(backend) ? psql(sql) : sqlite(sqliteDb(), sql);
    }

    // The rows one table holds and the other does not, both ways, as the
    // database compares them; empty when they hold the same.
    QString differences(const QString &backend, const QString &a, const QString &b, const QString &columns = kColumns,
                        const QString &db = {}) const
    {
        const QString sql = QStringLiteral("SELECT * FROM (SELECT %1 FROM %2 EXCEPT SELECT %1 FROM %3) AS one "
                                           "UNION ALL SELECT * FROM (SELECT %1 FROM %3 EXCEPT SELECT %1 FROM %2) AS two")
                                .arg(columns, a, b);
        return isPg(backend) ? psql(sql) : sqlite(db.isEmpty() ? sqliteDb() : db, sql);
    }

    // A fresh table of the case shape.
    void freshTable(const QString &backend, const QString &table, const QString &db = {})
    {
        const QString sql = QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 %2").arg(table, tableShape(isPg(backend)));
        QCOMPARE(isPg(backend) ? psql(sql) : sqlite(db.isEmpty() ? sqliteDb() : db, sql), QString());
    }

    // The case file loaded by the database's own tool. sqlite3 reads every
    // field as text and has no Null in a file: the empty fields become Null
    // and the \x fields the bytes they spell, as they are for PostgreSQL.
    void loadWithTheTool(const QString &backend, const QString &table, const QString &csv)
    {
        freshTable(backend, table);
        if (isPg(backend)) {
            QCOMPARE(psql(QStringLiteral("\\copy %1 FROM '%2' CSV HEADER").arg(table, csv)), QString());
            return;
        }
        QStringList fixes{nullsForEmptyTexts(table)};
        for (const QStringList &line : kLines) {
            if (line[5].startsWith(QLatin1String("\\x")))
                fixes << QStringLiteral("UPDATE %1 SET b = X'%2' WHERE id = %3;").arg(table, line[5].mid(2), line[0]);
        }
        QCOMPARE(tool(QStringLiteral("sqlite3"), {sqliteDb(), QStringLiteral(".mode csv"),
                                                  QStringLiteral(".import --skip 1 %1 %2").arg(csv, table),
                                                  fixes.join(QLatin1Char(' '))}),
                 QString());
    }

    // sqlite3 reads an empty field of a file as an empty text: the
    // statements that make those Null, as psql reads them.
    static QString nullsForEmptyTexts(const QString &table)
    {
        QStringList fixes;
        for (const QString &column : kColumns.split(QStringLiteral(", ")))
            fixes << QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = '';").arg(table, column);
        return fixes.join(QLatin1Char(' '));
    }

    static QString connectionString(const QString &backend, const QString &db)
    {
        return isPg(backend) ? qwtest::postgresConnectionString() : qwtest::sqliteConnectionString(db);
    }

    // The flat-file import driven as a user drives it; its closing message.
    QString importFile(const QString &csv, const QString &table)
    {
        frmImportFlatFile dlg;
        dlg.show();
        dlg.cmbDilimiter->setEditText(QStringLiteral(","));
        rt::DialogScript script;
        transfertest::pickTable(script, table);
        dlg.cmdGetTables->click();
        dlg.txtFileName->setText(csv);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dlg.txtFileName, &leave);
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        return transfertest::messages(script).join(QLatin1Char('\n'));
    }

    // A table transfer between the global connection and the other one,
    // every column mapped by name; its closing message.
    QString transfer(bool importMode, const QString &otherCs, const QString &source, const QString &destination)
    {
        modMain::gConns().Clear();
        modMain::gConns().Add(otherCs, kOtherName);
        frmDTS dlg;
        dlg.SetMode(importMode);
        dlg.show();
        rt::DialogScript script;
        transfertest::chooseTables(script, dlg, importMode, kOtherName, source, destination);
        script.answerMsgBox(rt::vbNo).answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        transfertest::logWindows();
        return transfertest::messages(script).join(QLatin1Char('\n'));
    }

    // The global connection, on PostgreSQL in the test's schema.
    void openGlobal(const QString &backend)
    {
        transfertest::openGlobal(connectionString(backend, sqliteDb()), kSchema);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("PGPASSWORD", qwtest::postgresPassword().toUtf8());
        // The sessions of the program and of psql read a timestamp with
        // time zone in the database's zone: one whose clock skips and
        // repeats an hour, as many servers run.
        qputenv("PGTZ", "Europe/Berlin");
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty());
        transfertest::writeFile(file(QStringLiteral("cases.csv")), caseFile());
        if (!qwtest::postgresConnectionString().isEmpty())
            QCOMPARE(psql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(kSchema)), QString());
    }
    void cleanup()
    {
        modMain::gConn.reset();
        modMain::gConns().Clear();
        transfertest::logWindows();
    }
    void cleanupTestCase()
    {
        if (!qwtest::postgresConnectionString().isEmpty())
            psql(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; DROP TABLE IF EXISTS public.%2").arg(kSchema, kMoved));
    }

    // The file imported by the program holds what the tool loads from it:
    // every timestamp as the file wrote it (a gap's reading, the 'T', the
    // microseconds, no ".000"), binary data as its bytes, doubles exact.
    void importHoldsWhatTheToolLoads_data() { qwtest::addBackendRows(); }
    void importHoldsWhatTheToolLoads()
    {
        QW_BACKEND_CONNECTION(cs, sqliteDb())
        openGlobal(backend);
        const QString csv = file(QStringLiteral("cases.csv"));
        loadWithTheTool(backend, QStringLiteral("qw_by_tool"), csv);
        freshTable(backend, QStringLiteral("qw_by_program"));
        QCOMPARE(importFile(csv, QStringLiteral("qw_by_program")),
                 QStringLiteral("Import complete. %1 records written, 0 rejected, 0 values left out.").arg(kLines.size()));
        QCOMPARE(differences(backend, QStringLiteral("qw_by_tool"), QStringLiteral("qw_by_program")), QString());
        // A text compared with the text as written finds its row.
        QCOMPARE(query(backend, QStringLiteral("SELECT id FROM qw_by_program WHERE ts = '2024-03-31 02:30:00'")),
                 QStringLiteral("1"));
        QCOMPARE(query(backend, QStringLiteral("SELECT id FROM qw_by_program WHERE t = '23:59:59.999999' ORDER BY id")),
                 QStringLiteral("7\n9"));
        if (!isPg(backend)) {
            QCOMPARE(sqlite(sqliteDb(), QStringLiteral("SELECT ts, typeof(b), hex(b) FROM qw_by_program WHERE id IN (2, 10) ORDER BY id")),
                     QStringLiteral("2024-03-10 02:30:00|blob|\n2024-02-29T13:14:15|blob|01"));
        }
    }

    // A clock text is read by the database, never by the program: a date
    // PostgreSQL refuses is an error on its line, never a value of another
    // day or hour (with no error tolerated the import ends there and stores
    // nothing; tolerated, the line keeps its other fields and the column its
    // default), and one it reads under the session's DateStyle is read so;
    // SQLite's affinity keeps every text as the file wrote it.
    void unreadableDateIsAnErrorOnItsLine_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("tolerance");
        for (const char *backend : {"sqlite", "postgres"}) {
            QTest::addRow("%s, none tolerated", backend) << QString::fromLatin1(backend) << "0";
            QTest::addRow("%s, tolerated", backend) << QString::fromLatin1(backend) << "5";
        }
    }
    void unreadableDateIsAnErrorOnItsLine()
    {
        QW_BACKEND_CONNECTION(cs, sqliteDb())
        QFETCH(QString, tolerance);
        openGlobal(backend);
        transfertest::exec(*modMain::gConn, {QStringLiteral("DROP TABLE IF EXISTS qw_bad"),
                                             QStringLiteral("CREATE TABLE qw_bad (ts TIMESTAMP, n INTEGER)")});
        const QString csv = transfertest::writeFile(file(QStringLiteral("bad.csv")),
                                                    "ts,n\r\n2024-03-31 02:30:00,1\r\n2024-02-30 12:00:00,2\r\n"
                                                    "3/31/2024 2:30 AM,3\r\n");
        frmImportFlatFile dlg;
        dlg.show();
        dlg.cmbDilimiter->setEditText(QStringLiteral(","));
        dlg.txtErrorCount->setText(tolerance);
        rt::DialogScript script;
        transfertest::pickTable(script, QStringLiteral("qw_bad"));
        dlg.cmdGetTables->click();
        dlg.txtFileName->setText(csv);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dlg.txtFileName, &leave);
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        const QString stored =
            query(backend, QStringLiteral("SELECT COALESCE(CAST(ts AS VARCHAR(30)), 'null'), n FROM qw_bad ORDER BY n"));
        if (!isPg(backend)) {
            QCOMPARE(transfertest::messages(script),
                     QStringList{"Import complete. 3 records written, 0 rejected, 0 values left out."});
            QCOMPARE(stored, QStringLiteral("2024-03-31 02:30:00|1\n2024-02-30 12:00:00|2\n3/31/2024 2:30 AM|3"));
            return;
        }
        if (tolerance == QLatin1String("0")) {
            QCOMPARE(transfertest::messages(script), QStringList{"Errors have exceeded tolerance level."});
            QCOMPARE(stored, QString());
            return;
        }
        QCOMPARE(transfertest::messages(script),
                 QStringList{"Import complete. 3 records written, 0 rejected, 1 value left out. Would you like to "
                             "view the log?"});
        QCOMPARE(stored, QStringLiteral("2024-03-31 02:30:00|1\nnull|2\n2024-03-31 02:30:00|3"));
    }

    // A result exported from the result window and imported again is the
    // table it came from.
    void exportThenImportIsTheSameTable_data() { qwtest::addBackendRows(); }
    void exportThenImportIsTheSameTable()
    {
        QW_BACKEND_CONNECTION(cs, sqliteDb())
        openGlobal(backend);
        loadWithTheTool(backend, QStringLiteral("qw_source"), file(QStringLiteral("cases.csv")));
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        w->ShowRec(QStringLiteral("SELECT %1 FROM qw_source ORDER BY id").arg(kColumns), modMain::gConn,
                   QStringLiteral("SQL Result: cases"));
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle() == QLatin1String("SQL Result: cases"); }, 30000));
        QCOMPARE(w->mfg->Rows(), kLines.size() + 1);
        // The grid shows each reading in the runtime's general date form,
        // whatever the local zone.
        QCOMPARE(w->mfg->TextMatrix(1, 2), QStringLiteral("3/31/2024 2:30:00 AM"));
        QCOMPARE(w->mfg->TextMatrix(2, 5), QStringLiteral("2:30:00 AM"));
        QCOMPARE(w->mfg->TextMatrix(6, 2), QStringLiteral("1/1/2024"));
        const QString csv = file(QStringLiteral("exported-%1.csv").arg(backend));
        w->SaveFile(csv);
        delete w;
        freshTable(backend, QStringLiteral("qw_back"));
        QCOMPARE(importFile(csv, QStringLiteral("qw_back")),
                 QStringLiteral("Import complete. %1 records written, 0 rejected, 0 values left out.").arg(kLines.size()));
        QCOMPARE(differences(backend, QStringLiteral("qw_source"), QStringLiteral("qw_back")), QString());
    }

    // The table editor finds a row again by a key to the microsecond (the
    // key goes as the text the database wrote), and writes a date typed as
    // the runtime reads dates in the database's form, a reading in a spring
    // gap included.
    void tableEditorWritesReadingsBack_data() { qwtest::addBackendRows(); }
    void tableEditorWritesReadingsBack()
    {
        QW_BACKEND_CONNECTION(cs, sqliteDb())
        openGlobal(backend);
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP TABLE IF EXISTS qw_edit"),
                            QStringLiteral("CREATE TABLE qw_edit (at TIMESTAMP PRIMARY KEY, name VARCHAR(10), due TIMESTAMP)"),
                            QStringLiteral("INSERT INTO qw_edit VALUES ('2024-03-31T02:30:00.123456', 'a', NULL)")});
        frmInline w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.SetSource(QStringLiteral("qw_edit"));
        w.show();
        QCOMPARE(w.dg->tableModel()->cellText(0, 0), QStringLiteral("3/31/2024 2:30:00 AM"));
        qwtest::typeInto(w, 0, 1, QStringLiteral("b"));
        qwtest::typeInto(w, 0, 2, QStringLiteral("3/31/2024 2:30 AM"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w.mnuSave();
        QCOMPARE(transfertest::messages(script), QStringList{"Changes to this table have been saved."});
        QCOMPARE(query(backend, QStringLiteral("SELECT at, name, due FROM qw_edit")),
                 isPg(backend) ? QStringLiteral("2024-03-31 02:30:00.123456|b|2024-03-31 02:30:00")
                               : QStringLiteral("2024-03-31T02:30:00.123456|b|2024-03-31 02:30:00"));
    }

    // A table transferred to the same kind of database, and to the other
    // kind and back, is the table it came from; on its way the other
    // database holds the dates, times and texts as the tools' pipe leaves
    // them there.
    void transfersKeepEveryValue_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("otherBackend");
        QTest::newRow("sqlite to sqlite") << "sqlite" << "sqlite";
        QTest::newRow("postgres to postgres") << "postgres" << "postgres";
        QTest::newRow("postgres to sqlite and back") << "postgres" << "sqlite";
        QTest::newRow("sqlite to postgres and back") << "sqlite" << "postgres";
    }
    void transfersKeepEveryValue()
    {
        QW_BACKEND_CONNECTION(cs, sqliteDb())
        QFETCH(QString, otherBackend);
        if (isPg(otherBackend))
            QW_REQUIRE_POSTGRES();
        openGlobal(backend);
        const QString csv = file(QStringLiteral("cases.csv"));
        loadWithTheTool(backend, QStringLiteral("qw_source"), csv);
        // The other side: a second file, or the server's default schema.
        QFile::remove(otherSqliteDb());
        const QString otherCs = connectionString(otherBackend, otherSqliteDb());
        const QString &moved = kMoved;
        if (isPg(otherBackend))
            QCOMPARE(psql(QStringLiteral("DROP TABLE IF EXISTS public.%1; CREATE TABLE public.%1 %2")
                              .arg(moved, tableShape(true))),
                     QString());
        else
            freshTable(otherBackend, moved, otherSqliteDb());
        const QString count = QString::number(kLines.size());
        QCOMPARE(transfer(false, otherCs, QStringLiteral("qw_source"), moved),
                 QStringLiteral("Export Complate.%1 records have been exported.").arg(count));
        if (backend == otherBackend) {
            const QString there = isPg(backend) ? QStringLiteral("public.") + moved : moved;
            if (isPg(backend))
                QCOMPARE(differences(backend, QStringLiteral("qw_source"), there), QString());
            else
                QCOMPARE(sqlite(sqliteDb(), QStringLiteral("ATTACH '%1' AS other; ").arg(otherSqliteDb())
                                                + QStringLiteral("SELECT * FROM (SELECT %1 FROM qw_source EXCEPT SELECT %1 FROM other.%2) "
                                                                 "UNION ALL SELECT * FROM (SELECT %1 FROM other.%2 EXCEPT SELECT %1 FROM qw_source)")
                                                      .arg(kColumns, moved)),
                         QString());
            return;
        }
        // What the tools' pipe leaves in the other database, for the
        // columns it carries whole (sqlite3 writes a double with 15 digits
        // and binary data as it stands; psql writes bytes as \x text).
        const QString carried = isPg(backend) ? QStringLiteral("id, ts, tz, d, t, f, n, x")
                                              : QStringLiteral("id, ts, tz, d, t, n, x");
        if (isPg(backend)) {
            freshTable(otherBackend, QStringLiteral("qw_piped"), otherSqliteDb());
            QCOMPARE(shell(QStringLiteral("psql %1 -c \"\\\\copy (SELECT * FROM %2.qw_source) TO STDOUT CSV\" | sqlite3 %3 "
                                          "-cmd '.mode csv' '.import /dev/stdin qw_piped'")
                               .arg(psqlArguments().join(QLatin1Char(' ')), kSchema, otherSqliteDb())),
                     QString());
            QCOMPARE(sqlite(otherSqliteDb(), nullsForEmptyTexts(QStringLiteral("qw_piped"))), QString());
            QCOMPARE(differences(otherBackend, QStringLiteral("qw_piped"), moved, carried, otherSqliteDb()), QString());
        } else {
            QCOMPARE(psql(QStringLiteral("DROP TABLE IF EXISTS qw_piped; CREATE TABLE qw_piped %1").arg(tableShape(true))),
                     QString());
            QCOMPARE(shell(QStringLiteral("sqlite3 -csv %1 'SELECT id, ts, tz, d, t, NULL, f, n, x FROM qw_source' | "
                                          "psql %2 -c \"\\\\copy %3.qw_piped FROM STDIN CSV\"")
                               .arg(sqliteDb(), psqlArguments().join(QLatin1Char(' ')), kSchema)),
                     QString());
            QCOMPARE(differences(otherBackend, QStringLiteral("qw_piped"), QStringLiteral("public.") + moved, carried), QString());
        }
        // And back into a table of the first database: the table it came
        // from. PostgreSQL keeps a timestamp's instant, not its text: from
        // SQLite and back, a 'T' and an offset come back in its own form
        // (the form the pipe above holds in PostgreSQL, and the other
        // direction in SQLite), so those columns are left out here.
        freshTable(backend, QStringLiteral("qw_back"));
        QCOMPARE(transfer(true, otherCs, moved, QStringLiteral("qw_back")),
                 QStringLiteral("Import Complate. %1 records have been imported.").arg(count));
        const QString compared = isPg(backend) ? kColumns : QStringLiteral("id, d, t, b, f, n, x");
        QCOMPARE(differences(backend, QStringLiteral("qw_source"), QStringLiteral("qw_back"), compared), QString());
    }

    // Dates and timestamps beyond the calendar's plain forms: years before
    // 1, the infinities, the two instants of the hour the database's zone
    // repeats, and an instant of year 10000 on its clock. A result exported
    // and imported again, and a table transferred to the other kind of
    // database and back, hold them as the table they came from.
    void erasInfinitiesAndRepeatedHoursLeaveWhole_data() { qwtest::addBackendRows(); }
    void erasInfinitiesAndRepeatedHoursLeaveWhole()
    {
        QW_BACKEND_CONNECTION(cs, sqliteDb())
        QW_REQUIRE_POSTGRES();
        openGlobal(backend);
        const QString shape = isPg(backend) ? QStringLiteral("(id INTEGER, d DATE, ts TIMESTAMP, tz TIMESTAMPTZ)")
                                            : QStringLiteral("(id INTEGER, d DATE, ts TIMESTAMP, tz TIMESTAMP)");
        const QString columns = QStringLiteral("id, d, ts, tz");
        const QString rows = QStringLiteral(
            "(1, '0044-03-15 BC', '0044-03-15 12:00:00 BC', '0044-03-15 12:00:00+00 BC'), "
            "(2, '0001-01-01 BC', '0001-12-31 23:59:59.5 BC', '2024-10-27 00:30:00+00'), "
            "(3, 'infinity', 'infinity', 'infinity'), (4, '-infinity', '-infinity', '-infinity'), "
            "(5, '2024-10-27', '2024-10-27 02:30:00', '2024-10-27 01:30:00+00'), "
            "(6, '9999-12-31', '9999-12-31 23:59:59.999999', '9999-12-31 23:59:59.999999+00')");
        for (const QString &table : {QStringLiteral("qw_eras"), QStringLiteral("qw_eras_back"), QStringLiteral("qw_eras_moved")})
            QCOMPARE(query(backend, QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 %2").arg(table, shape)), QString());
        QCOMPARE(query(backend, QStringLiteral("INSERT INTO qw_eras VALUES %1").arg(rows)), QString());
        // What came back otherwise than it left, by the way it went.
        QStringList lost;
        const auto check = [](QStringList &into, const QString &got, const QString &expected) {
            if (got != expected)
                into << got;
        };
        // Exported from the result window and imported again.
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        w->ShowRec(QStringLiteral("SELECT %1 FROM qw_eras ORDER BY id").arg(columns), modMain::gConn,
                   QStringLiteral("SQL Result: eras"));
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle() == QLatin1String("SQL Result: eras"); }, 30000));
        const QString csv = file(QStringLiteral("eras-%1.csv").arg(backend));
        w->SaveFile(csv);
        delete w;
        check(lost, importFile(csv, QStringLiteral("qw_eras_back")),
              QStringLiteral("Import complete. 6 records written, 0 rejected, 0 values left out."));
        check(lost, differences(backend, QStringLiteral("qw_eras"), QStringLiteral("qw_eras_back"), columns), {});
        // Transferred to the other kind of database and back.
        const QString otherBackend = isPg(backend) ? QStringLiteral("sqlite") : QStringLiteral("postgres");
        QFile::remove(otherSqliteDb());
        const QString otherShape = isPg(otherBackend) ? QStringLiteral("(id INTEGER, d DATE, ts TIMESTAMP, tz TIMESTAMPTZ)")
                                                      : QStringLiteral("(id INTEGER, d DATE, ts TIMESTAMP, tz TIMESTAMP)");
        const QString createOther = QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 %2");
        QCOMPARE(isPg(otherBackend) ? psql(createOther.arg(QStringLiteral("public.") + kMoved, otherShape))
                                    : sqlite(otherSqliteDb(), createOther.arg(kMoved, otherShape)),
                 QString());
        const QString otherCs = connectionString(otherBackend, otherSqliteDb());
        check(lost, transfer(false, otherCs, QStringLiteral("qw_eras"), kMoved),
              QStringLiteral("Export Complate.6 records have been exported."));
        // PostgreSQL holds a timestamp with time zone as its instant and
        // writes it on its session's clock: SQLite's texts arrive there as
        // the instants they name, and come back in PostgreSQL's form, so
        // that column is compared in PostgreSQL.
        if (!isPg(backend)) {
            const QString named = QStringLiteral("(SELECT id, d::date, ts::timestamp, tz::timestamptz FROM (VALUES %1) "
                                                 "AS v(id, d, ts, tz))")
                                      .arg(rows);
            check(lost, psql(QStringLiteral("SELECT * FROM (SELECT %1 FROM public.%2 EXCEPT SELECT * FROM %3 AS a) AS one "
                                            "UNION ALL SELECT * FROM (SELECT * FROM %3 AS b EXCEPT SELECT %1 FROM public.%2) AS two")
                                 .arg(columns, kMoved, named)),
                  {});
        }
        check(lost, transfer(true, otherCs, kMoved, QStringLiteral("qw_eras_moved")),
              QStringLiteral("Import Complate. 6 records have been imported."));
        check(lost, differences(backend, QStringLiteral("qw_eras"), QStringLiteral("qw_eras_moved"),
                                isPg(backend) ? columns : QStringLiteral("id, d, ts")),
              {});
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
    }

    // A SQLite result with an expression column, or with a column declared
    // without a type, keeps every digit of its doubles, its whole numbers of
    // 64 bits and its blobs as bytes: exported and imported again, and
    // transferred to SQLite and to PostgreSQL and back.
    void sqliteValuesOfEveryColumnLeaveWhole()
    {
        QW_REQUIRE_POSTGRES();
        openGlobal(QStringLiteral("sqlite"));
        const QString db = sqliteDb();
        const QString typed = QStringLiteral("(id INTEGER, f REAL, i INTEGER, b BLOB, n NUMERIC, e INTEGER)");
        QCOMPARE(sqlite(db, QStringLiteral(
                                "DROP TABLE IF EXISTS qw_mixed; DROP TABLE IF EXISTS qw_mixed_back; "
                                "DROP TABLE IF EXISTS qw_mixed_moved; DROP TABLE IF EXISTS qw_untyped; "
                                "DROP TABLE IF EXISTS qw_untyped_moved; "
                                "CREATE TABLE qw_mixed (id INTEGER, f REAL, i INTEGER, b BLOB, n NUMERIC); "
                                "CREATE TABLE qw_mixed_back %1; CREATE TABLE qw_mixed_moved %1; "
                                "CREATE TABLE qw_untyped (id INTEGER, u); CREATE TABLE qw_untyped_moved (id INTEGER, u); "
                                "INSERT INTO qw_mixed VALUES (1, 0.30000000000000004, 123456789012345678, x'00ff10', "
                                "1.2345678901234567e19), (2, 1.7976931348623157e308, -9223372036854775808, x'', "
                                "0.30000000000000004), (3, 5e-324, 9223372036854775807, x'0a0d', 123456789012345678), "
                                "(4, NULL, NULL, NULL, NULL); "
                                "INSERT INTO qw_untyped SELECT id, f FROM qw_mixed WHERE id < 3; "
                                "INSERT INTO qw_untyped SELECT id + 10, i FROM qw_mixed WHERE id < 4; "
                                "INSERT INTO qw_untyped SELECT id + 20, b FROM qw_mixed WHERE id < 4; "
                                "INSERT INTO qw_untyped VALUES (30, 'text'), (31, NULL)")
                                .arg(typed)),
                 QString());
        // One expression column: the whole result was the driver's to read.
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        w->ShowRec(QStringLiteral("SELECT id, f, i, b, n, id * 2 AS e FROM qw_mixed ORDER BY id"), modMain::gConn,
                   QStringLiteral("SQL Result: mixed"));
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle() == QLatin1String("SQL Result: mixed"); }, 30000));
        const QString csv = file(QStringLiteral("mixed.csv"));
        w->SaveFile(csv);
        delete w;
        QCOMPARE(importFile(csv, QStringLiteral("qw_mixed_back")),
                 QStringLiteral("Import complete. 4 records written, 0 rejected, 0 values left out."));
        QCOMPARE(sqlite(db, QStringLiteral("SELECT count(*) FROM qw_mixed_back WHERE e = id * 2")), QStringLiteral("4"));
        QCOMPARE(differences(QStringLiteral("sqlite"), QStringLiteral("qw_mixed"), QStringLiteral("qw_mixed_back"),
                             QStringLiteral("id, f, i, b")),
                 QString());
        // The file holds the whole number 123456789012345678 of the column
        // declared NUMERIC: it reaches SQLite as that text, every digit.
        QCOMPARE(differences(QStringLiteral("sqlite"), QStringLiteral("qw_mixed"), QStringLiteral("qw_mixed_back"),
                             QStringLiteral("id, n")),
                 QString());
        // Transferred to another SQLite file and back: the table without a
        // declared type keeps each value's class.
        QFile::remove(otherSqliteDb());
        QCOMPARE(sqlite(otherSqliteDb(), QStringLiteral("CREATE TABLE moved (id INTEGER, u)")), QString());
        const QString otherSqlite = connectionString(QStringLiteral("sqlite"), otherSqliteDb());
        QCOMPARE(transfer(false, otherSqlite, QStringLiteral("qw_untyped"), QStringLiteral("moved")),
                 QStringLiteral("Export Complate.10 records have been exported."));
        QCOMPARE(transfer(true, otherSqlite, QStringLiteral("moved"), QStringLiteral("qw_untyped_moved")),
                 QStringLiteral("Import Complate. 10 records have been imported."));
        // Every digit was read: each number comes back as its own text.
        QCOMPARE(sqlite(db, QStringLiteral("SELECT group_concat(id) FROM qw_untyped AS s JOIN qw_untyped_moved AS m "
                                           "USING (id) WHERE s.u = CAST(m.u AS NUMERIC)")),
                 QStringLiteral("1,2,11,12,13"));
        // Each value of a column without a declared type keeps its class.
        QCOMPARE(sqlite(db, QStringLiteral("SELECT * FROM (SELECT id, u, typeof(u) FROM qw_untyped EXCEPT "
                                           "SELECT id, u, typeof(u) FROM qw_untyped_moved) UNION ALL SELECT * FROM "
                                           "(SELECT id, u, typeof(u) FROM qw_untyped_moved EXCEPT SELECT id, u, typeof(u) "
                                           "FROM qw_untyped)")),
                 QString());
        // To PostgreSQL and back.
        QCOMPARE(psql(QStringLiteral("DROP TABLE IF EXISTS public.%1; CREATE TABLE public.%1 (id INTEGER, "
                                     "f DOUBLE PRECISION, i BIGINT, b BYTEA, n NUMERIC)")
                          .arg(kMoved)),
                 QString());
        const QString pg = connectionString(QStringLiteral("postgres"), {});
        QCOMPARE(transfer(false, pg, QStringLiteral("qw_mixed"), kMoved),
                 QStringLiteral("Export Complate.4 records have been exported."));
        QCOMPARE(psql(QStringLiteral("SELECT id, f, i, encode(b, 'hex') FROM public.%1 WHERE id < 3 ORDER BY id").arg(kMoved)),
                 QStringLiteral("1|0.30000000000000004|123456789012345678|00ff10\n"
                                "2|1.7976931348623157e+308|-9223372036854775808|"));
        QCOMPARE(transfer(true, pg, kMoved, QStringLiteral("qw_mixed_moved")),
                 QStringLiteral("Import Complate. 4 records have been imported."));
        QCOMPARE(differences(QStringLiteral("sqlite"), QStringLiteral("qw_mixed"), QStringLiteral("qw_mixed_moved"),
                             QStringLiteral("id, f, i, b")),
                 QString());
        // A double of the column declared NUMERIC goes to PostgreSQL with
        // every digit, and a whole number of it comes back whole.
        QCOMPARE(differences(QStringLiteral("sqlite"), QStringLiteral("qw_mixed"), QStringLiteral("qw_mixed_moved"),
                             QStringLiteral("id, n")),
                 QString());
    }
};

QW_SERVER_TEST_MAIN(TestClockRoundTrips)
#include "tst_clock_round_trips.moc"
