// A query on SQLite is read on the driver's own connection: its columns and
// its values are those the driver gives, for values of every class in
// columns of every declared type, except that a double comes back whole;
// and the read belongs to the session's transaction.

#include "platform/ado/ClockValue.h"
#include "platform/ado/OdbcSession.h"
#include "platform/ado/TableSink.h"
#include "tests/support/QwTest.h"

#include <QTemporaryDir>
#include <cmath>
#include <cstring>

using namespace ado;

namespace {

// The result of sql: through the driver when a parameter is given (the
// direct read takes none), on SQLite's connection otherwise.
TableSink resultOf(OdbcSession &session, const QString &sql, const QVector<QVariant> &parameters = {})
{
    TableSink sink;
    session.execute(sql, parameters, &sink);
    return sink;
}

TableSink throughTheDriver(OdbcSession &session, const QString &sql)
{
    return resultOf(session, sql + QStringLiteral(" WHERE ? = 1"), {1});
}

bool sameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // The driver reads a double from 15 digits with a reader of its own.
    return a == b || std::abs(a - b) <= 1e-14 * std::max(std::abs(a), std::abs(b));
}

} // namespace

class TestSqliteReader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void open(OdbcSession &session, const QString &name)
    {
        session.open(qwtest::sqliteConnectionString(m_dir.filePath(name)));
    }

