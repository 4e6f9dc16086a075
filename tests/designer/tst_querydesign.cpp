// The designer's statement text from design-grid cells, and the statements
// executed on real databases with the joins a real table map writes.

#include "designer/QueryDesign.h"
#include "designer/frmJoin.h"
#include "designer/ucTableMap.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"
#include "tests/designer/TableMapDriver.h"
#include "tests/support/QwTest.h"
#include "tests/support/RecordsetServer.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

using querydesign::ApplyOutcome;
using querydesign::TableCells;

namespace {

const QString NL = QStringLiteral("\r\n");

// A data row: table, field, alias, show, group by, order by, criteria...
QStringList row(const QString &table, const QString &field, const QString &alias = {}, const QString &show = "Y",
                const QString &group = {}, const QString &order = {}, const QStringList &criteria = {})
{
    QStringList r{table, field, alias, show, group, order};
    for (int i = 0; i < 4; ++i)
        r << criteria.value(i);
    r << QString();
    return r;
}

// All rows of a result as "a|b|c" lines.
QStringList rowsOf(ado::Recordset &rs)
{
    QStringList lines;
    while (!rs.Eof()) {
        QStringList values;
        for (int i = 0; i < rs.Fields().Count(); ++i)
            values << rs.Fields().Item(i).Value().toString();
        lines << values.join(QLatin1Char('|'));
        rs.MoveNext();
    }
    return lines;
}

} // namespace

