#include "platform/runtime/Error.h"
#include "platform/runtime/Like.h"
#include "platform/runtime/Strings.h"
#include "tests/support/QwTest.h"

#include <stdexcept>

using rt::vbBinaryCompare;
using rt::vbTextCompare;

class TestStrings : public QObject {
    Q_OBJECT
private slots:
    void like_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("expected");
        QTest::newRow("literal") << "abc" << "abc" << true;
        QTest::newRow("literal differs") << "abc" << "abd" << false;
        QTest::newRow("case matters") << "abc" << "ABC" << false;
        QTest::newRow("question mark") << "abc" << "a?c" << true;
        QTest::newRow("question needs one") << "ac" << "a?c" << false;
        QTest::newRow("star run") << "TABLE SCAN OF X" << "TABLE SCAN *" << true;
        QTest::newRow("star needs the blank") << "TABLE SCANS" << "TABLE SCAN *" << false;
        QTest::newRow("star empty") << "ab" << "a*b" << true;
        QTest::newRow("star backtracks") << "abcbd" << "a*b?" << true;
        QTest::newRow("two stars match all") << "" << "**" << true;
        QTest::newRow("substring test") << "CUSTOMERID" << "*ID*" << true;
        QTest::newRow("digit") << "a5" << "a#" << true;
        QTest::newRow("digit not letter") << "ax" << "a#" << false;
        QTest::newRow("list") << "b" << "[abc]" << true;
        QTest::newRow("list miss") << "d" << "[abc]" << false;
        QTest::newRow("range") << "m" << "[a-z]" << true;
        QTest::newRow("range upper miss") << "M" << "[a-z]" << false;
        QTest::newRow("negated") << "d" << "[!abc]" << true;
        QTest::newRow("negated miss") << "a" << "[!abc]" << false;
        QTest::newRow("bracketed star literal") << "*" << "[*]" << true;
        QTest::newRow("bracketed star only") << "x" << "[*]" << false;
        QTest::newRow("dash first literal") << "-" << "[-a]" << true;
        QTest::newRow("dash last literal") << "-" << "[a-]" << true;
        QTest::newRow("closing bracket literal") << "]" << "]" << true;
        QTest::newRow("empty list is nothing") << "ab" << "a[]b" << true;
        QTest::newRow("comma in star pattern") << " ,)" << "*,*" << true;
        QTest::newRow("empty text star") << "" << "*" << true;
        QTest::newRow("empty text literal") << "" << "a" << false;
        QTest::newRow("tail must match") << "abcx" << "*c" << false;
    }
    void like()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, expected);
        QCOMPARE(rt::Like(text, pattern), expected);
    }

    void likeTextCompare()
    {
        QVERIFY(rt::Like(QStringLiteral("Abc"), QStringLiteral("a[B]C"), vbTextCompare));
        QVERIFY(rt::Like(QStringLiteral("M"), QStringLiteral("[a-z]"), vbTextCompare));
        QVERIFY(!rt::Like(QStringLiteral("Abc"), QStringLiteral("a[B]C"), vbBinaryCompare));
    }

    void likeBadPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("unclosed") << "a[bc";
        QTest::newRow("unclosed at end") << "abc[";
        QTest::newRow("reversed range") << "[z-a]";
    }
    void likeBadPattern()
    {
        QFETCH(QString, pattern);
        // The pattern is refused even where the text fails before reaching it.
        try {
            rt::Like(QStringLiteral("x"), pattern);
            QFAIL("the pattern was accepted");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::InvalidPatternString);
        }
    }

    void inStr_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("compare");
        QTest::addColumn<int>("expected");
        QTest::newRow("found") << 1 << "Hello World" << "o" << 0 << 5;
        QTest::newRow("from start") << 6 << "Hello World" << "o" << 0 << 8;
        QTest::newRow("absent") << 1 << "Hello" << "x" << 0 << 0;
        QTest::newRow("binary case") << 1 << "SELECT" << "lect" << 0 << 0;
        QTest::newRow("text case") << 1 << "SELECT" << "lect" << 1 << 3;
        QTest::newRow("empty find") << 3 << "abc" << "" << 0 << 3;
        QTest::newRow("empty text") << 1 << "" << "" << 0 << 0;
        QTest::newRow("start past end") << 5 << "abc" << "c" << 0 << 0;
    }
    void inStr()
    {
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, compare);
        QFETCH(int, expected);
        QCOMPARE(rt::InStr(start, text, find, rt::Compare(compare)), expected);
    }

    void inStrRejectsStartBelowOne()
    {
        QVERIFY_THROWS_EXCEPTION(rt::Error, rt::InStr(0, QStringLiteral("abc"), QStringLiteral("a")));
    }

    void inStrRev()
    {
        QCOMPARE(rt::InStrRev(QStringLiteral("a/b/c"), QStringLiteral("/")), 4);
        QCOMPARE(rt::InStrRev(QStringLiteral("a/b/c"), QStringLiteral("/"), 3), 2);
        QCOMPARE(rt::InStrRev(QStringLiteral("A/B"), QStringLiteral("b"), -1, vbTextCompare), 3);
        QCOMPARE(rt::InStrRev(QStringLiteral("abc"), QStringLiteral("x")), 0);
    }

    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("compare");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all") << "a,b,c" << "," << ";" << 1 << -1 << 0 << "a;b;c";
        QTest::newRow("count") << "a,b,c" << "," << ";" << 1 << 1 << 0 << "a;b,c";
        QTest::newRow("start drops head") << "a,b,c" << "," << ";" << 3 << -1 << 0 << "b;c";
        QTest::newRow("binary keeps case") << "Select select" << "select" << "X" << 1 << -1 << 0 << "Select X";
        QTest::newRow("text ignores case") << "Select select" << "SELECT" << "X" << 1 << -1 << 1 << "X X";
        QTest::newRow("no overlap") << "aaa" << "aa" << "b" << 1 << -1 << 0 << "ba";
        QTest::newRow("growing replacement") << "ab" << "a" << "aa" << 1 << -1 << 0 << "aab";
        QTest::newRow("empty find") << "abc" << "" << "x" << 1 << -1 << 0 << "abc";
        QTest::newRow("start past end") << "abc" << "a" << "x" << 4 << -1 << 0 << "";
    }
    void replace()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(int, compare);
        QFETCH(QString, expected);
        QCOMPARE(rt::Replace(text, find, replacement, start, count, rt::Compare(compare)), expected);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("compare");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("commas") << "a,,b" << "," << -1 << 0 << QStringList{"a", "", "b"};
        QTest::newRow("empty text") << "" << "," << -1 << 0 << QStringList{};
        QTest::newRow("empty delimiter") << "a,b" << "" << -1 << 0 << QStringList{"a,b"};
        QTest::newRow("limit") << "a,b,c" << "," << 2 << 0 << QStringList{"a", "b,c"};
        QTest::newRow("trailing delimiter") << "a," << "," << -1 << 0 << QStringList{"a", ""};
        QTest::newRow("crlf") << "x\r\ny" << "\r\n" << -1 << 0 << QStringList{"x", "y"};
        QTest::newRow("text compare") << "aANDbandc" << "and" << -1 << 1 << QStringList{"a", "b", "c"};
        QTest::newRow("binary compare") << "aANDbandc" << "and" << -1 << 0 << QStringList{"aANDb", "c"};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(int, limit);
        QFETCH(int, compare);
        QFETCH(QStringList, expected);
        QCOMPARE(rt::Split(text, delimiter, limit, rt::Compare(compare)), expected);
    }

    void trimTakesBlanksOnly()
    {
        QCOMPARE(rt::Trim(QStringLiteral("  a b \t ")), QStringLiteral("a b \t"));
        QCOMPARE(rt::LTrim(QStringLiteral("  a ")), QStringLiteral("a "));
        QCOMPARE(rt::RTrim(QStringLiteral(" a  ")), QStringLiteral(" a"));
    }

    void skipErrorsRunsEveryStep()
    {
        QStringList ran;
        const int failed = rt::SkipErrors({
            [&] { ran << "a"; },
            [&] {
                throw rt::Error(rt::ErrorNumber::KeyAlreadyAssociated, QStringLiteral("duplicate"));
            },
            [&] { ran << "c"; },
            [&] { rt::Like(QStringLiteral("x"), QStringLiteral("[")); },
        });
        QCOMPARE(failed, 2);
        QCOMPARE(ran, (QStringList{"a", "c"}));
        // A fault that is not a run-time error is not swallowed.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, rt::SkipErrors({[] { throw std::logic_error("bug"); }}));
    }

    void strComp()
    {
        QCOMPARE(rt::StrComp(QStringLiteral("abc"), QStringLiteral("ABC")), 1);
        QCOMPARE(rt::StrComp(QStringLiteral("abc"), QStringLiteral("ABC"), vbTextCompare), 0);
        QCOMPARE(rt::StrComp(QStringLiteral("a"), QStringLiteral("b")), -1);
    }
};

QW_TEST_MAIN(TestStrings)
#include "tst_strings.moc"
