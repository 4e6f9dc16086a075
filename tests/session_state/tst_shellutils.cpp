#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"
#include "tests/support/RecordingSession.h"

#include <QWidget>

class TestShellUtils : public QObject {
    Q_OBJECT
private slots:
    // Oracle as the driver names its database, whatever the string holds.
    void isOracle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dbmsName");
        QTest::addColumn<bool>("oracle");
        QTest::newRow("driver says Oracle") << "x.db" << "Oracle" << true;
        QTest::newRow("ORA in the file name") << "ORAnge.db" << "" << false;
        QTest::newRow("storage.db") << "storage.db" << "" << false;
    }
    void isOracle()
    {
        QFETCH(QString, file);
        QFETCH(QString, dbmsName);
        QFETCH(bool, oracle);
        QTemporaryDir dir;
        qwtest::RecordingScope scope;
        if (!dbmsName.isEmpty())
            scope.script().setProperty(QStringLiteral("DBMS Name"), dbmsName);
        modMain::gConn.reset();
        QVERIFY(!modMain::IsOracle());
        modMain::gConn = std::make_shared<ado::Connection>();
        QVERIFY(!modMain::IsOracle()); // not open
        modMain::gConn->Open(qwtest::sqliteConnectionString(dir.filePath(file)));
        QCOMPARE(modMain::IsOracle(), oracle);
        modMain::gConn.reset();
    }

    void formatElapsed_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("00:00:00");
        QTest::newRow("59.4") << 59.4 << QStringLiteral("00:00:59");
        QTest::newRow("59.5 rounds to a minute") << 59.5 << QStringLiteral("00:01:00");
        QTest::newRow("half to even down") << 0.5 << QStringLiteral("00:00:00");
        QTest::newRow("1h 2m 5s") << 3725.0 << QStringLiteral("01:02:05");
        QTest::newRow("one hour") << 3600.0 << QStringLiteral("01:00:00");
        QTest::newRow("hundred hours") << 360000.0 << QStringLiteral("100:00:00");
    }
    void formatElapsed()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(modMain::FormatElapsed(seconds), text);
    }

    void skipWhiteSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("start");
        QTest::addColumn<long>("result");
        QTest::newRow("blanks then the last letter") << QStringLiteral("  a") << 1L << -1L;
        QTest::newRow("blanks then two letters") << QStringLiteral("  ab") << 1L << 3L;
        QTest::newRow("letter first") << QStringLiteral("ab") << 1L << 1L;
        QTest::newRow("only blanks") << QStringLiteral("   ") << 1L << -1L;
        QTest::newRow("line breaks and tabs") << QStringLiteral("\r\n\t--x") << 1L << 4L;
        QTest::newRow("from the middle") << QStringLiteral("ab  cd") << 3L << 5L;
        QTest::newRow("empty") << QString() << 1L << -1L;
    }
    void skipWhiteSpace()
    {
        QFETCH(QString, text);
        QFETCH(long, start);
        QFETCH(long, result);
        QCOMPARE(modMain::SkipWhiteSpace(text, start), result);
    }

    void skipWhiteSpaceRejectsStartBelowOne()
    {
        try {
            modMain::SkipWhiteSpace(QStringLiteral("abc"), 0);
            QFAIL("no error raised");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::InvalidProcedureCall);
        }
    }

    void counting_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("what");
        QTest::addColumn<long>("chars");
        QTest::addColumn<long>("occurrences");
        QTest::newRow("two bars") << QStringLiteral("a|b|c") << QStringLiteral("|") << 2L << 2L;
        QTest::newRow("two-character string") << QStringLiteral("aaa") << QStringLiteral("aa") << 0L << 1L;
        QTest::newRow("commas") << QStringLiteral("a,b,c") << QStringLiteral(",") << 2L << 2L;
        QTest::newRow("case differs") << QStringLiteral("abc") << QStringLiteral("ABC") << 0L << 0L;
        QTest::newRow("empty data") << QString() << QStringLiteral("x") << 0L << 0L;
        QTest::newRow("empty separator") << QStringLiteral("abc") << QString() << 0L << 0L;
        QTest::newRow("line breaks") << QStringLiteral("a\r\nb\r\nc") << QStringLiteral("\r\n") << 0L << 2L;
    }
    void counting()
    {
        QFETCH(QString, data);
        QFETCH(QString, what);
        QFETCH(long, chars);
        QFETCH(long, occurrences);
        QCOMPARE(modMain::CountChar(data, what), chars);
        QCOMPARE(modMain::CountOccurrences(data, what), occurrences);
    }

    void makeTopMostKeepsGeometryAndVisibility()
    {
        QWidget w;
        w.setGeometry(100, 120, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect before = w.geometry();
        modMain::MakeTopMost(&w);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), before);
    }
};

QW_TEST_MAIN(TestShellUtils)
#include "tst_shellutils.moc"