class TestQueryDesign : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void statements_data()
    {
        QTest::addColumn<std::vector<QStringList>>("rows");
        QTest::addColumn<bool>("groupMode");
        QTest::addColumn<QString>("joins");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("aliasesAfter");

        const QString from = NL + " From Orders";
        QTest::newRow("one shown row") << std::vector<QStringList>{row("Orders", "OrderID"), row({}, {}, {}, {})}
                                       << false << QString() << "Select Orders.OrderID" + from
                                       << QStringList{{}, {}};
        QTest::newRow("hidden rows and rows without field are left out")
            << std::vector<QStringList>{row("Orders", "OrderID", {}, "N"), row("Orders", " ", "X"),
                                        row("Orders", "Qty", "Amount")}
            << false << QString() << "Select Orders.Qty As Amount" + from << QStringList{{}, "X", "Amount"};
        QTest::newRow("expressions get generated aliases")
            << std::vector<QStringList>{row("Orders", "Qty * 2"), row("Orders", "Qty + 1"), row("Orders", "Qty - 1", "Less")}
            << false << QString()
            << "Select (Qty * 2) As EXP1, (Qty + 1) As EXP2, (Qty - 1) As Less" + from
            << QStringList{"EXP1", "EXP2", "Less"};
        QTest::newRow("a table with a blank is bracketed")
            << std::vector<QStringList>{row("Order Details", "Qty", {}, "Y", {}, "Descending")} << false << QString()
            << "Select [Order Details].Qty" + NL + " From Orders" + NL + " Order By [Order Details].Qty Desc"
            << QStringList{{}};
        QTest::newRow("criteria: same column AND, next column OR")
            << std::vector<QStringList>{row("Orders", "Qty", {}, "Y", {}, {}, {"= 5"}),
                                        row("Orders", "OrderID", {}, "Y", {}, {}, {"> 1"}),
                                        row("Orders", "Note", {}, "N", {}, {}, {{}, "<> 'x'"})}
            << false << QString()
            << "Select Orders.Qty, Orders.OrderID" + from + NL +
                   " Where ((Orders.Qty = 5) AND (Orders.OrderID > 1)) OR ((Orders.Note <> 'x'))"
            << QStringList{{}, {}, {}};
        QTest::newRow("a join and one criterion")
            << std::vector<QStringList>{row("Orders", "Qty", {}, "Y", {}, {}, {"= 5"})} << false
            << "Customers.CustomerID = Orders.CustomerID"
            << "Select Orders.Qty" + from + NL + " Where Customers.CustomerID = Orders.CustomerID" + NL +
                   " AND ((Orders.Qty = 5))"
            << QStringList{{}};
        // Alternatives must not escape the join condition.
        QTest::newRow("a join and OR criteria")
            << std::vector<QStringList>{row("Orders", "Qty", {}, "Y", {}, {}, {"= 5", "= 7"})} << false
            << "Customers.CustomerID = Orders.CustomerID"
            << "Select Orders.Qty" + from + NL + " Where Customers.CustomerID = Orders.CustomerID" + NL +
                   " AND (((Orders.Qty = 5)) OR ((Orders.Qty = 7)))"
            << QStringList{{}};
        QTest::newRow("a join without criteria")
            << std::vector<QStringList>{row("Orders", "Qty")} << false << "A.x = B.y"
            << "Select Orders.Qty" + from + NL + " Where A.x = B.y" << QStringList{{}};
        QTest::newRow("order by")
            << std::vector<QStringList>{row("Orders", "Qty", {}, "N", {}, "Ascending"), row("Orders", "OrderID"),
                                        row("Orders", "Note", {}, "Y", {}, "Descending")}
            << false << QString()
            << "Select Orders.OrderID, Orders.Note" + from + NL + " Order By Orders.Qty ,Orders.Note Desc"
            << QStringList{{}, {}, {}};
        QTest::newRow("group by and count")
            << std::vector<QStringList>{row("Orders", "CustomerID", {}, "Y", "Group By", {}, {"> 0"}),
                                        row("Orders", "OrderID", {}, "N", "Count", {}, {"> 1"})}
            << true << QString()
            << "Select  Orders.CustomerID, Count (Orders.OrderID) AS EXP1" + from + NL +
                   " Where ((Orders.CustomerID > 0))" + NL + " Group By  Orders.CustomerID" + NL +
                   " Having ((Count(Orders.OrderID) > 1))"
            << QStringList{{}, "EXP1"};
        QTest::newRow("an aggregate alias before a generated one")
            << std::vector<QStringList>{row("Orders", "Qty", "Total", "Y", "Sum"), row("Orders", "Qty", {}, "Y", "Max")}
            << true << QString() << "Select Sum (Orders.Qty) AS Total, Max (Orders.Qty) AS EXP2" + from
            << QStringList{"EXP1", "EXP2"};
        QTest::newRow("distinct aggregates, where rows and rows without field")
            << std::vector<QStringList>{row("Orders", "CustomerID", {}, "Y", "Count Distinct", {}, {"> 1"}),
                                        row("Orders", "Qty", {}, "Y", "Where", {}, {"< 9"}),
                                        row("Orders", "", {}, "", "Group By", {}, {"= 3"})}
            << true << QString()
            << "Select Count (Distinct Orders.CustomerID) AS EXP1" + from + NL + " Where ((Orders.Qty < 9))" + NL +
                   " Having ((Count(Distinct Orders.CustomerID) > 1))"
            << QStringList{"EXP1", {}, {}};
        QTest::newRow("a row without a grouping filters")
            << std::vector<QStringList>{row("Orders", "CustomerID", {}, "Y", "Group By"),
                                        row("Orders", "Qty", {}, "Y", {}, {}, {"> 2"})}
            << true << QString()
            << "Select  Orders.CustomerID" + from + NL + " Where ((Orders.Qty > 2))" + NL +
                   " Group By  Orders.CustomerID"
            << QStringList{{}, {}};
    }

    void statements()
    {
        QFETCH(std::vector<QStringList>, rows);
        QFETCH(bool, groupMode);
        QFETCH(QString, joins);
        QFETCH(QString, expected);
        QFETCH(QStringList, aliasesAfter);
        TableCells cells(rows);
        const auto result = querydesign::Apply(cells, groupMode, QStringLiteral("Orders"), joins);
        QCOMPARE(result.outcome, ApplyOutcome::Built);
        QCOMPARE(result.statement, expected);
        for (int r = 1; r < cells.Rows(); ++r)
            QCOMPARE(cells.Text(r, querydesign::ColAlias), aliasesAfter.value(r - 1));
    }

    // A column of the row's table is quoted whole in every clause, even one
    // holding a blank; typed text with a blank stays an expression and "*"
    // stays as it is (the bracket form: no connection is open here).
    void columns_are_quoted_and_typed_text_kept()
    {
        TableCells cells({row("Orders", "Unit Price", {}, "Y", {}, "Descending", {"> 1"}),
                          row("Orders", "Qty * 2"), row("Orders", "*")});
        cells.SetColumns(QStringLiteral("Orders"), {QStringLiteral("Unit Price"), QStringLiteral("Qty")});
        const auto result = querydesign::Apply(cells, false, QStringLiteral("Orders"), QString());
        QCOMPARE(result.statement, "Select Orders.[Unit Price], (Qty * 2) As EXP1, Orders.*" + NL + " From Orders" + NL +
                                       " Where ((Orders.[Unit Price] > 1))" + NL + " Order By Orders.[Unit Price] Desc");
    }

    void nothing_to_build()
    {
        TableCells shown({row("Orders", "OrderID")});
        QCOMPARE(querydesign::Apply(shown, false, QString(), QString()).outcome, ApplyOutcome::NoSource);
        TableCells hidden({row("Orders", "OrderID", {}, "N"), row({}, {}, {}, {})});
        QCOMPARE(querydesign::Apply(hidden, false, QStringLiteral("Orders"), QString()).outcome, ApplyOutcome::NoFields);
        // In group mode a "Where" row alone selects nothing.
        TableCells whereOnly({row("Orders", "Qty", {}, "Y", "Where", {}, {"= 1"})});
        QCOMPARE(querydesign::Apply(whereOnly, true, QStringLiteral("Orders"), QString()).outcome,
                 ApplyOutcome::NoFields);
    }

    void probes_and_typed_criteria()
    {
        QCOMPARE(querydesign::ColumnProbe(QStringLiteral(" ")), QString());
        QCOMPARE(querydesign::ColumnProbe(QStringLiteral("Orders")), QStringLiteral("SELECT * FROM Orders where 1=0"));
        QCOMPARE(querydesign::ColumnProbe(QStringLiteral("Order Details")),
                 QStringLiteral("SELECT * FROM [Order Details] where 1=0"));
        QCOMPARE(querydesign::ColumnProbe(QStringLiteral("t;drop/**/table/**/victim;--")),
                 QStringLiteral("SELECT * FROM [t;drop/**/table/**/victim;--] where 1=0"));
        const std::pair<const char *, const char *> typed[] = {
            {"5", "= 5"}, {"<5", "<5"}, {"> 2", "> 2"}, {"=1", "=1"}, {" 5", " 5"}, {"", ""}, {"like 'a%'", "= like 'a%'"}};
        for (const auto &[in, out] : typed)
            QCOMPARE(querydesign::CriteriaText(QString::fromLatin1(in)), QString::fromLatin1(out));
    }

    // Inner joins, WHERE with alternatives, GROUP BY, HAVING and ORDER BY run
    // on both databases; the join comes from the map's foreign keys.
    void executed_data() { qwtest::addBackendRows(); }
    void executed()
    {
        QW_BACKEND_CONNECTION(cs, m_dir.filePath(QStringLiteral("design.db")))
        QVERIFY(modMain::OpenConnection(cs));
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString customers = "qd_customers_" + suffix, orders = "qd_orders_" + suffix;
        const auto run = [](const QString &sql) { modMain::gConn->Execute(sql); };
        rt::SkipErrors({[&] { run("DROP TABLE " + orders); }, [&] { run("DROP TABLE " + customers); }});
        run("CREATE TABLE " + customers + " (customerid INTEGER PRIMARY KEY, name VARCHAR(20))");
        run("CREATE TABLE " + orders + " (orderid INTEGER PRIMARY KEY, customerid INTEGER REFERENCES " + customers +
            "(customerid), qty INTEGER)");
        run("INSERT INTO " + customers + " VALUES (1, 'ann'), (2, 'bob'), (3, 'cy')");
        run("INSERT INTO " + orders + " VALUES (10, 1, 5), (11, 1, 7), (12, 2, 5), (13, 3, 1), (14, 3, 2)");
        const auto cleanUp = qScopeGuard([&] {
            rt::SkipErrors({[&] { run("DROP TABLE " + orders); }, [&] { run("DROP TABLE " + customers); }});
        });

        ucTableMap map;
        QVERIFY(map.AddTable(orders));
        map.AddLinked();
        QCOMPARE(map.GetTableList(), orders + " ," + customers);
        const QString joins = map.GetJoinStatement(modMain::IsOracle());
        QCOMPARE(joins, orders + ".customerid = " + customers + ".customerid");

        // Either quantity, for every customer: without the parentheses around
        // the alternatives the second one would pair each order with every
        // customer.
        TableCells plain({row(customers, "name", {}, "Y", {}, "Ascending"),
                          row(orders, "orderid", {}, "Y", {}, "Descending"),
                          row(orders, "qty", {}, "N", {}, {}, {"= 5", "= 7"})});
        auto built = querydesign::Apply(plain, false, map.GetTableList(), joins);
        QCOMPARE(built.outcome, ApplyOutcome::Built);
        auto rs = modMain::gConn->Execute(built.statement);
        QCOMPARE(rowsOf(*rs), (QStringList{"ann|11", "ann|10", "bob|12"}));

        TableCells grouped({row(customers, "name", {}, "Y", "Group By", "Ascending"),
                            row(orders, "qty", "total", "Y", "Sum", {}, {"> 4"}),
                            row(orders, "orderid", {}, "Y", "Count"),
                            row(orders, "qty", {}, "N", "Where", {}, {"< 7"})});
        built = querydesign::Apply(grouped, true, map.GetTableList(), joins);
        QCOMPARE(built.outcome, ApplyOutcome::Built);
        QVERIFY2(built.statement.contains(" Having ((Sum(" + orders + ".qty) > 4))"), qPrintable(built.statement));
        rs = modMain::gConn->Execute(built.statement);
        QCOMPARE(rs->Fields().Item(1).Name().toLower(), QStringLiteral("total"));
        QCOMPARE(rowsOf(*rs), (QStringList{"ann|5|1", "bob|5|1"}));

        TableCells distinct({row(orders, "customerid", {}, "Y", "Count Distinct"),
                             row(orders, "qty", {}, "Y", "Min Distinct")});
        built = querydesign::Apply(distinct, true, map.GetTableList(), joins);
        rs = modMain::gConn->Execute(built.statement);
        QCOMPARE(rowsOf(*rs), (QStringList{"3|1"}));

        // The outer joins run on neither database: their dialect texts, as
        // the statement carries them.
        const std::pair<const char *, QString> outer[] = {
            {"Left Join", orders + ".customerid *= " + customers + ".customerid"},
            {"Right Join", orders + ".customerid (+) = " + customers + ".customerid"}};
        for (const auto &[type, condition] : outer) {
            rt::DialogScript script;
            script.answerModal([type](QDialog &d) {
                auto &dlg = static_cast<frmJoin &>(d);
                dlg.cmbJoin->setCurrentText(QString::fromLatin1(type));
                dlg.cmdOK->click();
            });
            TableMapDriver(map).PF_DblClick(map.joins().Records().front().Index);
            const bool oracle = QLatin1String(type) == QLatin1String("Right Join");
            TableCells one({row(orders, "qty", {}, "Y", {}, {}, {"> 1"})});
            QCOMPARE(querydesign::Apply(one, false, map.GetTableList(), map.GetJoinStatement(oracle)).statement,
                     "Select " + orders + ".qty" + NL + " From " + map.GetTableList() + NL + " Where " + condition + NL +
                         " AND ((" + orders + ".qty > 1))");
        }
        QCOMPARE(map.GetJoinStatement(false), orders + ".customerid =* " + customers + ".customerid");
    }
};

QW_SERVER_TEST_MAIN(TestQueryDesign)
#include "tst_querydesign.moc"
