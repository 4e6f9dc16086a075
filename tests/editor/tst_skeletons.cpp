// Drops on the editor: a table from the object tree becomes a statement
// skeleton, another node its name, files are appended.

#include "editor/frmGetSQLStructure.h"
#include "editor/frmSQL.h"
#include "sql_text/modSQLMaipulation.h"
#include "sql_text/modSQLMaipulationFieldTypes.h"
#include "platform/ado/Connection.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/clsFields.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Settings.h"
#include "platform/runtime/TextFile.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"
#include "tests/support/RecordsetServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

struct Choice {
    int type;
    bool fields, groupBy, having, orderBy;
};

// Drops `mime` on the editor; the drop effect it leaves.
int drop(frmSQL &editor, const QMimeData &mime)
{
    int effect = ctl::RichTextBox::EffectCopy;
    emit editor.txtSQL->OLEDragDrop(&mime, effect, 1, 0, 0, 0);
    return effect;
}

void focusTree(frmSQL &editor, bool in)
{
    QFocusEvent focus(in ? QEvent::FocusIn : QEvent::FocusOut);
    QCoreApplication::sendEvent(editor.tv, &focus);
}

} // namespace

class TestSkeletons : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        modSQLMaipulation::LoadFieldTypes();
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE [two cols] (a INTEGER, b TEXT)"));
    }

    void cleanupTestCase() { modMain::gConn.reset(); }

    void skeleton_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("fields");
        QTest::addColumn<bool>("groupBy");
        QTest::addColumn<bool>("having");
        QTest::addColumn<bool>("orderBy");
        QTest::addColumn<QString>("expected");
        QTest::newRow("select *") << 0 << false << false << true << false << " SELECT *\r\n FROM T\r\n";
        QTest::newRow("select, all clauses") << 0 << true << true << true << true
                                             << " SELECT a, b\r\n FROM T\r\n Group By a, b\r\n Having [Expression]=''\r\n"
                                                " Order By a, b\r\n";
        QTest::newRow("insert with fields") << 1 << true << false << false << false
                                            << "INSERT INTO T (a, b) VALUES (  a, b )\r\n";
        QTest::newRow("insert without") << 1 << false << false << false << false
                                        << "INSERT INTO T () VALUES (   [ Values ]  )\r\n";
        QTest::newRow("update with fields") << 2 << true << false << false << false
                                            << "UPDATE T SET a = [Value], b = [Value] \r\n WHERE a = [Value] AND  b = [Value] \r\n";
        QTest::newRow("update without") << 2 << false << false << false << false
                                        << "UPDATE T SET [Column = Value]\r\n WHERE [Expression]\r\n";
        QTest::newRow("delete") << 3 << false << false << false << false << "DELETE FROM T WHERE [Expression]\r\n";
        QTest::newRow("drop") << 4 << true << false << false << false << "DROP TABLE T\r\n";
        QTest::newRow("alter") << 5 << false << false << false << false
                               << "ALTER TABLE T\r\n ADD column_name datatype\r\n MODIFY column_name datatype\r\n"
                                  " DROP column_name datatype";
        QTest::newRow("unknown type") << 6 << true << false << false << false << "";
    }

    void skeleton()
    {
        QFETCH(int, type);
        QFETCH(bool, fields);
        QFETCH(bool, groupBy);
        QFETCH(bool, having);
        QFETCH(bool, orderBy);
        QFETCH(QString, expected);
        frmGetSQLStructure dialog;
        dialog.intType = type;
        dialog.FieldNames = fields;
        dialog.GroupBy = groupBy;
        dialog.Having = having;
        dialog.OrderBy = orderBy;
        QCOMPARE(dialog.Skeleton(QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}), expected);
    }

    // Only a Select takes the clause boxes; closing by the close box
    // cancels and still keeps the ticks.
    void dialogChoices()
    {
        rt::SaveSetting(QStringLiteral("OrderBy"), QStringLiteral("1"));
        frmGetSQLStructure dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("SQL Structure"));
        QCOMPARE(dialog.cmbType->currentText(), QStringLiteral("Select"));
        QVERIFY(dialog.chkOrderBy->isChecked());
        dialog.cmbType->setCurrentIndex(frmGetSQLStructure::Update);
        for (QCheckBox *box : {dialog.chkGroupBy, dialog.chkHaving, dialog.chkOrderBy})
            QVERIFY(!box->isEnabled());
        QVERIFY(dialog.chkFields->isEnabled());
        dialog.chkFields->setChecked(true);
        dialog.cmdOK->click();
        QVERIFY(!dialog.Canceled);
        QCOMPARE(dialog.intType, int(frmGetSQLStructure::Update));
        QVERIFY(dialog.FieldNames);
        QVERIFY(!dialog.OrderBy);
        QCOMPARE(rt::GetSetting(QStringLiteral("OrderBy")), QStringLiteral("1"));

        frmGetSQLStructure closed;
        closed.show();
        closed.chkHaving->setChecked(true);
        closed.close();
        QVERIFY(closed.Canceled);
        QCOMPARE(rt::GetSetting(QStringLiteral("Having")), QStringLiteral("1"));
        QCOMPARE(rt::GetSetting(QStringLiteral("FieldNames")), QStringLiteral("1"));
    }

    // A table dragged from the tree: the chosen skeleton, laid out, at the
    // caret and selected, and the table in the history. A column: its name
    // between blanks. Text from elsewhere is refused.
    void treeDrops()
    {
        frmSQL editor;
        editor.Form_Load();
        editor.show();
        editor.txtSQL->SetText(QStringLiteral("-- start\r\n"));
        editor.txtSQL->SetSelStart(editor.txtSQL->TextLength());
        const QList<QTreeWidgetItem *> found = editor.tv->findItems(QStringLiteral("two cols"), Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        QTreeWidgetItem *table = found.first();
        QCOMPARE(table->parent()->text(0), QStringLiteral("Tables"));
        // Another table expanded first: the server has read a definition.
        QTreeWidgetItem *employees = editor.tv->findItems(QStringLiteral("employees"), Qt::MatchRecursive).value(0);
        QVERIFY(employees);
        employees->setExpanded(true);
        QTRY_VERIFY_WITH_TIMEOUT(employees->data(0, modMain::kNodeTagRole).toString().endsWith(QLatin1Char(' ')), 20000);
        const int historyBefore = editor.HistoryList->Count();
        QMimeData mime;
        mime.setText(QStringLiteral("two cols"));

        QCOMPARE(drop(editor, mime), int(ctl::RichTextBox::EffectNone));
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("-- start\r\n"));

        focusTree(editor, true);
        editor.tv->setCurrentItem(table);
        rt::DialogScript script;
        script.answerModal([](QDialog &dialog) {
            auto &choice = static_cast<frmGetSQLStructure &>(dialog);
            QCOMPARE(choice.windowTitle(), QStringLiteral("SQL Structure [two cols]"));
            QVERIFY(choice.width() > choice.fontMetrics().horizontalAdvance(choice.windowTitle()));
            choice.chkFields->setChecked(true);
            choice.chkGroupBy->setChecked(false);
            choice.chkOrderBy->setChecked(true);
            choice.cmdOK->click();
        });
        drop(editor, mime);
        const QString skeleton = QStringLiteral("   \r\nSELECT a, b   \r\nFROM \"two cols\"   \r\nORDER BY a, b  \r\n");
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("-- start\r\n") + skeleton);
        QCOMPARE(editor.txtSQL->SelText(), skeleton);
        QCOMPARE(editor.HistoryList->Count(), historyBefore + 1);

        // Cancelled by the close box: nothing goes in.
        script.answerModal([](QDialog &dialog) { dialog.close(); });
        drop(editor, mime);
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("-- start\r\n") + skeleton);

        QVERIFY(table->childCount() > 0);
        focusTree(editor, true);
        editor.tv->setCurrentItem(table->child(0));
        editor.txtSQL->SetSelStart(0);
        editor.txtSQL->SetSelLength(0);
        const int historyAfter = editor.HistoryList->Count();
        drop(editor, mime);
        QCOMPARE(editor.txtSQL->SelText(), QLatin1Char(' ') + table->child(0)->text(0) + QLatin1Char(' '));
        QVERIFY(editor.txtSQL->Text().startsWith(editor.txtSQL->SelText() + QStringLiteral("-- start")));
        QCOMPARE(editor.HistoryList->Count(), historyAfter);
    }

    // Files: appended after a blank line; one that cannot be read is told
    // in a box, and what came before it stays.
    void fileDrops()
    {
        const QString first = m_dir.filePath(QStringLiteral("one.sql"));
        const QString second = m_dir.filePath(QStringLiteral("two.sql"));
        rt::WriteTextFile(first, QStringLiteral("SELECT 1"));
        rt::WriteTextFile(second, QStringLiteral("SELECT 2"));
        frmSQL editor;
        editor.show();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        drop(editor, mime);
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("SELECT 1\r\n\r\nSELECT 2"));

        QMimeData broken;
        broken.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("none.sql")))});
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        drop(editor, broken);
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(script.prompts().first().title, QStringLiteral("Error"));
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("SELECT 1\r\n\r\nSELECT 2\r\n\r\nSELECT 1"));
        QVERIFY(!editor.KillFix);
    }
};

QW_SERVER_TEST_MAIN(TestSkeletons)
#include "tst_skeletons.moc"
