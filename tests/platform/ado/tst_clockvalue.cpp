// Dates, times and timestamps as the database writes them: which texts are
// read as one and what fields they name, and the form written for fields.
// Nothing here may depend on the local time zone: the program runs these
// under several (see the test's registration).

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SessionZone.h"
#include "tests/support/QwTest.h"

#include <QDataStream>

using ado::ClockFields;
using ado::ClockValue;

class TestClockValue : public QObject {
    Q_OBJECT

private slots:
    void clockTextsAreReadAsTheyStand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint64>("microseconds"); // -1: no time
        QTest::addColumn<int>("offset");          // seconds; -1 stands for none
        const qint64 none = -1;
        const auto at = [](int h, int m, int s, qint64 us = 0) { return ((h * 60LL + m) * 60 + s) * 1000000 + us; };
        QTest::newRow("date") << "2024-02-29" << QDate(2024, 2, 29) << none << -1;
        QTest::newRow("midnight") << "2024-01-01 00:00:00" << QDate(2024, 1, 1) << at(0, 0, 0) << -1;
        // The hour a clock skips in spring and the one it shows twice in
        // autumn, in Berlin and in New York: readings like any other.
        QTest::newRow("spring gap") << "2024-03-31 02:30:00" << QDate(2024, 3, 31) << at(2, 30, 0) << -1;
        QTest::newRow("autumn fold") << "2024-11-03 01:30:00" << QDate(2024, 11, 3) << at(1, 30, 0) << -1;
        QTest::newRow("T and microseconds") << "2024-02-29T13:14:15.123456" << QDate(2024, 2, 29)
                                            << at(13, 14, 15, 123456) << -1;
        QTest::newRow("a fraction's seventh digit is cut") << "1999-12-31 23:59:59.9999999" << QDate(1999, 12, 31)
                                                           << at(23, 59, 59, 999999) << -1;
        QTest::newRow("year 1") << "0001-01-01 00:00:00" << QDate(1, 1, 1) << at(0, 0, 0) << -1;
        QTest::newRow("year 9999") << "9999-12-31 23:59:59.999999" << QDate(9999, 12, 31) << at(23, 59, 59, 999999) << -1;
        QTest::newRow("a year after 9999") << "10000-01-01" << QDate(10000, 1, 1) << none << -1;
        QTest::newRow("before Christ") << "0044-03-15 BC" << QDate(-44, 3, 15) << none << -1;
        QTest::newRow("zulu") << "2024-01-01T00:00:00Z" << QDate(2024, 1, 1) << at(0, 0, 0) << 0;
        QTest::newRow("negative offset") << "2024-06-01 12:00:00-04" << QDate(2024, 6, 1) << at(12, 0, 0) << -4 * 3600;
        QTest::newRow("offset with minutes") << "2024-06-01 12:00:00-03:30" << QDate(2024, 6, 1) << at(12, 0, 0)
                                             << -(3 * 3600 + 1800);
        QTest::newRow("offset without colon") << "2024-06-01 12:00:00+0530" << QDate(2024, 6, 1) << at(12, 0, 0)
                                              << 5 * 3600 + 1800;
        QTest::newRow("time") << "23:59:59.999999" << QDate() << at(23, 59, 59, 999999) << -1;
        QTest::newRow("time to the minute") << "7:05" << QDate() << at(7, 5, 0) << -1;
        QTest::newRow("end of day") << "24:00:00" << QDate() << at(24, 0, 0) << -1;
        QTest::newRow("time with zone") << "13:00:00+02" << QDate() << at(13, 0, 0) << 7200;
        QTest::newRow("infinity") << "infinity" << QDate() << none << -1;
        QTest::newRow("minus infinity") << "-infinity" << QDate() << none << -1;
    }
    void clockTextsAreReadAsTheyStand()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(qint64, microseconds);
        QFETCH(int, offset);
        ClockFields f;
        QVERIFY(ado::readClockText(QStringView(text), &f));
        const std::optional<ClockValue> value = ClockValue::fromText(QStringView(text));
        QVERIFY(value);
        QCOMPARE(value->toString(), text);
        QCOMPARE(f.unbounded, text.endsWith(QLatin1String("infinity")));
        QCOMPARE(f.hasDate, date.isValid());
        if (date.isValid())
            QCOMPARE(f.date, date);
        QCOMPARE(f.hasTime, microseconds >= 0);
        if (microseconds >= 0)
            QCOMPARE(f.microseconds, microseconds);
        QCOMPARE(f.hasOffset, offset != -1);
        if (offset != -1)
            QCOMPARE(f.offsetSeconds, offset);
    }

    void otherTextsAreNoClockText_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"", " 2024-01-01", "2024-01-01 ", "2024-02-30", "2023-02-29", "0000-01-01",
                                 "2024-13-01", "24-01-01", "2024/01/01", "3/15/2024", "Mar 15, 2024", "25:00",
                                 "24:00:01", "12:60", "12:00:60", "12:5", "2024-01-01 12", "2024-01-01T", "12:00:00.",
                                 "12:00:00.1234567890", "12:00:00+16", "2024-01-01 12:00:00 +01", "infinityx",
                                 "2024-01-01 AD", "1700000000", "2460000.5", "garbage"})
            QTest::newRow(*text ? text : "empty") << QString::fromLatin1(text);
        QTest::newRow("too long") << QStringLiteral("2024-01-01 00:00:00.") + QString(60, u'0');
        QTest::newRow("not ascii") << QStringLiteral("２０２４-01-01");
    }
    void otherTextsAreNoClockText()
    {
        QFETCH(QString, text);
        QVERIFY(!ado::readClockText(QStringView(text)));
        QVERIFY(!ado::readClockText(QByteArrayView(text.toUtf8())));
        QVERIFY(!ClockValue::fromText(QStringView(text)));
    }

    // Fields are written in the database's own form with the digits they
    // need: no ".000", no blank for a 'T' a text had.
    void fieldsAreWrittenInTheDatabasesForm_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint64>("microseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << QDate(2024, 2, 29) << qint64(-1) << "2024-02-29";
        QTest::newRow("midnight") << QDate(2024, 1, 1) << qint64(0) << "2024-01-01 00:00:00";
        QTest::newRow("half a second") << QDate(2024, 1, 1) << qint64(500000) << "2024-01-01 00:00:00.5";
        QTest::newRow("microseconds") << QDate(1, 1, 1) << qint64(86399999999) << "0001-01-01 23:59:59.999999";
        QTest::newRow("time") << QDate() << qint64(45296000001) << "12:34:56.000001";
        QTest::newRow("before Christ") << QDate(-44, 3, 15) << qint64(-1) << "0044-03-15 BC";
    }
    void fieldsAreWrittenInTheDatabasesForm()
    {
        QFETCH(QDate, date);
        QFETCH(qint64, microseconds);
        QFETCH(QString, text);
        const ClockValue value = ClockValue::fromParts(date, microseconds);
        QCOMPARE(value.toString(), text);
        // What is written is read back as the same fields.
        const ClockFields f = value.fields();
        QCOMPARE(f.date, date);
        QCOMPARE(f.hasTime, microseconds >= 0);
        if (microseconds >= 0)
            QCOMPARE(f.microseconds, microseconds);
    }

    // A QDateTime is its clock fields, whatever zone it names: a local
    // reading in a gap and a UTC one give the same text under any zone.
    void qtValuesAreTheirClockFields()
    {
        const QDate day(2024, 3, 31);
        const QTime clock(2, 30, 0, 250);
        QCOMPARE(ClockValue::fromQtValue(QDateTime(day, clock, Qt::UTC))->toString(),
                 QStringLiteral("2024-03-31 02:30:00.25"));
        QCOMPARE(ClockValue::fromQtValue(QDateTime(day, clock, Qt::OffsetFromUTC, -4 * 3600))->toString(),
                 QStringLiteral("2024-03-31 02:30:00.25"));
        QCOMPARE(ClockValue::fromQtValue(QTime(0, 0))->toString(), QStringLiteral("00:00:00"));
        QVERIFY(!ClockValue::fromQtValue(QDate()));
        QVERIFY(!ClockValue::fromQtValue(QStringLiteral("2024-01-01")));
    }

    // PostgreSQL's driver drops a timestamp with time zone's offset; the
    // session's zone gives it back where the reading has one instant.
    void sessionZoneGivesBackTheOffset_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("zoned"); // empty: left without an offset
        QTest::newRow("UTC") << "UTC" << "2024-03-31 02:30:00" << "2024-03-31 02:30:00+00";
        QTest::newRow("Berlin in winter") << "Europe/Berlin" << "2024-01-15 12:00:00.5" << "2024-01-15 12:00:00.5+01";
        QTest::newRow("Berlin in summer") << "Europe/Berlin" << "2024-07-01 12:00:00" << "2024-07-01 12:00:00+02";
        QTest::newRow("Berlin before the fold") << "Europe/Berlin" << "2024-10-27 01:59:59" << "2024-10-27 01:59:59+02";
        QTest::newRow("Berlin's fold") << "Europe/Berlin" << "2024-10-27 02:30:00" << "";
        QTest::newRow("Berlin after the fold") << "Europe/Berlin" << "2024-10-27 03:00:00" << "2024-10-27 03:00:00+01";
        QTest::newRow("Berlin's gap") << "Europe/Berlin" << "2024-03-31 02:30:00" << "";
        QTest::newRow("New York's fold") << "America/New_York" << "2024-11-03 01:30:00" << "";
        QTest::newRow("New York in summer") << "America/New_York" << "2024-06-01 12:00:00" << "2024-06-01 12:00:00-04";
        QTest::newRow("Newfoundland") << "America/St_Johns" << "2024-01-01 00:00:00" << "2024-01-01 00:00:00-03:30";
        QTest::newRow("Kolkata") << "Asia/Kolkata" << "2024-01-01 05:30:00" << "2024-01-01 05:30:00+05:30";
        QTest::newRow("a zone this program does not know") << "<+05>-05" << "2024-01-01 05:30:00" << "";
    }
    void sessionZoneGivesBackTheOffset()
    {
        QFETCH(QString, zone);
        QFETCH(QString, reading);
        QFETCH(QString, zoned);
        ado::SessionZone session(zone.toLatin1());
        // Asked twice: the second answer may come from what the first found.
        for (int round = 0; round < 2; ++round) {
            const ClockFields f = ClockValue::fromText(QStringView(reading))->fields();
            const std::optional<int> offset = session.offsetAt(f.date, f.microseconds);
            QCOMPARE(offset.has_value(), !zoned.isEmpty());
            if (offset)
                QCOMPARE(QString::fromLatin1(ado::SessionZone::withOffset(reading.toLatin1(), *offset)), zoned);
        }
    }

    void offsetsAreWrittenAsTheServerWritesThem()
    {
        QCOMPARE(ado::SessionZone::withOffset("1890-01-01 00:00:00", 3208), QByteArray("1890-01-01 00:00:00+00:53:28"));
        QCOMPARE(ado::SessionZone::withOffset("0044-03-15 12:00:00 BC", -3600), QByteArray("0044-03-15 12:00:00-01 BC"));
    }

    // A filter compares dates as clock readings: a literal in either form
    // against readings a local clock skips or repeats and fractions of a
    // second.
    void filtersCompareReadings_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("ids");
        QTest::newRow("from a gap's reading") << "at >= #2024-03-31 02:30:00#" << "2,3,4";
        QTest::newRow("before it, month first") << "at < #3/31/2024 2:30 AM#" << "1";
        QTest::newRow("the fold's reading") << "at = #2024-10-27 02:30:00#" << "4";
        QTest::newRow("the fold's reading written with T") << "at = #2024-10-27T02:30:00#" << "4";
        QTest::newRow("to the gap's minute") << "at <= #2024-03-31 02:30#" << "1,2";
        QTest::newRow("a day") << "at > #3/31/2024#" << "1,2,3,4";
    }
    void filtersCompareReadings()
    {
        QFETCH(QString, filter);
        QFETCH(QString, ids);
        ado::Recordset rs;
        rs.Fields().Append(QStringLiteral("id"), ado::adInteger);
        rs.Fields().Append(QStringLiteral("at"), ado::adDBTimeStamp);
        rs.Open();
        const QStringList readings{"2024-03-31 01:59:59.999999", "2024-03-31T02:30:00", "2024-03-31 02:30:00.5",
                                   "2024-10-27 02:30:00"};
        for (int i = 0; i < readings.size(); ++i) {
            rs.AddNew();
            rs.Fields().Item(0).setValue(i + 1);
            rs.Fields().Item(1).setValue(readings[i]);
            rs.Update();
        }
        rs.setFilter(filter);
        QStringList got;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            got << rs.Fields().Item(0).Value().toString();
        QCOMPARE(got.join(QLatin1Char(',')), ids);
    }

    // As a value of a field: read as its text, compared by its text, and
    // carried whole across a stream; a stream holding no clock text fails.
    void valuesAreTextsAcrossStreams()
    {
        const QVariant value = QVariant::fromValue(*ClockValue::fromText(QByteArrayView("2024-02-29T13:14:15")));
        QCOMPARE(value.toString(), QStringLiteral("2024-02-29T13:14:15"));
        QVERIFY(value != QVariant::fromValue(*ClockValue::fromText(QByteArrayView("2024-02-29 13:14:15"))));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << value;
        }
        QDataStream in(bytes);
        QVariant read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(read, value);

        QByteArray forged;
        {
            QDataStream out(&forged, QIODevice::WriteOnly);
            out << QByteArray("not a date");
        }
        QDataStream forgedIn(forged);
        ClockValue refused;
        forgedIn >> refused;
        QCOMPARE(forgedIn.status(), QDataStream::ReadCorruptData);
        QVERIFY(refused.text().isEmpty());
    }
};

QW_TEST_MAIN(TestClockValue)
#include "tst_clockvalue.moc"
