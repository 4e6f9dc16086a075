#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "tests/support/QwTest.h"
#include "viewers/frmHirarchy.h"
#include "viewers/RecordsetGridSource.h"

#include <QDateTime>

// Recordsets the caller holds, shown in the result window: field names in
// row 0, one record a row, Null as an empty cell.
class TestHirarchyResult : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<ado::Connection> m_conn;

private slots:
    void initTestCase()
    {
        m_conn = std::make_shared<ado::Connection>();
        m_conn->Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
    }

    void showsRecords()
    {
        frmHirarchy w;
        auto rec = m_conn->Execute(QStringLiteral(
            "SELECT 7 AS n, NULL AS missing, 'a' || char(10) || 'b' AS lines, 2.5 AS half, '' AS empty"));
        w.SetDataSourceRec(rec);
        QCOMPARE(w.mfg->Rows(), 2);
        QCOMPARE(w.mfg->Cols(), 6);
        QCOMPARE(w.mfg->TextMatrix(0, 1), QStringLiteral("n"));
        QCOMPARE(w.mfg->TextMatrix(0, 5), QStringLiteral("empty"));
        QCOMPARE(w.mfg->TextMatrix(1, 1), QStringLiteral("7"));
        QCOMPARE(w.mfg->TextMatrix(1, 2), QString());
        QCOMPARE(w.mfg->TextMatrix(1, 3), QStringLiteral("a\nb"));
        QCOMPARE(w.mfg->TextMatrix(1, 4), QStringLiteral("2.5"));
        QVERIFY(w.mfg->ColWidth(3) > 60);
        QCOMPARE(w.mfg->FixedCols(), 1);
        QCOMPARE(w.mfg->FixedRows(), 1);
        QVERIFY(!w.mfg->ColumnHeaders(0));
        // The log is left without any text: its header and the line the
        // load wrote included; its rows stay.
        QVERIFY(w.mfgMessge->Rows() > 1);
        for (int r = 0; r < w.mfgMessge->Rows(); ++r)
            for (int c = 0; c < w.mfgMessge->Cols(); ++c)
                QVERIFY2(w.mfgMessge->TextMatrix(r, c).isEmpty(), qPrintable(w.mfgMessge->TextMatrix(r, c)));
    }

    // Without records the fixed columns are left as they were.
    void noRowsShowsFieldNames()
    {
        frmHirarchy w;
        w.mfg->SetFixedCols(0);
        w.SetDataSourceRec(m_conn->Execute(QStringLiteral("SELECT * FROM employees WHERE 1=0")));
        QCOMPARE(w.mfg->Rows(), 1);
        QVERIFY(w.mfg->Cols() > 2);
        QCOMPARE(w.mfg->FixedCols(), 0);
        QVERIFY(!w.mfg->TextMatrix(0, 0).isEmpty());
    }

    // A recordset that cannot be shown is reported in a box, not the log.
    void aClosedRecordsetIsReportedInABox()
    {
        frmHirarchy w;
        auto rec = m_conn->Execute(QStringLiteral("SELECT 1 AS n"));
        rec->Close();
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w.SetDataSourceRec(rec);
        const QList<rt::Prompt> boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Error: ")) && boxes.first().text.size() > 7,
                 qPrintable(boxes.first().text));
        QCOMPARE(boxes.first().title, QStringLiteral("Error"));
        QCOMPARE(boxes.first().icon(), int(rt::vbExclamation));
        for (int r = 1; r < w.mfgMessge->Rows(); ++r)
            QVERIFY(!w.mfgMessge->TextMatrix(r, 3).startsWith(QStringLiteral("Error")));
    }

    void startsAtTheCurrentRecord()
    {
        auto rec = m_conn->Execute(QStringLiteral("SELECT employee_id FROM employees ORDER BY employee_id"));
        const qint64 total = rec->RecordCount();
        QVERIFY(total >= 3);
        rec->MoveNext();
        RecordsetGridSource source(rec);
        QCOMPARE(source.rowCount(), total - 1);
        QCOMPARE(rec->AbsolutePosition(), 2); // reading leaves the owner's position alone
        source.text(0, 0);
        QCOMPARE(rec->AbsolutePosition(), 2);
    }

    void valueTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("empty text") << QVariant(QString("")) << "";
        QTest::newRow("true") << QVariant(true) << "True";
        QTest::newRow("double") << QVariant(0.1) << "0.1";
        QTest::newRow("integer") << QVariant(qint64(-12)) << "-12";
        QTest::newRow("date") << QVariant(QDate(2005, 2, 24)) << "2/24/2005";
    }

    void valueTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(RecordsetGridSource::valueText(value), text);
    }
};

QW_TEST_MAIN(TestHirarchyResult)
#include "tst_hirarchy_result.moc"
