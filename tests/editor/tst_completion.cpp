// The completion list on the real editor window: what it offers, which entry
// it preselects, and what accepting puts into the text.

#include "editor/IntColorAll.h"
#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"

#include <QListWidget>
#include <QTreeWidget>

class TestCompletion : public QObject {
    Q_OBJECT

    std::unique_ptr<frmSQL> editor;

    void open(const QString &text, long long caret)
    {
        editor = std::make_unique<frmSQL>();
        editor->resize(800, 600);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        auto *tables = new QTreeWidgetItem(editor->tv, {QStringLiteral("Tables")});
        new QTreeWidgetItem(tables, {QStringLiteral("customers")});
        new QTreeWidgetItem(tables, {QStringLiteral("Orders")});
        new QTreeWidgetItem(tables, {QStringLiteral("ORDERS")});
        editor->KillFix = true;
        editor->txtSQL->SetText(text);
        editor->KillFix = false;
        editor->txtSQL->SetSelStart(caret);
        editor->txtSQL->setFocus();
    }

    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < editor->lvQuickList->count(); ++i)
            out << editor->lvQuickList->item(i)->text();
        return out;
    }

    QString selected() const
    {
        QListWidgetItem *item = editor->lvQuickList->currentItem();
        return item && item->isSelected() ? item->text() : QString();
    }

    void ctrlSpace() { QTest::keyClick(editor->txtSQL, Qt::Key_Space, Qt::ControlModifier); }

private slots:
    void initTestCase()
    {
        syntaxcolours::fill();
        IntColorAll::gKeywords() = {QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("ORDER BY"),
                                    QStringLiteral("case")};
    }

    void offersKeywordsAndNamesWithoutRegardToCase()
    {
        open(QStringLiteral("select * from "), 14);
        const int width = editor->txtSQL->width();
        ctrlSpace();
        QVERIFY(editor->lvQuickList->isVisible());
        QCOMPARE(entries(), (QStringList{QStringLiteral("case"), QStringLiteral("customers"), QStringLiteral("FROM"),
                                         QStringLiteral("ORDER BY"), QStringLiteral("Orders"),
                                         QStringLiteral("SELECT")}));
        // After a blank the word is empty: the first entry stays selected.
        QCOMPARE(selected(), QStringLiteral("case"));
        QCOMPARE(editor->txtSQL->width(), int(width * 0.7));
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select * from "));
        QTest::keyClick(editor->lvQuickList, Qt::Key_Escape);
        QVERIFY(!editor->lvQuickList->isVisible());
        QCOMPARE(editor->txtSQL->width(), width);
        // At 0 the entry goes in front of the whole text.
        editor->txtSQL->SetSelStart(0);
        ctrlSpace();
        QTest::keyClick(editor->lvQuickList, Qt::Key_Tab);
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("caseselect * from "));
        QCOMPARE(editor->txtSQL->SelStart(), 4);
        QCOMPARE(editor->txtSQL->width(), width);
    }

    void preselectAndAccept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("preselected");
        QTest::addColumn<QString>("result");
        QTest::newRow("inside an entry") << "select * from ORD" << 17 << int(Qt::Key_Return) << "ORDER BY"
                                         << "select * from ORDER BY";
        QTest::newRow("shortened until found") << "x custz" << 7 << int(Qt::Key_Home) << "customers"
                                               << "x customers";
        QTest::newRow("first word keeps the rest") << "sel * from t" << 3 << int(Qt::Key_Space) << "SELECT"
                                                   << "SELECT * from t";
        QTest::newRow("nothing matches") << "select qqq" << 10 << int(Qt::Key_Return) << "" << "select qqq";
    }
    void preselectAndAccept()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(QString, preselected);
        QFETCH(QString, result);
        open(text, caret);
        QTest::keyClick(editor->txtSQL, Qt::Key_F1);
        QVERIFY(editor->lvQuickList->isVisible());
        QCOMPARE(selected(), preselected);
        QTest::keyClick(editor->lvQuickList, Qt::Key(key));
        QCOMPARE(editor->txtSQL->Text(), result);
        if (!preselected.isEmpty()) {
            QVERIFY(!editor->lvQuickList->isVisible());
            QCOMPARE(editor->txtSQL->SelStart(), result.size() - text.size() + caret);
        }
    }
};

QW_TEST_MAIN(TestCompletion)
#include "tst_completion.moc"
