#include "tests/support/QwTest.h"
#include "textbox_control/NumericKeys.h"
#include "textbox_control/TextSearch.h"

using namespace kestrelpad;

class TestTextSearch : public QObject {
    Q_OBJECT
private slots:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("expected");
        QTest::newRow("first hit") << "abcb" << "b" << 1 << false << 2;
        QTest::newRow("on from after a hit") << "abcb" << "b" << 3 << false << 4;
        QTest::newRow("past the last hit") << "abcb" << "b" << 5 << false << 0;
        QTest::newRow("overlapping, first") << "aaa" << "aa" << 1 << false << 1;
        QTest::newRow("overlapping, second") << "aaa" << "aa" << 2 << false << 2;
        QTest::newRow("overlapping, none left") << "aaa" << "aa" << 3 << false << 0;
        QTest::newRow("without case") << "abc" << "B" << 1 << false << 2;
        QTest::newRow("with case") << "abc" << "B" << 1 << true << 0;
        QTest::newRow("empty criteria") << "abc" << "" << 1 << false << 0;
        QTest::newRow("start beyond the end") << "abc" << "c" << 9 << false << 0;
        QTest::newRow("across a line break") << "a\r\nb" << "\r\nb" << 1 << false << 2;
        QTest::newRow("accented without case") << QString::fromUtf8("xÉ") << QString::fromUtf8("é") << 1 << false << 2;
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, criteria);
        QFETCH(int, start);
        QFETCH(bool, caseSensitive);
        QFETCH(int, expected);
        QCOMPARE(TextSearch::Find(text, criteria, start, caseSensitive), expected);
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("without case") << "a-a" << "A" << "b" << false << "b-b";
        QTest::newRow("with case") << "a-a" << "A" << "b" << true << "a-a";
        QTest::newRow("empty find changes nothing") << "abc" << "" << "x" << false << "abc";
        QTest::newRow("change holds the find text") << "aa" << "a" << "aa" << false << "aaaa";
        QTest::newRow("change to nothing") << "a,b,c" << "," << "" << false << "abc";
    }
    void replaceAll()
    {
        QFETCH(QString, expression);
        QFETCH(QString, find);
        QFETCH(QString, change);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, expected);
        QCOMPARE(TextSearch::ReplaceAll(expression, find, change, caseSensitive), expected);
    }

    void replaceRange()
    {
        QCOMPARE(TextSearch::ReplaceRange("abc", 1, 1, "X"), QStringLiteral("aXc"));
        QCOMPARE(TextSearch::ReplaceRange("abc", 2, 9, "X"), QStringLiteral("abX"));
    }

    // Every code from 0 to 255 against the set a numeric field keeps.
    void numericFilter()
    {
        const QString kept = QStringLiteral("+-.0123456789");
        for (int code = 0; code <= 255; ++code) {
            const bool passes = code <= 1 || code == 8 || code == 27 || code >= 127
                                || kept.contains(QChar(code));
            QCOMPARE(NumericKeys::Filter(code), passes ? code : 0);
        }
    }
};

QW_TEST_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
