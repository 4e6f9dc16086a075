// Find and replace on the editor's text: the dialog as the user fills it,
// the search over the real text box, the lists kept in the settings store.

#include "editor/TextFind.h"
#include "editor/frmFind.h"
#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Settings.h"
#include "tests/editor/QuietEditor.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

enum class Button { Find, Replace, ReplaceAll, Cancel };

struct Answer {
    QString find;
    Button button = Button::Find;
    QString replace;
    bool exact = false;
    bool caseSensitive = false;
};

// Fills the next Find dialog as a user would and presses the button; the
// dialog's state when it came up is kept for the test to look at.
struct DialogSeen {
    QString findText;
    bool replaceEnabled = false;
    bool replaceAllEnabled = false;
    QStringList findList;
};

void answer(rt::DialogScript &script, const Answer &a, DialogSeen *seen = nullptr)
{
    script.answerModal([a, seen](QDialog &d) {
        auto &f = static_cast<frmFind &>(d);
        if (seen) {
            seen->findText = f.cmbCri->currentText();
            seen->replaceEnabled = f.cmdReplace->isEnabled();
            seen->replaceAllEnabled = f.cmdReplaceAll->isEnabled();
            for (int i = 0; i < f.cmbCri->count(); ++i)
                seen->findList << f.cmbCri->itemText(i);
        }
        if (!a.find.isNull())
            f.cmbCri->setEditText(a.find);
        f.cmbReplace->setEditText(a.replace);
        f.chkExact->setChecked(a.exact);
        f.chkCase->setChecked(a.caseSensitive);
        switch (a.button) {
        case Button::Find: f.cmdFind->click(); break;
        case Button::Replace: f.cmdReplace->click(); break;
        case Button::ReplaceAll: f.cmdReplaceAll->click(); break;
        case Button::Cancel: f.cmdCancel->click(); break;
        }
    });
}

} // namespace

class TestFind : public QObject {
    Q_OBJECT

    std::unique_ptr<frmSQL> editor;

    void openEditor(const QString &text) { editor = quietEditor(text); }

private slots:
    void initTestCase()
    {
        syntaxcolours::fill();
        IntColorAll::gKeywords() = {QStringLiteral("SELECT"), QStringLiteral("FROM")};
    }

    void init()
    {
        for (int i = 0; i < 12; ++i)
            rt::DeleteSetting(QStringLiteral("FindList%1").arg(i));
    }

