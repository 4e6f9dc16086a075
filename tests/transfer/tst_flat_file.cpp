// Reading delimited files: fields, lines, encodings, and the names and
// constants the dialogs put into SQL.

#include "tests/support/QwTest.h"

#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "transfer/FlatFile.h"
#include "transfer/MappingForms.h"
#include "transfer/SqlNames.h"

#include <QDir>
#include <QFile>

namespace {

QStringList readAll(const QString &path)
{
    transfer::FlatFileReader reader(path);
    QStringList lines;
    while (const std::optional<QString> line = reader.readLine())
        lines << *line;
    return lines;
}

} // namespace

class TestFlatFile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void stripQuotes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("plain") << "abc" << QVariant(QStringLiteral("abc"));
        QTest::newRow("blanks kept when not quoted") << " x " << QVariant(QStringLiteral(" x "));
        QTest::newRow("blanks only") << "   " << QVariant();
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("double quotes") << " \"a b\" " << QVariant(QStringLiteral("a b"));
        QTest::newRow("apostrophes") << "'x'" << QVariant(QStringLiteral("x"));
        QTest::newRow("two apostrophes") << "''" << QVariant(QStringLiteral(""));
        QTest::newRow("inner text not trimmed") << "\" a \"" << QVariant(QStringLiteral(" a "));
        QTest::newRow("quotes that differ") << "\"a'" << QVariant(QStringLiteral("\"a'"));
        QTest::newRow("one quote") << "\"" << QVariant(QStringLiteral(""));
        QTest::newRow("tab is not a blank") << "\t" << QVariant(QStringLiteral("\t"));
    }
    void stripQuotes()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const QVariant got = transfer::StripQuotes(field);
        QCOMPARE(got.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(got.toString(), expected.toString());
    }

    void splitting()
    {
        // Quotes protect no delimiter: each half keeps its quote and neither is stripped.
        const QStringList parts = transfer::SplitFields(QStringLiteral("1,\"a,b\",c"), QStringLiteral(","));
        QCOMPARE(parts, (QStringList{"1", "\"a", "b\"", "c"}));
        QCOMPARE(transfer::StripQuotes(parts[1]).toString(), QStringLiteral("\"a"));
        QCOMPARE(transfer::SplitFields(QStringLiteral("aXXbxxc"), QStringLiteral("XX")), (QStringList{"a", "bxxc"}));
        QCOMPARE(transfer::SplitFields(QStringLiteral("a,b"), QString()), QStringList{"a,b"});
        QCOMPARE(transfer::SplitFields(QStringLiteral("a,,"), QStringLiteral(",")), (QStringList{"a", "", ""}));
        QCOMPARE(transfer::DelimiterForItem(QStringLiteral("Space")), QStringLiteral(" "));
        QCOMPARE(transfer::DelimiterForItem(QStringLiteral("Tab")), QStringLiteral("\t"));
        QCOMPARE(transfer::DelimiterForItem(QStringLiteral("::")), QStringLiteral("::"));
        QVERIFY(transfer::IsBlankLine(QStringLiteral("   ")));
        QVERIFY(!transfer::IsBlankLine(QStringLiteral("\t")));
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF, no end") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("empty lines kept") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFid,name\n") << QStringList{"id,name"};
        QTest::newRow("UTF-8") << QByteArray("K\xC3\xB6ln\n") << QStringList{QStringLiteral("K\u00F6ln")};
        QTest::newRow("Windows-1252 line") << QByteArray("K\xF6ln\nK\xC3\xB6ln\n")
                                           << QStringList{QStringLiteral("K\u00F6ln"), QStringLiteral("K\u00F6ln")};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(readAll(file(QStringLiteral("lines.txt"), bytes)), lines);
    }

    // Lines longer than one read, and a CR LF split across two reads.
    void longFileStreams()
    {
        QByteArray bytes;
        QStringList expected;
        for (int i = 0; i < 40000; ++i) {
            const QByteArray line = QByteArray::number(i) + ',' + QByteArray(i % 7, 'x');
            bytes += line + "\r\n";
            expected << QString::fromLatin1(line);
        }
        QCOMPARE(readAll(file(QStringLiteral("long.txt"), bytes)), expected);
    }

    void refusedFiles()
    {
        const auto errorOf = [](const QString &path) -> QString {
            try {
                transfer::FlatFileReader reader(path);
            } catch (const rt::Error &error) {
                return error.Description();
            }
            return QString();
        };
        QCOMPARE(errorOf(m_dir.filePath(QStringLiteral("missing.csv"))), QStringLiteral("File does not exist."));
        QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
        QCOMPARE(errorOf(m_dir.filePath(QStringLiteral("folder"))), QStringLiteral("File does not exist."));
        QVERIFY(errorOf(file(QStringLiteral("wide.csv"), QByteArray("\xFF\xFE" "a\0,\0b\0", 8))).contains("UTF-16"));
    }

    // Names are quoted whole, as the connection writes them: a dot or a
    // bracket is part of the name; a query source becomes a sub-select.
    void names()
    {
        ado::Connection conn;
        conn.Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("names.db"))));
        QCOMPARE(transfer::QuoteTable(QStringLiteral("Order Lines"), conn), QStringLiteral("\"Order Lines\""));
        QCOMPARE(transfer::QuoteTable(QStringLiteral("[Order Lines]"), conn), QStringLiteral("\"[Order Lines]\""));
        QCOMPARE(transfer::QuoteTable(QStringLiteral("public.MixedCase"), conn), QStringLiteral("\"public.MixedCase\""));
        QCOMPARE(transfer::QuoteTable(QStringLiteral("say\"hi"), conn), QStringLiteral("\"say\"\"hi\""));
        QCOMPARE(transfer::QuoteSource(QStringLiteral("select * from t"), conn), QStringLiteral("(select * from t) q"));
        QCOMPARE(transfer::QuoteSource(QStringLiteral("(SELECT 1 AS x)"), conn), QStringLiteral("(SELECT 1 AS x) q"));
        QCOMPARE(transfer::QuoteSource(QStringLiteral("selections"), conn), QStringLiteral("selections"));
    }

    void constants()
    {
        QCOMPARE(transfer::TextMapping(QStringLiteral("can't")), QStringLiteral("'can''t'"));
        QCOMPARE(transfer::TextOf(QStringLiteral("'can''t'")), QStringLiteral("can't"));
        QCOMPARE(transfer::TextMapping(QString()), QStringLiteral("''"));
        QCOMPARE(transfer::FormOf(QStringLiteral("NULL")), transfer::MappingForm::Null);
        QCOMPARE(transfer::FormOf(QStringLiteral("''")), transfer::MappingForm::Text);
        QCOMPARE(transfer::FormOf(QStringLiteral("12")), transfer::MappingForm::Number);
        QCOMPARE(transfer::FormOf(QStringLiteral("name")), transfer::MappingForm::Field);
        QCOMPARE(transfer::FormOf(QString()), transfer::MappingForm::Empty);
        QCOMPARE(transfer::NumberOf(transfer::NumberMapping(1.5)), 1.5);
    }
};

QW_TEST_MAIN(TestFlatFile)
#include "tst_flat_file.moc"
