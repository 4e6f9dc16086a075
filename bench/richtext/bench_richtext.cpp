// Setting and reading TextRTF of a large coloured script against setting the
// same text as plain text in a QTextEdit, in one run, round by round.
#include "platform/controls/RichTextBox.h"
#include "platform/controls/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Lines = 5000;
constexpr int Rounds = 7;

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

// Timed pieces of work, run round by round: each round runs every piece
// once, in turn, so that all meet the same load. A piece's time includes
// letting go of what it deleted (documents and blocks that Qt deletes later).
class RoundRobin {
public:
    int add(std::function<void()> work)
    {
        m_work.push_back(std::move(work));
        m_times.emplace_back();
        return int(m_work.size()) - 1;
    }
    void run()
    {
        for (int r = 0; r < Rounds; ++r) {
            for (size_t i = 0; i < m_work.size(); ++i) {
                QElapsedTimer t;
                t.start();
                m_work[i]();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                m_times[i].append(t.nsecsElapsed() / 1e6);
            }
        }
    }
    double medianMs(int piece) const
    {
        QList<double> times = m_times[size_t(piece)];
        std::sort(times.begin(), times.end());
        return times.at(times.size() / 2);
    }

private:
    std::vector<std::function<void()>> m_work;
    std::vector<QList<double>> m_times;
};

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
    ctl::RichTextBox box;
    box.SetFont(font);
    box.resize(800, 600);
    box.show();

    RoundRobin rounds;
    // Both sides include laying the document out, which is what makes it showable.
    const int plainSet = rounds.add([&] {
        baseline.setPlainText(plain);
        baseline.document()->documentLayout()->documentSize();
    });
    const int rtfSet = rounds.add([&] {
        box.SetTextRTF(rtf);
        box.document()->documentLayout()->documentSize();
    });
    // The calls alone, leaving the layout to the event loop as a shown box does.
    const int plainCall = rounds.add([&] { baseline.setPlainText(plain); });
    const int rtfCall = rounds.add([&] { box.SetTextRTF(rtf); });
    const int parse = rounds.add([&] { ctl::RtfReader::read(rtf); });
    QString written;
    const int read = rounds.add([&] { written = box.TextRTF(); });
    rounds.run();
    const double plainMs = rounds.medianMs(plainSet);
    const double setMs = rounds.medianMs(rtfSet);
    const double plainCallMs = rounds.medianMs(plainCall);
    const double setCallMs = rounds.medianMs(rtfCall);
    const double parseMs = rounds.medianMs(parse);
    const double readMs = rounds.medianMs(read);

    const bool same = box.Text() == QString(plain).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    std::printf("script: %d lines, %lld characters of text, %lld of RTF\n", Lines,
                static_cast<long long>(plain.size()), static_cast<long long>(rtf.size()));
    std::printf("QTextEdit::setPlainText        %8.1f ms (baseline)\n", plainMs);
    std::printf("RichTextBox::SetTextRTF        %8.1f ms  ratio %.2f\n", setMs, setMs / plainMs);
    std::printf("  of which reading the RTF     %8.1f ms\n", parseMs);
    std::printf("RichTextBox::TextRTF (read)    %8.1f ms  ratio %.2f\n", readMs, readMs / plainMs);
    std::printf("set and read together                     ratio %.2f\n", (setMs + readMs) / plainMs);
    std::printf("calls alone: setPlainText %.1f ms, SetTextRTF %.1f ms, ratio %.2f\n", plainCallMs,
                setCallMs, setCallMs / plainCallMs);
    std::printf("text read back unchanged: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