    void matching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("found");
        QTest::newRow("plain") << "select id from t" << "id" << false << false << 7;
        QTest::newRow("lower finds upper") << "SELECT ID" << "id" << false << false << 7;
        QTest::newRow("case sensitive does not") << "SELECT ID" << "id" << false << true << -1;
        QTest::newRow("exact skips the start of a word") << "IDX, ID," << "ID" << true << false << 5;
        QTest::newRow("exact at the very start and end") << "ID" << "ID" << true << false << 0;
        QTest::newRow("exact not inside") << "AIDA" << "ID" << true << false << -1;
        QTest::newRow("question mark any one") << "x = a1b" << "a?b" << false << false << 4;
        QTest::newRow("hash one digit") << "ab a7" << "a#" << false << false << 3;
        QTest::newRow("brackets are a pattern") << "[Order Details]" << "[Order Details]" << false << false << -1;
        QTest::newRow("star any run") << "x abc" << "a*" << false << false << 2;
        QTest::newRow("non-ASCII without case") << "straße STRASSE" << "STRAßE" << false << false << 0;
        QTest::newRow("empty finds nothing") << "abc" << "" << false << false << -1;
    }
    void matching()
    {
        QFETCH(QString, text);
        QFETCH(QString, criteria);
        QFETCH(bool, exact);
        QFETCH(bool, caseSensitive);
        QFETCH(int, found);
        const QString hay = caseSensitive ? text : textfind::UpperSameLength(text);
        QCOMPARE(textfind::FindMatch(hay, 0, criteria, exact, caseSensitive), qsizetype(found));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("result");
        // The replacement holds the search text: never replaced again.
        QTest::newRow("id to old_id") << "id, id" << "id" << "old_id" << "old_id, old_id";
        // The text grows: the pass still reaches its end.
        QTest::newRow("a to bb") << "a a a a" << "a" << "bb" << "bb bb bb bb";
        QTest::newRow("shrinking") << "abc abc abc" << "abc" << "x" << "x x x";
        QTest::newRow("from the top, whatever the caret") << "x\r\nx" << "x" << "y" << "y\r\ny";
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(QString, result);
        openEditor(text);
        editor->txtSQL->SetSelStart(text.size());
        rt::DialogScript script;
        answer(script, {find, Button::ReplaceAll, replace});
        editor->mnuFind();
        QCOMPARE(editor->txtSQL->Text(), result);
        QCOMPARE(script.pendingAnswers(), 0);
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 0);
        // One Undo puts the whole run back.
        editor->mnuUndo();
        QCOMPARE(editor->txtSQL->Text(), text);
    }

    void findNextWrapsAndReplaces()
    {
        openEditor(QStringLiteral("select a from t\r\nselect b from u"));
        editor->txtSQL->SetSelStart(3);
        rt::DialogScript script;
        DialogSeen first;
        DialogSeen second;
        answer(script, {QStringLiteral("from"), Button::Find}, &first);
        // The match is shown; Replace is offered now.
        answer(script, {QStringLiteral("from"), Button::Replace, QStringLiteral("FROM")}, &second);
        // The next match; then the search wraps to the first, now "FROM".
        answer(script, {QStringLiteral("from"), Button::Find});
        DialogSeen wrapped;
        answer(script, {QStringLiteral("from"), Button::Cancel}, &wrapped);
        editor->mnuFind();
        QVERIFY(!first.replaceEnabled);
        QVERIFY(first.replaceAllEnabled);
        QVERIFY(second.replaceEnabled);
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select a FROM t\r\nselect b from u"));
        // Cancel leaves the wrapped match selected.
        QCOMPARE(editor->txtSQL->SelStart(), 9);
        QCOMPARE(editor->txtSQL->SelText(), QStringLiteral("FROM"));
        QCOMPARE(script.pendingAnswers(), 0);
    }

    void selectedTextIsTheFirstMatch()
    {
        openEditor(QStringLiteral("a id b id"));
        editor->txtSQL->SetSelStart(2);
        editor->txtSQL->SetSelLength(2);
        rt::DialogScript script;
        DialogSeen seen;
        answer(script, {QString(), Button::Find}, &seen);
        answer(script, {QString(), Button::Cancel});
        editor->mnuFind();
        QCOMPARE(seen.findText, QStringLiteral("id"));
        QCOMPARE(editor->txtSQL->SelStart(), 2);
    }

    void noMatchTellsAndKeepsTheCaret()
    {
        openEditor(QStringLiteral("select a from [Order Details]"));
        editor->txtSQL->SetSelStart(5);
        rt::DialogScript script;
        answer(script, {QStringLiteral("[Order Details]"), Button::Find});
        script.answerMsgBox(rt::vbOK);
        editor->mnuFind();
        const auto boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("No match has been found."));
        QCOMPARE(boxes.first().title, QStringLiteral("Find"));
        QCOMPARE(editor->txtSQL->SelStart(), 5);
        // A broken pattern ends the search the same quiet way.
        answer(script, {QStringLiteral("[ab"), Button::Find});
        editor->mnuFind();
        QCOMPARE(editor->txtSQL->SelStart(), 5);
    }

    void cancelChangesNothing()
    {
        openEditor(QStringLiteral("abc"));
        rt::DialogScript script;
        answer(script, {QStringLiteral("b"), Button::Cancel});
        editor->mnuFind();
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("abc"));
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList0")), QString());
    }

    // Every caption shows whole and no control covers another, at the
    // desktop's font and at a large one that pushes the columns over.
    void captionsShowWhole_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("desktop font") << 0;
        QTest::newRow("large font") << 20;
    }

    void captionsShowWhole()
    {
        QFETCH(int, pointSize);
        const QFont desktop = QApplication::font();
        QFont font = desktop;
        if (pointSize > 0)
            font.setPointSize(pointSize);
        QApplication::setFont(font);
        openEditor(QStringLiteral("abc"));
        rt::DialogScript script;
        QStringList faults;
        script.answerModal([&faults](QDialog &d) {
            const QRect client = d.rect();
            const QList<QWidget *> controls = d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (QWidget *w : controls) {
                const QString name = w->objectName().isEmpty() ? w->property("text").toString() : w->objectName();
                if ((qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w))
                    && w->width() < w->sizeHint().width())
                    faults << name + QStringLiteral(" is narrower than its caption");
                if (!client.contains(w->geometry()))
                    faults << name + QStringLiteral(" runs out of the dialog");
                for (QWidget *other : controls)
                    if (other < w && other->geometry().intersects(w->geometry()))
                        faults << name + QStringLiteral(" overlaps ") + other->objectName() + other->property("text").toString();
            }
            static_cast<frmFind &>(d).cmdCancel->click();
        });
        editor->mnuFind();
        QApplication::setFont(desktop);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The recent entries of the two boxes never change the case of what the
    // user types: the text typed is what is searched, written and kept.
    void typedTextIsTakenAsTyped_data()
    {
        QTest::addColumn<QString>("button"); // "Replace All", or Enter in Find What
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typedFind");
        QTest::addColumn<QString>("typedReplace");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("selStart");
        QTest::newRow("Replace All") << "Replace All" << "x_ = 'rokk'" << "x_" << "ROKK" << "ROKK = 'rokk'" << -1;
        QTest::newRow("Enter, case sensitive") << "Enter" << "Rokk ROKK x_" << "ROKK" << "" << "Rokk ROKK x_" << 5;
    }
    void typedTextIsTakenAsTyped()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, typedFind);
        QFETCH(QString, typedReplace);
        QFETCH(QString, result);
        QFETCH(int, selStart);
        rt::SaveSetting(QStringLiteral("FindList0"), QStringLiteral("Rokk"));
        rt::SaveSetting(QStringLiteral("FindList1"), QStringLiteral("X_Y"));
        rt::SaveSetting(QStringLiteral("ReplaceList0"), QStringLiteral("Rokk"));
        openEditor(text);
        rt::DialogScript script;
        script.answerModal([&](QDialog &d) {
            auto &f = static_cast<frmFind &>(d);
            f.chkCase->setChecked(button == QLatin1String("Enter"));
            for (QComboBox *box : {f.cmbCri, f.cmbReplace}) {
                box->lineEdit()->selectAll();
                QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
            }
            QTest::keyClicks(f.cmbCri->lineEdit(), typedFind);
            QTest::keyClicks(f.cmbReplace->lineEdit(), typedReplace);
            if (button == QLatin1String("Enter")) {
                f.cmbCri->lineEdit()->setFocus();
                QTest::keyClick(f.cmbCri->lineEdit(), Qt::Key_Return);
                if (f.isVisible())
                    f.cmdFind->click();
            } else {
                f.cmdReplaceAll->click();
            }
        });
        if (button == QLatin1String("Enter"))
            answer(script, {QString(), Button::Cancel});
        editor->mnuFind();
        QCOMPARE(editor->txtSQL->Text(), result);
        if (selStart >= 0)
            QCOMPARE(editor->txtSQL->SelStart(), selStart);
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList0")), typedFind);
        if (!typedReplace.isEmpty())
            QCOMPARE(rt::GetSetting(QStringLiteral("ReplaceList0")), typedReplace);
        QCOMPARE(script.pendingAnswers(), 0);
    }

    void twelveSearchesLeaveEleven()
    {
        openEditor(QStringLiteral("t0 t1 t2 t3 t4 t5 t6 t7 t8 t9 t10 t11"));
        rt::DialogScript script;
        for (int i = 0; i < 12; ++i) {
            answer(script, {QStringLiteral("t%1").arg(i), Button::Find});
            answer(script, {QString(), Button::Cancel});
            editor->mnuFind();
        }
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList0")), QStringLiteral("t11"));
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList10")), QStringLiteral("t1"));
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList11")), QString());
        // Searching an older text again moves it to the top, once.
        DialogSeen seen;
        answer(script, {QStringLiteral("t5"), Button::Find}, &seen);
        answer(script, {QString(), Button::Cancel});
        editor->mnuFind();
        QCOMPARE(seen.findText, QStringLiteral("t11"));
        QCOMPARE(seen.findList.size(), 11);
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList0")), QStringLiteral("t5"));
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList1")), QStringLiteral("t11"));
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList6")), QStringLiteral("t6"));
        QCOMPARE(rt::GetSetting(QStringLiteral("FindList7")), QStringLiteral("t4"));
    }
};

QW_TEST_MAIN(TestFind)
#include "tst_find.moc"
