#include "platform/runtime/Error.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numbers.h"
#include "tests/support/QwTest.h"

#include <QRandomGenerator>
#include <cmath>

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "42" << 42.0;
        QTest::newRow("leading number") << "12abc" << 12.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks inside") << " 1 2\t3" << 123.0;
        QTest::newRow("negative decimal") << "  -3.5x" << -3.5;
        QTest::newRow("plus sign") << "+5" << 5.0;
        QTest::newRow("double sign") << "--5" << 0.0;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("comma stops") << "1,234" << 1.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("D exponent") << "2D2" << 200.0;
        QTest::newRow("dangling exponent") << "7e" << 7.0;
        QTest::newRow("negative exponent") << "25E-1" << 2.5;
        QTest::newRow("hex") << "&H1F" << 31.0;
        QTest::newRow("hex wraps 16 bit") << "&HFFFF" << -1.0;
        QTest::newRow("hex 32 bit") << "&H10000" << 65536.0;
        QTest::newRow("octal") << "&O17" << 15.0;
        QTest::newRow("date text") << "2/24/05" << 2.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(rt::Val(text), expected);
    }

    void isNumeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("whole") << "12" << true;
        QTest::newRow("blanks around") << "  12.5  " << true;
        QTest::newRow("negative") << "-7" << true;
        QTest::newRow("trailing sign") << "7-" << true;
        QTest::newRow("thousands") << "1,234.50" << true;
        QTest::newRow("loose thousands") << "1,2" << true;
        QTest::newRow("currency") << "$12.00" << true;
        QTest::newRow("parentheses") << "(12)" << true;
        QTest::newRow("exponent") << "1.5E+3" << true;
        QTest::newRow("hex") << "&HFF" << true;
        QTest::newRow("bad hex") << "&HFG" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("point only") << "." << false;
        QTest::newRow("letters after") << "12abc" << false;
        QTest::newRow("leading comma") << ",12" << false;
        QTest::newRow("two signs") << "-(12)" << false;
        QTest::newRow("exponent without digits") << "1E" << false;
        QTest::newRow("two points") << "1.2.3" << false;
    }
    void isNumeric()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(rt::IsNumeric(text), expected);
    }

    void cdbl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "12.5" << 12.5;
        QTest::newRow("thousands and currency") << "$1,234.50" << 1234.5;
        QTest::newRow("parentheses") << "(12)" << -12.0;
        QTest::newRow("trailing minus") << "7-" << -7.0;
        QTest::newRow("exponent") << " 1.5E+3 " << 1500.0;
        QTest::newRow("hex") << "&HFF" << 255.0;
    }
    void cdbl()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(rt::CDbl(text), expected);
    }

    void cdblRefusesText()
    {
        try {
            rt::CDbl(QStringLiteral("12abc"));
            QFAIL("read as a number");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::TypeMismatch);
        }
    }

    void round_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("half to even down") << 2.5 << 0 << 2.0;
        QTest::newRow("half to even up") << 3.5 << 0 << 4.0;
        QTest::newRow("negative half") << -2.5 << 0 << -2.0;
        QTest::newRow("below half") << 2.4999 << 0 << 2.0;
        QTest::newRow("above half") << 2.5001 << 0 << 3.0;
        QTest::newRow("seconds 59.4") << 59.4 << 0 << 59.0;
        QTest::newRow("seconds 59.5") << 59.5 << 0 << 60.0;
        QTest::newRow("two decimals even") << 0.125 << 2 << 0.12;
        QTest::newRow("two decimals odd") << 0.135 << 2 << 0.14;
        QTest::newRow("decimal half stored low") << 2.675 << 2 << 2.68;
        QTest::newRow("plain two decimals") << 3.14159 << 2 << 3.14;
        QTest::newRow("zero") << 0.0 << 3 << 0.0;
        QTest::newRow("just below a decimal half") << 2.4449999 << 2 << 2.44;
        QTest::newRow("carry into whole") << 9.995 << 2 << 10.0;
        QTest::newRow("negative two decimals") << -1.235 << 2 << -1.24;
        QTest::newRow("huge stays") << 1e20 << 0 << 1e20;
    }
    void round()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(rt::Round(value, decimals), expected);
    }

    void clngRoundsAndOverflows()
    {
        QCOMPARE(rt::CLng(4.5), 4L);
        QCOMPARE(rt::CLng(-1.5), -2L);
        QCOMPARE(rt::CLng(2147483647.0), 2147483647L);
        try {
            rt::CLng(2147483648.0);
            QFAIL("no overflow");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::Overflow);
        }
    }

    void cstr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("fraction") << 0.1 << "0.1";
        QTest::newRow("negative") << -2.25 << "-2.25";
        QTest::newRow("sum error hidden") << 0.1 + 0.2 << "0.3";
        QTest::newRow("large") << 1e20 << "1E+20";
        QTest::newRow("small") << 0.00001 << "1E-05";
        QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("quarter") << 12345.25 << "12345.25";
        QTest::newRow("rounded to fifteen") << 2.0 / 3 << "0.666666666666667";
        // Exactly half way at the 15th digit: away from zero.
        QTest::newRow("half rounds away") << -6783514733791.125 << "-6783514733791.13";
        QTest::newRow("half rounds away up") << 91834111321640.25 << "91834111321640.3";
        QTest::newRow("nines carry") << 99999999999999.96 << "100000000000000";
        QTest::newRow("just under 1E+15") << 999999999999999.4 << "999999999999999";
        QTest::newRow("smallest plain") << 0.0001 << "0.0001";
        QTest::newRow("small, 15 digits") << -0.000123456789012345678 << "-0.000123456789012346";
        QTest::newRow("tens kept") << 1200.0 << "1200";
        // Values rounded to 15 digits: the form follows the value as rounded.
        QTest::newRow("slow plain") << 12345678.9012345678 << "12345678.9012346";
        QTest::newRow("slow small plain") << 0.000123456789012345678 << "0.000123456789012346";
        QTest::newRow("slow exponent") << 123456789012345678.0 << "1.23456789012346E+17";
        QTest::newRow("slow small exponent") << 1.23456789012345678e-7 << "1.23456789012346E-07";
        QTest::newRow("three-digit exponent") << 1.5e300 << "1.5E+300";
        QTest::newRow("largest plain whole") << 999999999999999.0 << "999999999999999";
        QTest::newRow("rounds up to 1E+15") << 999999999999999.9 << "1E+15";
        QTest::newRow("negative rounds up to 1E+15") << -999999999999999.9 << "-1E+15";
        QTest::newRow("rounds up a digit") << 99999.99999999999 << "100000";
        QTest::newRow("negative rounds up a digit") << -99999.99999999999 << "-100000";
        QTest::newRow("rounds up to 1E-04") << 9.999999999999999e-5 << "0.0001";
        QTest::newRow("negative rounds up to 1E-04") << -9.999999999999999e-5 << "-0.0001";
        QTest::newRow("just below 1E-04") << 9.99999999999999e-5 << "9.99999999999999E-05";
    }
    void cstr()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(rt::CStr(value), expected);
    }

    // The same text as the runtime's 15 significant digits in Qt's own
    // formatting, over numbers of every magnitude the plain form covers,
    // quarters and eighths (which lie half way at the 15th digit) among them.
    void cstrMatchesFifteenSignificantDigits()
    {
        const auto reference = [](double value) {
            QString text = QString::number(value, 'g', 15);
            if (text.contains(QLatin1Char('e')))
                text = QString::number(value, 'f', 15 - 1 - int(std::floor(std::log10(std::fabs(value)))));
            if (text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0')))
                    text.chop(1);
                if (text.endsWith(QLatin1Char('.')))
                    text.chop(1);
            }
            return text;
        };
        QRandomGenerator random(38);
        for (int i = 0; i < 200000; ++i) {
            const double magnitude = std::pow(10.0, random.bounded(-4, 15));
            double value = random.generateDouble() * 10 * magnitude;
            if (i % 3 == 0)
                value = std::floor(value) + random.bounded(8) / 8.0;
            if (i % 2)
                value = -value;
            if (value == 0 || std::fabs(value) < 1e-4 || std::fabs(value) >= 1e15)
                continue;
            QCOMPARE(rt::CStr(value), reference(value));
        }
    }

    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("00 pads") << 5.0 << "00" << "05";
        QTest::newRow("00 keeps long") << 123.0 << "00" << "123";
        QTest::newRow("00 negative") << -5.0 << "00" << "-05";
        QTest::newRow("00 rounds half away") << 2.5 << "00" << "03";
        QTest::newRow("fixed decimals") << 3.14159 << "0.00" << "3.14";
        QTest::newRow("optional decimals") << 2.5 << "0.##" << "2.5";
        QTest::newRow("hash integer empty") << 0.5 << "#.##" << ".5";
        QTest::newRow("grouping") << 1234567.891 << "#,##0.00" << "1,234,567.89";
        QTest::newRow("grouping small") << 12.0 << "#,##0" << "12";
        QTest::newRow("percent") << 0.256 << "0.0%" << "25.6%";
        QTest::newRow("literal") << 7.0 << "\"No. \"0" << "No. 7";
        QTest::newRow("negative section") << -3.0 << "0;(0)" << "(3)";
        QTest::newRow("zero section") << 0.0 << "0;(0);\"none\"" << "none";
        QTest::newRow("scientific") << 12345.0 << "0.00E+00" << "1.23E+04";
        QTest::newRow("carry") << 9.999 << "0.00" << "10.00";
        QTest::newRow("no double rounding") << 2.4449999 << "0.00" << "2.44";
        QTest::newRow("decimal half away") << 2.665 << "0.00" << "2.67";
        QTest::newRow("general number") << 0.5 << "General Number" << "0.5";
        QTest::newRow("standard") << 1234.5 << "Standard" << "1,234.50";
        QTest::newRow("currency negative") << -1234.5 << "Currency" << "($1,234.50)";
        QTest::newRow("yes/no") << 0.0 << "Yes/No" << "No";
        QTest::newRow("empty format") << 1.5 << "" << "1.5";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(rt::Format(value, format), expected);
    }

    void formatText()
    {
        QCOMPARE(rt::Format(QStringLiteral("7"), QStringLiteral("00")), QStringLiteral("07"));
        QCOMPARE(rt::Format(QStringLiteral("abc"), QStringLiteral("00")), QStringLiteral("abc"));
        QCOMPARE(rt::Format(QStringLiteral("(1,234.5)"), QStringLiteral("0.00")), QStringLiteral("-1234.50"));
        QCOMPARE(rt::Format(QStringLiteral("2/24/2005"), QStringLiteral("MM/DD/YY")), QStringLiteral("02/24/05"));
    }

    void rnd_repeats_the_runtime_sequence()
    {
        rt::RndGenerator g;
        const float first[] = {0.7055475f, 0.5334240f, 0.5795186f};
        for (float want : first)
            QVERIFY(qAbs(g.Next() - want) < 1e-7f);
        for (int i = 0; i < 100000; ++i) {
            const float v = g.Next();
            QVERIFY(v >= 0.0f && v < 1.0f);
        }
    }
};

QW_TEST_MAIN(TestNumbers)
#include "tst_numbers.moc"
