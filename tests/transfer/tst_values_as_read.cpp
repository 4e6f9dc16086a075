// Every value an import or a transfer writes is read by the database itself:
// a file's field on PostgreSQL as the session's INSERT of that text reads it
// (under the session's DateStyle), on SQLite as `sqlite3 .import` stores it
// (the column's affinity decides), and a transferred value as the
// destination's INSERT of the source's value, whole, reads it. A value the
// database refuses is left out of its row, and the closing message counts
// it. Each route runs under DateStyle ISO, MDY and ISO, DMY, through the real
// dialogs and the real recordset server, compared with EXCEPT both ways.

#include "TransferFixture.h"

#include "platform/runtime/Dialogs.h"
#include "session_state/WaitNotice.h"
#include "transfer/frmDTS.h"
#include "transfer/frmImportFlatFile.h"

#include <QProcess>
#include <QStandardPaths>

using transfertest::messages;
using transfertest::rowsOf;

namespace {

// A schema of this test program's own: the program runs under several time
// zones side by side.
const QString kSchema = QStringLiteral("values_as_read_%1").arg(QCoreApplication::applicationPid());
// And a database of its own: the other transfer tests drop their schemas
// while this one reads the catalogue to pick its tables.
const QString kDatabase = kSchema;

QString postgresCs()
{
    return qwtest::postgresConnectionString(kDatabase);
}
const QString kOtherName = QStringLiteral("other side");
const QStringList kDateStyles{QStringLiteral("ISO, MDY"), QStringLiteral("ISO, DMY")};

// A text as an SQL string literal.
QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The twin table filled by the session's own INSERT of each value (an SQL
// expression), each under a savepoint: a value the database refuses leaves
// its row with the id alone. Returns how many it refused.
int insertEach(ado::Connection &conn, const QString &table, const QStringList &values)
{
    int refused = 0;
    conn.BeginTrans();
    for (int i = 0; i < values.size(); ++i) {
        try {
            conn.Execute(QStringLiteral("SAVEPOINT own"));
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, v) VALUES (%2, %3)").arg(table).arg(i + 1).arg(values[i]));
            conn.Execute(QStringLiteral("RELEASE SAVEPOINT own"));
        } catch (const rt::Error &) {
            conn.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT own"));
            conn.Execute(QStringLiteral("INSERT INTO %1 (id) VALUES (%2)").arg(table).arg(i + 1));
            ++refused;
        }
    }
    conn.CommitTrans();
    return refused;
}

// The rows of one table that the other lacks, both ways; empty when equal.
QStringList differences(ado::Connection &conn, const QString &row)
{
    const QString a = QStringLiteral("SELECT %1 FROM t EXCEPT SELECT %1 FROM twin").arg(row);
    const QString b = QStringLiteral("SELECT %1 FROM twin EXCEPT SELECT %1 FROM t").arg(row);
    QStringList found;
    for (const QString &r : rowsOf(conn, a))
        found << QStringLiteral("imported only: ") + r;
    for (const QString &r : rowsOf(conn, b))
        found << QStringLiteral("the database's own only: ") + r;
    return found;
}

// The file of one value a line, numbered from 1, "|" between id and value.
QByteArray fileOf(const QStringList &texts)
{
    QByteArray bytes("id|v\n");
    for (int i = 0; i < texts.size(); ++i)
        bytes += QByteArray::number(i + 1) + '|' + texts[i].toUtf8() + '\n';
    return bytes;
}

QString valuesLeftOut(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" value") : QStringLiteral(" values"));
}

// What the import's closing message says for n lines of which leftOut
// values were refused.
QString importClosing(int n, int leftOut)
{
    return QStringLiteral("Import complete. %1 records written, 0 rejected, %2 left out.%3")
        .arg(n)
        .arg(valuesLeftOut(leftOut), leftOut > 0 ? QStringLiteral(" Would you like to view the log?") : QString());
}

