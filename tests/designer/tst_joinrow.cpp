// The join-row control on real databases: its join text, the probes that
// read both sides' fields, and when the table's fields are read again.

#include "designer/ucJoin.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

class TestJoinRow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void openSqlite()
    {
        QVERIFY(modMain::OpenConnection(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("j.db")))));
    }

private slots:
    void initTestCase()
    {
        openSqlite();
        for (const char *sql : {"CREATE TABLE Customers (CustomerID INTEGER, Name VARCHAR(20))",
                                "CREATE TABLE Orders (OrderID INTEGER, CustomerID INTEGER)",
                                "CREATE TABLE \"Order Details\" (OrderID INTEGER, Qty INTEGER)"})
            modMain::gConn->Execute(QString::fromLatin1(sql));
    }

    void join_text_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("join");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inner join on equal fields")
            << 0 << "Customers" << "Inner Join" << "Orders"
            << "Customers T1 Inner Join Orders T2 ON ( T1.CustomerID= T2.CustomerID)";
        QTest::newRow("cross join has no condition")
            << 0 << "Customers" << "Cross Join" << "Orders" << "Customers T1 Cross Join Orders T2";
        QTest::newRow("names with blanks are quoted")
            << 2 << "Orders" << "Left Join" << "Order Details"
            << "Orders T3 Left Join \"Order Details\" T4 ON ( T3.OrderID= T4.OrderID)";
        QTest::newRow("statements go in parentheses")
            << 1 << "SELECT OrderID FROM Orders" << "Right Join" << "select OrderID, Qty from \"Order Details\""
            << "(SELECT OrderID FROM Orders) T2 Right Join (select OrderID, Qty from \"Order Details\") T3 ON ( "
               "T2.OrderID= T3.OrderID)";
    }
    void join_text()
    {
        QFETCH(int, index);
        QFETCH(QString, previous);
        QFETCH(QString, join);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        ucJoin step;
        QCOMPARE(step.cmbJoin->currentText(), QStringLiteral("Inner Join"));
        QCOMPARE(step.cmbOperator->currentText(), QStringLiteral("="));
        step.TableIndex = index;
        step.SetPreviousTag(previous);
        QCOMPARE(step.txtPrevious->text(), "Previous (" + previous + ")");
        step.cmbJoin->setCurrentText(join);
        step.cmbTable->setEditText(table);
        step.cmbTable->activated(0);
        QCOMPARE(step.GetSQL(), expected);
        // The text runs.
        modMain::gConn->Execute("SELECT * FROM " + expected + " WHERE 1=0");
    }

    void empty_field_gives_no_condition()
    {
        ucJoin step;
        step.SetPreviousTag(QStringLiteral("Customers"));
        step.cmbTable->setEditText(QStringLiteral("NoSuchTable"));
        step.cmbTable->activated(0);
        QCOMPARE(step.cmbField[1]->count(), 0);
        QCOMPARE(step.GetSQL(), QStringLiteral("Customers T1 Inner Join NoSuchTable T2"));
    }

    void populate_and_read_once()
    {
        ucJoin step;
        step.show();
        QVERIFY(QTest::qWaitForWindowExposed(&step));
        step.SetPreviousTag(QStringLiteral("Orders"));
        QCOMPARE(step.cmbField[0]->count(), 2);
        step.Populate();
        QCOMPARE(step.cmbTable->count(), 3);
        QCOMPARE(step.cmbTable->currentText(), QStringLiteral("Customers"));
        QCOMPARE(step.cmbField[1]->currentText(), QStringLiteral("CustomerID"));
        QCOMPARE(step.cmbField[0]->currentText(), QStringLiteral("CustomerID"));

        // Typed and left: read once; left again unchanged: not read again.
        step.cmbTable->setFocus();
        QTRY_VERIFY(step.cmbTable->hasFocus());
        step.cmbTable->lineEdit()->selectAll();
        QTest::keyClicks(step.cmbTable->lineEdit(), QStringLiteral("Order Details"));
        step.cmbOperator->setFocus();
        QTRY_COMPARE(step.cmbField[1]->count(), 2);
        QCOMPARE(step.cmbField[1]->currentText(), QStringLiteral("OrderID"));
        step.cmbField[1]->clear();
        step.cmbTable->setFocus();
        QTRY_VERIFY(step.cmbTable->hasFocus());
        step.cmbOperator->setFocus();
        QTRY_VERIFY(step.cmbOperator->hasFocus());
        QCOMPARE(step.cmbField[1]->count(), 0);
    }

    void probes()
    {
        QCOMPARE(ucJoin::PreviousProbe(QStringLiteral("Orders")), QStringLiteral("SELECT * FROM Orders  WHERE 1=0"));
        QCOMPARE(ucJoin::PreviousProbe(QStringLiteral("Order Details")),
                 QStringLiteral("SELECT * FROM \"Order Details\"  WHERE 1=0"));
        QCOMPARE(ucJoin::PreviousProbe(QStringLiteral("select a from b")),
                 QStringLiteral("SELECT * FROM (select a from b) TempTableX WHERE 1=0"));
        QCOMPARE(ucJoin::TableProbe(QStringLiteral("select a from b")),
                 QStringLiteral("SELECT * FROM (select a from b)TempTableX WHERE 1=0"));
        QCOMPARE(ucJoin::TableProbe(QStringLiteral("Order Details")),
                 QStringLiteral("SELECT * FROM \"Order Details\" TempTableX WHERE 1=0"));
    }

    // PostgreSQL wants a name for a sub-select: the probe gives it one,
    // and the columns are listed without a word.
    void previous_sub_select_lists_its_columns_on_postgres()
    {
        QW_REQUIRE_POSTGRES();
        QVERIFY(modMain::OpenConnection(qwtest::postgresConnectionString()));
        const auto back = qScopeGuard([this] { openSqlite(); });
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        ucJoin step;
        step.SetPreviousTag(QStringLiteral("select 1 as a, 2 as b"));
        QCOMPARE(step.cmbField[0]->count(), 2);
        QCOMPARE(step.cmbField[0]->currentText(), QStringLiteral("a"));
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 0);
    }
};

QW_TEST_MAIN(TestJoinRow)
#include "tst_joinrow.moc"
