// The table map on PostgreSQL with two schemas that hold a table of the
// same name: a box shows the table its name resolves to on the search path,
// and the foreign keys of the other schema's table join nothing to it.

#include "designer/ucTableMap.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/ListView.h"
#include "session_state/modMain.h"
#include "tests/support/RecordsetServer.h"

namespace {

const QString kDatabase = QStringLiteral("qw_map_schemas");

// qa: orders -> customers. qb: lines -> orders, an orders without a
// customer column. Each join that may be drawn matches one row of data.
const char *const kSchema[] = {
    "CREATE SCHEMA qa",
    "CREATE SCHEMA qb",
    "CREATE TABLE qa.customers (customerid INTEGER PRIMARY KEY, name VARCHAR(40))",
    "CREATE TABLE qa.orders (orderid INTEGER PRIMARY KEY, customerid INTEGER REFERENCES qa.customers(customerid))",
    "CREATE TABLE qb.orders (orderid INTEGER PRIMARY KEY, note VARCHAR(40))",
    "CREATE TABLE qb.lines (lineid INTEGER PRIMARY KEY, orderid INTEGER REFERENCES qb.orders(orderid))",
    "INSERT INTO qa.customers VALUES (1, 'Ann')",
    "INSERT INTO qa.orders VALUES (10, 1)",
    "INSERT INTO qb.orders VALUES (20, 'boxed')",
    "INSERT INTO qb.lines VALUES (1, 20)",
};

// Each box as its title and columns, in index order: which schema's table
// a box shows is seen in its columns.
QStringList boxes(const ucTableMap &map)
{
    QStringList out;
    for (int i = 1; i <= map.highestBoxIndex(); ++i) {
        const ctl::ListView *lv = map.box(i);
        if (!lv)
            continue;
        QStringList columns;
        for (int item = 1; item <= lv->ListItemCount(); ++item)
            columns << lv->ItemText(item);
        out << lv->ColumnHeaderText(1) + QStringLiteral(": ") + columns.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

class TestTableMapSchemas : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QW_REQUIRE_POSTGRES();
        // The map reads the foreign keys of the whole database, and other
        // test programs create tables in the shared one.
        QVERIFY(modMain::OpenConnection(qwtest::postgresConnectionString()));
        modMain::gConn->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + kDatabase);
        modMain::gConn->Execute(QStringLiteral("CREATE DATABASE ") + kDatabase);
        QVERIFY(modMain::OpenConnection(qwtest::postgresConnectionString(kDatabase)));
        for (const char *sql : kSchema)
            modMain::gConn->Execute(QString::fromLatin1(sql));
    }

    void cleanupTestCase() { modMain::gConn.reset(); }

    // Adding all tables, or the tables linked to one, under either order
    // of the schemas on the search path.
    void keys_join_only_the_tables_shown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("linkedTo"); // "" adds all tables
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("joins");

        const QString customers = QStringLiteral("customers: customerid name");
        const QString ordersA = QStringLiteral("orders: orderid customerid");
        const QString ordersB = QStringLiteral("orders: orderid note");
        const QString lines = QStringLiteral("lines: lineid orderid");
        // qb's key to its orders names a table that is not the orders shown.
        QTest::newRow("all, qa first") << "qa, qb" << QString() << QStringList{customers, ordersA, lines}
                                       << "customers.customerid = orders.customerid";
        // qa's key names orders too, but orders is qb's here: customers
        // comes without a join.
        QTest::newRow("all, qb first") << "qb, qa" << QString() << QStringList{customers, ordersB, lines}
                                       << "orders.orderid = lines.orderid";
        QTest::newRow("linked to orders, qa first") << "qa, qb" << "orders" << QStringList{ordersA, customers}
                                                    << "orders.customerid = customers.customerid";
        QTest::newRow("linked to orders, qb first") << "qb, qa" << "orders" << QStringList{ordersB, lines}
                                                    << "orders.orderid = lines.orderid";
        QTest::newRow("linked to customers, qb first") << "qb, qa" << "customers" << QStringList{customers}
                                                       << QString();
        QTest::newRow("linked to lines, qa first") << "qa, qb" << "lines" << QStringList{lines} << QString();
    }
    void keys_join_only_the_tables_shown()
    {
        QW_REQUIRE_POSTGRES();
        QFETCH(QString, path);
        QFETCH(QString, linkedTo);
        QFETCH(QStringList, shown);
        QFETCH(QString, joins);
        modMain::gConn->Execute(QStringLiteral("SET search_path TO ") + path);

        ucTableMap map;
        map.AllowAllFields = false;
        if (linkedTo.isEmpty()) {
            map.AddAll();
        } else {
            QVERIFY(map.AddTable(linkedTo));
            map.AddLinked();
        }
        QCOMPARE(boxes(map), shown);
        const QString statement = map.GetJoinStatement(false);
        QCOMPARE(statement, joins);
        // Every join is one the data answers: one row, not a cross product
        // and not a column of another table.
        if (!statement.isEmpty()) {
            const ado::RecordsetPtr rs = modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM ") +
                                                                 map.GetTableList() + QStringLiteral(" WHERE ") +
                                                                 statement);
            QCOMPARE(rs->Fields().Item(0).Value().toInt(), 1);
        }
        // A second pass finds every box and join it would add already there.
        if (linkedTo.isEmpty()) {
            map.AddAll();
            QCOMPARE(boxes(map), shown);
            QCOMPARE(map.GetJoinStatement(false), joins);
        }
    }
};

QW_SERVER_TEST_MAIN(TestTableMapSchemas)
#include "tst_tablemap_schemas.moc"
