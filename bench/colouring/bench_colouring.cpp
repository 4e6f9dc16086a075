// Colouring in the real SQL editor, offscreen, against plain Qt text editing
// measured in the same run: keystrokes in a 5,000-line script (layout and
// repaint included) against a QPlainTextEdit with a QSyntaxHighlighter, the
// two sides alternating key by key; opening a 1.2 MB script from its file
// until it shows coloured against the same QPlainTextEdit reading and
// showing it, alternating round by round; Find with no
// match and Replace All with 1,000 hits. Each comparison prints min / median
// / max of the per-round ratio with its aim; the aim holds when the median
// is within it.
#include "editor/IntColorAll.h"
#include "editor/TextFind.h"
#include "editor/frmFind.h"
#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Like.h"
#include "tests/editor/SyntaxColours.h"

#include "bench/BenchTiming.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kScriptLines = 5000;
constexpr int kKeysPerKind = 50;
// Aims: a key within 3x the QPlainTextEdit floor, opening a script within
// 4x.
constexpr double kKeyAim = 3.0;
constexpr double kFullAim = 4.0;
constexpr int kRounds = 5;
constexpr int kReplaceHits = 1000;

QString scriptLine(int i)
{
    switch (i % 4) {
    case 0: return QStringLiteral("SELECT c%1, name_%1, \"Col %1\" FROM t%1 WHERE id = %1").arg(i);
    case 1: return QStringLiteral("  AND label = 'value %1' -- note %1").arg(i);
    case 2: return QStringLiteral("  ORDER BY [Order Details].c%1, x%1 DESC").arg(i);
    default: return QStringLiteral("INSERT INTO t%1 VALUES (%1, 'x')").arg(i);
    }
}

QString script(int lines)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << scriptLine(i);
    return out.join(QStringLiteral("\r\n"));
}

// The same tokens as the colouring: keywords as whole words, strings, comments.
class SqlHighlighter : public QSyntaxHighlighter {
public:
    SqlHighlighter(QTextDocument *doc, const QStringList &keywords) : QSyntaxHighlighter(doc)
    {
        QStringList escaped;
        for (const QString &k : keywords)
            if (!k.isEmpty())
                escaped << QRegularExpression::escape(k);
        m_keywords.setPattern(QStringLiteral("(?<![\\w])(") + escaped.join(QLatin1Char('|')) + QStringLiteral(")(?![\\w])"));
        m_keywords.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        m_strings.setPattern(QStringLiteral("\"[^\"]*\"|'[^']*'|--.*$"));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        for (auto it = m_keywords.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), syntaxcolours::Keyword);
        }
        for (auto it = m_strings.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), syntaxcolours::Comment);
        }
    }

private:
    QRegularExpression m_keywords;
    QRegularExpression m_strings;
};

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return double(t.nsecsElapsed()) / 1e6;
}

struct Stats {
    QList<double> times;
    double median() const { return at(0.5); }
    double p95() const { return at(0.95); }
    double at(double q) const
    {
        QList<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(q * sorted.size())));
    }
};


// One key typed into an editor, with the layout and a repaint, as a user sees it.
double typeKey(QAbstractScrollArea *edit, QTextDocument *doc, int key, const QString &text)
{
    return timeMs([&] {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
        doc->documentLayout()->documentSize();
        edit->viewport()->repaint();
    });
}

struct KeyKind {
    const char *name;
    int key;
    QString text;
};

