// Shaped and fabricated data in the result window, with the data sessions
// in the real recordset server: bands as the user sees them, the log lines,
// and a header-click sort that keeps children with their parent.

#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/support/RecordsetServer.h"
#include "tests/viewers/ResultLog.h"
#include "viewers/frmHirarchy.h"

#include <QTest>

namespace {

// Fabricated shapes as the builder writes them: two and three levels.
const QString kTwoLevels = QStringLiteral(
    "SHAPE APPEND  New adInteger as ID\r\n, New adVarChar(20) as Name\r\n, ((SHAPE APPEND  New adInteger as ID\r\n"
    "\t, New adDouble as Qty\r\n) RELATE  ID TO ID ) as ChildShp");
const QString kThreeLevels = QStringLiteral(
    "SHAPE APPEND  New adInteger as ID\r\n, ((SHAPE APPEND  New adInteger as ID\r\n\t, ((SHAPE APPEND  New adInteger as ID\r\n"
    "\t\t, New adUnKnown(65536) as Note\r\n) RELATE  ID TO ID ) as GrandChildShp) RELATE  ID TO ID ) as ChildShp");

// Every row of the grid as its cells joined by "|", from column 1.
QStringList gridRows(const ctl::HFlexGrid &g)
{
    QStringList rows;
    for (int r = 0; r < g.Rows(); ++r) {
        QStringList cells;
        for (int c = 1; c < g.Cols(); ++c)
            cells << g.TextMatrix(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestHirarchyShape : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void cleanup() { modMain::gConn.reset(); }

    // Seed 3 with one child level, headers shown: the band-0 header, three
    // parents, and after each its chapter's header and 1, 2, 3 rows.
    void mountShapeShowsBands()
    {
        frmHirarchy w;
        w.MountShape(kTwoLevels);
        QCOMPARE(w.mfg->FixedRows(), 0);
        QCOMPARE(w.mfg->Bands(), 2);
        const QString parent = QStringLiteral("1|1");
        // Band 1 is indented by two columns: one blank column before its cells.
        QCOMPARE(gridRows(*w.mfg), (QStringList{
            QStringLiteral("ID|Name"), parent, QStringLiteral("||ID|Qty"), QStringLiteral("||1|1"),
            parent, QStringLiteral("||ID|Qty"), QStringLiteral("||1|1"), QStringLiteral("||1|1"),
            parent, QStringLiteral("||ID|Qty"), QStringLiteral("||1|1"), QStringLiteral("||1|1"), QStringLiteral("||1|1")}));
        QCOMPARE(w.mfg->Rows(), 13);
        QCOMPARE(w.panelText(1), kTwoLevels);
        const QStringList log = logMessages(w);
        QString logged = kTwoLevels; // the log shows a tab as four blanks
        logged.replace(QLatin1Char('\t'), QStringLiteral("    "));
        QCOMPARE(log.mid(log.size() - 5), (QStringList{QStringLiteral("provider=msdatashape;data provider=none;"),
                                                       QStringLiteral("Mounting data shape:"), logged,
                                                       QStringLiteral("Generating dumby data..."), logged}));
    }

    // The j-th child row has j grandchildren.
    void mountShapeFillsGrandchildren()
    {
        frmHirarchy w;
        w.MountShape(kThreeLevels);
        QCOMPARE(w.mfg->Bands(), 3);
        // Parents at column 1, children two columns in, grandchildren three.
        const QStringList rows = gridRows(*w.mfg);
        const int parents = int(rows.count(QStringLiteral("1")));
        const int children = int(rows.count(QStringLiteral("||1")));
        const int grandchildren = int(rows.count(QStringLiteral("|||1|1")));
        QCOMPARE(parents, 3);
        QCOMPARE(children, 1 + 2 + 3);
        QCOMPARE(grandchildren, 1 + (1 + 2) + (1 + 2 + 3));
    }

    // Only the last field is looked at for a chapter to fill.
    void chapterNotLastStaysEmpty()
    {
        frmHirarchy w;
        w.MountShape(QStringLiteral("SHAPE APPEND ((SHAPE APPEND NEW adInteger AS k) RELATE n TO k) AS kids, NEW adInteger AS n"));
        QCOMPARE(gridRows(*w.mfg), (QStringList{QStringLiteral("n"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    }

    void mountShapeErrorShowsAMessageBox()
    {
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        frmHirarchy w;
        const QString bad = QStringLiteral("SHAPE APPEND  Critical Error, ((SHAPE APPEND  New adInteger as a) RELATE  a TO a ) as ChildShp");
        w.MountShape(bad);
        QCOMPARE(script.prompts().size(), 1);
        QVERIFY(script.prompts().at(0).text.startsWith(QStringLiteral("Error: Data shape command: expected NEW")));
        QCOMPARE(script.prompts().at(0).title, QStringLiteral("Error"));
        QCOMPARE(logMessages(w).count(bad), 2);
    }

    // A shape that fails to open still takes the last one's place: the
    // recordset of the earlier mount is let go.
    void failedMountReleasesTheLastShape()
    {
        frmHirarchy w;
        w.MountShape(kTwoLevels);
        std::weak_ptr<ado::Recordset> last = w.MountedRecordset();
        QVERIFY(!last.expired());
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("mounted.db"))));
        w.SetDataSourceRec(conn->Execute(QStringLiteral("SELECT 1 AS n")));
        QVERIFY(!last.expired());
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w.MountShape(QStringLiteral("SHAPE APPEND  Critical Error"));
        QCOMPARE(script.prompts().size(), 1);
        QVERIFY(last.expired());
        QVERIFY(w.MountedRecordset());
        QCOMPARE(w.MountedRecordset()->State(), ado::adStateClosed);
    }

    void setDataSource_data()
    {
        qwtest::addBackendRows();
    }
    // Real data over the global connection, headers per band; a header
    // click sorts the parents descending and each keeps its children.
    void setDataSource()
    {
        QW_BACKEND_CONNECTION(cs, m_dir.filePath(QStringLiteral("shape.db")))
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(cs);
        frmHirarchy w;
        const QString shapeText = QStringLiteral(
            "SHAPE {SELECT 1 AS id, 'b' AS name UNION ALL SELECT 2, 'a'} "
            "APPEND ({SELECT 2 AS pid, 'x' AS v UNION ALL SELECT 1, 'y' UNION ALL SELECT 2, 'z'} RELATE id TO pid) AS kids");
        w.SetDataSource(shapeText);
        QCOMPARE(gridRows(*w.mfg), (QStringList{QStringLiteral("id|name"), QStringLiteral("1|b"), QStringLiteral("||pid|v"),
                                                QStringLiteral("||1|y"), QStringLiteral("2|a"), QStringLiteral("||pid|v"),
                                                QStringLiteral("||2|x"), QStringLiteral("||2|z")}));
        QCOMPARE(w.panelText(1), shapeText);
        QVERIFY(logMessages(w).contains(QStringLiteral("Mounting data shape:")));
        const QStringList log = logMessages(w);
        const auto connLine = std::find_if(log.begin(), log.end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Provider=MSDataShape;Data Provider=MSDASQL;"));
        });
        QVERIFY(connLine != log.end());
        // The password of the global connection never reaches the log.
        if (backend == QLatin1String("postgres"))
            QVERIFY(!connLine->contains(qwtest::postgresPassword()));

        // The first header click sorts descending.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.mfg->SetCol(1);
        w.mfg->SetColSel(1);
        w.mfg->Sort(ctl::HFlexGrid::SortNumericDescending);
        QCOMPARE(gridRows(*w.mfg), (QStringList{QStringLiteral("id|name"), QStringLiteral("2|a"), QStringLiteral("||pid|v"),
                                                QStringLiteral("||2|x"), QStringLiteral("||2|z"), QStringLiteral("1|b"),
                                                QStringLiteral("||pid|v"), QStringLiteral("||1|y")}));
    }

    void setDataSourceErrorGoesToTheLog()
    {
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("err.db"))));
        frmHirarchy w;
        w.SetDataSource(QStringLiteral("SHAPE {SELECT 1 AS id} APPEND ({SELECT 1 AS pid} RELATE id TO nope) AS kids"));
        QCOMPARE(logMessages(w).last(), QStringLiteral("Error: RELATE names \"nope\", which is not a field of the child level \"kids\""));
        QCOMPARE(w.ts->currentIndex(), 1);
    }
};

QW_SERVER_TEST_MAIN(TestHirarchyShape)
#include "tst_hirarchy_shape.moc"
