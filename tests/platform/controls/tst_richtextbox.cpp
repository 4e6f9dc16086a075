#include "platform/controls/KeyCodes.h"
#include "platform/controls/PlainTextBox.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "tests/support/QwTest.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QMimeData>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>

using ctl::RichTextBox;

namespace ctl {
class RichTextBoxTestAccess {
public:
    // The whole RTF written from the document alone, nothing kept.
    static QString afresh(const RichTextBox &box)
    {
        return box.writeRange(0, box.document()->characterCount() - 1, true);
    }
};
} // namespace ctl

namespace {

// Colour and bold/italic of every character of the box's text, as a string.
QString formatsOf(RichTextBox &box)
{
    QString out;
    const long long n = box.TextLength();
    for (long long i = 0; i < n; ++i) {
        box.SetSelStart(i);
        box.SetSelLength(1);
        if (box.SelLength() == 0)
            continue; // inside a line break
        out += box.SelColor().name();
        out += box.SelBold() ? QLatin1Char('b') : QLatin1Char('-');
        out += box.SelItalic() ? QLatin1Char('i') : QLatin1Char('-');
        out += QLatin1Char(' ');
    }
    return out;
}

// Splits the box's RTF the way the colouring engine does: header, prefix.
QStringList rtfLines(const RichTextBox &box)
{
    return box.TextRTF().split(QStringLiteral("\r\n"));
}

} // namespace

// The box is written through its own members only: Qt's setters, which read
// "a <b> 2" as HTML, are not reachable on it.
template <typename Box>
concept TakesQtText = requires(Box &box, const QString &text) { box.setText(text); } ||
                      requires(Box &box, const QString &text) { box.setHtml(text); } ||
                      requires(Box &box, const QString &text) { box.setPlainText(text); } ||
                      requires(Box &box, const QString &text) { box.append(text); } ||
                      requires(Box &box, const QString &text) { box.insertHtml(text); };
static_assert(!TakesQtText<ctl::RichTextBox>);
static_assert(TakesQtText<QTextEdit>);

