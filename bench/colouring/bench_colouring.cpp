// Colouring in the real SQL editor, offscreen, against plain Qt text editing
// measured in the same run: keystrokes in a 5,000-line script (layout and
// repaint included), a forced whole colouring of a 1 MB script, Find with no
// match and Replace All with 1,000 hits.
#include "editor/IntColorAll.h"
#include "editor/TextFind.h"
#include "editor/frmFind.h"
#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Like.h"
#include "tests/editor/SyntaxColours.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kScriptLines = 5000;
constexpr int kKeysPerKind = 50;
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
double typeKey(QTextEdit *edit, int key, const QString &text)
{
    return timeMs([&] {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
        edit->document()->documentLayout()->documentSize();
        edit->viewport()->repaint();
    });
}

struct KeyKind {
    const char *name;
    int key;
    QString text;
};

// Keys at positions spread over the text; the caret goes there untimed.
Stats typeSpread(QTextEdit *edit, const std::function<void(long long)> &placeCaret, const KeyKind &kind, int seed)
{
    Stats s;
    for (int i = 0; i < kKeysPerKind; ++i) {
        const int line = int((long long)(i * 97 + seed * 13) * kScriptLines / (kKeysPerKind * 97 + 50)) % kScriptLines;
        const QTextBlock block = edit->document()->findBlockByNumber(line);
        placeCaret(block.position() + block.blockNumber() + std::min(10, block.length() - 1));
        QApplication::processEvents();
        s.times << typeKey(edit, kind.key, kind.text);
    }
    return s;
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

    QTextEdit plain;
    plain.setFont(font);
    plain.resize(1000, 700);
    plain.show();
    plain.setPlainText(plainLf);
    QTextEdit highlighted;
    highlighted.setFont(font);
    highlighted.resize(1000, 700);
    highlighted.show();
    SqlHighlighter highlighter(highlighted.document(), keywords);
    highlighted.setPlainText(plainLf);

    auto qtCaret = [](QTextEdit &e) {
        return [&e](long long crlfPos) {
            const QTextBlock b = e.document()->findBlock(0);
            Q_UNUSED(b);
            // CR LF positions: one extra character per line before the caret.
            long long docPos = crlfPos;
            const QTextBlock at = e.document()->findBlock(int(crlfPos));
            docPos = crlfPos - at.blockNumber();
            QTextCursor c(e.document());
            c.setPosition(int(std::max(0LL, docPos)));
            e.setTextCursor(c);
        };
    };
    auto editorCaret = [&](long long pos) { editor.txtSQL->SetSelStart(pos); };

    std::printf("script: %d lines, %lld characters, %lld keywords\n", kScriptLines,
                static_cast<long long>(text.size()), static_cast<long long>(keywords.size()));
    const KeyKind kinds[] = {{"letter", Qt::Key_X, QStringLiteral("x")},
                             {"Enter", Qt::Key_Return, QStringLiteral("\r")},
                             {"Backspace", Qt::Key_Backspace, QString()},
                             {"Space (undo snapshot)", Qt::Key_Space, QStringLiteral(" ")}};
    Stats rtfRead;
    for (int r = 0; r < kRounds; ++r)
        rtfRead.times << timeMs([&] { editor.txtSQL->TextRTF(); });
    std::printf("one TextRTF read of the script: median %.2f ms\n", rtfRead.median());
    std::printf("%-24s %21s %21s %21s %10s\n", "key (median / p95 ms)", "QTextEdit", "QSyntaxHighlighter",
                "SQL editor", "x floor");
    int seed = 0;
    for (const KeyKind &kind : kinds) {
        ++seed;
        const Stats p = typeSpread(&plain, qtCaret(plain), kind, seed);
        const Stats h = typeSpread(&highlighted, qtCaret(highlighted), kind, seed);
        const Stats e = typeSpread(editor.txtSQL, editorCaret, kind, seed);
        std::printf("%-24s %9.2f / %9.2f %9.2f / %9.2f %9.2f / %9.2f %4.1f / %4.1f\n", kind.name, p.median(), p.p95(),
                    h.median(), h.p95(), e.median(), e.p95(), e.median() / h.median(), e.p95() / h.p95());
    }

    // A forced whole colouring of a 1 MB script against showing it plain.
    const QString big = script(kScriptLines * 5);
    Stats fullPlain;
    Stats fullColour;
    for (int r = 0; r < kRounds; ++r) {
        fullPlain.times << timeMs([&] {
            plain.setPlainText(big);
            plain.document()->documentLayout()->documentSize();
        });
        editor.KillFix = true;
        editor.txtSQL->SetText(big);
        editor.KillFix = false;
        editor.txtSQL->SetSelStart(0);
        fullColour.times << timeMs([&] {
            editor.FixText(true, false, 2);
            editor.txtSQL->document()->documentLayout()->documentSize();
        });
    }
    std::printf("whole colouring of %lld characters: setPlainText+layout %.1f ms, FixText %.1f ms, ratio %.2f\n",
                static_cast<long long>(big.size()), fullPlain.median(), fullColour.median(),
                fullColour.median() / fullPlain.median());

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
        setEditorText(hitText);
        for (int k = 0; k < 20; ++k) {
            editor.txtSQL->SetSelStart(text.size() / 20 * k);
            lineRender.times << timeMs([&] { editor.FixText(false, false, 0); });
        }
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
    std::printf("replace all (%d hits): QTextCursor %.1f ms, one line render %.2f ms, Replace All %.1f ms "
                "(aim below %.1f ms), every hit once: %s\n",
                kReplaceHits, cursorReplace.median(), lineRender.median(), replaceAll.median(), aim,
                replacedAll ? "yes" : "NO");
    return replacedAll ? 0 : 1;
}
