#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "tests/support/QwTest.h"
#include "viewers/frmHirarchy.h"
#include "viewers/RecordsetGridSource.h"

#include <QDateTime>
#include <QSet>

#include <limits>

// Recordsets the caller holds, shown in the result window: field names in
// row 0, one record a row, Null as an empty cell.
class TestHirarchyResult : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::shared_ptr<ado::Connection> m_conn;

    // The grid below its header row shows expected, cell by cell.
    static void compareShown(frmHirarchy &w, const QList<QStringList> &expected)
    {
        QCOMPARE(w.mfg->Rows(), expected.size() + 1);
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < expected[r].size(); ++c)
                QCOMPARE(w.mfg->TextMatrix(r + 1, c + 1), expected[r][c]);
    }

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

    // Values the runtime's general forms cannot show are shown so that no
    // two differ only out of sight, and none as a value it is not: the
    // doubles that are no number, the largest double, a year before 1, a
    // date or timestamp without end, and a timestamp with the offset that
    // tells the two instants of a repeated hour apart. Each cell of the
    // column is a text of its own.
    void valuesBeyondTheGeneralFormsStayApart()
    {
        m_conn->Execute(QStringLiteral("CREATE TABLE shown (f DOUBLE, d DATE, ts TIMESTAMP)"));
        m_conn->Execute(QStringLiteral(
            "INSERT INTO shown VALUES (9e999, '0044-03-15 BC', '2024-10-27 02:30:00+02'), "
            "(-9e999, '0001-01-01 BC', '2024-10-27 02:30:00+01'), (1.7976931348623157e308, 'infinity', 'infinity'), "
            "(-1.7976931348623157e308, '-infinity', '-infinity'), (0.1, '2024-03-15', '0044-03-15 12:30:00 BC'), "
            "(0.2, '0044-03-15', '2024-10-27 02:30:00')"));
        frmHirarchy w;
        w.SetDataSourceRec(m_conn->Execute(QStringLiteral("SELECT f, d, ts FROM shown ORDER BY rowid")));
        const QList<QStringList> expected{
            {"Infinity", "3/15/0044 BC", "10/27/2024 2:30:00 AM +02"},
            {"-Infinity", "1/1/0001 BC", "10/27/2024 2:30:00 AM +01"},
            {"1.79769313486232E+308", "infinity", "infinity"},
            {"-1.79769313486232E+308", "-infinity", "-infinity"},
            {"0.1", "3/15/2024", "3/15/0044 12:30:00 PM BC"},
            {"0.2", "3/15/0044", "10/27/2024 2:30:00 AM"},
        };
        compareShown(w, expected);
        if (QTest::currentTestFailed())
            return;
        for (int c = 1; c <= 3; ++c) {
            QSet<QString> texts;
            for (int r = 1; r < w.mfg->Rows(); ++r)
                texts.insert(w.mfg->TextMatrix(r, c));
            QCOMPARE(texts.size(), expected.size());
        }
    }

    // PostgreSQL's doubles that are no number, and its infinities.
    void notANumberIsShownAsSuch()
    {
        QW_REQUIRE_POSTGRES();
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(qwtest::postgresConnectionString());
        frmHirarchy w;
        w.SetDataSourceRec(conn->Execute(QStringLiteral(
            "SELECT CAST(v AS DOUBLE PRECISION) AS v FROM (VALUES ('NaN'), ('Infinity'), ('-Infinity'), ('0.5')) AS t(v)")));
        QCOMPARE(w.mfg->Rows(), 5);
        QCOMPARE(w.mfg->TextMatrix(1, 1), QStringLiteral("NaN"));
        QCOMPARE(w.mfg->TextMatrix(2, 1), QStringLiteral("Infinity"));
        QCOMPARE(w.mfg->TextMatrix(3, 1), QStringLiteral("-Infinity"));
        QCOMPARE(w.mfg->TextMatrix(4, 1), QStringLiteral("0.5"));
    }

    // The same from PostgreSQL, its session's clock in a zone that repeats
    // an hour: a year BC, the infinities of each type, and the two instants
    // of the repeated hour with the offsets the server writes for them.
    void postgresClockValuesStayApart()
    {
        QW_REQUIRE_POSTGRES();
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(qwtest::postgresConnectionString());
        conn->Execute(QStringLiteral("SET TimeZone = 'Europe/Berlin'"));
        frmHirarchy w;
        w.SetDataSourceRec(conn->Execute(QStringLiteral(
            "SELECT d::date AS d, ts::timestamp AS ts, tz::timestamptz AS tz FROM (VALUES "
            "(1, '0044-03-15 BC', '0044-03-15 12:30:00 BC', '2024-10-27 00:30:00+00'), "
            "(2, '0001-01-01 BC', 'infinity', '2024-10-27 01:30:00+00'), "
            "(3, 'infinity', '-infinity', 'infinity'), "
            "(4, '-infinity', '2024-10-27 02:30:00', '-infinity'), "
            "(5, '0044-03-15', '0044-03-15 12:30:00', '2024-03-15 12:00:00+00')) AS t(id, d, ts, tz) ORDER BY id")));
        const QList<QStringList> expected{
            {"3/15/0044 BC", "3/15/0044 12:30:00 PM BC", "10/27/2024 2:30:00 AM +02"},
            {"1/1/0001 BC", "infinity", "10/27/2024 2:30:00 AM +01"},
            {"infinity", "-infinity", "infinity"},
            {"-infinity", "10/27/2024 2:30:00 AM", "-infinity"},
            {"3/15/0044", "3/15/0044 12:30:00 PM", "3/15/2024 1:00:00 PM +01"},
        };
        compareShown(w, expected);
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
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "NaN";
        QTest::newRow("float infinity") << QVariant(-std::numeric_limits<float>::infinity()) << "-Infinity";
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