// The line of the i-th key of a kind: spread over the script.
int keyLine(int i, int seed)
{
    return int((long long)(i * 97 + seed * 13) * kScriptLines / (kKeysPerKind * 97 + 50)) % kScriptLines;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    syntaxcolours::fill();
    IntColorAll::InitKeywords();
    IntColorAll::LoadKeywords(QStringLiteral("VB"), IntColorAll::gKeywords());
    const QStringList &keywords = IntColorAll::gKeywords();
    if (keywords.size() < 10) {
        std::fprintf(stderr, "Tokens.col not found beside the program\n");
        return 1;
    }
    const QString text = script(kScriptLines);
    const QString plainLf = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QFont font(QStringLiteral("Courier New"), 10);

    frmSQL editor;
    editor.resize(1000, 700);
    editor.show();
    auto setEditorText = [&](const QString &t) {
        editor.KillFix = true;
        editor.txtSQL->SetText(t);
        editor.KillFix = false;
        editor.FixText(true, false, 2);
    };
    setEditorText(text);

    // The floor: Qt's plain text editor with a syntax highlighter.
    QPlainTextEdit floor;
    floor.setFont(font);
    floor.resize(1000, 700);
    floor.show();
    SqlHighlighter highlighter(floor.document(), keywords);
    floor.setPlainText(plainLf);
    // A plain QTextEdit for the find and replace comparisons below.
    QTextEdit plain;
    plain.setFont(font);
    plain.resize(1000, 700);
    plain.show();

    std::printf("script: %d lines, %lld characters, %lld keywords\n", kScriptLines,
                static_cast<long long>(text.size()), static_cast<long long>(keywords.size()));
    const KeyKind kinds[] = {{"letter", Qt::Key_X, QStringLiteral("x")},
                             {"Enter", Qt::Key_Return, QStringLiteral("\r")},
                             {"Backspace (undo snapshot)", Qt::Key_Backspace, QString()},
                             {"Space (undo snapshot)", Qt::Key_Space, QStringLiteral(" ")}};
    // What an undo snapshot costs: the whole RTF read after a one-line change.
    Stats rtfRead;
    for (int r = 0; r < kRounds; ++r) {
        editor.txtSQL->SetSelStart(r * 1000);
        editor.txtSQL->SetSelText(QStringLiteral("x"));
        rtfRead.times << timeMs([&] { editor.txtSQL->TextRTF(); });
    }
    std::printf("whole TextRTF read after a one-line change: median %.2f ms\n", rtfRead.median());
    std::printf("%-28s %21s %21s\n", "key (median / p95 ms)", "QPlainTextEdit+hl", "SQL editor");
    int seed = 0;
    // QW_BENCH_PART=open measures opening a script alone.
    const bool openOnly = qgetenv("QW_BENCH_PART") == "open";
    for (const KeyKind &kind : kinds) {
        if (openOnly)
            break;
        ++seed;
        Stats f;
        Stats e;
        bench::Ratios ratios;
        for (int i = 0; i < kKeysPerKind; ++i) {
            // Both carets on the same line, untimed; then one key each, the
            // side that goes first changing from key to key.
            const int line = keyLine(i, seed);
            const QTextBlock fb = floor.document()->findBlockByNumber(line);
            QTextCursor c(floor.document());
            c.setPosition(fb.position() + std::min(10, fb.length() - 1));
            floor.setTextCursor(c);
            const QTextBlock eb = editor.txtSQL->document()->findBlockByNumber(line);
            editor.txtSQL->SetSelStart(eb.position() + eb.blockNumber() + std::min(10, eb.length() - 1));
            QApplication::processEvents();
            double tf = 0;
            double te = 0;
            auto onFloor = [&] { tf = typeKey(&floor, floor.document(), kind.key, kind.text); };
            auto onEditor = [&] { te = typeKey(editor.txtSQL, editor.txtSQL->document(), kind.key, kind.text); };
            if (i % 2 == 0) {
                onFloor();
                onEditor();
            } else {
                onEditor();
                onFloor();
            }
            f.times << tf;
            e.times << te;
            ratios.add(te, tf);
        }
        std::printf("%-28s %9.2f / %9.2f %9.2f / %9.2f\n", kind.name, f.median(), f.p95(), e.median(), e.p95());
        ratios.report(kind.name, kKeyAim);
    }

    // QW_BENCH_PART=keys stops here (for a profile of the keys alone).
    if (qgetenv("QW_BENCH_PART") == "keys") {
        return bench::exitStatus();
    }

    // Opening a 1.2 MB script until it shows coloured: read from its file,
    // set, coloured and drawn, against the floor reading the same file into
    // the highlighted QPlainTextEdit and drawing it; the two alternate round
    // by round, both emptied (untimed) before each round.
    QTemporaryDir dir;
    const QString bigFile = dir.filePath(QStringLiteral("big.sql"));
    {
        QFile out(bigFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(script(kScriptLines * 5).toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(bigFile));
    }
    rt::DialogScript answers;
    const bench::Ratios open = bench::alternateMeasured(
        kRounds,
        [&] {
            editor.KillFix = true;
            editor.txtSQL->SetText(QString());
            editor.KillFix = false;
            QApplication::processEvents();
            answers.answerOpen(bigFile);
            return timeMs([&] {
                editor.mnuOpen();
                editor.grab();
            });
        },
        [&] {
            floor.clear();
            QApplication::processEvents();
            return timeMs([&] {
                QFile in(bigFile);
                if (!in.open(QIODevice::ReadOnly))
                    qFatal("cannot read %s", qPrintable(bigFile));
                floor.setPlainText(QString::fromUtf8(in.readAll()));
                floor.grab();
            });
        });
    if (editor.txtSQL->TextLength() < 1000000 || !editor.txtSQL->UsesColorNumber([](int n) { return n == 1; }))
        qFatal("the editor did not open the script coloured");
    std::printf("opening %lld bytes until shown coloured:\n", static_cast<long long>(QFileInfo(bigFile).size()));
    open.reportTimes("  editor (Open, coloured, drawn) vs QPlainTextEdit+hl", kFullAim, "floor");
    if (openOnly)
        return bench::exitStatus();

    // Find with no match over the script, three passes, against three bare
    // pattern passes that cut each candidate out of the text.
    setEditorText(text);
    const QString missing = QStringLiteral("nowhere?");
    Stats bareLike;
    Stats find;
    for (int r = 0; r < kRounds; ++r) {
        bareLike.times << timeMs([&] {
            int hits = 0;
            for (int pass = 0; pass < 3; ++pass)
                for (qsizetype i = 0; i + missing.size() <= text.size(); ++i)
                    hits += rt::Like(text.mid(i, missing.size()), missing) ? 1 : 0;
            if (hits)
                std::printf("unexpected match\n");
        });
        rt::DialogScript script;
        script.answerModal([&](QDialog &d) {
            auto &f = static_cast<frmFind &>(d);
            f.cmbCri->setEditText(missing);
            f.cmdFind->click();
        });
        script.answerMsgBox(0);
        editor.txtSQL->SetSelStart(0);
        find.times << timeMs([&] { editor.mnuFind(); });
    }
    std::printf("find without match: three Like passes %.1f ms, Find %.1f ms, ratio %.2f\n", bareLike.median(),
                find.median(), find.median() / bareLike.median());

    // Replace All with 1,000 hits against the plain cursor replacement and
    // the editor's own line render.
    QStringList hitLines;
    for (int i = 0; i < kScriptLines; ++i)
        hitLines << (i % (kScriptLines / kReplaceHits) == 0 ? QStringLiteral("SELECT zq%1 FROM t").arg(i) : scriptLine(i));
    const QString hitText = hitLines.join(QStringLiteral("\r\n"));
    const QString hitLf = QString(hitText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Stats cursorReplace;
    Stats replaceAll;
    Stats lineRender;
    for (int r = 0; r < kRounds; ++r) {
        plain.setPlainText(hitLf);
        cursorReplace.times << timeMs([&] {
            QTextDocument *doc = plain.document();
            QTextCursor c(doc);
            for (c = doc->find(QStringLiteral("zq"), 0); !c.isNull(); c = doc->find(QStringLiteral("zq"), c))
                c.insertText(QStringLiteral("old_zq"));
            doc->documentLayout()->documentSize();
        });
        // A line render that writes: on the text not coloured yet (a render
        // that finds its line coloured already leaves it alone).
        editor.KillFix = true;
        editor.txtSQL->SetText(hitText);
        editor.KillFix = false;
        for (int k = 0; k < 20; ++k) {
            editor.txtSQL->SetSelStart(text.size() / 20 * k);
            lineRender.times << timeMs([&] { editor.FixText(false, false, 0); });
        }
        setEditorText(hitText);
        rt::DialogScript script;
        script.answerModal([&](QDialog &d) {
            auto &f = static_cast<frmFind &>(d);
            f.cmbCri->setEditText(QStringLiteral("zq"));
            f.cmbReplace->setEditText(QStringLiteral("old_zq"));
            f.cmdReplaceAll->click();
        });
        replaceAll.times << timeMs([&] {
            editor.mnuFind();
            editor.txtSQL->document()->documentLayout()->documentSize();
        });
    }
    const bool replacedAll = editor.txtSQL->Text().count(QStringLiteral("old_zq")) == kReplaceHits
                             && !editor.txtSQL->Text().contains(QStringLiteral("old_old"));
    const double aim = cursorReplace.median() + 1.5 * kReplaceHits * lineRender.median();
    std::printf("replace all (%d hits): QTextCursor %.1f ms, one line render %.2f ms\n", kReplaceHits,
                cursorReplace.median(), lineRender.median());
    bench::reportLimit("  Replace All (aim: QTextCursor + 1.5 line renders a hit)", replaceAll.median(), aim, "ms");
    bench::reportSameWork("  every hit replaced once", replacedAll);
    return bench::exitStatus();
}
