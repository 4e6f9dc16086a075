// A query on SQLite is read on the driver's own connection: its columns are
// those the driver gives, and each value is read by its own storage class as
// SQLite holds it, in columns of every declared type and in columns without
// one (a double whole, a whole number of 64 bits, a blob as its bytes); and
// the read belongs to the session's transaction.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/OdbcSession.h"
#include "platform/ado/TableSink.h"
#include "tests/support/QwTest.h"

#include <QTemporaryDir>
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

// Of each cell of a result of the expressions (by default the result's
// column names) on the rows of table in their order: where it is not the
// value SQLite holds, of the same storage class, as the session itself
// compares them through the driver; one line each.
QStringList differencesFromTheStore(OdbcSession &session, const QString &table, const TableSink &result,
                                    QStringList expressions = {})
{
    for (qsizetype c = expressions.size(); c < result.infos.size(); ++c)
        expressions << result.infos[c].name;
    QStringList differing;
    const TableSink rowids = resultOf(session, QStringLiteral("SELECT rowid FROM %1 WHERE ? = 1 ORDER BY rowid").arg(table), {1});
    for (qsizetype r = 0; r < result.table.size(); ++r) {
        for (qsizetype c = 0; c < result.infos.size(); ++c) {
            const QVariant &cell = result.table[r][c];
            QString storage = QStringLiteral("null");
            switch (cell.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Bool: storage = QStringLiteral("integer"); break;
            case QMetaType::Double: storage = QStringLiteral("real"); break;
            case QMetaType::QByteArray: storage = QStringLiteral("blob"); break;
            default:
                if (!cell.isNull())
                    storage = QStringLiteral("text");
                break;
            }
            const QString &column = expressions[c];
            // A decimal's number is read as its text, which the column
            // compares as the number it holds.
            if (result.infos[c].type == adNumeric && storage == QLatin1String("text"))
                storage = QStringLiteral("decimal or text");
            const QString check = QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ? AND ? IN (typeof(%2), "
                                                 "'decimal or text') AND (%2) IS ?")
                                      .arg(table, column);
            const QVariant held = cell.typeId() == qMetaTypeId<ClockValue>() ? QVariant(cell.toString()) : cell;
            const TableSink found = resultOf(session, check, {rowids.table[r][0], storage, held});
            if (found.table.value(0).value(0) != QVariant(qlonglong(1)))
                differing << QStringLiteral("row %1, column %2: %3 (%4)").arg(r + 1).arg(column, cell.toString(), storage);
        }
    }
    return differing;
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
    // Every class of value in every kind of column: the columns the driver
    // describes, and each value as SQLite holds it, by its storage class.
    void valuesAreReadByTheirStorageClass()
    {
        OdbcSession session;
        open(session, QStringLiteral("alike.db"));
        session.execute(QStringLiteral("CREATE TABLE m (i INTEGER, r REAL, f DOUBLE, b BIT, t TEXT, v VARCHAR(10), "
                                       "x BLOB, n NUMERIC(10,2), d DATE, ts TIMESTAMP, tm TIME, g GUID, u)"),
                        {}, nullptr);
        const QStringList values{"-5", "0", "7", "2.5", "-0.5", "'012abc'", "'-3x'", "'abc'", "'0x10'", "x'3132'",
                                 "x'00ff41'", "NULL", "'2024-02-29T13:14:15'", "CAST(x'fffe41' AS TEXT)",
                                 "9223372036854775807", "'inf'", "'2024-03-31 02:30:00.5'", "'K\u00f6ln'", "1e300", "'Yes'", "'true'",
                                 "0.5", "'1abc'", "-7", "''", "0.30000000000000004", "123456789012345678",
                                 "1.7976931348623157e308", "'0044-03-15 BC'", "'infinity'"};
        const int columnCount = 13;
        for (const QString &value : values)
            session.execute(QStringLiteral("INSERT INTO m VALUES (%1)").arg(QStringList(columnCount, value).join(QLatin1Char(','))),
                            {}, nullptr);
        const QString sql = QStringLiteral("SELECT * FROM m ORDER BY rowid");
        const TableSink direct = resultOf(session, sql);
        const TableSink driver = resultOf(session, QStringLiteral("SELECT * FROM m WHERE ? = 1 ORDER BY rowid"), {1});
        QCOMPARE(direct.infos.size(), columnCount);
        QCOMPARE(driver.infos.size(), columnCount);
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
        // A text that is no UTF-8 is held with its bytes and read with a
        // replacement character for each that is none: no text of the
        // program's can be given back to be compared with it.
        const qsizetype notUtf8 = values.indexOf(QStringLiteral("CAST(x'fffe41' AS TEXT)"));
        QCOMPARE(direct.table[notUtf8][4], QVariant(QStringLiteral("\ufffd\ufffdA")));
        QStringList differing = differencesFromTheStore(session, QStringLiteral("m"), direct);
        differing.removeIf([&](const QString &line) { return line.startsWith(QStringLiteral("row %1,").arg(notUtf8 + 1)); });
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QLatin1Char('\n'))));
        // Where the driver's reading and SQLite's differ.
        const auto cell = [&](const TableSink &sink, const QString &value, int column) {
            return sink.table[values.indexOf(value)][column];
        };
        QCOMPARE(cell(direct, "'abc'", 0), QVariant(QStringLiteral("abc")));
        QCOMPARE(cell(driver, "'abc'", 0), QVariant());
        QCOMPARE(cell(direct, "x'00ff41'", 4), QVariant(QByteArray("\x00\xff\x41", 3)));
        QCOMPARE(cell(driver, "x'00ff41'", 4), QVariant(QStringLiteral("X'00FF41'")));
        QCOMPARE(cell(direct, "123456789012345678", 0), QVariant(qlonglong(123456789012345678)));
        QCOMPARE(cell(direct, "123456789012345678", 7), QVariant(QStringLiteral("123456789012345678")));
        QCOMPARE(cell(direct, "0.30000000000000004", 7), QVariant(QStringLiteral("0.30000000000000004")));
        QCOMPARE(cell(driver, "0.30000000000000004", 7), QVariant(QStringLiteral("0.3")));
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

    // A result with an expression column, a column declared without a type,
    // or all columns of a table that has one, is read on SQLite's connection
    // too: each value by its class (where the driver reads 0.3, infinity, a
    // whole number to 15 digits and a blob as the text X'...'), and each
    // such column described by its first value, as the driver describes it.
    void columnsWithoutATypeAreReadWhole()
    {
        OdbcSession session;
        open(session, QStringLiteral("untyped.db"));
        session.execute(QStringLiteral("CREATE TABLE u (id INTEGER, a, f REAL)"), {}, nullptr);
        session.execute(QStringLiteral("INSERT INTO u VALUES (1, 0.30000000000000004, 0.30000000000000004), "
                                       "(2, 1.7976931348623157e308, 1.7976931348623157e308), (3, 123456789012345678, 0.5), "
                                       "(4, x'00ff10', 1e-300), (5, 'text', NULL), (6, NULL, 2)"),
                        {}, nullptr);
        const QStringList expressions{"id", "a", "f", "f * 2", "a"};
        for (const QString &sql : {QStringLiteral("SELECT * FROM u ORDER BY rowid"),
                                   QStringLiteral("SELECT id, a, f, f * 2 AS twice, a AS again FROM u ORDER BY rowid")}) {
            const TableSink direct = resultOf(session, sql);
            QCOMPARE(direct.table.size(), 6);
            const QStringList differing = differencesFromTheStore(session, QStringLiteral("u"), direct, expressions);
            QVERIFY2(differing.isEmpty(), qPrintable(sql + QLatin1Char('\n') + differing.join(QLatin1Char('\n'))));
            const TableSink driver = resultOf(session, QString(sql).replace(QStringLiteral(" ORDER"), QStringLiteral(" WHERE ? = 1 ORDER")), {1});
            for (qsizetype c = 0; c < direct.infos.size(); ++c)
                QCOMPARE(direct.infos[c].type, driver.infos[c].type);
            QCOMPARE(direct.table[0][1].typeId(), int(QMetaType::Double));
            QCOMPARE(direct.table[0][1].toDouble(), 0.30000000000000004);
            QCOMPARE(direct.table[1][2].toDouble(), 1.7976931348623157e308);
            QCOMPARE(direct.table[2][1], QVariant(qlonglong(123456789012345678)));
            QCOMPARE(direct.table[3][1], QVariant(QByteArray("\x00\xff\x10", 3)));
            QCOMPARE(direct.table[4][1], QVariant(QStringLiteral("text")));
            // What the driver gives of the same rows.
            QCOMPARE(driver.table[0][1].toDouble(), 0.3);
            QVERIFY(driver.table[3][1].typeId() != QMetaType::QByteArray);
        }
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
        // An expression is typed by its first value.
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
