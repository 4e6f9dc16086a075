#include "platform/runtime/Dates.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Format.h"
#include "tests/support/QwTest.h"

class TestDates : public QObject {
    Q_OBJECT
private slots:
    void cdate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QTime midnight(0, 0);
        QTest::newRow("build stamp") << "02/24/05 5:10 PM" << QDateTime(QDate(2005, 2, 24), QTime(17, 10));
        QTest::newRow("four-digit year") << "2/24/2005" << QDateTime(QDate(2005, 2, 24), midnight);
        QTest::newRow("pivot low") << "1/2/29" << QDateTime(QDate(2029, 1, 2), midnight);
        QTest::newRow("pivot high") << "1/2/30" << QDateTime(QDate(1930, 1, 2), midnight);
        QTest::newRow("pivot 99") << "12/31/99" << QDateTime(QDate(1999, 12, 31), midnight);
        QTest::newRow("pivot 00") << "1/1/00" << QDateTime(QDate(2000, 1, 1), midnight);
        QTest::newRow("dashes") << "3-4-2006" << QDateTime(QDate(2006, 3, 4), midnight);
        QTest::newRow("year first") << "2006-03-04" << QDateTime(QDate(2006, 3, 4), midnight);
        QTest::newRow("day and month swapped") << "13/1/2005" << QDateTime(QDate(2005, 1, 13), midnight);
        QTest::newRow("month name") << "Feb 24, 2005" << QDateTime(QDate(2005, 2, 24), midnight);
        QTest::newRow("day month name") << "24 February 2005" << QDateTime(QDate(2005, 2, 24), midnight);
        QTest::newRow("seconds") << "2/24/2005 17:10:05" << QDateTime(QDate(2005, 2, 24), QTime(17, 10, 5));
        QTest::newRow("midnight AM") << "2/24/2005 12:00 AM" << QDateTime(QDate(2005, 2, 24), midnight);
        QTest::newRow("noon PM") << "2/24/2005 12:30 PM" << QDateTime(QDate(2005, 2, 24), QTime(12, 30));
        QTest::newRow("time alone") << "5:10 PM" << QDateTime(rt::ZeroDate(), QTime(17, 10));
        QTest::newRow("blanks around") << "  1/2/2003  " << QDateTime(QDate(2003, 1, 2), midnight);
        // Readings a local clock skips or shows twice are readings like any.
        QTest::newRow("spring gap in Berlin") << "3/31/2024 2:30 AM" << QDateTime(QDate(2024, 3, 31), QTime(2, 30));
        QTest::newRow("spring gap in New York") << "3/10/2024 2:30 AM" << QDateTime(QDate(2024, 3, 10), QTime(2, 30));
        QTest::newRow("autumn fold in New York") << "11/3/2024 1:30 AM" << QDateTime(QDate(2024, 11, 3), QTime(1, 30));
    }
    void cdate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QVERIFY(rt::IsDate(text));
        // A date read is a clock's reading: its fields, whatever the zone.
        const QDateTime read = rt::CDate(text);
        QVERIFY(read.isValid());
        QCOMPARE(read.date(), expected.date());
        QCOMPARE(read.time(), expected.time());
    }

    void notDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "no update";
        QTest::newRow("number") << "12";
        QTest::newRow("month 13 day 13") << "13/13/2005";
        QTest::newRow("february 30") << "2/30/2005";
        QTest::newRow("bad hour") << "2/24/2005 25:00";
        QTest::newRow("trailing words") << "2/24/2005 later";
        QTest::newRow("not a month name") << "Foo 24, 2005";
        QTest::newRow("html page") << "<html>404</html>";
    }
    void notDates()
    {
        QFETCH(QString, text);
        QVERIFY(!rt::IsDate(text));
        try {
            rt::CDate(text);
            QFAIL("read as a date");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::TypeMismatch);
        }
    }

    void monthDayWithoutYearIsThisYear()
    {
        QCOMPARE(rt::CDate(QStringLiteral("3/4")).date(), QDate(QDate::currentDate().year(), 3, 4));
    }

    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QDateTime stamp(QDate(2005, 2, 24), QTime(17, 10, 5));
        const QDateTime morning(QDate(2005, 3, 7), QTime(9, 4, 0));
        QTest::newRow("MM/DD/YY") << stamp << "MM/DD/YY" << "02/24/05";
        QTest::newRow("mm/dd/yy one-digit parts") << morning << "mm/dd/yy" << "03/07/05";
        QTest::newRow("m/d/yyyy") << morning << "m/d/yyyy" << "3/7/2005";
        QTest::newRow("minutes after hour") << morning << "hh:mm:ss" << "09:04:00";
        QTest::newRow("minutes before seconds") << stamp << "mm:ss" << "10:05";
        QTest::newRow("12-hour") << stamp << "h:nn AM/PM" << "5:10 PM";
        QTest::newRow("lower half") << morning << "h:nn am/pm" << "9:04 am";
        QTest::newRow("a/p") << stamp << "hA/P" << "5P";
        QTest::newRow("month names") << stamp << "dddd, mmmm d, yyyy" << "Thursday, February 24, 2005";
        QTest::newRow("short names") << stamp << "ddd dd-mmm-yy" << "Thu 24-Feb-05";
        QTest::newRow("weekday and week") << stamp << "w ww q" << "5 9 1";
        QTest::newRow("first week") << QDateTime(QDate(2005, 1, 1), QTime(0, 0)) << "ww" << "1";
        QTest::newRow("second week from Sunday") << QDateTime(QDate(2005, 1, 2), QTime(0, 0)) << "ww" << "2";
        QTest::newRow("quoted literal") << stamp << "yyyy\"y\"" << "2005y";
        QTest::newRow("general date") << stamp << "General Date" << "2/24/2005 5:10:05 PM";
        QTest::newRow("general date at midnight") << QDateTime(QDate(2005, 2, 24), QTime(0, 0)) << ""
                                                  << "2/24/2005";
        QTest::newRow("short date") << stamp << "Short Date" << "2/24/2005";
        QTest::newRow("long time") << stamp << "Long Time" << "5:10:05 PM";
        QTest::newRow("short time") << stamp << "Short Time" << "17:10";
    }
    void formatDate()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(rt::Format(value, format), expected);
    }

    void dateTextOfTimeAloneIsTheTime()
    {
        QCOMPARE(rt::DateText(rt::CDate(QStringLiteral("5:10 PM"))), QStringLiteral("5:10:00 PM"));
        QCOMPARE(rt::DateText(QDateTime(rt::ZeroDate(), QTime(0, 0))), QStringLiteral("12:00:00 AM"));
    }

    void dateTextReadsBack()
    {
        const QDateTime value(QDate(2031, 11, 5), QTime(23, 59, 1));
        const QDateTime read = rt::CDate(rt::DateText(value));
        QCOMPARE(read.date(), value.date());
        QCOMPARE(read.time(), value.time());
    }

    void timerIsSecondsSinceMidnight()
    {
        const double before = QTime(0, 0).msecsTo(QTime::currentTime()) / 1000.0;
        const double t = rt::Timer();
        const double after = QTime(0, 0).msecsTo(QTime::currentTime()) / 1000.0;
        if (after < before)
            QSKIP("midnight passed during the test");
        QVERIFY(t >= before && t <= after);
    }
};

QW_TEST_MAIN(TestDates)
#include "tst_dates.moc"
