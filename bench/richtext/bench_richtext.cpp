// Setting TextRTF of a large coloured script against setting its plain text,
// the two alternating round by round, timed twice: to the work the user
// waits for (the first screen drawn, then the view scrolled to the end and
// drawn), against a QPlainTextEdit, the fastest way Qt shows a text, which
// like the box lays out only what it shows; and to the same work on both
// sides, every paragraph laid out, against a QTextEdit.
#include "platform/controls/RichTextBox.h"
#include "platform/controls/RtfReader.h"

#include "bench/BenchTiming.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Lines = 5000;
constexpr int Rounds = 7;
// The RTF is parsed and its colours applied where the floor only splits
// plain lines.
constexpr double Aim = 3.0;

const QString Table = QStringLiteral(
    R"({\colortbl \red0\green0\blue0;\red0\green0\blue255;\red128\green0\blue0;)"
    R"(\red0\green128\blue0;\red128\green128\blue128;\red255\green0\blue0;})");

// One script line in plain text and as the colouring writes it.
struct Line {
    QString plain;
    QString rtf;
};

Line makeLine(int i)
{
    switch (i % 4) {
    case 0:
        return {QStringLiteral("SELECT c%1, name_%1, \"Col %1\" FROM t%1 WHERE id = %1").arg(i),
                QStringLiteral(R"(\cf1 SELECT\cf0  c%1, name_%1, \cf2 "Col %1"\cf0  \cf1 FROM\cf0  t%1 )"
                               R"(\cf1 WHERE\cf0  id = %1)")
                    .arg(i)};
    case 1:
        return {QStringLiteral("  AND label = 'value %1' -- note %1").arg(i),
                QStringLiteral(R"(  \cf1 AND\cf0  label = \cf3 'value %1'\cf0  \cf4 -- note %1\cf0 )").arg(i)};
    case 2:
        return {QStringLiteral("\tORDER BY [Order Details].c%1 {x} \\y").arg(i),
                QStringLiteral(R"(\tab \cf1 ORDER\cf0  \cf1 BY\cf0  \i[Order Details]\i0 .c%1 \{x\} \\y)").arg(i)};
    default:
        return {QStringLiteral("INSERT INTO t%1 VALUES (%1, 'x')").arg(i),
                QStringLiteral(R"(\cf1 INSERT\cf0  \cf1 INTO\cf0  t%1 \cf1 VALUES\cf0  (%1, \cf3 'x'\cf0 ))").arg(i)};
    }
}

// The work a user waits for once the text is set: the first screen drawn,
// then the view scrolled to the end and drawn again, which lays out the
// whole document. Deleted documents and blocks are let go inside the time.
template <typename Edit>
void showAndScroll(Edit &edit)
{
    edit.grab();
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
    edit.grab();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!edit.document()->lastBlock().layout() || edit.document()->lastBlock().layout()->lineCount() == 0)
        qFatal("the last line was not laid out");
}

// The same work on both sides: every paragraph laid out (each asked for
// its place, which a lazy layout answers by laying it out).
void layOutAll(QTextEdit &edit)
{
    QAbstractTextDocumentLayout *layout = edit.document()->documentLayout();
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        layout->blockBoundingRect(b);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    QStringList plainLines;
    QStringList rtfLines;
    for (int i = 0; i < Lines; ++i) {
        const Line line = makeLine(i);
        plainLines << line.plain;
        rtfLines << line.rtf;
    }
    const QString plain = plainLines.join(QStringLiteral("\n"));
    const QString head =
        QStringLiteral(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Courier New;}})")
        + "\r\n" + Table + "\r\n" + QStringLiteral(R"(\viewkind4\uc1\pard\lang1033\f0\fs20 \cf0 )");
    const QString rtf = head + rtfLines.join(QStringLiteral("\r\n\\par ")) + QStringLiteral("}");

    const QFont font(QStringLiteral("Courier New"), 10);
    QTextEdit baseline;
    baseline.setFont(font);
    baseline.setLineWrapMode(QTextEdit::NoWrap);
    baseline.resize(800, 600);
    baseline.show();
    QPlainTextEdit shown;
    shown.setFont(font);
    shown.setLineWrapMode(QPlainTextEdit::NoWrap);
    shown.resize(800, 600);
    shown.show();
    ctl::RichTextBox box;
    box.SetFont(font);
    box.resize(800, 600);
    box.show();

    // Both sides: the text set, its first screen drawn and the view
    // scrolled to the end, which lays out every paragraph.
    const bench::Ratios set = bench::alternate(
        Rounds,
        [&] {
            box.SetTextRTF(rtf);
            showAndScroll(box);
        },
        [&] {
            shown.setPlainText(plain);
            showAndScroll(shown);
        });
    // Both sides: the text set and every paragraph laid out.
    const bench::Ratios whole = bench::alternate(
        Rounds,
        [&] {
            box.SetTextRTF(rtf);
            layOutAll(box);
        },
        [&] {
            baseline.setPlainText(plain);
            layOutAll(baseline);
        });
    std::vector<double> parses;
    for (int i = 0; i < Rounds; ++i)
        parses.push_back(bench::timeMs([&] { ctl::RtfReader::read(rtf); }));
    const bool same = box.Text() == QString(plain).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    std::printf("script: %d lines, %lld characters of text, %lld of RTF\n", Lines,
                static_cast<long long>(plain.size()), static_cast<long long>(rtf.size()));
    const bool holds =
        set.reportTimes("SetTextRTF, shown and scrolled vs QPlainTextEdit", Aim, "setPlainText");
    const bool wholeHolds =
        whole.reportTimes("SetTextRTF, all laid out vs QTextEdit plain", Aim, "setPlainText");
    std::printf("  of which reading the RTF: %.1f ms (median)\n", bench::median(parses));
    std::printf("text read back unchanged: %s\n", same ? "yes" : "NO");
    return same && holds && wholeHolds ? 0 : 1;
}
