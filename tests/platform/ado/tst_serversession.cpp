// The data layer with its sessions in the real recordset server, under a
// desktop language that writes numbers with a decimal comma.

#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "tests/platform/ado/AdoTestDb.h"
#include "tests/support/QwTest.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>

#include <langinfo.h>
#include <locale.h>

using namespace ado;
using adotest::TestDb;

namespace {

// The locale the server runs under; built for the test, since a fresh
// system has no locale but C.
constexpr const char *GermanLocale = "de_DE.UTF-8";
// Building a locale takes a second or two; a slow machine gets ample room.
constexpr int LocaledefTimeoutMs = 60000;

// True when the locale loads and writes decimals with a comma.
bool germanLocaleWorks()
{
    const locale_t german = newlocale(LC_NUMERIC_MASK, GermanLocale, locale_t(nullptr));
    if (german == locale_t(nullptr))
        return false;
    const bool comma = QByteArray(nl_langinfo_l(RADIXCHAR, german)) == ",";
    freelocale(german);
    return comma;
}

} // namespace

class TestServerSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_locales.isValid());
        // Built from the system's locale sources, into a folder of our own.
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                      QStringLiteral("UTF-8"),
                                                      m_locales.filePath(QLatin1String(GermanLocale))});
        // Its exit code also counts warnings; whether the locale loads is
        // what matters.
        localedef.waitForFinished(LocaledefTimeoutMs);
        qputenv("LOCPATH", QFile::encodeName(m_locales.path()));
        if (!germanLocaleWorks()) {
            const QByteArray why = "the German locale could not be built (localedef and the locales package are needed): "
                + localedef.readAllStandardError();
            if (qwtest::mustHaveServers())
                QFAIL(why.constData());
            QSKIP(why.constData());
        }
        // The server inherits the desktop's language from the program.
        qputenv("LC_ALL", GermanLocale);
        qputenv("LANG", GermanLocale);
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));
        ipc::UseRecordsetServer();
    }

    void numbersKeepTheirDecimalPoint_data() { qwtest::addBackendRows(); }
    void numbersKeepTheirDecimalPoint()
    {
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("numbers"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, n NUMERIC(10,3), d %2)")
                    .arg(table, db.isPostgres() ? QStringLiteral("double precision") : QStringLiteral("DOUBLE")));
        // Written as SQL text, and as parameters of both kinds.
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 2.250, 0.125)").arg(table));
        db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(table), {2, QStringLiteral("-7.5"), 2.5});

        Recordset rs;
        rs.Open(QStringLiteral("SELECT id, n, d FROM %1 ORDER BY id").arg(table), db.conn(), adOpenKeyset,
                adLockOptimistic);
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.Fields().Item(QStringLiteral("n")).Value().toDouble(), 2.25);
        QCOMPARE(rs.Fields().Item(QStringLiteral("d")).Value().toDouble(), 0.125);
        rs.MoveNext();
        QCOMPARE(rs.Fields().Item(QStringLiteral("n")).Value().toDouble(), -7.5);
        QCOMPARE(rs.Fields().Item(QStringLiteral("d")).Value().toDouble(), 2.5);

        // An edit is written back with its decimal point.
        rs.Fields().Item(QStringLiteral("n")).setValue(1.125);
        rs.Fields().Item(QStringLiteral("d")).setValue(0.75);
        rs.Update();
        RecordsetPtr check = db.conn().Execute(QStringLiteral("SELECT n, d FROM %1 WHERE id = 2").arg(table));
        QCOMPARE(check->Fields().Item(0).Value().toDouble(), 1.125);
        QCOMPARE(check->Fields().Item(1).Value().toDouble(), 0.75);
    }

    // Through the server the rows cross the wire block by block.
    void rowsOfManyBatchesKeepEveryValue_data() { qwtest::addBackendRows(); }
    void rowsOfManyBatchesKeepEveryValue()
    {
        ADOTEST_OPEN(db);
        adotest::checkManyBatchesKeepEveryValue(db);
    }

    // Many probes answered in one message: each as the probe alone.
    void describeEachMatchesExecute_data() { qwtest::addBackendRows(); }
    void describeEachMatchesExecute()
    {
        ADOTEST_OPEN(db);
        adotest::checkDescribeEachMatchesExecute(db);
    }

    // Text beyond the basic plane, in values and in names, reaches the
    // database whole by every road (a statement's text, a bound value, an
    // edit written back), and comes back whole: checked against the
    // database's own command-line client both ways.
    void textBeyondTheBasicPlaneRoundTrips_data() { qwtest::addBackendRows(); }
    void textBeyondTheBasicPlaneRoundTrips()
    {
        ADOTEST_OPEN(db);
        const QString text = QStringLiteral("z\u00e9\u4e2d\U0001F600");
        const QString t = db.table(QStringLiteral("t\U0001F600"));
        const QString column = QStringLiteral("\"v\U0001F600\"");
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, %2 VARCHAR(20))").arg(t, column));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, '%2')").arg(t, text));
        db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(t), {2, text + QLatin1Char('p')});
        const QString all = QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(column, t);
        QCOMPARE(outside(db, all), QStringLiteral("1|%1\n2|%1p").arg(text));

        outside(db, QStringLiteral("INSERT INTO %1 VALUES (3, '%2o')").arg(t, text));
        Recordset rec;
        rec.Open(QStringLiteral("SELECT id, %1 FROM %2 WHERE id = 3").arg(column, t), db.conn(), adOpenStatic,
                 adLockBatchOptimistic);
        QCOMPARE(rec.Fields().Item(1).Name(), QStringLiteral("v\U0001F600"));
        QCOMPARE(rec.Fields().Item(1).Value().toString(), text + QLatin1Char('o'));
        rec.Fields().Item(1).setValue(text + QLatin1Char('e'));
        rec.Update();
        rec.UpdateBatch();
        QCOMPARE(outside(db, all), QStringLiteral("1|%1\n2|%1p\n3|%1e").arg(text));
    }

    // A SQLite file whose path holds characters beyond ASCII is the file
    // opened, not one made under a garbled name beside it.
    void aFileNamedBeyondAsciiIsTheFileOpened()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("d\u00e9\U0001F600.db"));
        {
            Connection conn;
            conn.Open(qwtest::sqliteConnectionString(file));
            conn.Execute(QStringLiteral("CREATE TABLE t (v TEXT)"));
            conn.Execute(QStringLiteral("INSERT INTO t VALUES ('kept')"));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("d\u00e9\U0001F600.db")}));
        QProcess client;
        client.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT v FROM t")});
        QVERIFY(client.waitForFinished(30000));
        QCOMPARE(client.readAllStandardOutput().trimmed(), QByteArray("kept"));
    }

    void aFailedCommitEndsTheTransaction_data() { qwtest::addBackendRows(); }
    void aFailedCommitEndsTheTransaction()
    {
        ADOTEST_OPEN(db);
        adotest::checkAFailedCommitEndsTheTransaction(db);
    }

private:
    // The output of a statement run by the database's own client, in its
    // unaligned form: a row a line, its values joined by "|".
    static QString outside(adotest::TestDb &db, const QString &sql)
    {
        QProcess client;
        if (db.isPostgres()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QW_PG_PASSWORD"));
            client.setProcessEnvironment(env);
            client.start(QStringLiteral("psql"),
                         {QStringLiteral("-X"), QStringLiteral("-qAt"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-h"), qEnvironmentVariable("QW_PG_HOST"), QStringLiteral("-p"),
                          qEnvironmentVariable("QW_PG_PORT"), QStringLiteral("-U"), qEnvironmentVariable("QW_PG_USER"),
                          QStringLiteral("-d"), qEnvironmentVariable("QW_PG_DATABASE"), QStringLiteral("-c"), sql});
        } else {
            const QString file = QRegularExpression(QStringLiteral("Database=([^;]*)"))
                                     .match(db.connectionString())
                                     .captured(1);
            client.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file, sql});
        }
        if (!client.waitForFinished(30000) || client.exitCode() != 0)
            qWarning() << "client failed:" << client.readAllStandardError();
        return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir m_locales;
};

QW_TEST_MAIN(TestServerSession)
#include "tst_serversession.moc"
