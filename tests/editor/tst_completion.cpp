// The completion list on the real editor window: what it offers, which entry
// it preselects, and what accepting puts into the text.

#include "editor/IntColorAll.h"
#include "editor/frmSQL.h"
#include "platform/controls/ListView.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Twips.h"
#include "schema/modSchemaStructure.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"

#include <QHeaderView>
#include <QTreeWidget>

class frmSQLTestAccess {
public:
    static void fill(frmSQL &w) { w.FillQuickList(); }
    static QString wordAtCaret(const frmSQL &w) { return w.GetWordAtCaret(); }
};

namespace {

// A tree node as the tree's load makes one: keyed, except the count lines.
QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &text, const QString &key)
{
    auto *item = new QTreeWidgetItem(parent, {text});
    if (!key.isEmpty())
        item->setData(0, modMain::kNodeKeyRole, key);
    return item;
}

} // namespace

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
        tables->setData(0, modMain::kNodeKeyRole, QStringLiteral("Tables"));
        auto *procedures = new QTreeWidgetItem(editor->tv, {QStringLiteral("Procedures")});
        procedures->setData(0, modMain::kNodeKeyRole, QStringLiteral("Procedures"));
        node(tables, QStringLiteral("customers"), QStringLiteral("customers"));
        node(tables, QStringLiteral("Orders"), QStringLiteral("Orders"));
        node(tables, QStringLiteral("ORDERS"), QStringLiteral("ORDERS"));
        node(tables, QStringLiteral("Table Count = 3"), QString());
        new QTreeWidgetItem(editor->tv, {QStringLiteral("System Object Count = 3")});
        // The window fills its list as it loads.
        frmSQLTestAccess::fill(*editor);
        editor->KillFix = true;
        editor->txtSQL->SetText(text);
        editor->KillFix = false;
        editor->txtSQL->SetSelStart(caret);
        editor->txtSQL->setFocus();
    }

    QStringList entries() const
    {
        QStringList out;
        for (int i = 1; i <= editor->lvQuickList->ListItemCount(); ++i)
            out << editor->lvQuickList->ItemText(i);
        return out;
    }

    QString selected() const
    {
        const int item = editor->lvQuickList->SelectedItem();
        return item && editor->lvQuickList->ItemSelected(item) ? editor->lvQuickList->ItemText(item) : QString();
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
        // One column "Fields", as wide as the list less 300 twips; the
        // keywords in their own colour, the names in the list's.
        QCOMPARE(editor->lvQuickList->ColumnHeaderCount(), 1);
        QCOMPARE(editor->lvQuickList->ColumnHeaderText(1), QStringLiteral("Fields"));
        QVERIFY(!editor->lvQuickList->horizontalHeader()->isHidden());
        QCOMPARE(editor->lvQuickList->columnWidth(0),
                 editor->lvQuickList->width() - rt::TwipsToPixelsX(300));
        QCOMPARE(editor->lvQuickList->ItemForeColor(1), QColor(64, 122, 151));
        QVERIFY(editor->lvQuickList->ItemForeColor(2) != QColor(64, 122, 151));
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

    // The word in front of the caret runs back to a delimiter; a first
    // character below "A" (a digit, a blank) does not belong to it.
    void wordAtCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("word");
        QTest::newRow("after a blank") << "select ab" << 9 << "ab";
        QTest::newRow("a digit first") << "1abc" << 4 << "abc";
        QTest::newRow("a letter first") << "abc" << 3 << "abc";
        QTest::newRow("right behind a delimiter") << "a " << 2 << "";
        QTest::newRow("inside a word") << "x,orders" << 5 << "ord";
        QTest::newRow("caret at 0") << "1abc" << 0 << "";
    }
    void wordAtCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, word);
        open(text, caret);
        QCOMPARE(frmSQLTestAccess::wordAtCaret(*editor), word);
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
