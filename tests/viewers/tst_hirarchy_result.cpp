#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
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
        QCOMPARE(w.mfgMessge->TextMatrix(2, 3), QStringLiteral("Mounting data set"));
        QVERIFY(w.mfg->ColWidth(3) > 60);
    }

    void noRowsShowsFieldNames()
    {
        frmHirarchy w;
        w.SetDataSourceRec(m_conn->Execute(QStringLiteral("SELECT * FROM employees WHERE 1=0")));
        QCOMPARE(w.mfg->Rows(), 1);
        QVERIFY(w.mfg->Cols() > 2);
        QVERIFY(!w.mfg->TextMatrix(0, 1).isEmpty());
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
