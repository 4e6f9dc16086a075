#include "sql_text/clsDStreamBuffer.h"
#include "tests/support/QwTest.h"

// Each step: a read, written as its kind and argument ("U," = ReadUntill(","),
// "L" = ReadLine, "C" = ReadChar, "2;" = ReadUntill2(";"), "A" = ReadAll,
// "X" = Clear, "+text" = AppendString(text)); then the token and the end flag.
struct Step {
    QString op;
    QString token;
    bool end;
};
Q_DECLARE_METATYPE(QList<Step>)

class TestDStreamBuffer : public QObject {
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QList<Step>>("steps");
        const QString crlf = QStringLiteral("\r\n");
        QTest::newRow("empty stream") << QString() << QList<Step>{{"U,", "", true}};
        QTest::newRow("two tokens") << "a,b" << QList<Step>{{"U,", "a", false}, {"U,", "b", true}};
        QTest::newRow("trailing separator ends the stream")
            << "a,b," << QList<Step>{{"U,", "a", false}, {"U,", "b", true}};
        QTest::newRow("empty middle token")
            << "a,,b" << QList<Step>{{"U,", "a", false}, {"U,", "", false}, {"U,", "b", true}};
        QTest::newRow("two-character separator consumes one")
            << "a||b" << QList<Step>{{"U||", "a", false}, {"U||", "|b", true}};
        QTest::newRow("separator compared with case")
            << "aXbxc" << QList<Step>{{"Ux", "aXb", false}, {"Ux", "c", true}};
        QTest::newRow("separator compared without case")
            << "aXbxc" << QList<Step>{{"ix", "a", false}, {"ix", "b", false}, {"ix", "c", true}};
        QTest::newRow("lines") << "a" + crlf + "b" << QList<Step>{{"L", "a", false}, {"L", "b", true}};
        QTest::newRow("final line end yields an empty line")
            << "a" + crlf << QList<Step>{{"L", "a", false}, {"L", "", true}};
        QTest::newRow("characters")
            << "abc" << QList<Step>{{"C", "a", false}, {"C", "b", false}, {"C", "c", true}, {"C", "", true}};
        QTest::newRow("line feed ends a ReadUntill2 token")
            << "a\nb;c" << QList<Step>{{"2;", "a", false}, {"2;", "b", false}, {"2;", "c", true}};
        QTest::newRow("empty separator: empty token, one character consumed")
            << "ab" << QList<Step>{{"U", "", false}, {"U", "", true}, {"U", "", true}, {"A", "ab", true}};
        QTest::newRow("empty separator, then the rest")
            << "abc" << QList<Step>{{"U", "", false}, {"U,", "bc", true}};
        QTest::newRow("empty separator without regard to case") << "ab" << QList<Step>{{"i", "", false}, {"U,", "b", true}};
        QTest::newRow("empty separator in ReadUntill2")
            << "a\nb" << QList<Step>{{"2", "", false}, {"2;", "", false}, {"2;", "b", true}};
        QTest::newRow("ReadAll ignores the position")
            << "a,b,c" << QList<Step>{{"U,", "a", false}, {"A", "a,b,c", false}, {"U,", "b", false}};
        QTest::newRow("Clear keeps the end flag until the next append")
            << "a" << QList<Step>{{"U,", "a", true}, {"X", "a", true}, {"+x,y", "a", false}, {"U,", "x", false}};
        QTest::newRow("append after the end continues")
            << "a" << QList<Step>{{"U,", "a", true}, {"+,b", "a", false}, {"U,", "", false}, {"U,", "b", true}};
    }

    void reads()
    {
        QFETCH(QString, buffer);
        QFETCH(QList<Step>, steps);
        clsDStreamBuffer s;
        QCOMPARE(s.AtEndOfStream(), false);
        if (!buffer.isEmpty())
            s.AppendString(buffer);
        for (const Step &step : steps) {
            const QChar kind = step.op.at(0);
            const QString arg = step.op.mid(1);
            if (kind == 'U')
                s.ReadUntill(arg);
            else if (kind == 'i')
                s.ReadUntill(arg, clsDStreamBuffer::TextCompare);
            else if (kind == '2')
                s.ReadUntill2(arg);
            else if (kind == 'L')
                s.ReadLine();
            else if (kind == 'C')
                s.ReadChar();
            else if (kind == 'A')
                s.ReadAll();
            else if (kind == 'X')
                s.Clear();
            else if (kind == '+')
                s.AppendString(arg);
            QCOMPARE(s.GetLastParse(), step.token);
            QCOMPARE(s.AtEndOfStream(), step.end);
            QCOMPARE(s.AtEndOfLine(), false);
        }
    }

    void cleanDuplicates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two blanks") << "a  b" << " " << "a b";
        QTest::newRow("three blanks become two") << "a   b" << " " << "a  b";
        QTest::newRow("four blanks become two") << "a    b" << " " << "a  b";
        QTest::newRow("empty unit") << "a  b" << "" << "a  b";
        QTest::newRow("multi-character unit") << "x\r\n\r\ny" << "\r\n" << "x\r\ny";
        QTest::newRow("nothing doubled") << "a b" << " " << "a b";
    }

    void cleanDuplicates()
    {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(QString, expected);
        const QString original = text;
        QCOMPARE(clsDStreamBuffer::CleanDuplicates(text, unit), expected);
        QCOMPARE(text, original);
    }
};

QW_TEST_MAIN(TestDStreamBuffer)
#include "tst_dstreambuffer.moc"
