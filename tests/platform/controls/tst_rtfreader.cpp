#include "platform/controls/RtfReader.h"
#include "platform/controls/RtfWriter.h"
#include "tests/support/QwTest.h"

using ctl::RtfDocument;
using ctl::RtfReader;
using ctl::RtfRun;
using ctl::RtfWriter;

namespace {

const QString CourierHeader =
    QStringLiteral(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Courier New;}})");
// The program's six colours: default, keyword, "", '', comment, error.
const QString SixColors = QStringLiteral(
    R"({\colortbl \red0\green0\blue0;\red0\green0\blue255;\red128\green0\blue0;)"
    R"(\red0\green128\blue0;\red128\green128\blue128;\red255\green0\blue0;})");
const QString CodePrefix = QStringLiteral(R"(\viewkind4\uc1\pard\lang1033\f0\fs17)");

// Runs as "cN[b][i][u]:text", joined with "|"; paragraph breaks as "/".
QString describe(const RtfDocument &doc)
{
    QStringList parts;
    for (const RtfRun &run : doc.runs) {
        QString p = QStringLiteral("c%1").arg(run.format.color);
        if (run.format.bold)
            p += QLatin1Char('b');
        if (run.format.italic)
            p += QLatin1Char('i');
        if (run.format.underline)
            p += QLatin1Char('u');
        QString text = run.text;
        text.replace(QLatin1Char('\n'), QLatin1Char('/'));
        parts << p + QLatin1Char(':') + text;
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void readsDocuments_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<bool>("endsWithParagraph");

        const QString engineHead = CourierHeader + "\r\n" + SixColors + "\r\n"
                                   + R"(\viewkind4\uc1\pard\lang1033\f0\fs20 \cf0 )";
        QTest::newRow("coloured keywords")
            << engineHead + R"(\cf1 select\cf0  * \cf1 from\cf0  t})"
            << "c1:select|c0: * |c1:from|c0: t" << false;
        QTest::newRow("line ends are CR LF then \\par")
            << engineHead + "a\r\n\\par b\r\n\\par c}" << "c0:a/b/c" << false;
        QTest::newRow("text ending with a line break")
            << engineHead + "a\r\n\\par \r\n\\par }" << "c0:a//" << true;
        QTest::newRow("comment and bracketed name")
            << engineHead + R"(\cf4 --note\cf0 )" + "\r\n" + R"(\par \i[Order Details]\i0  x})"
            << "c4:--note|c0:/|c0i:[Order Details]|c0: x" << false;
        QTest::newRow("code string window")
            << CourierHeader + SixColors + CodePrefix
                   + R"(\cf2 "\cf4 SELECT *\cf2 "\cf1  _\par\cf3 &\cf2 "\cf4 FROM t\cf2 "\cf1  } )"
            << "c2:\"|c4:SELECT *|c2:\"|c1: _/|c3:&|c2:\"|c4:FROM t|c2:\"|c1: " << false;
        QTest::newRow("mask hint without a blank after the colour")
            << CourierHeader + SixColors + CodePrefix
                   + R"(\cf1* the [@] sign is used as a wild card that will be replaced by the field name } )"
            << "c1:* the [@] sign is used as a wild card that will be replaced by the field name "
            << false;
        QTest::newRow("mask script lines")
            << CourierHeader + SixColors + CodePrefix + R"(\cf1 rs("\cf3 ID\cf1 ")\par\cf1 rs("\cf3 Name\cf1 ")\par } )"
            << "c1:rs(\"|c3:ID|c1:\")/rs(\"|c3:Name|c1:\")/" << true;
        QTest::newRow("text window: blank after the font table is layout")
            << R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fnil\fcharset0 MS Sans Serif;}})"
                   R"( \viewkind4\uc1\pard\f0\fs17 )" + SixColors + R"(\cf0 a\par b\tab c})"
            << "c0:a/b\tc" << false;
        QTest::newRow("text window: lone CR and LF are not breaks")
            << R"({\rtf1{\fonttbl{\f0 Arial;}} \pard\cf0 a)" + QString("\rb\nc}")
            << "c0:abc" << false;
        QTest::newRow("escaped backslash and braces")
            << R"({\rtf1 \\path \{x\} end})" << "c-1:\\path {x} end" << false;
        QTest::newRow("hex escapes are Windows-1252")
            << R"({\rtf1 caf\'e9 \'80 \'93q\'94})" << QString::fromUtf8("c-1:café € “q”") << false;
        QTest::newRow("unicode with default fallback of one")
            << R"({\rtf1 a\u8364?b\u-3?c})" << QString::fromUtf8("c-1:a€b\uFFFDc") << false;
        QTest::newRow("unicode fallback count from \\uc")
            << R"({\rtf1\uc2 \u233xxy\uc0 \u233 z})" << QString::fromUtf8("c-1:éyéz") << false;
        QTest::newRow("fallback as a hex escape")
            << R"({\rtf1 \u233\'e9 done})" << QString::fromUtf8("c-1:é done") << false;
        QTest::newRow("starred and known destinations skipped")
            << R"({\rtf1{\*\generator Riched20 10.0;}{\stylesheet{\s0 Normal;}}{\info{\title T}}x{\*\unknown y}z})"
            << "c-1:xz" << false;
        QTest::newRow("binary data is skipped whole")
            << R"({\rtf1 a{\*\blipuid x}{\pict\bin4 }{\x}b})" << "c-1:ab" << false;
        QTest::newRow("bold italic underline switches")
            << R"({\rtf1 \b bold\b0  \i it\i0  \ul u\ulnone  \ul v\ul0  w})"
            << "c-1b:bold|c-1: |c-1i:it|c-1: |c-1u:u|c-1: |c-1u:v|c-1: w" << false;
        QTest::newRow("formatting is scoped to its group")
            << R"({\rtf1\cf1 {\b\cf2 x}y})" << "c2b:x|c1:y" << false;
        QTest::newRow("plain resets character formatting")
            << R"({\rtf1\b\i\cf3 a\plain b})" << "c3bi:a|c-1:b" << false;
        QTest::newRow("brace highlighting inserted into coloured text")
            << engineHead + R"(\cf1 select\cf0  \b (a)\b0  \i (})" << "c1:select|c0: |c0b:(a)|c0: |c0i:(" << false;
        QTest::newRow("line and tab words")
            << R"({\rtf1 a\line b\tab c})" << "c-1:a/b\tc" << false;
        QTest::newRow("unknown words ignored, symbols kept")
            << R"({\rtf1\foo12 a\bar-3 b\~c\emdash d\-e})" << QString::fromUtf8("c-1:ab\u00A0c\u2014de")
            << false;
        QTest::newRow("nothing after the document's group is read")
            << R"({\rtf1 a}b{c})" << "c-1:a" << false;
        QTest::newRow("not RTF is plain text")
            << "plain {text}\r\nline2" << "c-1:plain {text}/line2" << false;
    }
    void readsDocuments()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, runs);
        QFETCH(bool, endsWithParagraph);
        const RtfDocument doc = RtfReader::read(rtf);
        QCOMPARE(describe(doc), runs);
        QCOMPARE(doc.endsWithParagraph, endsWithParagraph);
    }

    void readsTables()
    {
        const RtfDocument doc = RtfReader::read(
            R"({\rtf1{\fonttbl{\f0\fnil\fcharset0 Courier New;}{\f1\fswiss{\*\panose 0}Arial;}})"
            R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue0;}\f1\cf1 x})");
        QCOMPARE(doc.fonts.size(), 2);
        QCOMPARE(doc.fontName(0), QStringLiteral("Courier New"));
        QCOMPARE(doc.fontName(1), QStringLiteral("Arial"));
        QCOMPARE(doc.colors.size(), 3);
        QVERIFY(!doc.colors.at(0).isValid()); // the "auto" entry
        QCOMPARE(doc.colors.at(1), QColor(255, 0, 0));
        QCOMPARE(doc.colors.at(2), QColor(0, 0, 0));
        QCOMPARE(doc.runs.first().format.font, 1);
    }

    void writesTheLineLayout()
    {
        RtfDocument doc;
        doc.fonts = {{0, QStringLiteral("Courier New")}};
        doc.colors = {QColor(0, 0, 0), QColor(0, 0, 255)};
        doc.runs = {RtfRun{QStringLiteral("SELECT"), {1}}, RtfRun{QStringLiteral(" *\nFROM t"), {0}}};
        const QString expected =
            QStringLiteral(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Courier New;}})")
            + "\r\n" + R"({\colortbl \red0\green0\blue0;\red0\green0\blue255;})" + "\r\n"
            + R"(\viewkind4\uc1\pard\lang1033\f0\fs20 \cf1 SELECT\cf0  *\par)" + "\r\n"
            + R"(FROM t\par)" + "\r\n}";
        QCOMPARE(RtfWriter::write(doc, 20), expected);
    }

    void writesEscapesAndSwitches()
    {
        RtfDocument doc;
        doc.fonts = {{0, QStringLiteral("Courier New")}, {1, QStringLiteral("Arial")}};
        doc.colors = {QColor(0, 0, 0)};
        ctl::RtfCharFormat bold{0};
        bold.bold = true;
        bold.font = 1;
        bold.halfPoints = 24;
        doc.runs = {RtfRun{QString::fromUtf8("a\\b{c}\td é€\x01"), {0}}, RtfRun{QStringLiteral("B"), bold},
                    RtfRun{QStringLiteral("n"), {0}}};
        const QString body = RtfWriter::write(doc, 20).split(QStringLiteral("\r\n")).at(2);
        QCOMPARE(body, QStringLiteral(R"(\viewkind4\uc1\pard\lang1033\f0\fs20 )"
                                      R"(\cf0 a\\b\{c\}\tab d \u233?\u8364?\'01)"
                                      R"(\f1 \fs24 \b B\f0 \fs20 \b0 n\par)"));
    }

    void readsBackWhatWasWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("one line") << "select 1";
        QTest::newRow("final line without break") << "a\nb";
        QTest::newRow("final line break") << "a\nb\n";
        QTest::newRow("empty lines") << "\n\na\n\n\nb\n\n";
        QTest::newRow("rtf characters") << "\\{}\\\\{{}}\\par \\cf1 x";
        QTest::newRow("tabs and blanks") << "\t a\t\t b  \t";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße € 日本 🙂 \u00A0x");
    }
    void readsBackWhatWasWritten()
    {
        QFETCH(QString, text);
        RtfDocument doc;
        doc.fonts = {{0, QStringLiteral("Courier New")}};
        doc.colors = {QColor(1, 2, 3), QColor(4, 5, 6)};
        // Alternate the colour and boldness every few characters.
        for (qsizetype i = 0; i < text.size(); i += 3) {
            ctl::RtfCharFormat f{int((i / 3) % 2)};
            f.bold = (i / 3) % 3 == 0;
            f.italic = (i / 3) % 4 == 1;
            doc.runs.append(RtfRun{text.mid(i, 3), f});
        }
        const RtfDocument back = RtfReader::read(RtfWriter::write(doc, 20));
        QCOMPARE(back.colors, doc.colors);
        QVERIFY(back.endsWithParagraph);
        QCOMPARE(back.plainText().chopped(1), text);
        // Same colour and emphasis for every character (font and size are the
        // prefix's, which the original runs leave to the default).
        auto perChar = [](const RtfDocument &d) {
            QList<int> formats;
            for (const RtfRun &run : d.runs)
                for (qsizetype k = 0; k < run.text.size(); ++k)
                    formats.append(run.format.color * 8 + run.format.bold * 4 + run.format.italic * 2
                                   + run.format.underline);
            return formats;
        };
        QCOMPARE(perChar(back).mid(0, text.size()), perChar(doc));
    }

    void survivesBrokenInput()
    {
        const QString valid = CourierHeader + "\r\n" + SixColors + "\r\n"
                              + R"(\viewkind4\uc1\pard\f0\fs20 \cf1 select\cf0  \u233? \'e9 {\b x}\par y})";
        for (qsizetype cut = 0; cut <= valid.size(); ++cut) {
            const RtfDocument doc = RtfReader::read(valid.left(cut));
            QVERIFY(doc.plainText().size() <= valid.size());
        }
        QRandomGenerator rng(4711);
        const QString alphabet = QStringLiteral("{}\\'*;abcfu0123456789- \r\n\t");
        for (int round = 0; round < 2000; ++round) {
            QString s = QStringLiteral("{\\rtf1 ");
            const int length = int(rng.bounded(200));
            for (int i = 0; i < length; ++i) {
                if (rng.bounded(4) == 0)
                    s += QChar(char16_t(rng.bounded(0x10000)));
                else
                    s += alphabet.at(int(rng.bounded(int(alphabet.size()))));
            }
            const RtfDocument doc = RtfReader::read(s);
            for (const RtfRun &run : doc.runs)
                QVERIFY(!run.text.isEmpty());
        }
        // Deep nesting and huge numbers.
        const RtfDocument deep = RtfReader::read(QStringLiteral("{\\rtf1 ") + QString(100000, '{')
                                                 + QStringLiteral("\\fs99999999999999999999 \\u99999999 ?x"));
        QCOMPARE(deep.plainText(), QStringLiteral("x"));
    }
};

QW_TEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