// Runs the import dialog on a file into table t, answering No to the log.
QStringList runImport(const QString &path)
{
    frmImportFlatFile dlg;
    transfertest::prepareImport(dlg, path, QStringLiteral("t"), QStringLiteral("|"));
    rt::DialogScript script;
    script.answerMsgBox(rt::vbNo);
    dlg.cmdNext->click();
    return messages(script);
}

// Runs the transfer dialog from table src into table t, the other side being
// the SQLite file of otherCs, answering its messages in turn; the messages
// it showed.
QStringList runTransfer(bool importMode, const QString &otherCs, const QVector<int> &answers)
{
    modMain::gConns().Clear();
    modMain::gConns().Add(otherCs, kOtherName);
    frmDTS dlg;
    dlg.SetMode(importMode);
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.show();
    {
        rt::DialogScript picks;
        transfertest::chooseTables(picks, dlg, importMode, kOtherName, QStringLiteral("src"), QStringLiteral("t"));
    }
    rt::DialogScript script;
    for (const int answer : answers)
        script.answerMsgBox(answer);
    dlg.cmdNext->click();
    return messages(script);
}

} // namespace

class TestValuesAsRead : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString freshSqlite(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        return path;
    }

    // The global connection on PostgreSQL in a fresh schema, under style.
    static ado::Connection &freshPostgres(const QString &style, const QString &type)
    {
        transfertest::openGlobal(postgresCs(), kSchema);
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("SET DateStyle = ") + literal(style),
                                  QStringLiteral("CREATE TABLE t (id int, v %1)").arg(type),
                                  QStringLiteral("CREATE TABLE twin (id int, v %1)").arg(type)});
        return conn;
    }

    // The cases for PostgreSQL: each column type with the texts a
    // file holds for it.
    static void addPostgresRows()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("date") << "date"
                              << QStringList{"01/02/2024", "2024-13-01", "13/01/2024", "31.12.2024", "2.5",
                                             "3/4", "12-25", "20240105", "epoch", "13/05/2024", "05/06/2024",
                                             "0044-03-15 BC", "4713-01-01 BC", "infinity", "-infinity",
                                             "2024-02-30", "2024-01-31"};
        QTest::newRow("timestamp") << "timestamp"
                                   << QStringList{"2024-12-31 23:59:60", "01/02/2024 10:30", "infinity",
                                                  "2024-03-31 02:30:00", "epoch", "13/01/2024 1:30 PM"};
        QTest::newRow("timestamptz") << "timestamptz"
                                     << QStringList{"2024-10-27 02:30:00", "2024-10-27 02:30:00+01", "infinity",
                                                    "01/02/2024 00:00:00+00"};
        QTest::newRow("time") << "time"
                              << QStringList{"allballs", "1030", "1:30:00.5 PM", "23:59:60", "1:2:3", "25:00"};
        QTest::newRow("integer") << "integer"
                                 << QStringList{"2.5", "3.5", "-0.5", "1,5", "1e3", "0x10", "$12", "42", " 7 ",
                                                "0012"};
        QTest::newRow("numeric(10,2)") << "numeric(10,2)"
                                       << QStringList{"2.675", "1.005", "0.015", "1,5", "1e3", "123456789.125"};
        QTest::newRow("numeric") << "numeric" << QStringList{"1e-7", "123456789.12345679", "NaN"};
        QTest::newRow("double precision")
            << "double precision"
            << QStringList{"1e400", "1,5", "0.30000000000000004", "1.7976931348623157e308", "NaN", "-Infinity"};
        QTest::newRow("boolean") << "boolean" << QStringList{"2", "yes", "on", "f", "TRUE", "1"};
        QTest::newRow("money") << "money" << QStringList{"$12.50", "1,5", "-0.001"};
    }

