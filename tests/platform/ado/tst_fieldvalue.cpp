// Values assigned to fields: what each type takes, in what form it is sent,
// and what it refuses.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/FieldValue.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"

#include <QDate>
#include <QLocale>
#include <QScopeGuard>
#include <string_view>

using namespace ado;

class TestFieldValue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Texts typed by a user are read by the desktop's number and date
        // rules; these cases are written for US English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void textIsConvertedToTheFieldsType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("sent");
        // Whole numbers: halves go to the even neighbour.
        QTest::newRow("integer from a half") << int(adInteger) << 0 << QVariant(QStringLiteral("2.5")) << QVariant(qlonglong(2));
        QTest::newRow("integer from an odd half") << int(adInteger) << 0 << QVariant(QStringLiteral("3.5")) << QVariant(qlonglong(4));
        QTest::newRow("integer from a double half") << int(adSmallInt) << 0 << QVariant(-2.5) << QVariant(qlonglong(-2));
        QTest::newRow("integer with separators") << int(adInteger) << 0 << QVariant(QStringLiteral("1,234")) << QVariant(qlonglong(1234));
        QTest::newRow("bigint beyond a double") << int(adBigInt) << 0 << QVariant(QStringLiteral("9007199254740993"))
                                                << QVariant(qlonglong(9007199254740993LL));
        // Decimals: sent plainly, digit for digit when they were plain.
        QTest::newRow("decimal with separators") << int(adNumeric) << 2 << QVariant(QStringLiteral("1,234.56")) << QVariant(QStringLiteral("1234.56"));
        QTest::newRow("decimal as currency") << int(adNumeric) << 2 << QVariant(QStringLiteral("($12.50)")) << QVariant(QStringLiteral("-12.5"));
        QTest::newRow("plain decimal kept") << int(adNumeric) << 2 << QVariant(QStringLiteral(" 12345678901234567.10 "))
                                            << QVariant(QStringLiteral("12345678901234567.10"));
        // Plain forms of every shape are kept digit for digit.
        QTest::newRow("plain decimal, bare point") << int(adNumeric) << 2 << QVariant(QStringLiteral("5.")) << QVariant(QStringLiteral("5."));
        QTest::newRow("plain decimal, no whole part") << int(adNumeric) << 2 << QVariant(QStringLiteral("-.50")) << QVariant(QStringLiteral("-.50"));
        QTest::newRow("plain decimal, exponent") << int(adNumeric) << 2 << QVariant(QStringLiteral("+1.50E-3")) << QVariant(QStringLiteral("+1.50E-3"));
        QTest::newRow("plain decimal, leading zeros") << int(adNumeric) << 2 << QVariant(QStringLiteral("007")) << QVariant(QStringLiteral("007"));
        QTest::newRow("double with separators") << int(adDouble) << 0 << QVariant(QStringLiteral("1,234.5")) << QVariant(1234.5);
        // Dates: the database's own forms as they stand, so that the
        // database stores what the text says; month/day/year as the runtime
        // reads them, written in the database's form with the part the
        // column holds. Never through the local clock: these run under
        // zones where 2:30 on 31 March or 10 March does not exist.
        const auto clock = [](const char *text) { return QVariant::fromValue(*ClockValue::fromText(QByteArrayView(text))); };
        QTest::newRow("date m/d/y") << int(adDBDate) << 0 << QVariant(QStringLiteral("03/15/2024")) << clock("2024-03-15");
        QTest::newRow("date iso") << int(adDBDate) << 0 << QVariant(QStringLiteral("2024-03-15")) << clock("2024-03-15");
        QTest::newRow("date in words") << int(adDBDate) << 0 << QVariant(QStringLiteral("Mar 15, 2024 1:30 PM")) << clock("2024-03-15");
        QTest::newRow("timestamp m/d/y") << int(adDBTimeStamp) << 0 << QVariant(QStringLiteral("3/15/2024 1:30 PM"))
                                         << clock("2024-03-15 13:30:00");
        QTest::newRow("timestamp m/d/y in a spring gap") << int(adDBTimeStamp) << 0 << QVariant(QStringLiteral("3/31/2024 2:30 AM"))
                                                         << clock("2024-03-31 02:30:00");
        QTest::newRow("timestamp in a spring gap") << int(adDBTimeStamp) << 0 << QVariant(QStringLiteral("2024-03-10 02:30:00"))
                                                   << clock("2024-03-10 02:30:00");
        QTest::newRow("timestamp, T and microseconds") << int(adDBTimeStamp) << 0 << QVariant(QStringLiteral(" 2024-02-29T13:14:15.123456 "))
                                                       << clock("2024-02-29T13:14:15.123456");
        QTest::newRow("timestamp with its offset") << int(adDBTimeStamp) << 0 << QVariant(QStringLiteral("2024-01-01T00:00:00Z"))
                                                   << clock("2024-01-01T00:00:00Z");
        QTest::newRow("timestamp from fields") << int(adDBTimeStamp) << 0
                                               << QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC))
                                               << clock("2024-03-31 02:30:00");
        QTest::newRow("time with am/pm") << int(adDBTime) << 0 << QVariant(QStringLiteral("5:10 PM")) << clock("17:10:00");
        QTest::newRow("time with its fraction") << int(adDBTime) << 0 << QVariant(QStringLiteral("23:59:59.999999")) << clock("23:59:59.999999");
        QTest::newRow("empty is null") << int(adDBDate) << 0 << QVariant(QStringLiteral(" ")) << QVariant();
        // Binary data: \x and hexadecimal digits, as the exports write it.
        QTest::newRow("binary from hex") << int(adVarBinary) << 0 << QVariant(QStringLiteral("\\x00ff41"))
                                         << QVariant(QByteArray("\0\xff" "A", 3));
        QTest::newRow("empty binary from hex") << int(adLongVarBinary) << 0 << QVariant(QStringLiteral("\\x"))
                                               << QVariant(QByteArray(""));
        QTest::newRow("binary from text") << int(adVarBinary) << 0 << QVariant(QStringLiteral("00ff41")) << QVariant(QByteArray("00ff41"));
        QTest::newRow("double, minus infinity") << int(adDouble) << 0 << QVariant(QStringLiteral("-Infinity"))
                                                << QVariant(-std::numeric_limits<double>::infinity());
    }
    void textIsConvertedToTheFieldsType()
    {
        QFETCH(int, type);
        QFETCH(int, scale);
        QFETCH(QVariant, given);
        QFETCH(QVariant, sent);
        ColumnInfo column;
        column.name = QStringLiteral("f");
        column.type = type;
        column.numericScale = scale;
        const QVariant value = coerceValue(given, column);
        QCOMPARE(value, sent);
        QCOMPARE(value.metaType(), sent.metaType());
    }

    void valuesThatAreNotOfTheTypeAreRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("given");
        QTest::newRow("integer from words") << int(adInteger) << QVariant(QStringLiteral("twelve"));
        QTest::newRow("integer beyond 64 bits") << int(adBigInt) << QVariant(1e19);
        QTest::newRow("decimal with two points") << int(adNumeric) << QVariant(QStringLiteral("1.2.3"));
        QTest::newRow("double from a date") << int(adDouble) << QVariant(QStringLiteral("3/15/2024"));
        QTest::newRow("date that does not exist") << int(adDBDate) << QVariant(QStringLiteral("13/32/2024"));
        QTest::newRow("date from words") << int(adDBTimeStamp) << QVariant(QStringLiteral("soon"));
        QTest::newRow("day not in the month") << int(adDBTimeStamp) << QVariant(QStringLiteral("2024-02-30 12:00:00"));
        QTest::newRow("date from a number") << int(adDBDate) << QVariant(20240101);
        QTest::newRow("binary, odd hex digits") << int(adVarBinary) << QVariant(QStringLiteral("\\x0ff"));
        QTest::newRow("binary, not hex") << int(adVarBinary) << QVariant(QStringLiteral("\\xzz"));
    }
    void valuesThatAreNotOfTheTypeAreRefused()
    {
        QFETCH(int, type);
        QFETCH(QVariant, given);
        ColumnInfo column;
        column.name = QStringLiteral("f");
        column.type = type;
        QVERIFY_THROWS_EXCEPTION(rt::Error, coerceValue(given, column));
    }
};

QW_TEST_MAIN(TestFieldValue)
#include "tst_fieldvalue.moc"