class TestRichTextBox : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        box = std::make_unique<RichTextBox>();
        box->SetFont(QFont(QStringLiteral("Courier New"), 10));
        box->resize(400, 300);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    }
    void cleanup() { box.reset(); }

    void textHasCrLfLineEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("mixed line ends") << QStringLiteral("a\r\nbc\nd\re") << QStringLiteral("a\r\nbc\r\nd\r\ne");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one line end") << QStringLiteral("\r\n") << QStringLiteral("\r\n");
        QTest::newRow("empty lines at both ends") << QStringLiteral("\r\n\r\nb\r\n\r\n")
                                                  << QStringLiteral("\r\n\r\nb\r\n\r\n");
    }
    void textHasCrLfLineEnds()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        box->SetText(text);
        QCOMPARE(box->Text(), read);
        QCOMPARE(box->TextLength(), box->Text().size());
        QCOMPARE(box->lineWrapMode(), QTextEdit::NoWrap);
    }

    void selectionUsesCrLfPositions_data()
    {
        QTest::addColumn<long long>("start");
        QTest::addColumn<long long>("length");
        QTest::addColumn<QString>("selText");
        QTest::addColumn<long long>("selStart");
        QTest::addColumn<long long>("selLength");
        // Text: "ab" CR LF "cd" CR LF CR LF "ef"; positions 0..11.
        QTest::newRow("first line") << 0LL << 2LL << "ab" << 0LL << 2LL;
        QTest::newRow("line with its break") << 0LL << 4LL << "ab\r\n" << 0LL << 4LL;
        QTest::newRow("second line") << 4LL << 2LL << "cd" << 4LL << 2LL;
        QTest::newRow("across the empty line") << 5LL << 6LL << "d\r\n\r\ne" << 5LL << 6LL;
        QTest::newRow("start on LF moves behind the break") << 3LL << 3LL << "cd" << 4LL << 2LL;
        QTest::newRow("end on LF stays before the break") << 0LL << 3LL << "ab" << 0LL << 2LL;
        QTest::newRow("past the end is limited") << 10LL << 99LL << "ef" << 10LL << 2LL;
        QTest::newRow("whole text") << 0LL << 12LL << "ab\r\ncd\r\n\r\nef" << 0LL << 12LL;
        QTest::newRow("caret at the end") << 12LL << 0LL << "" << 12LL << 0LL;
    }
    void selectionUsesCrLfPositions()
    {
        QFETCH(long long, start);
        QFETCH(long long, length);
        QFETCH(QString, selText);
        QFETCH(long long, selStart);
        QFETCH(long long, selLength);
        box->SetText(QStringLiteral("ab\r\ncd\r\n\r\nef"));
        box->SetSelStart(start);
        box->SetSelLength(length);
        QCOMPARE(box->SelText(), selText);
        QCOMPARE(box->SelStart(), selStart);
        QCOMPARE(box->SelLength(), selLength);
    }

    void negativeSelectionIsAnError()
    {
        box->SetText(QStringLiteral("abc"));
        try {
            box->SetSelLength(-1);
            QFAIL("no error");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), 380L);
        }
    }

    void lineFromChar_data()
    {
        QTest::addColumn<long long>("pos");
        QTest::addColumn<long long>("line");
        QTest::newRow("start") << 0LL << 0LL;
        QTest::newRow("CR") << 2LL << 0LL;
        QTest::newRow("LF") << 3LL << 0LL;
        QTest::newRow("second line") << 4LL << 1LL;
        QTest::newRow("empty line") << 8LL << 2LL;
        QTest::newRow("end of text") << 12LL << 3LL;
        QTest::newRow("past the end") << 500LL << 3LL;
    }
    void lineFromChar()
    {
        QFETCH(long long, pos);
        QFETCH(long long, line);
        box->SetText(QStringLiteral("ab\r\ncd\r\n\r\nef"));
        QCOMPARE(box->GetLineFromChar(pos), line);
    }

    void selTextReplacesSelection()
    {
        box->SetText(QStringLiteral("abcdef"));
        box->SetSelStart(2);
        box->SetSelLength(2);
        box->SetSelText(QStringLiteral("X\r\nY"));
        QCOMPARE(box->Text(), QStringLiteral("abX\r\nYef"));
        QCOMPARE(box->SelStart(), 6LL);
    }

    void rtfRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain line") << "select * from t";
        QTest::newRow("final line without break") << "a\r\nb";
        QTest::newRow("final line break") << "a\r\nb\r\n";
        QTest::newRow("empty lines") << "\r\n\r\na\r\n\r\n\r\nb\r\n\r\n";
        QTest::newRow("braces and backslashes") << "\\{}\\\\ {{x}} \\par \\cf1 y";
        QTest::newRow("tabs") << "\tselect\r\n\t\tfrom\tt";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße € 日本 🙂 naïve");
        QTest::newRow("empty") << "";
    }
    void rtfRoundTrip()
    {
        QFETCH(QString, text);
        box->SetText(text);
        // Colour and embolden in overlapping stretches.
        const long long n = box->TextLength();
        for (long long i = 0; i + 1 < n; i += 4) {
            box->SetSelStart(i);
            box->SetSelLength(3);
            box->SetSelColor(i % 8 == 0 ? QColor(0, 0, 255) : QColor(128, 0, 0));
            box->SetSelStart(i + 1);
            box->SetSelLength(2);
            box->SetSelBold(i % 3 == 0);
            box->SetSelItalic(i % 5 == 0);
        }
        const QString rtf = box->TextRTF();
        const QString formats = formatsOf(*box);

        RichTextBox other;
        other.SetFont(box->Font());
        other.SetTextRTF(rtf);
        QCOMPARE(other.Text(), text);
        QCOMPARE(formatsOf(other), formats);
        QCOMPARE(other.TextRTF(), rtf);
    }

    void farApartFontNumbersKeepTheirFamilies()
    {
        box->SetTextRTF(QStringLiteral(
            R"({\rtf1{\fonttbl{\f0 Courier New;}{\f1 Arial;}{\f65537 Times;}}\f1 a\f65537 b\f1 c})"));
        const QString rtf = box->TextRTF();
        QVERIFY2(rtf.contains(QStringLiteral("Arial;")) && rtf.contains(QStringLiteral("Times;")), qPrintable(rtf));
    }

    void rtfLayoutForTheColouringEngine()
    {
        box->SetText(QStringLiteral("select 1\r\nfrom t"));
        const QStringList lines = rtfLines(*box);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY(lines.at(0).contains(QStringLiteral("{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("{\\colortbl ")));
        QVERIFY(!lines.at(1).contains(QStringLiteral("\\fs")));
        QVERIFY(!lines.at(1).contains(QStringLiteral("{\\colortbl ;")));
        const QString prefix = lines.at(2).left(lines.at(2).indexOf(QLatin1Char(' ')) + 1);
        QVERIFY(prefix.contains(QStringLiteral("\\fs20")));
        QCOMPARE(lines.at(2).mid(prefix.size()), QStringLiteral("\\cf0 select 1\\par"));
        QCOMPARE(lines.at(3), QStringLiteral("from t\\par"));
        QCOMPARE(lines.at(4), QStringLiteral("}"));
    }

    void colourNumbersFollowTheDocumentRead()
    {
        // Written the way the colouring engine writes: its table, header and prefix.
        const QStringList lines = rtfLines(*box);
        const QString table = QStringLiteral(
            R"({\colortbl \red0\green0\blue0;\red0\green0\blue255;\red128\green0\blue0;)"
            R"(\red0\green128\blue0;\red0\green0\blue0;})");
        const QString prefix = lines.at(2).left(lines.at(2).indexOf(QLatin1Char(' ')) + 1);
        box->SetTextRTF(lines.at(0) + "\r\n" + table + "\r\n" + prefix
                        + R"(\cf0 \cf1 SELECT\cf0  \cf3 'x'\cf0  \cf4 --c\cf0 )" + "\r\n"
                        + R"(\par \r\n\par })");
        QCOMPARE(box->Text(), QStringLiteral("SELECT 'x' --c\r\n"));
        const QStringList again = rtfLines(*box);
        QCOMPARE(again.at(1), table);
        QVERIFY(again.at(2).contains(QStringLiteral("\\cf1 SELECT\\cf0  \\cf3 'x'\\cf0  \\cf4 --c\\par")));
        QCOMPARE(box->TextRTF().contains(QStringLiteral("\\cf1")), true);

        box->SetText(QStringLiteral("plain"));
        QVERIFY(!box->TextRTF().contains(QStringLiteral("\\cf1")));
    }

    // TextRTF puts the paragraphs together from what it kept of the last
    // read: after every kind of change it reads as written afresh.
    void keptParagraphsFollowEveryChange()
    {
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("select a%1, b from t where x = 'y' -- %1").arg(i);
        // The colours used below stand in the box's table, as the colouring's do.
        QString body = lines.join(QStringLiteral("\\par\r\n"));
        box->SetTextRTF(QStringLiteral("{\\rtf1{\\colortbl \\red0\\green0\\blue0;\\red0\\green0\\blue255;"
                                       "\\red0\\green128\\blue0;\\red200\\green0\\blue0;}\\cf0 ")
                        + body + QStringLiteral("}"));
        QCOMPARE(box->Text(), lines.join(QStringLiteral("\r\n")));
        const long long lineLength = lines.first().size() + 2;
        auto select = [&](int line, int column, long long length) {
            box->SetSelStart(line * lineLength + column);
            box->SetSelLength(length);
        };
        auto check = [&](const char *step) {
            const QString kept = box->TextRTF();
            QVERIFY2(kept == ctl::RichTextBoxTestAccess::afresh(*box), step);
            QVERIFY2(box->TextRTF() == kept, step);
        };
        for (int line = 0; line < 60; line += 3) {
            select(line, 0, 6);
            box->SetSelColor(QColor(0, 0, 255));
        }
        check("coloured");
        check("read again");
        select(10, 8, 0);
        QTest::keyClicks(box.get(), QStringLiteral("zz"));
        check("typed");
        select(20, 0, 6);
        box->SetSelColor(QColor(0, 128, 0));
        check("colour of a kept paragraph");
        select(30, 3, lineLength * 2);
        box->SetSelBold(true);
        check("bold over three lines");
        select(40, 0, 0);
        QTest::keyClick(box.get(), Qt::Key_Backspace);
        check("line break removed");
        select(5, 4, 0);
        QTest::keyClick(box.get(), Qt::Key_Return);
        check("line break typed");
        select(15, 2, 3);
        box->SetSelRTF(QStringLiteral("{\\rtf1{\\colortbl \\red9\\green8\\blue7;}\\cf0 new\\par more}"));
        check("new colour in the middle");
        select(0, 30, 20);
        box->SetSelColor(QColor(200, 0, 0));
        check("end of the first line coloured");
        select(2, 0, 4);
        box->SetSelText(QString());
        check("text removed");
        box->SetForeColor(QColor(10, 20, 30));
        check("fore colour");
        box->SetFont(QFont(QStringLiteral("Courier New"), 12));
        check("font");
        box->document()->undo();
        check("undone by the document");
        box->SetTextRTF(box->TextRTF());
        check("read back");
    }

    void selRtfReplacesSelection()
    {
        box->SetText(QStringLiteral("one two three"));
        const QString head = rtfLines(*box).at(0) + "\r\n" + rtfLines(*box).at(1) + "\r\n"
                             + QStringLiteral(R"(\viewkind4\uc1\pard\f0\fs20 )");
        box->SetSelStart(4);
        box->SetSelLength(3);
        box->SetSelRTF(head + R"(\cf0 \b TWO\b0 })");
        QCOMPARE(box->Text(), QStringLiteral("one TWO three"));
        box->SetSelStart(4);
        box->SetSelLength(3);
        QVERIFY(box->SelBold());
        box->SetSelStart(8);
        QVERIFY(!box->SelBold());

        // A fragment that holds its line's break keeps exactly that break.
        box->SetText(QStringLiteral("abc\r\ndef"));
        box->SetSelStart(0);
        box->SetSelLength(5);
        box->SetSelRTF(head + "\\cf0 abc\r\n\\par }");
        QCOMPARE(box->Text(), QStringLiteral("abc\r\ndef"));

        // A caret without selection: the document is inserted there.
        box->SetSelStart(3);
        box->SetSelRTF(head + R"(\cf0 X\{\}})");
        QCOMPARE(box->Text(), QStringLiteral("abcX{}\r\ndef"));
    }

    void selRtfReadAndWrittenBackChangesNothing_data()
    {
        QTest::addColumn<long long>("start");
        QTest::addColumn<long long>("length");
        QTest::newRow("inside a line") << 1LL << 2LL;
        QTest::newRow("across a break") << 2LL << 4LL;
        QTest::newRow("line with its break") << 5LL << 5LL;
        QTest::newRow("empty line") << 10LL << 2LL;
        QTest::newRow("all") << 0LL << 99LL;
        QTest::newRow("nothing") << 3LL << 0LL;
    }
    void selRtfReadAndWrittenBackChangesNothing()
    {
        QFETCH(long long, start);
        QFETCH(long long, length);
        box->SetText(QStringLiteral("abc\r\nd{e}f\r\n\r\ngh"));
        box->SetSelStart(1);
        box->SetSelLength(6);
        box->SetSelColor(QColor(0, 0, 255));
        box->SetSelBold(true);
        const QString text = box->Text();
        const QString formats = formatsOf(*box);
        box->SetSelStart(start);
        box->SetSelLength(length);
        const QString part = box->SelRTF();
        static const QRegularExpression par(QStringLiteral(R"(\\par(?![a-z]))"));
        QCOMPARE(part.count(par), box->SelText().count(QStringLiteral("\r\n")));
        box->SetSelRTF(part);
        QCOMPARE(box->Text(), text);
        QCOMPARE(formatsOf(*box), formats);
    }

    void settingsSurviveRtfWrites()
    {
        box->SetLocked(true);
        const qreal tabStop = box->tabStopDistance();
        box->SetTextRTF(QStringLiteral(R"({\rtf1 )") + QString(400, QLatin1Char('x')) + "}");
        QVERIFY(box->Locked());
        QCOMPARE(box->lineWrapMode(), QTextEdit::NoWrap);
        QCOMPARE(box->tabStopDistance(), tabStop);
        QCOMPARE(box->document()->defaultFont().family(), box->Font().family());
        box->document()->documentLayout()->documentSize();
        QCOMPARE(box->document()->firstBlock().layout()->lineCount(), 1);
        box->setFocus();
        QTest::keyClicks(box.get(), QStringLiteral("zz"));
        QCOMPARE(box->TextLength(), 400LL);
    }

    void errorsOfAChangeHandlerReachTheWriter()
    {
        connect(box.get(), &RichTextBox::Change, this,
                [] { throw rt::Error(5, QStringLiteral("Invalid procedure call or argument")); });
        QVERIFY_THROWS_EXCEPTION(rt::Error, box->SetText(QStringLiteral("a")));
        QVERIFY_THROWS_EXCEPTION(rt::Error, box->SetTextRTF(QStringLiteral(R"({\rtf1 b})")));
        QCOMPARE(box->Text(), QStringLiteral("b"));
    }

    void changeHandlerMayRewriteTheWholeText()
    {
        // As the editor's colouring does after every key: the handler replaces
        // the box's whole RTF while the key is still being handled.
        int depth = 0;
        connect(box.get(), &RichTextBox::Change, this, [&] {
            if (depth++ == 0) {
                const long long caret = box->SelStart();
                QString body = box->Text();
                body.replace(QStringLiteral("\r\n"), QStringLiteral("\\par "));
                if (body.endsWith(QStringLiteral("\\par "))) // a final empty line needs its own mark
                    body += QStringLiteral("\\par ");
                box->SetTextRTF(QStringLiteral(R"({\rtf1{\colortbl \red0\green0\blue255;}\cf0 )")
                                + body + "}");
                box->SetSelStart(caret);
            }
            --depth;
        });
        box->setFocus();
        QTest::keyClicks(box.get(), QStringLiteral("select"));
        QTest::keyClick(box.get(), Qt::Key_Return);
        QCOMPARE(box->Text(), QStringLiteral("select\r\n"));
        QCOMPARE(box->SelStart(), 8LL);
        QCOMPARE(box->SelColor(), QColor(0, 0, 255));
    }

    void firstVisibleLineFollowsScrolling()
    {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        box->SetText(lines.join(QStringLiteral("\r\n")));
        QCOMPARE(box->GetFirstVisibleLine(), 0LL);
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
        const long long first = box->GetFirstVisibleLine();
        QVERIFY(first > 150);
        QVERIFY(first < 200);
    }

    // The box lays its paragraphs out itself, only as they are needed: after
    // each edit every paragraph stands where Qt's own layout puts it in a
    // text edit showing the same text, and a click finds the same character.
    void layoutMatchesQtsOwnAfterEdits_data()
    {
        QTest::addColumn<int>("line");   // where the caret goes first
        QTest::addColumn<int>("length"); // characters then selected
        QTest::addColumn<QString>("typed");
        QTest::newRow("letter") << 150 << 0 << QStringLiteral("x");
        QTest::newRow("new line") << 10 << 0 << QStringLiteral("\n");
        QTest::newRow("lines joined") << 50 << -1 << QString();
        QTest::newRow("lines deleted") << 20 << 200 << QString();
        QTest::newRow("many lines pasted") << 5 << 0 << QStringLiteral("p\n").repeated(60);
        QTest::newRow("at the end") << 199 << 9 << QStringLiteral("end\nmore");
    }
    void layoutMatchesQtsOwnAfterEdits()
    {
        QFETCH(int, line);
        QFETCH(int, length);
        QFETCH(QString, typed);
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1 %2").arg(i).arg(QString(i % 7, QLatin1Char('w')));
        box->SetText(lines.join(QStringLiteral("\r\n")));
        QTextEdit qts;
        qts.setFont(box->Font());
        qts.document()->setDefaultFont(box->Font());
        qts.setLineWrapMode(QTextEdit::NoWrap);
        qts.setTabStopDistance(box->tabStopDistance());
        qts.resize(box->size());
        qts.setPlainText(lines.join(QLatin1Char('\n')));
        qts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qts));

        for (QTextEdit *edit : {static_cast<QTextEdit *>(box.get()), &qts}) {
            QTextCursor c(edit->document()->findBlockByNumber(line));
            if (length < 0)
                c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            else
                c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, length);
            c.insertText(typed);
            edit->setTextCursor(c);
            edit->ensureCursorVisible();
        }
        QCOMPARE(box->document()->toPlainText(), qts.document()->toPlainText());
        QCOMPARE(box->cursorRect(), qts.cursorRect());
        QCOMPARE(box->verticalScrollBar()->value(), qts.verticalScrollBar()->value());
        const QAbstractTextDocumentLayout *ours = box->document()->documentLayout();
        const QAbstractTextDocumentLayout *theirs = qts.document()->documentLayout();
        // Paragraphs stand one under another, each as high as Qt lays out a
        // line of this text, whether the box laid them out or not, and a
        // click inside one finds the character under it.
        const QTextBlock firstOfTheirs = qts.document()->begin();
        const QRectF firstRect = theirs->blockBoundingRect(firstOfTheirs);
        const qreal lineHeight = firstRect.height();
        const qreal margin = qts.document()->documentMargin();
        QCOMPARE(ours->documentSize().height(), box->document()->blockCount() * lineHeight + 2 * margin);
        for (int n = 0; n < box->document()->blockCount(); n += 7) {
            const QTextBlock block = box->document()->findBlockByNumber(n);
            const QRectF a = ours->blockBoundingRect(block);
            QCOMPARE(a.top(), margin + n * lineHeight);
            QCOMPARE(a.height(), lineHeight);
            const int hit = ours->hitTest(a.topLeft() + QPointF(30, a.height() / 2), Qt::FuzzyHit);
            QVERIFY(block.contains(hit));
            // The character 30 pixels into the line, measured on its own.
            QTextLayout alone(block.text(), box->Font());
            alone.beginLayout();
            const QTextLine line = alone.createLine();
            alone.endLayout();
            QCOMPARE(hit - block.position(), line.xToCursor(30));
        }
    }

    // A change of format alone (a colour far down the text, bold that widens
    // a line) shows at once.
    void formatChangesShowOnFarLines()
    {
        box->SetFont(QFont(QStringLiteral("DejaVu Sans"), 10)); // bold is wider
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("line %1 of the text").arg(i);
        box->SetText(lines.join(QStringLiteral("\r\n")));
        const QTextBlock far = box->document()->findBlockByNumber(295);
        box->SetSelStart(far.position() + far.blockNumber());
        box->SetSelLength(far.length() - 1);
        box->ensureCursorVisible();
        QApplication::processEvents();
        const QAbstractTextDocumentLayout *layout = box->document()->documentLayout();
        const qreal plainWidth = layout->blockBoundingRect(far).width();
        box->SetSelBold(true);
        QVERIFY(layout->blockBoundingRect(far).width() > plainWidth);
        box->SetSelColor(QColor(255, 0, 0));
        box->SetSelStart(0); // the selection's own colours out of the way
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
        const QImage shown = box->viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                red += shown.pixelColor(x, y).red() > 200 && shown.pixelColor(x, y).green() < 80 ? 1 : 0;
        QVERIFY(red > 20);
    }

    void setTextRtfOfPlainTextKeepsIt()
    {
        box->SetTextRTF(QStringLiteral("no rtf {here}\r\nline"));
        QCOMPARE(box->Text(), QStringLiteral("no rtf {here}\r\nline"));
    }

    void changeCounts()
    {
        QSignalSpy change(box.get(), &RichTextBox::Change);
        box->SetText(QStringLiteral("a\r\nb\r\nc"));
        QCOMPARE(change.count(), 1);
        box->SetTextRTF(box->TextRTF());
        QCOMPARE(change.count(), 2);
        box->SetSelStart(1);
        box->SetSelLength(3);
        box->SetSelRTF(QStringLiteral(R"({\rtf1 x\par y})"));
        QCOMPARE(change.count(), 3);
        box->SetSelText(QStringLiteral("z"));
        QCOMPARE(change.count(), 4);
        box->SetSelStart(0);
        box->SetSelLength(2);
        box->SetSelColor(Qt::red);
        box->SetSelBold(true);
        QCOMPARE(change.count(), 4);

        box->setFocus();
        box->SetSelStart(box->TextLength());
        QTest::keyClicks(box.get(), QStringLiteral("abc"));
        QCOMPARE(change.count(), 7);
        QTest::keyClick(box.get(), Qt::Key_Return);
        QCOMPARE(change.count(), 8);
        box->SetSelStart(0);
        box->SetSelLength(4);
        QTest::keyClick(box.get(), Qt::Key_Backspace);
        QCOMPARE(change.count(), 9);
        QGuiApplication::clipboard()->setText(QStringLiteral("p\r\nq\r\nr"));
        QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(change.count(), 10);
        QTest::keyClick(box.get(), Qt::Key_Left);
        QCOMPARE(change.count(), 10);
    }

    void typedTextTakesTheSelectionColour()
    {
        box->SetText(QString());
        box->setFocus();
        box->SetSelColor(QColor(1, 2, 3));
        QTest::keyClicks(box.get(), QStringLiteral("ab"));
        box->SetSelStart(0);
        box->SetSelLength(1);
        QCOMPARE(box->SelColor(), QColor(1, 2, 3));
    }

    void keyEventsCarryRuntimeCodes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("keyAscii");
        QTest::newRow("a") << int(Qt::Key_A) << 0 << 65 << 0 << int('a');
        QTest::newRow("Shift+B") << int(Qt::Key_B) << int(Qt::ShiftModifier) << 66 << 1 << int('B');
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << 65 << 2 << 1;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << 90 << 2 << 26;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << 112 << 0 << 0;
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << 123 << 0 << 0;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 9 << 0 << 9;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << 13 << 0 << 13;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << 27 << 0 << 27;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 32 << 0 << 32;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << 46 << 0 << 0;
        QTest::newRow("Pause") << int(Qt::Key_Pause) << 0 << 19 << 0 << 0;
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier) << 38 << 4 << 0;
    }
    void keyEventsCarryRuntimeCodes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, keyCode);
        QFETCH(int, shift);
        QFETCH(int, keyAscii);
        QList<int> downs, ups, presses;
        connect(box.get(), &RichTextBox::KeyDown, this, [&](int &code, int s) { downs << code << s; });
        connect(box.get(), &RichTextBox::KeyUp, this, [&](int &code, int s) { ups << code << s; });
        connect(box.get(), &RichTextBox::KeyPress, this, [&](int &ascii) { presses << ascii; });
        box->setFocus();
        if (modifiers == Qt::ShiftModifier) // the character a shifted letter types
            QTest::keyClick(box.get(), char(keyAscii), Qt::ShiftModifier);
        else
            QTest::keyClick(box.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Modifier keys come with their own events before and after the key.
        QVERIFY(downs.size() >= 2 && ups.size() >= 2);
        QCOMPARE(downs.mid(downs.size() - 2), (QList<int>{keyCode, shift}));
        QCOMPARE(ups.mid(0, 2), (QList<int>{keyCode, shift}));
        QCOMPARE(presses, keyAscii ? QList<int>{keyAscii} : QList<int>{});
    }

    void modifierKeysCountThemselvesWhileDown()
    {
        QList<int> downs, ups;
        connect(box.get(), &RichTextBox::KeyDown, this, [&](int &code, int s) { downs << code << s; });
        connect(box.get(), &RichTextBox::KeyUp, this, [&](int &code, int s) { ups << code << s; });
        box->setFocus();
        QTest::keyPress(box.get(), Qt::Key_Control);
        QTest::keyRelease(box.get(), Qt::Key_Control);
        QCOMPARE(downs, (QList<int>{ctl::KeyCodes::Control, 2}));
        QCOMPARE(ups, (QList<int>{ctl::KeyCodes::Control, 0}));
    }

    void keyPressHandlerChangesOrDropsTheCharacter()
    {
        box->setFocus();
        connect(box.get(), &RichTextBox::KeyPress, this, [](int &ascii) {
            if (ascii == 'a')
                ascii = 'b';
            else if (ascii == 9 || ascii == 'x')
                ascii = 0;
        });
        QTest::keyClicks(box.get(), QStringLiteral("axc"));
        QTest::keyClick(box.get(), Qt::Key_Tab);
        QCOMPARE(box->Text(), QStringLiteral("bc"));
    }

    void keyDownZeroCancelsTheKey()
    {
        box->SetText(QStringLiteral("abc"));
        box->setFocus();
        box->SetSelStart(1);
        box->SetSelLength(1);
        connect(box.get(), &RichTextBox::KeyDown, this, [](int &code, int) {
            if (code == ctl::KeyCodes::Delete || code == ctl::KeyCodes::Back)
                code = 0;
        });
        QTest::keyClick(box.get(), Qt::Key_Delete);
        QTest::keyClick(box.get(), Qt::Key_Backspace);
        QCOMPARE(box->Text(), QStringLiteral("abc"));
        QTest::keyClick(box.get(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(box->Text(), QStringLiteral("a\r\nc")); // a plain line break, never a soft one
    }

    void maxLengthLimitsTypingAndPasting()
    {
        box->SetMaxLength(4);
        box->setFocus();
        QTest::keyClicks(box.get(), QStringLiteral("abcdef"));
        QCOMPARE(box->Text(), QStringLiteral("abcd"));
        box->SetSelStart(1);
        box->SetSelLength(2);
        QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
        QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->Text(), QStringLiteral("aXYd"));
        box->SetText(QStringLiteral("longer by program")); // the limit is the user's only
        QCOMPARE(box->TextLength(), 17LL);
    }

    // An empty clipboard hands out data of no format: pasting it, by key
    // or by command, changes nothing and takes no undo snapshot.
    void pastingAnEmptyClipboardChangesNothing()
    {
        box->SetText(QStringLiteral("kept"));
        box->setFocus();
        box->SetSelStart(2);
        QSignalSpy pasting(box.get(), &ctl::RichTextBox::Pasting);
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
        box->paste();
        QCOMPARE(box->Text(), QStringLiteral("kept"));
        QCOMPARE(pasting.count(), 0);
    }

    // The same for the plain text boxes the dialogs use.
    void plainBoxPastesNothingFromAnEmptyClipboard()
    {
        ctl::PlainTextBox plain;
        plain.setPlainText(QStringLiteral("kept"));
        plain.show();
        plain.setFocus();
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(plain.toPlainText(), QStringLiteral("kept"));
        QGuiApplication::clipboard()->setText(QStringLiteral("+"));
        QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(plain.toPlainText(), QStringLiteral("+kept"));
    }

    void lockedBoxCanBeSelectedNotEdited()
    {
        box->SetText(QStringLiteral("fixed"));
        box->SetLocked(true);
        box->setFocus();
        QTest::keyClicks(box.get(), QStringLiteral("zz"));
        QTest::keyClick(box.get(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(box->Text(), QStringLiteral("fixed"));
        QCOMPARE(box->SelText(), QStringLiteral("fixed"));
        box->SetSelText(QStringLiteral("by program")); // the program still writes
        QCOMPARE(box->Text(), QStringLiteral("by program"));
    }

    void mouseUpReportsButtonAndTwips()
    {
        QList<QVariantList> ups;
        connect(box.get(), &RichTextBox::MouseUp, this,
                [&](int b, int s, double x, double y) { ups << QVariantList{b, s, x, y}; });
        const QPoint p(30, 20);
        QTest::mouseClick(box->viewport(), Qt::RightButton, Qt::ShiftModifier, p);
        QCOMPARE(ups.size(), 1);
        QCOMPARE(ups.first().at(0).toInt(), 2);
        QCOMPARE(ups.first().at(1).toInt(), 1);
        const QPoint inBox = box->viewport()->mapTo(box.get(), p);
        QCOMPARE(ups.first().at(2).toDouble(), double(rt::PixelsToTwipsX(inBox.x())));
        QCOMPARE(ups.first().at(3).toDouble(), double(rt::PixelsToTwipsY(inBox.y())));
    }

    void dragOverAndDropGoToTheHandlers()
    {
        box->SetText(QStringLiteral("abc"));
        QMimeData data;
        data.setData(QStringLiteral("application/x-other"), "x");
        int overState = -1;
        const QMimeData *dropped = nullptr;
        connect(box.get(), &RichTextBox::OLEDragOver, this,
                [&](const QMimeData *d, int &effect, int, int, double, double, int state) {
                    overState = state;
                    if (d && !d->hasText() && !d->hasUrls())
                        effect = RichTextBox::EffectMove;
                });
        connect(box.get(), &RichTextBox::OLEDragDrop, this,
                [&](const QMimeData *d, int &effect, int, int, double, double) {
                    dropped = d;
                    effect = RichTextBox::EffectNone;
                });
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box->viewport(), &enter);
        QCOMPARE(overState, int(RichTextBox::StateEnter));
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box->viewport(), &move);
        QCOMPARE(overState, int(RichTextBox::StateOver));
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::MoveAction);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box->viewport(), &drop);
        QCOMPARE(dropped, &data);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(box->Text(), QStringLiteral("abc"));
    }

    void printsToPdf_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::newRow("all") << false;
        QTest::newRow("selection") << true;
    }
    void printsToPdf()
    {
        QFETCH(bool, selection);
        QTemporaryDir dir;
        box->SetText(QStringLiteral("select 1\r\nfrom t"));
        if (selection) {
            box->SetSelStart(0);
            box->SetSelLength(8);
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        box->SelPrint(printer);
        QFile pdf(printer.outputFileName());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(pdf.size() > 500);
    }

    void randomRtfNeverBreaksTheBox()
    {
        QRandomGenerator rng(99);
        box->SetText(QStringLiteral("a\r\nb{c}\\d\te\r\n"));
        const QString valid = box->TextRTF();
        for (qsizetype cut = 0; cut < valid.size(); cut += 3) {
            box->SetTextRTF(valid.left(cut));
            QCOMPARE(box->TextLength(), box->Text().size());
            box->SetSelStart(1);
            box->SetSelLength(2);
            box->SetSelRTF(valid.mid(cut));
            QCOMPARE(box->TextLength(), box->Text().size());
        }
        const QString alphabet = QStringLiteral("{}\\'*;bcfilpru0123456789- \r\n\t");
        for (int round = 0; round < 300; ++round) {
            QString s = QStringLiteral("{\\rtf1");
            for (int i = int(rng.bounded(120)); i > 0; --i)
                s += rng.bounded(5) == 0 ? QChar(char16_t(0xA0 + rng.bounded(0x1B0)))
                                         : alphabet.at(int(rng.bounded(int(alphabet.size()))));
            box->SetTextRTF(s);
            const QString text = box->Text();
            QCOMPARE(box->TextLength(), text.size());
            RichTextBox copy;
            copy.SetTextRTF(box->TextRTF());
            QCOMPARE(copy.Text(), text);
        }
    }

private:
    std::unique_ptr<RichTextBox> box;
};

QW_TEST_MAIN(TestRichTextBox)
#include "tst_richtextbox.moc"
