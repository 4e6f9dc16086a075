// The clause layout of SQL text (F2): one clause per line, keywords in
// upper case, nothing broken inside a word, a literal or a comment.

#include "editor/frmSQL.h"
#include "sql_text/modSQLMaipulation.h"
#include "platform/controls/RichTextBox.h"
#include "tests/support/QwTest.h"

class TestTextBreaker : public QObject {
    Q_OBJECT

private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("clauses of one line") << "select a, b from t where x=1 and y=2"
                                             << "  \r\nSELECT a, b \r\nFROM t \r\nWHERE x=1\r\n AND y=2";
        QTest::newRow("sub-select stays after its parenthesis")
            << "select * from t where id in (select id from u)"
            << "  \r\nSELECT * \r\nFROM t \r\nWHERE id in (SELECT id \r\nFROM u)";
        QTest::newRow("lines joined, AND at a line start")
            << "select a\r\nfrom t\r\nwhere x=1\r\nand y=2"
            << "  \r\nSELECT a  \r\nFROM t  \r\nWHERE x=1 \r\n AND y=2";
        QTest::newRow("two statements, one empty line between")
            << "select 1\r\n\r\nselect 2" << "  \r\nSELECT 1\r\n\r\n  \r\nSELECT 2";
        QTest::newRow("no break inside words")
            << "select LastUpdate from t order by a offset 20"
            << "  \r\nSELECT LastUpdate \r\nFROM t \r\nORDER BY a offset 20";
        QTest::newRow("a qualified name is not a keyword") << "select x.set from t"
                                                           << "  \r\nSELECT x.set \r\nFROM t";
        QTest::newRow("a comment keeps its line end")
            << "select a -- the from part\r\nfrom t"
            << "  \r\nSELECT a \r\n-- the from part\r\nFROM t";
        QTest::newRow("AND right after a comment's line end")
            << "select a from t where x=1 -- first\r\nand y=2 -- second\r\nor z=3"
            << "  \r\nSELECT a \r\nFROM t \r\nWHERE x=1 \r\n-- first\r\n AND y=2 \r\n-- second\r\n OR z=3";
        QTest::newRow("a literal is left whole")
            << "update t set a = 'x and y\r\nfrom z' where b = 1"
            << "  \r\nUPDATE t \r\nSET a = 'x and y\r\nfrom z' \r\nWHERE b = 1";
        QTest::newRow("grouping and ordering")
            << "select a, count(*) from t group by a having count(*) > 1 order by a"
            << "  \r\nSELECT a, count(*) \r\nFROM t \r\nGROUP BY a \r\nHAVING count(*) > 1 \r\nORDER BY a";
        QTest::newRow("blank text") << "   \r\n  " << "";
    }

    void layout()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(modSQLMaipulation::BreakSQLText(sql), expected);
    }

    // F2 lays out the selection only, or the whole text without one.
    void f2LaysOutTheSelectionOrTheText()
    {
        frmSQL editor;
        editor.Form_Load();
        editor.show();
        const QString first = QStringLiteral("select a from t");
        editor.txtSQL->SetText(first + QStringLiteral("\r\n\r\nselect b from u"));
        editor.txtSQL->SetSelStart(0);
        editor.txtSQL->SetSelLength(first.size());
        QTest::keyClick(editor.txtSQL, Qt::Key_F2);
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("  \r\nSELECT a \r\nFROM t\r\n\r\nselect b from u"));
        editor.txtSQL->SetSelLength(0);
        const QString whole = editor.txtSQL->Text();
        QTest::keyClick(editor.txtSQL, Qt::Key_F2);
        QCOMPARE(editor.txtSQL->Text(), modSQLMaipulation::BreakSQLText(whole));
        QVERIFY(editor.txtSQL->Text().endsWith(QStringLiteral("\r\n\r\n  \r\nSELECT b \r\nFROM u")));
    }
};

QW_TEST_MAIN(TestTextBreaker)
#include "tst_textbreaker.moc"
