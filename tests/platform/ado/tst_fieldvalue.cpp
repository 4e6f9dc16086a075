// Values assigned to fields: what each type takes, in what form it is sent,
// and what it refuses.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/FieldValue.h"
#include "platform/ado/RowBatch.h"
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

    // A field's text or a value written straight into a block: where it is
    // taken, the cell is the one the conversion writes; anything else is
    // left to the conversion with nothing written. locale: the desktop's,
    // when not US.
    void plainValueIsWrittenAsConverted_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("locale");
        using namespace std::string_view_literals;
        const struct {
            const char *name;
            int type;
            std::u16string_view text;
            bool plain;
            const char *locale;
        } cases[] = {
            {"integer", adInteger, u"42", true, ""},
            {"integer, leading zeros", adInteger, u"007", true, ""},
            {"integer, plus sign", adSmallInt, u"+5", true, ""},
            {"integer, minus zero", adInteger, u"-0", true, ""},
            {"integer, 18 digits", adBigInt, u"-999999999999999999", true, ""},
            {"integer, 19 digits", adBigInt, u"9223372036854775807", false, ""},
            {"integer, beyond 64 bits", adBigInt, u"9223372036854775808", false, ""},
            {"integer, blanks around", adInteger, u" 42 ", false, ""},
            {"integer, tab before", adInteger, u"\t42", false, ""},
            {"integer, exponent", adInteger, u"1e3", false, ""},
            {"integer, half", adInteger, u"2.5", false, ""},
            {"integer, separators", adInteger, u"1,234", false, ""},
            {"integer, Arabic-Indic digits", adInteger, u"\u0664\u0662", false, ""},
            {"integer, full-width digits", adInteger, u"\uFF14\uFF12", false, ""},
            {"integer, sign alone", adInteger, u"-", false, ""},
            {"integer, empty", adInteger, u"", false, ""},
            {"double", adDouble, u"1.25", true, ""},
            {"double, exponent", adDouble, u"1.125e+06", true, ""},
            {"double, signed exponent", adSingle, u"+1.5E-3", true, ""},
            {"double, no whole part", adDouble, u"-.5", true, ""},
            {"double, bare point", adDouble, u"5.", true, ""},
            {"double, leading zeros", adDouble, u"0007.50", true, ""},
            {"double, not exact in binary", adDouble, u"0.1", true, ""},
            {"double, 17 significant digits", adDouble, u"2.2250738585072014e-308", true, ""},
            {"double, smallest", adDouble, u"4.9e-324", true, ""},
            {"double, many digits", adDouble, u"3.14159265358979323846264338327950288419716939937510", true, ""},
            {"double, too many digits", adDouble, u"1.0000000000000000000000000000000000000000000000000000000000000001", false, ""},
            {"double, beyond range", adDouble, u"1e400", false, ""},
            {"currency", adCurrency, u"-12.34", true, ""},
            {"double, blanks around", adDouble, u" 1.5 ", false, ""},
            {"double, decimal comma", adDouble, u"1,5", false, "de_DE"},
            {"double, decimal point under a comma locale", adDouble, u"1.5", true, "de_DE"},
            {"double, infinity", adDouble, u"inf", false, ""},
            {"double, hexadecimal", adDouble, u"0x10", false, ""},
            {"decimal", adNumeric, u"0012.50", true, ""},
            {"decimal, exponent", adDecimal, u"-1.5E-3", true, ""},
            {"decimal, decimal comma", adNumeric, u"1.234,5", false, "de_DE"},
            {"decimal, blanks around", adNumeric, u" 12 ", false, ""},
            {"text", adVarWChar, u"abc", true, ""},
            {"text, blanks kept", adVarChar, u"  padded  ", true, ""},
            {"text, empty", adVarWChar, u"", true, ""},
            {"text, quotes inside", adLongVarWChar, u"say \"hi\", 'x'", true, ""},
            {"text, non-ASCII", adVarWChar, u"K\u00F6ln \U0001F600", true, ""},
            {"text, NUL", adVarWChar, u"a\0b"sv, false, ""},
            {"boolean", adBoolean, u"1", false, ""},
            {"date", adDBDate, u"2024-03-15", true, ""},
            {"timestamp, T", adDBTimeStamp, u"2024-02-29T13:14:15", true, ""},
            {"timestamp, spring gap", adDBTimeStamp, u"2024-03-31 02:30:00.5", true, ""},
            {"timestamp, offset", adDBTimeStamp, u"2024-06-01 12:00:00-04", true, ""},
            {"time, fraction", adDBTime, u"13:14:15.5", true, ""},
            {"date, blanks around", adDBDate, u" 2024-03-15", false, ""},
            {"date, month first", adDBDate, u"3/15/2024", false, ""},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.type << QVariant(QString::fromUtf16(c.text.data(), qsizetype(c.text.size())))
                                  << c.plain << QString::fromLatin1(c.locale);
        // Values a source recordset gives.
        const QString us;
        QTest::newRow("int into an integer") << int(adInteger) << QVariant(-7) << true << us;
        QTest::newRow("whole number into a bigint") << int(adBigInt) << QVariant(qlonglong(-9223372036854775807LL - 1))
                                                    << true << us;
        QTest::newRow("double into a double") << int(adDouble) << QVariant(0.1) << true << us;
        QTest::newRow("double into a single") << int(adSingle) << QVariant(1e300) << true << us;
        QTest::newRow("double into an integer") << int(adInteger) << QVariant(2.5) << false << us;
        QTest::newRow("whole number into a double") << int(adDouble) << QVariant(qlonglong(3)) << false << us;
        QTest::newRow("whole number into a text") << int(adVarWChar) << QVariant(12) << false << us;
        QTest::newRow("whole number into a decimal") << int(adNumeric) << QVariant(12) << false << us;
        QTest::newRow("boolean into an integer") << int(adInteger) << QVariant(true) << false << us;
        QTest::newRow("date into a text") << int(adVarWChar) << QVariant(QDate(2024, 3, 15)) << false << us;
        const QVariant read = QVariant::fromValue(*ClockValue::fromText(QByteArrayView("2024-02-29T13:14:15")));
        QTest::newRow("read timestamp into a timestamp") << int(adDBTimeStamp) << read << true << us;
        QTest::newRow("read timestamp into a date") << int(adDBDate) << read << true << us;
        QTest::newRow("read timestamp into a text") << int(adVarChar) << read << true << us;
        QTest::newRow("read timestamp into a double") << int(adDouble) << read << false << us;
    }
    void plainValueIsWrittenAsConverted()
    {
        QFETCH(int, type);
        QFETCH(QVariant, given);
        QFETCH(bool, plain);
        QFETCH(QString, locale);
        const QLocale saved;
        if (!locale.isEmpty())
            QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        ColumnInfo column;
        column.name = QStringLiteral("f");
        column.type = type;
        column.numericScale = 2;
        RowBatch fast(1);
        fast.beginRow();
        QCOMPARE(addPlainValue(fast, given, column), plain);
        if (!plain) {
            QCOMPARE(fast.dataSize(), 0);
            return;
        }
        fast.endRow();
        RowBatch converted(1);
        converted.appendRow({coerceValue(given, column)});
        QCOMPARE(fast.value(0, 0), converted.value(0, 0));
        QCOMPARE(fast.serialize(), converted.serialize());
    }
};

QW_TEST_MAIN(TestFieldValue)
#include "tst_fieldvalue.moc"
