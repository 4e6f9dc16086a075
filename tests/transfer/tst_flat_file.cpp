// Reading delimited files: fields, lines, encodings, and the names and
// constants the dialogs put into SQL.

#include "tests/support/QwTest.h"

#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "transfer/ColumnMatch.h"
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
    while (const std::optional<transfer::FileLine> line = reader.readLine())
        lines << line->text;
    return lines;
}

// Records as field lists, a null field shown as "<null>", an unclosed
// record ending in "<unclosed>".
QList<QStringList> recordsOf(const QString &path, const QString &delimiter, qsizetype limit = 0)
{
    transfer::FlatFileReader reader(path);
    transfer::RecordReader records(reader, delimiter, limit);
    QList<QStringList> all;
    while (const std::optional<transfer::Record> record = records.next()) {
        QStringList fields;
        for (const QVariant &field : record->fields)
            fields << (field.isNull() ? QStringLiteral("<null>") : field.toString());
        if (record->unclosed)
            fields << QStringLiteral("<unclosed>");
        all << fields;
    }
    return all;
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

    void delimiterItems()
    {
        QCOMPARE(transfer::DelimiterForItem(QStringLiteral("Space")), QStringLiteral(" "));
        QCOMPARE(transfer::DelimiterForItem(QStringLiteral("Tab")), QStringLiteral("\t"));
        QCOMPARE(transfer::DelimiterForItem(QStringLiteral("::")), QStringLiteral("::"));
        QVERIFY(transfer::IsBlankLine(QStringLiteral("   ")));
        QVERIFY(!transfer::IsBlankLine(QStringLiteral("\t")));
    }

    // Records as common CSV writers write them: a field in double quotes
    // keeps its delimiters, line ends and doubled quotes; unquoted fields
    // split and clean as they always did.
    void records_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("records");
        using R = QList<QStringList>;
        QTest::newRow("unquoted") << "," << QByteArray("1,'a', x ,   ,a,,\n") << R{{"1", "a", " x ", "<null>", "a", "<null>", "<null>"}};
        QTest::newRow("quote inside an unquoted field") << "," << QByteArray("5\" pipe,a'b\n") << R{{"5\" pipe", "a'b"}};
        QTest::newRow("delimiter and doubled quote") << "," << QByteArray("1,\"a,b\",\"say \"\"hi\"\"\"\r\n")
                                                     << R{{"1", "a,b", "say \"hi\""}};
        QTest::newRow("CR LF inside quotes") << "," << QByteArray("1,\"two\r\nlines\"\r\n2,x\r\n")
                                             << R{{"1", "two\r\nlines"}, {"2", "x"}};
        QTest::newRow("fields on both sides of a quoted line end")
            << "," << QByteArray("7,' x ',\"a\r\nb\",8\r\n9,x\r\n") << R{{"7", " x ", "a\r\nb", "8"}, {"9", "x"}};
        QTest::newRow("CR inside quotes") << "," << QByteArray("\"a\rb\",c\r2\r") << R{{"a\rb", "c"}, {"2"}};
        QTest::newRow("blank line inside quotes") << "," << QByteArray("\"a\n\nb\"\n\n2\n") << R{{"a\n\nb"}, {"2"}};
        QTest::newRow("bar") << "|" << QByteArray("\"x|y\"|\"z\"|\n") << R{{"x|y", "z", "<null>"}};
        QTest::newRow("two-character delimiter") << "::" << QByteArray("\"a::b\"::c\n") << R{{"a::b", "c"}};
        QTest::newRow("blanks around quotes") << "," << QByteArray(" \"a b\" ,\" c \"\n") << R{{"a b", " c "}};
        QTest::newRow("blank delimiter") << " " << QByteArray("\"a b\" c\n") << R{{"a b", "c"}};
        QTest::newRow("empty quoted fields") << "," << QByteArray("\"\",''\n") << R{{"", ""}};
        QTest::newRow("text after the closing quote") << "," << QByteArray("\"a\"b,c\n") << R{{"ab", "c"}};
        QTest::newRow("no closing quote") << "," << QByteArray("1,\"abc\n2,x\n") << R{{"1", "abc\n2,x", "<unclosed>"}};
        QTest::newRow("quote as delimiter") << "\"" << QByteArray("\"a\"b\n") << R{{"<null>", "a", "b"}};
        QTest::newRow("no delimiter") << "" << QByteArray("\"a,b\"\n") << R{{"a,b"}};
    }
    void records()
    {
        QFETCH(QString, delimiter);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, records);
        QCOMPARE(recordsOf(file(QStringLiteral("records.csv"), bytes), delimiter), records);
    }

    // A line read with a limit keeps its first bytes, cut before a character
    // the limit would split; the lines after it are read whole.
    void linesOverTheLimit()
    {
        const QByteArray huge = "\xC3\xA4" + QByteArray(3 * 1024 * 1024, 'x');
        const QString path = file(QStringLiteral("huge.csv"), "h\xC3\xA4\r\n" + huge + "\r\nnext,\"q\"\n");
        transfer::FlatFileReader reader(path);
        const std::optional<transfer::FileLine> first = reader.readLine(2);
        QVERIFY(first && first->cut);
        QCOMPARE(first->text, QStringLiteral("h"));
        QCOMPARE(first->ending, QStringLiteral("\r\n"));
        const std::optional<transfer::FileLine> second = reader.readLine(1000);
        QVERIFY(second && second->cut);
        QCOMPARE(second->text, QStringLiteral("\u00E4") + QString(998, QLatin1Char('x')));
        const std::optional<transfer::FileLine> third = reader.readLine(1000);
        QVERIFY(third && !third->cut);
        QCOMPARE(third->text, QStringLiteral("next,\"q\""));
        QVERIFY(!reader.readLine(1000));
        // Records of a cut line end where the line was cut.
        QCOMPARE(recordsOf(path, QStringLiteral(","), 1000),
                 (QList<QStringList>{{QStringLiteral("h\u00E4")}, {second->text}, {"next", "q"}}));

        // A quote that never closes over many short lines keeps no more
        // than the limit, and says on which line it opened.
        const QByteArray shortLines = QByteArray("abcdefghi\n").repeated(3000);
        const QString open = file(QStringLiteral("open.csv"), "x\n\n1,\"" + shortLines);
        transfer::FlatFileReader openReader(open);
        transfer::RecordReader openRecords(openReader, QStringLiteral(","), 1000);
        QVERIFY(openRecords.next());
        const std::optional<transfer::Record> unclosed = openRecords.next();
        QVERIFY(unclosed && unclosed->unclosed && unclosed->cut);
        QCOMPARE(unclosed->fields.value(1).toString(), QString::fromLatin1(shortLines.left(1000)));
        QCOMPARE(unclosed->firstLine, 3);
        QCOMPARE(unclosed->openLine, 3);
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
        // Without its mark too: the lines would be read as garbage.
        QVERIFY(errorOf(file(QStringLiteral("wide.csv"), QByteArray("a\0,\0b\0\n\0", 8))).contains("UTF-16"));
    }

    // The column a mapping names: spelled exactly, else differing only in
    // case when no other column does.
    void findColumn_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("found");
        QTest::newRow("exact among case twins") << QStringList{"id", "ID"} << "id" << 0;
        QTest::newRow("exact twin second") << QStringList{"id", "ID"} << "ID" << 1;
        QTest::newRow("case alone, unique") << QStringList{"Name", "id"} << "name" << 0;
        QTest::newRow("case alone, ambiguous") << QStringList{"id", "ID"} << "Id" << -1;
        QTest::newRow("none") << QStringList{"a"} << "b" << -1;
    }
    void findColumn()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, name);
        QFETCH(int, found);
        QCOMPARE(transfer::FindColumn(columns, name), found);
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