private slots:
    // Every class of value in every kind of column: what the driver gives,
    // as it converts a value of one class for a column of another.
    void valuesAreThoseTheDriverGives()
    {
        OdbcSession session;
        open(session, QStringLiteral("alike.db"));
        session.execute(QStringLiteral("CREATE TABLE m (i INTEGER, r REAL, f DOUBLE, b BIT, t TEXT, v VARCHAR(10), "
                                       "x BLOB, n NUMERIC(10,2), d DATE, ts TIMESTAMP, tm TIME, g GUID)"),
                        {}, nullptr);
        const QStringList values{"-5", "0", "7", "2.5", "-0.5", "'012abc'", "'-3x'", "'abc'", "'0x10'", "x'3132'",
                                 "x'00ff41'", "NULL", "'2024-02-29T13:14:15'", "CAST(x'fffe41' AS TEXT)",
                                 "9223372036854775807", "'inf'", "'2024-03-31 02:30:00.5'", "'K\u00f6ln'", "1e300", "'Yes'", "'true'",
                                 "0.5", "'1abc'", "-7", "''"};
        for (const QString &value : values)
            session.execute(QStringLiteral("INSERT INTO m VALUES (%1)").arg(QStringList(12, value).join(QLatin1Char(','))),
                            {}, nullptr);
        const QString sql = QStringLiteral("SELECT * FROM m");
        const TableSink direct = resultOf(session, sql);
        const TableSink driver = throughTheDriver(session, sql);
        QCOMPARE(direct.infos.size(), driver.infos.size());
        for (qsizetype c = 0; c < direct.infos.size(); ++c) {
            const ColumnInfo &a = direct.infos[c];
            const ColumnInfo &b = driver.infos[c];
            QCOMPARE(a.name, b.name);
            QVERIFY2(a.type == b.type, qPrintable(QStringLiteral("%1: %2 against %3").arg(a.name).arg(a.type).arg(b.type)));
            QCOMPARE(a.definedSize, b.definedSize);
            QCOMPARE(a.precision, b.precision);
            QCOMPARE(a.numericScale, b.numericScale);
            QCOMPARE(a.nullable, b.nullable);
            QCOMPARE(a.baseTable, b.baseTable);
            QCOMPARE(a.baseColumn, b.baseColumn);
        }
        QCOMPARE(direct.table.size(), values.size());
        QCOMPARE(driver.table.size(), values.size());
        QStringList differing;
        for (qsizetype r = 0; r < values.size(); ++r) {
            for (qsizetype c = 0; c < direct.infos.size(); ++c) {
                const QVariant &a = direct.table[r][c];
                const QVariant &b = driver.table[r][c];
                const bool same = a.metaType() == b.metaType() && a.isNull() == b.isNull()
                                  && (a.typeId() == QMetaType::Double ? sameDouble(a.toDouble(), b.toDouble()) : a == b);
                if (!same)
                    differing << QStringLiteral("value %1 in column %2: %3 (%4) against the driver's %5 (%6)")
                                     .arg(values[r], direct.infos[c].name, a.toString(), QLatin1String(a.typeName()),
                                          b.toString(), QLatin1String(b.typeName()));
            }
        }
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QLatin1Char('\n'))));
    }

    // A double comes back with every digit, where the driver gives 15.
    void doublesComeBackWhole()
    {
        OdbcSession session;
        open(session, QStringLiteral("doubles.db"));
        session.execute(QStringLiteral("CREATE TABLE f (id INTEGER, v DOUBLE PRECISION)"), {}, nullptr);
        const QList<double> values{0.1 + 0.2, 1e-300, 1.7976931348623157e308, 5e-324, 123456789.125};
        for (int i = 0; i < values.size(); ++i)
            session.execute(QStringLiteral("INSERT INTO f VALUES (?, ?)"), {i, values[i]}, nullptr);
        const TableSink direct = resultOf(session, QStringLiteral("SELECT v FROM f ORDER BY id"));
        QCOMPARE(direct.table.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(direct.table[i][0].typeId(), int(QMetaType::Double));
            const double read = direct.table[i][0].toDouble();
            QVERIFY2(std::memcmp(&read, &values[i], sizeof read) == 0, qPrintable(QString::number(read, 'g', 17)));
        }
        // What the driver gives of the same rows.
        const TableSink driver = throughTheDriver(session, QStringLiteral("SELECT v FROM f"));
        QCOMPARE(driver.table[0][0].toDouble(), 0.3);
        QVERIFY(std::isinf(driver.table[2][0].toDouble()));
    }

    // The read belongs to the session's transaction: it sees the rows the
    // session wrote and has not committed, and none once they are rolled
    // back; a transaction the driver has not begun yet is the driver's to
    // begin.
    void readsInTheSessionsTransaction()
    {
        OdbcSession session;
        open(session, QStringLiteral("transaction.db"));
        session.execute(QStringLiteral("CREATE TABLE w (id INTEGER)"), {}, nullptr);
        const auto count = [&] { return resultOf(session, QStringLiteral("SELECT count(*) FROM w")).table.value(0).value(0); };
        session.beginTrans();
        QCOMPARE(count(), QVariant(qlonglong(0)));
        session.execute(QStringLiteral("INSERT INTO w VALUES (1)"), {}, nullptr);
        QCOMPARE(count(), QVariant(qlonglong(1)));
        session.rollbackTrans();
        QCOMPARE(count(), QVariant(qlonglong(0)));
    }

    // A statement the reader does not take goes to the driver, which
    // reports its own errors.
    void otherStatementsGoToTheDriver()
    {
        OdbcSession session;
        open(session, QStringLiteral("others.db"));
        QVERIFY_THROWS_EXCEPTION(rt::Error, resultOf(session, QStringLiteral("SELECT * FROM missing")));
        // The driver types an expression by its first value.
        session.execute(QStringLiteral("CREATE TABLE e (a TEXT)"), {}, nullptr);
        session.execute(QStringLiteral("INSERT INTO e VALUES ('x')"), {}, nullptr);
        QCOMPARE(resultOf(session, QStringLiteral("SELECT count(*), max(a) FROM e")).table.value(0),
                 (QVector<QVariant>{qlonglong(1), QStringLiteral("x")}));
        const TableSink written = resultOf(session, QStringLiteral("CREATE TABLE made AS SELECT 1 AS one"));
        QVERIFY(written.infos.isEmpty());
        QCOMPARE(resultOf(session, QStringLiteral("SELECT one FROM made")).table.value(0).value(0), QVariant(qlonglong(1)));
    }
};

QW_TEST_MAIN(TestSqliteReader)
#include "tst_sqlitereader.moc"