private slots:
    void initTestCase()
    {
        // Input for the modal dialogs passes a wait, as in the program.
        modMain::WaitNotice::install();
        if (!qwtest::postgresConnectionString().isEmpty()) {
            ado::Connection admin;
            admin.Open(qwtest::postgresConnectionString());
            admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase));
            admin.Execute(QStringLiteral("CREATE DATABASE %1").arg(kDatabase));
        }
    }

    void cleanupTestCase()
    {
        modMain::gConn.reset();
        if (!qwtest::postgresConnectionString().isEmpty()) {
            ado::Connection admin;
            admin.Open(qwtest::postgresConnectionString());
            admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
        }
    }

    void cleanup()
    {
        if (modMain::gConn && transfertest::isPostgres(modMain::gConn->ConnectionString()))
            transfertest::exec(*modMain::gConn, {QStringLiteral("RESET ALL"),
                                                 QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(kSchema)});
        modMain::gConn.reset();
        transfertest::logWindows();
    }

    // The closing messages count the rows the database reports it stored:
    // a BEFORE trigger that skips a row, or a rule that does nothing
    // instead, leaves fewer stored than handed over, and the message says
    // so; the import and the transfer agree with the table.
    void countsAsTheDatabaseStored_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("objects"); // besides t (id, v) and src
        QTest::addColumn<int>("stored");          // of the 3 rows
        QTest::newRow("postgres: trigger skips one") << "postgres"
            << QStringList{"CREATE FUNCTION skip_two() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN IF NEW.id = 2 THEN RETURN NULL; END IF; RETURN NEW; END$$",
                           "CREATE TRIGGER skip_two BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION skip_two()"}
            << 2;
        QTest::newRow("postgres: rule does nothing") << "postgres"
            << QStringList{"CREATE RULE nothing AS ON INSERT TO t DO INSTEAD NOTHING"} << 0;
        QTest::newRow("sqlite: trigger skips one") << "sqlite"
            << QStringList{"CREATE TRIGGER skip_two BEFORE INSERT ON t WHEN NEW.id = 2 BEGIN SELECT RAISE(IGNORE); END"}
            << 2;
    }
    void countsAsTheDatabaseStored()
    {
        QFETCH(QString, backend);
        QFETCH(QStringList, objects);
        QFETCH(int, stored);
        const bool postgres = backend == QLatin1String("postgres");
        if (postgres) {
            QW_REQUIRE_POSTGRES();
        }
        const QString passed = stored == 2
            ? QStringLiteral(" The database took 1 more record without storing it (a trigger or a rule can do that).")
            : QStringLiteral(" The database took 3 more records without storing them (a trigger or a rule can do "
                             "that).");
        const QString source = freshSqlite(QStringLiteral("counts-source.db"));
        {
            ado::Connection file;
            file.Open(qwtest::sqliteConnectionString(source));
            transfertest::exec(file, {QStringLiteral("CREATE TABLE src (id INTEGER, v TEXT)"),
                                      QStringLiteral("INSERT INTO src VALUES (1, 'a'), (2, 'b'), (3, 'c')")});
        }
        for (const bool import : {true, false}) {
            if (postgres) {
                freshPostgres(kDateStyles[0], QStringLiteral("text"));
            } else {
                transfertest::openGlobal(qwtest::sqliteConnectionString(freshSqlite(QStringLiteral("counts.db"))),
                                         QString());
                transfertest::exec(*modMain::gConn, {QStringLiteral("CREATE TABLE t (id INTEGER, v TEXT)")});
            }
            ado::Connection &conn = *modMain::gConn;
            transfertest::exec(conn, objects);
            if (import) {
                const QString path = transfertest::writeFile(m_dir.filePath(QStringLiteral("counts.csv")),
                                                             fileOf({QStringLiteral("a"), QStringLiteral("b"),
                                                                     QStringLiteral("c")}));
                QCOMPARE(runImport(path),
                         QStringList{QStringLiteral("Import complete. %1 record%2 written, 0 rejected, 0 values left "
                                                    "out.")
                                         .arg(stored)
                                         .arg(stored == 1 ? QString() : QStringLiteral("s"))
                                     + passed});
            } else {
                QCOMPARE(runTransfer(true, qwtest::sqliteConnectionString(source), {rt::vbOK}),
                         QStringList{QStringLiteral("Import Complate. %1 records have been imported.").arg(stored)
                                     + passed});
            }
            QCOMPARE(rowsOf(conn, QStringLiteral("SELECT count(*) FROM t")), QStringList{QString::number(stored)});
        }
    }

    // A file's fields into PostgreSQL store what the session's INSERT of
    // each text as a literal stores; a refused one is a value left out.
    void postgresImport_data() { addPostgresRows(); }
    void postgresImport()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, texts);
        QW_REQUIRE_POSTGRES();
        const QString path = transfertest::writeFile(m_dir.filePath(QStringLiteral("pg.csv")), fileOf(texts));
        for (const QString &style : kDateStyles) {
            ado::Connection &conn = freshPostgres(style, type);
            const QStringList told = runImport(path);
            QStringList literals;
            for (const QString &text : texts)
                literals << literal(text);
            const int refused = insertEach(conn, QStringLiteral("twin"), literals);
            QCOMPARE(told, QStringList{importClosing(int(texts.size()), refused)});
            const QStringList amiss = differences(conn, QStringLiteral("id, v::text"));
            QVERIFY2(amiss.isEmpty(), qPrintable(style + QLatin1Char('\n') + amiss.join(u'\n')));
        }
    }

    // A file's fields into SQLite store what `sqlite3 .import` of the same
    // file stores, storage class and all.
    void sqliteImport_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("INTEGER") << "INTEGER"
                                 << QStringList{"1,5", "0.1", "1.5e-07", "0.30000000000000004", "2.5", "3.5", "$12",
                                                "abc", "0x10", "TRUE", "20240105", "9223372036854775808", "42",
                                                "0012", "-0.5"};
        QTest::newRow("REAL") << "REAL" << QStringList{"1,5", "4.5", "1e400", "0.1", "7"};
        QTest::newRow("DATE") << "DATE"
                              << QStringList{"2.5", "13/01/2024", "2024-13-01", "01/02/2024", "0000-01-01",
                                             "2024-02-30", "2460400.5", "2024-01-31"};
        QTest::newRow("TIME") << "TIME" << QStringList{"1:2:3", "13:30", "allballs"};
        QTest::newRow("DATETIME") << "DATETIME" << QStringList{"1711848600", "not a date", "2024-03-31 02:30:00"};
        QTest::newRow("no type") << "" << QStringList{"42", "4.5", "abc", "0012"};
        QTest::newRow("TEXT") << "TEXT" << QStringList{"007", "1e3", "1,5"};
        QTest::newRow("NUMERIC") << "NUMERIC" << QStringList{"1.2345678901234567e19", "2.50", "1e3", "x"};
        QTest::newRow("BOOLEAN") << "BOOLEAN" << QStringList{"TRUE", "1", "yes"};
    }
    void sqliteImport()
    {
        QFETCH(QString, declared);
        QFETCH(QStringList, texts);
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        QVERIFY2(!sqlite3.isEmpty(), "sqlite3 is not installed");
        const QString db = freshSqlite(QStringLiteral("values.db"));
        transfertest::openGlobal(qwtest::sqliteConnectionString(db), QString());
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE t (id INTEGER, v %1)").arg(declared),
                                  QStringLiteral("CREATE TABLE twin (id INTEGER, v %1)").arg(declared)});
        const QString path = transfertest::writeFile(m_dir.filePath(QStringLiteral("lite.csv")), fileOf(texts));
        QCOMPARE(runImport(path), QStringList{importClosing(int(texts.size()), 0)});

        QProcess import;
        import.start(sqlite3, {db, QStringLiteral(".separator |"),
                               QStringLiteral(".import --skip 1 '%1' twin").arg(path)});
        QVERIFY(import.waitForFinished(30000));
        QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
        const QStringList amiss = differences(conn, QStringLiteral("id, quote(v)"));
        QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(u'\n')));
    }

    // A transfer from SQLite into PostgreSQL carries each source value whole
    // (a double in its shortest form, a text as it is): the destination
    // stores what its session's INSERT of that value stores, or leaves it
    // out and counts it.
    void transferIntoPostgres_data()
    {
        QTest::addColumn<QString>("declared"); // the SQLite source's column
        QTest::addColumn<QString>("type");     // PostgreSQL's
        QTest::addColumn<QStringList>("values"); // SQLite literals
        QTest::addColumn<QStringList>("texts");  // the values' own texts
        QTest::newRow("REAL into numeric") << "REAL" << "numeric"
                                           << QStringList{"1e-7", "123456789.12345679", "0.30000000000000004"}
                                           << QStringList{"1e-07", "123456789.12345679", "0.30000000000000004"};
        QTest::newRow("REAL into numeric(10,2)") << "REAL" << "numeric(10,2)"
                                                 << QStringList{"2.675", "1.005", "0.015"}
                                                 << QStringList{"2.675", "1.005", "0.015"};
        const QStringList numbers{"2.5", "3.5", "-0.5", "1,5", "1e3"};
        QStringList quoted;
        for (const QString &n : numbers)
            quoted << literal(n);
        QTest::newRow("TEXT into integer") << "TEXT" << "integer" << quoted << numbers;
        QTest::newRow("TEXT into double precision") << "TEXT" << "double precision"
                                                    << QStringList{"'1e400'", "'1,5'", "'0.1'"}
                                                    << QStringList{"1e400", "1,5", "0.1"};
        QTest::newRow("TEXT into boolean") << "TEXT" << "boolean"
                                           << QStringList{"'2'", "'yes'", "'on'", "'f'"}
                                           << QStringList{"2", "yes", "on", "f"};
        QTest::newRow("TEXT into date") << "TEXT" << "date"
                                        << QStringList{"'2.5'", "'13/01/2024'", "'01/02/2024'", "'infinity'"}
                                        << QStringList{"2.5", "13/01/2024", "01/02/2024", "infinity"};
        QTest::newRow("INTEGER into text") << "INTEGER" << "text" << QStringList{"42", "-9223372036854775808"}
                                           << QStringList{"42", "-9223372036854775808"};
    }
    void transferIntoPostgres()
    {
        QFETCH(QString, declared);
        QFETCH(QString, type);
        QFETCH(QStringList, values);
        QFETCH(QStringList, texts);
        QW_REQUIRE_POSTGRES();
        const QString source = freshSqlite(QStringLiteral("source.db"));
        {
            ado::Connection file;
            file.Open(qwtest::sqliteConnectionString(source));
            transfertest::exec(file, {QStringLiteral("CREATE TABLE src (id INTEGER, v %1)").arg(declared)});
            for (int i = 0; i < values.size(); ++i)
                file.Execute(QStringLiteral("INSERT INTO src VALUES (%1, %2)").arg(i + 1).arg(values[i]));
        }
        for (const QString &style : kDateStyles) {
            ado::Connection &conn = freshPostgres(style, type);
            const QStringList told = runTransfer(true, qwtest::sqliteConnectionString(source), {rt::vbNo, rt::vbOK});
            QStringList literals;
            for (const QString &text : texts)
                literals << literal(text);
            const int refused = insertEach(conn, QStringLiteral("twin"), literals);
            QString closing = QStringLiteral("Import Complate. %1 records have been imported.").arg(texts.size());
            QStringList expected;
            if (refused > 0) {
                expected << QStringLiteral("Tolerable errors occurred. You you like to view the log?");
                closing += QStringLiteral(" 0 rejected, %1 left out.").arg(valuesLeftOut(refused));
            }
            expected << closing;
            QCOMPARE(told, expected);
            const QStringList amiss = differences(conn, QStringLiteral("id, v::text"));
            QVERIFY2(amiss.isEmpty(), qPrintable(style + QLatin1Char('\n') + amiss.join(u'\n')));
        }
    }

    // A transfer from PostgreSQL into SQLite carries each source value
    // whole: SQLite stores what its INSERT of that value stores (a decimal
    // as its text, a double, a whole number, a truth value as 1 or 0, a
    // text as it is), its column's affinity deciding.
    void transferIntoSqlite_data()
    {
        QTest::addColumn<QString>("type");     // PostgreSQL's source column
        QTest::addColumn<QString>("declared"); // the SQLite destination's
        QTest::addColumn<QStringList>("values"); // PostgreSQL literals
        QTest::addColumn<QStringList>("stored"); // SQLite's INSERT of each value
        QTest::newRow("numeric into REAL") << "numeric" << "REAL"
                                           << QStringList{"2.675", "123456789.12345678901", "1e-7"}
                                           << QStringList{"'2.675'", "'123456789.12345678901'", "'0.0000001'"};
        QTest::newRow("numeric into TEXT") << "numeric" << "TEXT" << QStringList{"2.50", "1e-7"}
                                           << QStringList{"'2.50'", "'0.0000001'"};
        QTest::newRow("double into INTEGER") << "double precision" << "INTEGER"
                                             << QStringList{"0.30000000000000004", "3", "1e300"}
                                             << QStringList{"0.30000000000000004", "3.0", "1e300"};
        QTest::newRow("text into INTEGER") << "text" << "INTEGER" << QStringList{"'2.5'", "'007'", "'1,5'", "'x'"}
                                           << QStringList{"'2.5'", "'007'", "'1,5'", "'x'"};
        QTest::newRow("boolean into INTEGER") << "boolean" << "INTEGER" << QStringList{"true", "false"}
                                              << QStringList{"1", "0"};
        QTest::newRow("bigint into no type") << "bigint" << "" << QStringList{"9223372036854775807", "-1"}
                                             << QStringList{"9223372036854775807", "-1"};
    }
    void transferIntoSqlite()
    {
        QFETCH(QString, type);
        QFETCH(QString, declared);
        QFETCH(QStringList, values);
        QFETCH(QStringList, stored);
        QW_REQUIRE_POSTGRES();
        for (const QString &style : kDateStyles) {
            ado::Connection &conn = freshPostgres(style, type);
            transfertest::exec(conn, {QStringLiteral("DROP TABLE t")});
            conn.Execute(QStringLiteral("CREATE TABLE src (id int, v %1)").arg(type));
            for (int i = 0; i < values.size(); ++i)
                conn.Execute(QStringLiteral("INSERT INTO src VALUES (%1, %2)").arg(i + 1).arg(values[i]));
            const QString destination = freshSqlite(QStringLiteral("destination.db"));
            ado::Connection file;
            file.Open(qwtest::sqliteConnectionString(destination));
            transfertest::exec(file, {QStringLiteral("CREATE TABLE t (id INTEGER, v %1)").arg(declared),
                                      QStringLiteral("CREATE TABLE twin (id INTEGER, v %1)").arg(declared)});
            QCOMPARE(runTransfer(false, qwtest::sqliteConnectionString(destination), {rt::vbOK}),
                     QStringList{QStringLiteral("Export Complate.%1 records have been exported.").arg(values.size())});
            QCOMPARE(insertEach(file, QStringLiteral("twin"), stored), 0);
            const QStringList amiss = differences(file, QStringLiteral("id, quote(v)"));
            QVERIFY2(amiss.isEmpty(), qPrintable(style + QLatin1Char('\n') + amiss.join(u'\n')));
        }
    }
};

QW_SERVER_TEST_MAIN(TestValuesAsRead)
#include "tst_values_as_read.moc"
